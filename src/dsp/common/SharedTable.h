#pragma once

#include <array>
#include <atomic>
#include <cstddef>

namespace lm
{
// A small table written on the message thread and read on the audio thread
// without locks and without tearing. The single writer bumps the sequence to
// an odd value, stores the elements, then bumps it to an even value. A reader
// copies the elements and keeps the copy only when the sequence was even and
// unchanged around the copy; otherwise it keeps what it had and tries again
// on its next block. Elements are relaxed atomics, so a plain element read
// (for display) is always a whole value.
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

    // Writer side (one writer thread at a time).
    void store (const Array& values) noexcept
    {
        const auto s = sequence.load (std::memory_order_relaxed);
        sequence.store (s + 1, std::memory_order_relaxed);
        std::atomic_thread_fence (std::memory_order_release);
        for (size_t i = 0; i < N; ++i)
            elements[i].store (values[i], std::memory_order_relaxed);
        sequence.store (s + 2, std::memory_order_release);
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
