/*
 * Answers a general resource lookup by forwarding to the factory table.
 */
#include "presets/Resources.h"

namespace lm
{
Resource findResource (const char* name)
{
    return findFactoryResource (name);
}
}
