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

    // A resource of the factory content (the compressed preset bank and the
    // category pictures) by its exact name; empty when absent. Defined outside
    // the shared code: the plug-in, the tests and the benchmark link the real
    // table, the build-time generators a stub that holds nothing.
    Resource findFactoryResource (const char* name);
}
