#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <thread>

namespace lm
{
// A small table shared by the message thread and the audio thread without
// locks and without tearing. A writer claims the table by moving the sequence
// from an even to an odd value, stores the elements, then moves it on to the
// next even value; two writers can never interleave. The audio thread writes
// only with tryStore, which gives up at once when the table is claimed. A
// reader copies the elements and keeps the copy only when the sequence was
// even and unchanged around the copy; otherwise it keeps what it had and tries
// again on its next block. Elements are relaxed atomics, so a plain element
// read (for display) is always a whole value.
template <typename T, size_t N>
class SharedTable
{
public:
    using Array = std::array<T, N>;

    SharedTable() = default;
    explicit SharedTable (const Array& initial) { store (initial); }

    SharedTable (const SharedTable&) = delete;
    SharedTable& operator= (const SharedTable&) = delete;

    static constexpr size_t size() noexcept { return N; }

    // Writes the whole table, or returns false at once when another write is under way.
    bool tryStore (const Array& values) noexcept
    {
        auto s = sequence.load (std::memory_order_relaxed);
        if ((s & 1u) != 0 || ! sequence.compare_exchange_strong (s, s + 1, std::memory_order_acquire))
            return false;
        std::atomic_thread_fence (std::memory_order_release);
        for (size_t i = 0; i < N; ++i)
            elements[i].store (values[i], std::memory_order_relaxed);
        sequence.store (s + 2, std::memory_order_release);
        return true;
    }

    // Message thread: writes the whole table, waiting out a write of the audio
    // thread (a handful of stores).
    void store (const Array& values) noexcept
    {
        while (! tryStore (values))
            std::this_thread::yield();
    }

    void set (size_t index, T value) noexcept
    {
        if (index >= N)
            return;
        auto values = load();
        values[index] = value;
        store (values);
    }

    // Any thread: the current elements, possibly from two writes.
    Array load() const noexcept
    {
        Array out {};
        for (size_t i = 0; i < N; ++i)
            out[i] = elements[i].load (std::memory_order_relaxed);
        return out;
    }

    T get (size_t index) const noexcept
    {
        return index < N ? elements[index].load (std::memory_order_relaxed) : T {};
    }

    // Reader side: copies a consistent snapshot into `out` and returns true,
    // or leaves `out` untouched and returns false when a write was under way.
    bool tryLoadConsistent (Array& out) const noexcept
    {
        const auto before = sequence.load (std::memory_order_acquire);
        if ((before & 1u) != 0)
            return false;
        Array copy {};
        for (size_t i = 0; i < N; ++i)
            copy[i] = elements[i].load (std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_acquire);
        if (sequence.load (std::memory_order_relaxed) != before)
            return false;
        out = copy;
        return true;
    }

    // Changes with every completed write.
    unsigned serial() const noexcept { return sequence.load (std::memory_order_acquire); }

private:
    std::array<std::atomic<T>, N> elements {};
    std::atomic<unsigned> sequence { 0 };
};
}
