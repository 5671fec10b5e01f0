#pragma once

#include <cstddef>

namespace lm
{
    struct Resource
    {
        const void* data = nullptr;
        size_t size = 0;
    };

    // A resource of the embedded resource table by its exact name; empty when absent.
    Resource findResource (const char* name);
}
