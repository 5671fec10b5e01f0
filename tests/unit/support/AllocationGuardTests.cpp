#include "support/AllocationGuard.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

// The guard is what the audio-thread tests rely on: each way of allocating or
// locking must show in its count, and nothing outside the guard or on another
// thread may.
namespace
{
// Called through volatile pointers so the compiler cannot drop a malloc/free pair.
void* (*volatile callMalloc) (std::size_t) = std::malloc;
void* (*volatile callCalloc) (std::size_t, std::size_t) = std::calloc;
void* (*volatile callRealloc) (void*, std::size_t) = std::realloc;
void (*volatile callFree) (void*) = std::free;

struct Case
{
    const char* name;
    bool needsCFunctions;   // seen only where the C functions are watched
    bool isLock;
    std::function<void()> act;
};
}

TEST (AllocationGuard, CatchesEveryWayOfAllocatingAndLocking)
{
    std::mutex stdMutex;
    juce::CriticalSection section;
    const Case cases[] = {
        { "operator new", false, false, [] { int* volatile p = new int (3); delete p; } },
        { "operator new[]", false, false, [] { float* volatile p = new float[16]; delete[] p; } },
        { "juce::String", false, false, [] { juce::String s ("a long enough text to need the heap"); } },
        { "malloc", true, false, [] { callFree (callMalloc (64)); } },
        { "calloc", true, false, [] { callFree (callCalloc (8, 8)); } },
        { "realloc", true, false, [] {
              void* p = std::malloc (8);   // outside the count: the guard resets per case below
              callFree (callRealloc (p, 4096));
          } },
        { "std::mutex", true, true, [&] { std::lock_guard<std::mutex> hold (stdMutex); } },
        { "juce::CriticalSection", true, true, [&] { const juce::ScopedLock hold (section); } },
    };

    for (auto& c : cases)
    {
        if (c.needsCFunctions && ! lmtest::guardSeesCFunctions())
            continue;
        lmtest::AllocationGuard guard;
        const auto before = guard.count();
        c.act();
        EXPECT_GT (guard.count(), before) << c.name;
        if (c.isLock)
            EXPECT_GE (guard.locks(), 1u) << c.name;
        else
            EXPECT_GE (guard.allocations(), 1u) << c.name;
    }
}

TEST (AllocationGuard, CountsOnlyItsOwnThreadWhileAlive)
{
    // Another thread allocates and locks while this thread's guard is alive:
    // none of it counts here. The threads meet through atomics only.
    std::mutex m;
    std::atomic<int> stage { 0 };
    std::thread other ([&] {
        while (stage.load() != 1)
            std::this_thread::yield();
        callFree (callMalloc (32));
        int* volatile p = new int (1);
        delete p;
        { std::lock_guard<std::mutex> hold (m); }
        stage.store (2);
    });

    callFree (callMalloc (32));   // before the guard: not counted
    {
        lmtest::AllocationGuard guard;
        stage.store (1);
        while (stage.load() != 2)
            std::this_thread::yield();
        EXPECT_EQ (guard.count(), 0u);
    }
    other.join();

    lmtest::AllocationGuard afterwards;
    EXPECT_EQ (afterwards.count(), 0u);
}
