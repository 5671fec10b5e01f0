#pragma once

#include "dsp/common/Frame.h"
#include "dsp/texture/TextureControls.h"
#include "dsp/texture/TextureStereo.h"

#include <array>

// The TEXTURE stages that shape level and tone without a delay line:
// SWELL, CRUNCH, DARKNESS and the MIX limiter.
namespace lm
{
// Automatic volume swell: every new onset starts quiet and swells up.
class TextureSwell
{
public:
    void reset() noexcept { fastEnv = slowEnv = 0.0f; }
    Frame process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept;

    float fastEnvelope() const noexcept { return fastEnv; }
    float slowEnvelope() const noexcept { return slowEnv; }

private:
    float fastEnv = 0.0f, slowEnv = 0.0f;
};

// Tape-style crunch: tone split, two-stage saturator, DC blocker,
// smoothing with presence, and a shared level control.
class TextureCrunch
{
public:
    void reset() noexcept;
    Frame process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept;

    float levelGain() const noexcept { return level; }

    // The saturator alone: never beyond ±1.1 × 2/3.
    static float saturate (float v, float drive) noexcept;
    static TexPair saturate (TexPair v, TexPair drive) noexcept
    {
        // K(w) = 2/3 above 1, -2/3 below -1, else w - w³/3; asym leans on the
        // negative half by 1.15. Selects rather than branches: the signal decides.
        auto soft = [] (TexPair w) noexcept
        {
            const TexPair cubic = w - w * w * w * TexPair::all (1.0f / 3.0f);
            return TexPair::ifGreater (w, TexPair::all (1.0f), TexPair::all (2.0f / 3.0f),
                                       TexPair::ifGreater (TexPair::all (-1.0f), w, TexPair::all (-2.0f / 3.0f), cubic));
        };
        auto asym = [] (TexPair w) noexcept { return TexPair::ifGreaterOrEqual (w, TexPair::all (0.0f), w, 1.15f * w); };

        return 1.1f * soft (drive * asym (soft (0.9f * v)));
    }

private:
    // Both channels side by side: low-pass, band, previous saturator output,
    // DC blocker and the two smoothing states.
    TexPair lp, band, prevSat, dc, p1, p2;
    float level = 1.0f;
    float appliedFor = 1.0f, applied = 1.0f;   // the last level and its share
};

// High shelf that darkens the top end; its coefficients follow the shelf
// frequency whenever it moves by more than 1 Hz.
class TextureDarkness
{
public:
    void reset() noexcept;
    Frame process (Frame x, const TextureControls& c, const TextureRateConstants& k) noexcept;

    float coefficientFrequency() const noexcept { return coeffFrequency; }

private:
    void computeCoefficients (float frequency, float amplitude, float sampleRate) noexcept;

    float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    float coeffFrequency = -1.0f;
    bool flat = false;   // the coefficients pass the input through
    TexPair x1, x2, y1, y2;   // both channels
};

// Soft limiter of the MIX stage: linear below 0.7, a tanh knee above,
// never reaching 1.0; non-finite values become 0.
float textureSoftLimit (float v) noexcept;
}
