#pragma once

// Building blocks for the texture generator. Every texture is rendered as a loop
// of n samples that plays back seamlessly: its sources are periodic in n (noise
// tables of length n, oscillators with a whole number of cycles per loop, events
// written around the loop with wrap-around), and its filters and reverbs are run
// for a warm-up lap before the lap that is kept, so their state at the end of the
// loop is the state its start was computed from.
//
// Plain C++ and deterministic: the same build produces the same files.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace tg
{
constexpr double kRate = 44100.0;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

//==============================================================================
// splitmix64: small, fast and identical on every platform.
class Rng
{
public:
    explicit Rng (std::uint64_t seed) : state (seed) {}

    std::uint64_t next()
    {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }

    double uni() { return (double) (next() >> 11) * (1.0 / 9007199254740992.0); }    // [0, 1)
    double bi() { return uni() * 2.0 - 1.0; }                                          // [-1, 1)
    double range (double lo, double hi) { return lo + (hi - lo) * uni(); }
    int below (int n) { return (int) (uni() * n); }
    // Waiting time of a Poisson process with the given mean gap.
    double gap (double mean) { return -mean * std::log (1.0 - uni()); }

private:
    std::uint64_t state;
};

inline std::vector<double> whiteTable (int n, std::uint64_t seed)
{
    Rng rng (seed);
    std::vector<double> t ((size_t) n);
    for (auto& v : t)
        v = rng.bi();
    return t;
}

//==============================================================================
// The loop: its length and its periodic oscillators.
struct Loop
{
    explicit Loop (int length) : n (length), sineTable ((size_t) length)
    {
        for (int j = 0; j < n; ++j)
            sineTable[(size_t) j] = std::sin (kTwoPi * j / n);
    }

    const int n;

    double seconds() const { return n / kRate; }

    // Whole cycles per loop nearest to a frequency (at least one).
    std::int64_t cycles (double hz) const { return std::max<std::int64_t> (1, std::llround (hz * n / kRate)); }

    // Phase in [0, 1) of an oscillator with c cycles per loop at sample i, exact.
    double phase (std::int64_t c, int i) const { return (double) ((c * (std::int64_t) i) % n) / n; }

    // Exact for whole cycles per loop, so it comes from one table of one cycle;
    // the phase offset (in cycles) is rounded to the nearest sample.
    double sine (std::int64_t c, int i, double offset = 0.0) const
    {
        const auto shift = std::llround (offset * n);
        return sineTable[wrap (c * (std::int64_t) i + shift)];
    }

    // Slow control signal in [0, 1] from a few loop-periodic sines.
    double lfo (std::int64_t c, int i, double offset = 0.0) const { return 0.5 + 0.5 * sine (c, i, offset); }

    size_t wrap (std::int64_t i) const { return (size_t) (((i % n) + n) % n); }

private:
    std::vector<double> sineTable;
};

//==============================================================================
struct Stereo
{
    std::vector<double> l, r;

    explicit Stereo (int n) : l ((size_t) n, 0.0), r ((size_t) n, 0.0) {}
    int size() const { return (int) l.size(); }

    // Adds around the loop: an event that runs past the end continues at the start.
    void addWrapped (const Loop& loop, std::int64_t i, double vl, double vr)
    {
        const auto k = loop.wrap (i);
        l[k] += vl;
        r[k] += vr;
    }
};

// Equal-power pan, p in [-1, 1].
inline std::pair<double, double> pan (double p)
{
    const double a = (p + 1.0) * 0.25 * kPi;
    return { std::cos (a), std::sin (a) };
}

//==============================================================================
struct OnePole
{
    double a = 1.0, z = 0.0;

    void setCutoff (double hz) { a = 1.0 - std::exp (-kTwoPi * std::min (hz, 0.45 * kRate) / kRate); }
    double lowpass (double x) { return z += a * (x - z); }
    double highpass (double x) { return x - lowpass (x); }
};

// Trapezoidal state-variable filter; retuning per sample is safe.
struct Svf
{
    double g = 0.0, k = 1.0, a1 = 1.0, a2 = 0.0, a3 = 0.0;
    double ic1 = 0.0, ic2 = 0.0;
    double lp = 0.0, bp = 0.0, hp = 0.0;

    void set (double hz, double q)
    {
        g = std::tan (kPi * std::clamp (hz, 5.0, 0.45 * kRate) / kRate);
        k = 1.0 / q;
        a1 = 1.0 / (1.0 + g * (g + k));
        a2 = g * a1;
        a3 = g * a2;
    }

    void tick (double x)
    {
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + a2 * v3;
        const double v2 = ic2 + a2 * ic1 + a3 * v3;
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        lp = v2;
        bp = v1;
        hp = x - k * v1 - v2;
    }
};

// Paul Kellet's economy pink filter.
struct Pink
{
    double b0 = 0.0, b1 = 0.0, b2 = 0.0;

    double tick (double white)
    {
        b0 = 0.99765 * b0 + white * 0.0990460;
        b1 = 0.96300 * b1 + white * 0.2965164;
        b2 = 0.57000 * b2 + white * 1.0526913;
        return (b0 + b1 + b2 + white * 0.1848) * 0.2;
    }
};

// Leaky integrator: red noise from white.
struct Brown
{
    double z = 0.0;
    double tick (double white) { return z = 0.996 * z + 0.06 * white; }
};

//==============================================================================
// Four-line feedback delay network with damping: a small stereo room or cave.
class Fdn
{
public:
    Fdn (std::array<int, 4> lengths, double t60Seconds, double dampHz)
    {
        for (size_t k = 0; k < 4; ++k)
        {
            lines[k].assign ((size_t) lengths[k], 0.0);
            gain[k] = std::pow (10.0, -3.0 * lengths[k] / (kRate * t60Seconds));
            damp[k].setCutoff (dampHz);
        }
    }

    std::pair<double, double> tick (double inL, double inR)
    {
        std::array<double, 4> o {}, d {};
        for (size_t k = 0; k < 4; ++k)
        {
            o[k] = lines[k][pos[k]];
            d[k] = damp[k].lowpass (o[k]) * gain[k];
        }

        const std::array<double, 4> h { 0.5 * (d[0] + d[1] + d[2] + d[3]), 0.5 * (d[0] - d[1] + d[2] - d[3]),
                                        0.5 * (d[0] + d[1] - d[2] - d[3]), 0.5 * (d[0] - d[1] - d[2] + d[3]) };
        const std::array<double, 4> in { inL, inR, inL, inR };

        for (size_t k = 0; k < 4; ++k)
        {
            lines[k][pos[k]] = h[k] + in[k];
            if (++pos[k] == lines[k].size())
                pos[k] = 0;
        }

        return { 0.5 * (o[0] + o[2]), 0.5 * (o[1] + o[3]) };
    }

private:
    std::array<std::vector<double>, 4> lines;
    std::array<size_t, 4> pos {};
    std::array<double, 4> gain {};
    std::array<OnePole, 4> damp {};
};

//==============================================================================
// Runs a per-sample body for `laps` laps and keeps the last one. The body takes
// the loop position and returns a stereo sample.
template <typename Body>
void renderLaps (const Loop& loop, Stereo& out, Body&& body, int laps = 2)
{
    for (int lap = 0; lap < laps; ++lap)
        for (int i = 0; i < loop.n; ++i)
        {
            const auto s = body (i);
            if (lap == laps - 1)
            {
                out.l[(size_t) i] = s.first;
                out.r[(size_t) i] = s.second;
            }
        }
}
}
