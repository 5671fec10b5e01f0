// The factory content table: the compressed preset bank and the category
// pictures, generated at build time and embedded as the FactoryData resources.

#include "presets/Resources.h"

#include <FactoryData.h>

namespace lm
{
Resource findFactoryResource (const char* name)
{
    if (name == nullptr)
        return {};

    int size = 0;
    if (const auto* data = FactoryData::getNamedResource (name, size); data != nullptr && size > 0)
        return { data, (size_t) size };
    return {};
}
}
