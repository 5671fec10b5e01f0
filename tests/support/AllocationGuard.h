#pragma once

#include <cstddef>

// Counts what the audio thread must never do, made on the current thread
// while a guard is alive: heap allocations (operator new, and on glibc also
// malloc, calloc and realloc) and mutex locks (pthread_mutex_lock, which
// std::mutex and the framework's critical sections go through). The test
// binary replaces the global operator new and, on glibc, interposes the C
// allocation functions and the mutex lock to feed it.
namespace lmtest
{
    class AllocationGuard
    {
    public:
        AllocationGuard() noexcept;
        ~AllocationGuard();
        AllocationGuard (const AllocationGuard&) = delete;
        AllocationGuard& operator= (const AllocationGuard&) = delete;

        // Allocations and locks together: zero is the only good answer on the audio thread.
        std::size_t count() const noexcept { return allocations() + locks(); }
        std::size_t allocations() const noexcept;
        std::size_t locks() const noexcept;

    private:
        std::size_t allocationStart, lockStart;
        bool wasArmed;
    };

    // True when the C allocation functions and the mutex lock are watched too
    // (glibc without a sanitizer, which brings its own allocator).
    bool guardSeesCFunctions() noexcept;
}
