/*
 * Rolls random settings for the delay or puts its defaults back, writing through the ParamRef
 * handles in the page context. Both functions set the parameters first, then store six EQ bands as
 * one table and bump a serial after the store. An empty handle or a null table is skipped, so
 * either function also runs on a partly filled context.
 */
#include "ui/pages/delay/DelayActions.h"
#include "core/EngineTypes.h"
#include "ui/pages/delay/DelayEq.h"

namespace lm::delayactions
{
const std::array<const char*, 15> kDelayEngineParamIds { "delayMode", "syncMode", "noteDivision", "delayTime",
                                                         "feedback", "mix", "saturation", "pingPong", "ducking",
                                                         "driftMode", "driftRange", "driftRate", "driftGravity",
                                                         "driftPilot", "driftStep1" };

namespace
{
    void setNorm (const ParamRef& p, float v)
    {
        if (p)
            p.setNorm (juce::jlimit (0.0f, 1.0f, v));
    }

    // The index goes through the parameter's own range, so the caller need not know how many steps
    // it has.
    void setIndex (const ParamRef& p, int index)
    {
        if (auto* parameter = p.getParameter(); parameter != nullptr && p)
            p.setNorm (juce::jlimit (0.0f, 1.0f, parameter->convertTo0to1 ((float) index)));
    }

    void bumpSerial (const DelayTables& t)
    {
        if (t.eqSerial != nullptr)
            t.eqSerial->fetch_add (1);
    }
}

int randomise (const DelayPageContext& context, const std::function<int()>& draw)
{
    const auto& p = context.params;
    // A negative draw counts as 0, which keeps each remainder below usable as an index.
    auto r = [&draw] { return draw ? juce::jmax (0, draw()) : 0; };
    auto u = [&r] { return (float) (r() % 1000) / 1000.0f; };

    // The order of the draws decides which value each parameter gets, so moving a line changes the
    // result of a given sequence.
    setNorm (p.delayTime, u());
    setNorm (p.feedback, 0.15f + 0.65f * u());
    setNorm (p.mix, 0.25f + 0.55f * u());
    setNorm (p.saturation, 0.6f * u());
    setNorm (p.ducking, 0.7f * u());
    setIndex (p.delayMode, r() % 4);
    setNorm (p.syncMode, (r() & 1) != 0 ? 1.0f : 0.0f);
    setNorm (p.pingPong, (r() & 1) != 0 ? 1.0f : 0.0f);
    setIndex (p.noteDivision, r() % 14);
    const int m = r() % 10;
    // Of the ten remainders, 0 to 4 give mode 0, 5 to 7 give mode 1, and 8 and 9 give mode 2.
    const int driftMode = m < 5 ? 0 : (m < 8 ? 1 : 2);
    setIndex (p.driftMode, driftMode);
    setNorm (p.driftRange, u());
    setNorm (p.driftRate, u());
    setNorm (p.driftGravity, u());
    setNorm (p.driftStep1, 0.35f + 0.65f * u());
    setNorm (p.driftPilot, u());

    // The EQ: two distinct shaped bands; the others flat at a moved frequency.
    static constexpr std::array<float, 6> centre { 70.0f, 200.0f, 550.0f, 1500.0f, 4000.0f, 11000.0f };
    // Index 0 fills two of the six places, so with even draws bell comes up twice as often as each
    // other type.
    static constexpr std::array<int, 6> pool { 0, 0, 1, 2, 3, 4 };
    const float f = p.feedback ? p.feedback.norm() : 0.5f;
    // At feedback 0.15 g is 12.4 and the gain stays under +3.4 dB; at 0.8 g is 9.8 and it stays
    // under +0.8 dB.
    const float g = (1.0f - f) * 4.0f + 9.0f;
    const int J = r() % 6;
    int K = r() % 6;
    // On a clash the next band is taken, with 5 wrapping to 0.
    if (K == J)
        K = (J + 1) % 6;

    delayeq::Bands bands;
    for (int b = 0; b < 6; ++b)
    {
        auto& band = bands[(size_t) b];
        band = delayeq::defaultBand (b);
        band.freqHz = centre[(size_t) b] * (0.7f + 0.6f * u());
        if (b == J || b == K)
        {
            const int t = r() % 6;
            band.type = pool[(size_t) t];
            const float uq = u();
            if (t == 4 || t == 5)
            {
                band.q = 0.7f + 3.0f * uq;
                band.gainDb = 0.0f;
            }
            else
            {
                band.q = 0.6f + 1.6f * uq;
                band.gainDb = -9.0f + g * u();
            }
        }
    }
    if (context.tables.eqBands != nullptr)
    {
        context.tables.eqBands->store (delayeq::toTable (bands));
        bumpSerial (context.tables);
    }
    return driftMode;
}

void reset (const DelayPageContext& context)
{
    const ParamRef* refs = context.params.all();
    for (const char* id : kDelayEngineParamIds)
        for (int i = 0; i < DelayParams::count; ++i)
            if (juce::String (DelayParams::ids[i]) == id && refs[i])
                refs[i].resetToDefault();

    if (context.tables.eqBands != nullptr)
    {
        context.tables.eqBands->store (delayeq::toTable (delayeq::defaultBands()));
        bumpSerial (context.tables);
    }
}
}
