// The generators link the shared code before the factory content exists:
// their table holds nothing, so a processor built there installs no bank.

#include "presets/Resources.h"

namespace lm
{
Resource findFactoryResource (const char*)
{
    return {};
}
}
