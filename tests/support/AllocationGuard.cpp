/*
 * Keeps running totals of heap allocations and mutex locks for each thread, counted only while a
 * guard has that thread armed. A guard notes the totals when it starts and reports differences
 * from them, so nested guards can share the totals and nothing is ever reset. An ordinary operator
 * new goes through allocate to malloc, which does the counting where malloc is replaced; elsewhere
 * allocate counts. Aligned requests are counted in allocateAligned either way.
 */
#include "support/AllocationGuard.h"

#include <atomic>
#include <cstdlib>
#include <new>

#if defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
  #define LM_SANITIZED 1
 #endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
 #define LM_SANITIZED 1
#endif

#if defined(__GLIBC__) && ! defined(LM_SANITIZED)
 // __GLIBC__ comes from the C library's headers, so this check has to stay below the standard
 // includes.
 #define LM_WATCH_C_FUNCTIONS 1
 #include <dlfcn.h>
 #include <pthread.h>
#else
 #define LM_WATCH_C_FUNCTIONS 0
#endif

namespace
{
    // Being per thread, these need no synchronisation, and work on other threads leaves a guard's
    // figures alone.
    thread_local bool armed = false;
    thread_local std::size_t allocations = 0;
    thread_local std::size_t locks = 0;

    void noteAllocation() noexcept
    {
        if (armed)
            ++allocations;
    }

    void* allocate (std::size_t size)
    {
       #if ! LM_WATCH_C_FUNCTIONS
        noteAllocation();   // otherwise malloc itself counts it
       #endif
        // malloc may return null for zero bytes, which would look like failure here, so an empty
        // request asks for one byte.
        if (void* p = std::malloc (size == 0 ? 1 : size))
            return p;
        throw std::bad_alloc();
    }

    void* allocateAligned (std::size_t size, std::align_val_t alignment)
    {
        noteAllocation();   // aligned_alloc is not watched
        const auto a = static_cast<std::size_t> (alignment);
        // aligned_alloc wants a multiple of the alignment: 100 bytes at 64 become (100 + 63) / 64
        // * 64 = 128.
        const auto rounded = (size + a - 1) / a * a;
        if (void* p = std::aligned_alloc (a, rounded == 0 ? a : rounded))
            return p;
        throw std::bad_alloc();
    }
}

namespace lmtest
{
    // The :: reaches the counters, whose names the member functions hide in here. Saving armed
    // lets an inner guard end without stopping the outer one, provided guards end in reverse order
    // of creation.
    AllocationGuard::AllocationGuard() noexcept : allocationStart (::allocations), lockStart (::locks), wasArmed (armed)
    {
        armed = true;
    }
    AllocationGuard::~AllocationGuard() { armed = wasArmed; }
    std::size_t AllocationGuard::allocations() const noexcept { return ::allocations - allocationStart; }
    std::size_t AllocationGuard::locks() const noexcept { return ::locks - lockStart; }
    bool guardSeesCFunctions() noexcept { return LM_WATCH_C_FUNCTIONS != 0; }
}

#if LM_WATCH_C_FUNCTIONS
// glibc lets a program replace malloc, calloc, realloc and free; these count
// and hand over to glibc's own allocator, so every block still comes from one heap.
extern "C"
{
    void* __libc_malloc (std::size_t);
    void* __libc_calloc (std::size_t, std::size_t);
    void* __libc_realloc (void*, std::size_t);
    void __libc_free (void*);

    void* malloc (std::size_t size)
    {
        noteAllocation();
        return __libc_malloc (size);
    }

    void* calloc (std::size_t count, std::size_t size)
    {
        noteAllocation();
        return __libc_calloc (count, size);
    }

    void* realloc (void* p, std::size_t size)
    {
        noteAllocation();
        return __libc_realloc (p, size);
    }

    void free (void* p) { __libc_free (p); }

    // The next definition of the lock (the C library's), looked up once. No
    // function-local static: its guard could itself take a lock.
    int pthread_mutex_lock (pthread_mutex_t* mutex)
    {
        using LockFunction = int (*) (pthread_mutex_t*);
        static std::atomic<LockFunction> next { nullptr };
        auto f = next.load (std::memory_order_acquire);
        // Two threads may both find null and look the function up; they store the same address, so
        // either store will do.
        if (f == nullptr)
        {
            f = reinterpret_cast<LockFunction> (dlsym (RTLD_NEXT, "pthread_mutex_lock"));
            next.store (f, std::memory_order_release);
        }
        if (armed)
            ++locks;
        return f (mutex);
    }
}
#endif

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

// Blocks from malloc and aligned_alloc are both released by free, so these forms can ignore size
// and alignment.
void operator delete (void* p) noexcept { std::free (p); }
void operator delete[] (void* p) noexcept { std::free (p); }
void operator delete (void* p, std::size_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t) noexcept { std::free (p); }
void operator delete (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::align_val_t) noexcept { std::free (p); }
void operator delete (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept { std::free (p); }
