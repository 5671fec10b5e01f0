#include "support/AllocationGuard.h"

#include <cstdlib>
#include <new>

namespace
{
    thread_local bool armed = false;
    thread_local std::size_t allocations = 0;

    void* allocate (std::size_t size)
    {
        if (armed)
            ++allocations;
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        if (armed)
            ++allocations;
        const auto a = static_cast<std::size_t> (alignment);
        const auto rounded = (size + a - 1) / a * a;
        if (void* p = std::aligned_alloc (a, rounded == 0 ? a : rounded))
            return p;
        throw std::bad_alloc();
    }
}

namespace lmtest
{
    AllocationGuard::AllocationGuard() noexcept : startCount (allocations), wasArmed (armed) { armed = true; }
    AllocationGuard::~AllocationGuard() { armed = wasArmed; }
    std::size_t AllocationGuard::count() const noexcept { return allocations - startCount; }
}

void* operator new (std::size_t size) { return allocate (size); }
void* operator new[] (std::size_t size) { return allocate (size); }
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try { return allocate (size); } catch (...) { return nullptr; }
}
void* operator new (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }
void* operator new[] (std::size_t size, std::align_val_t a) { return allocateAligned (size, a); }

void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
