#pragma once

#include <cstddef>

// Counts heap allocations made on the current thread while a guard is alive.
// The test binary replaces the global operator new to feed it.
namespace lmtest
{
    class AllocationGuard
    {
    public:
        AllocationGuard() noexcept;
        ~AllocationGuard();
        AllocationGuard (const AllocationGuard&) = delete;
        AllocationGuard& operator= (const AllocationGuard&) = delete;

        std::size_t count() const noexcept;

    private:
        std::size_t startCount;
        bool wasArmed;
    };
}
