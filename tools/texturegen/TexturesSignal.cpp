// Machines: radio static, a broken transmission and digital artefacts.

#include "Textures.h"

#include <string>

namespace tg
{
namespace
{
// Short noise tick, optionally differentiated for a drier sound.
void addCrackle (const Loop& loop, Stereo& dst, std::int64_t start, int length, double level, double panPos, Rng& rng)
{
    const auto [gl, gr] = pan (panPos);
    double prev = 0.0;
    for (int t = 0; t < length; ++t)
    {
        const double noise = rng.bi() * std::exp (-3.0 * t / length);
        const double v = level * (noise - 0.6 * prev);
        prev = noise;
        dst.addWrapped (loop, start + t, v * gl, v * gr);
    }
}
}

//==============================================================================
// Dead signal: band-limited hiss that fades and flutters, crackle, mains hum and
// a heterodyne whistle that drifts in and out.
void renderDeadSignal (const Loop& loop, Stereo& out)
{
    Stereo crackle (loop.n);
    Rng rng (303);
    for (double t = rng.gap (0.035); t < loop.seconds(); t += rng.gap (0.035))
        addCrackle (loop, crackle, (std::int64_t) (t * kRate), 40 + rng.below (140),
                    0.9 * std::pow (rng.uni(), 4.0), rng.range (-0.5, 0.5), rng);
    for (double t = rng.gap (0.7); t < loop.seconds(); t += rng.gap (0.7))
        addCrackle (loop, crackle, (std::int64_t) (t * kRate), 300 + rng.below (300), 0.8, rng.range (-0.3, 0.3), rng);

    const auto wl = whiteTable (loop.n, 311), wr = whiteTable (loop.n, 312), wc = whiteTable (loop.n, 313);
    OnePole hpL1, hpL2, hpR1, hpR2;
    for (auto* f : { &hpL1, &hpL2, &hpR1, &hpR2 })
        f->setCutoff (350.0);
    Svf lpL, lpR;
    lpL.set (4200.0, 0.6);
    lpR.set (4200.0, 0.6);

    const auto flutter = loop.cycles (7.3);
    const auto hum = loop.cycles (50.0);
    const auto carrier = loop.cycles (1730.0);

    renderLaps (loop, out, [&] (int i) {
        const auto k = (size_t) i;
        const double fade = std::max (0.05, 0.55 + 0.3 * loop.sine (1, i, 0.0) + 0.15 * loop.sine (5, i, 0.2));
        const double flut = 1.0 + 0.3 * loop.sine (flutter, i) * loop.lfo (2, i, 0.4);

        lpL.tick (hpL2.highpass (hpL1.highpass (0.85 * wc[k] + 0.35 * wl[k])));
        lpR.tick (hpR2.highpass (hpR1.highpass (0.85 * wc[k] + 0.35 * wr[k])));

        const double mains = (0.05 * loop.sine (hum, i) + 0.03 * loop.sine (2 * hum, i, 0.2)
                              + 0.02 * loop.sine (3 * hum, i, 0.5)) * loop.lfo (1, i, 0.6);

        // Two wobble cycles per loop, about 40 Hz either side of the carrier.
        const double wobble = 40.0 * loop.seconds() / (kTwoPi * 2.0) * std::sin (kTwoPi * loop.phase (2, i));
        const double whistle = 0.06 * std::pow (loop.lfo (2, i, 0.3), 3.0)
                               * std::sin (kTwoPi * (loop.phase (carrier, i) + wobble));

        const double l = 1.6 * fade * flut * lpL.lp + mains + whistle + crackle.l[k];
        const double r = 1.6 * fade * flut * lpR.lp + mains + whistle + crackle.r[k];
        return std::make_pair (l, r);
    });
}

//==============================================================================
// Broken signal: a call sign keyed in a loop, breaking up, crushed in places,
// with squelch bursts and an answering low tone.
namespace
{
// Key-down units of a Morse message: one unit a dit, three a dah; letters apart by
// three units, words by seven.
std::vector<bool> keying (const std::string& message)
{
    std::vector<bool> units;
    for (const char c : message)
    {
        if (c == '.' || c == '-')
        {
            units.insert (units.end(), c == '.' ? 1u : 3u, true);
            units.push_back (false);
        }
        else if (c == ' ')
            units.insert (units.end(), 2, false);
        else if (c == '/')
            units.insert (units.end(), 6, false);
    }
    return units;
}

// Decimation factor and bit depth per half-second section.
struct Crush
{
    int hold;
    int bits;
};
constexpr Crush kCrushSections[] = { { 1, 0 }, { 1, 0 }, { 6, 6 }, { 1, 0 }, { 3, 5 }, { 1, 0 }, { 10, 4 }, { 1, 0 },
                                     { 1, 0 }, { 4, 6 }, { 1, 0 }, { 1, 0 }, { 8, 3 }, { 2, 7 }, { 1, 0 }, { 1, 0 } };
}

void renderBrokenSignal (const Loop& loop, Stereo& out)
{
    // The keying gate, stretched over the loop.
    const auto units = keying ("-.-. --.- -.-. --.- / -.. . / .-.. -- -- / ");
    std::vector<double> gate ((size_t) loop.n, 0.0);
    const int unit = (int) (0.065 * kRate);
    for (int i = 0; i < loop.n; ++i)
        gate[(size_t) i] = units[(size_t) (i / unit) % units.size()] ? 1.0 : 0.0;

    Stereo bursts (loop.n);
    Rng rng (505);
    Svf burstBand;
    burstBand.set (1500.0, 1.2);
    for (int b = 0; b < 6; ++b)
    {
        const auto start = (std::int64_t) (rng.uni() * loop.n);
        const int len = (int) (rng.range (0.1, 0.25) * kRate);
        const auto [gl, gr] = pan (rng.range (-0.6, 0.6));
        for (int t = 0; t < len; ++t)
        {
            burstBand.tick (rng.bi());
            const double v = 0.9 * burstBand.bp * std::min (1.0, std::min (t, len - t) / 200.0);
            bursts.addWrapped (loop, start + t, v * gl, v * gr);
        }
    }

    const auto noiseTable = whiteTable (loop.n, 511), dropTable = whiteTable (loop.n, 512);
    OnePole gateSmooth, dropSmooth, hissHp;
    gateSmooth.setCutoff (60.0);
    dropSmooth.setCutoff (3.0);
    hissHp.setCutoff (300.0);
    Svf hissLp;
    hissLp.set (3000.0, 0.7);
    Fdn room ({ 1423, 1747, 2011, 2393 }, 1.3, 3500.0);

    const auto tone = loop.cycles (1150.0);
    const auto answer = loop.cycles (660.0);
    const auto ring = loop.cycles (33.0);
    const int sectionLength = (int) (0.5 * kRate);
    double heldL = 0.0, heldR = 0.0;

    renderLaps (loop, out, [&] (int i) {
        const auto k = (size_t) i;
        const double key = gateSmooth.lowpass (gate[k]);

        // The link breaks up when this slow random level dips.
        const double link = std::clamp (0.8 + 40.0 * dropSmooth.lowpass (dropTable[k]), 0.0, 1.0);

        // A slight drift of the transmitter: 6 Hz either side, eleven times per loop.
        const double drift = 6.0 * loop.seconds() / (kTwoPi * 11.0) * std::sin (kTwoPi * loop.phase (11, i));
        const double beep = key * link * std::sin (kTwoPi * (loop.phase (tone, i) + drift));

        // The answer: a ring-modulated low tone once every two seconds.
        const double answerGate = std::pow (loop.lfo ((std::int64_t) (loop.seconds() / 2.0), i, 0.25), 24.0);
        const double low = 0.6 * answerGate * loop.sine (answer, i) * loop.sine (ring, i);

        hissLp.tick (hissHp.highpass (noiseTable[k]));
        const double hiss = 0.18 * hissLp.lp;

        const double p = 0.45 * loop.sine (3, i, 0.1);
        double l = (0.6 - p) * beep + 0.8 * low + hiss + bursts.l[k];
        double r = (0.6 + p) * beep + 0.6 * low + hiss + bursts.r[k];

        // Sample-and-hold and requantising, section by section.
        const auto& crush = kCrushSections[(size_t) (i / sectionLength) % std::size (kCrushSections)];
        if (crush.hold > 1)
        {
            if (i % crush.hold == 0)
            {
                heldL = l;
                heldR = r;
            }
            const double steps = std::pow (2.0, crush.bits - 1);
            l = std::round (heldL * steps) / steps;
            r = std::round (heldR * steps) / steps;
        }

        const auto [wetL, wetR] = room.tick (0.5 * l, 0.5 * r);
        return std::make_pair (l + 0.5 * wetL, r + 0.5 * wetR);
    });
}

//==============================================================================
// Artifact: a sixteenth-note grid of blips, stutters, crushed chirps, data bursts
// and digital kicks over a crushed chord, through a ping-pong delay.
namespace
{
constexpr double kPentatonic[] = { 587.33, 698.46, 783.99, 880.00, 1046.50, 1174.66, 1396.91 };
constexpr double kChord[] = { 146.83, 220.00, 349.23, 523.25 };

void addArtifactEvent (const Loop& loop, Stereo& dst, std::int64_t start, Rng& rng)
{
    const double choice = rng.uni();
    const auto [gl, gr] = pan (rng.range (-0.8, 0.8));
    auto put = [&] (int t, double v) { dst.addWrapped (loop, start + t, v * gl, v * gr); };

    if (choice < 0.30)
        return;

    if (choice < 0.52)   // blip: a soft square tone from the scale
    {
        const double hz = kPentatonic[(size_t) rng.below ((int) std::size (kPentatonic))];
        const int len = (int) (rng.range (0.03, 0.08) * kRate);
        for (int t = 0; t < len; ++t)
            put (t, 0.35 * std::tanh (4.0 * std::sin (kTwoPi * hz * t / kRate)) * std::exp (-4.0 * t / len)
                        * std::min (1.0, t / 30.0));
    }
    else if (choice < 0.67)   // stutter: one FM grain repeated
    {
        const double hz = rng.range (200.0, 2000.0);
        const int grain = (int) (rng.range (0.008, 0.02) * kRate);
        const int repeats = 3 + rng.below (4);
        for (int g = 0; g < repeats; ++g)
            for (int t = 0; t < grain; ++t)
            {
                const double x = t / kRate;
                const double window = std::sin (kPi * t / grain);
                put (2 * g * grain + t,
                     0.5 * window * std::sin (kTwoPi * hz * x + 5.0 * std::sin (kTwoPi * 3.0 * hz * x)));
            }
    }
    else if (choice < 0.80)   // chirp: falling sweep, held and crushed
    {
        const int len = (int) (rng.range (0.06, 0.12) * kRate);
        const int hold = 4 + rng.below (7);
        double phase = 0.0, held = 0.0;
        for (int t = 0; t < len; ++t)
        {
            phase += kTwoPi * 4000.0 * std::pow (200.0 / 4000.0, (double) t / len) / kRate;
            if (t % hold == 0)
                held = std::round (std::sin (phase) * 8.0) / 8.0;
            put (t, 0.3 * held * std::exp (-2.0 * t / len));
        }
    }
    else if (choice < 0.92)   // data burst: one-bit noise chopped at a low rate
    {
        const int len = (int) (0.1 * kRate);
        const double chop = rng.range (30.0, 90.0);
        OnePole lp;
        lp.setCutoff (3000.0);
        for (int t = 0; t < len; ++t)
        {
            const bool on = std::fmod (chop * t / kRate, 1.0) < 0.5;
            put (t, 0.3 * lp.lowpass (on ? (rng.uni() < 0.5 ? -1.0 : 1.0) : 0.0) * std::min (1.0, (len - t) / 100.0));
        }
    }
    else   // digital kick
    {
        const int len = (int) (0.09 * kRate);
        double phase = 0.0;
        for (int t = 0; t < len; ++t)
        {
            phase += kTwoPi * (45.0 + 75.0 * std::exp (-t / (0.015 * kRate))) / kRate;
            put (t, 0.8 * std::sin (phase) * std::exp (-3.0 * t / len));
        }
    }
}
}

void renderArtifact (const Loop& loop, Stereo& out)
{
    Stereo events (loop.n);
    Rng rng (808);
    const double stepSeconds = 0.125;   // sixteenths at 120 BPM
    const int steps = (int) (loop.seconds() / stepSeconds);
    for (int s = 0; s < steps; ++s)
        addArtifactEvent (loop, events, (std::int64_t) (s * stepSeconds * kRate), rng);

    const int delayL = (int) std::lround (3.0 * stepSeconds * kRate);
    const int delayR = (int) std::lround (2.0 * stepSeconds * kRate);
    std::vector<double> lineL ((size_t) delayL, 0.0), lineR ((size_t) delayR, 0.0);
    size_t posL = 0, posR = 0;
    OnePole padSmooth;
    padSmooth.setCutoff (5000.0);
    constexpr int padHold = 6;
    double heldPad = 0.0;

    renderLaps (loop, out, [&] (int i) {
        const auto k = (size_t) i;

        // The chord, held every sixth sample and cut to six bits.
        if (i % padHold == 0)
        {
            double chord = 0.0;
            for (size_t c = 0; c < std::size (kChord); ++c)
                chord += loop.sine (loop.cycles (kChord[c]), i, 0.17 * (double) c);
            chord *= 0.12 * (0.4 + 0.6 * loop.lfo (1, i, 0.3));
            heldPad = std::round (chord * 32.0) / 32.0;
        }
        const double pad = padSmooth.lowpass (heldPad);

        // Ping-pong: each side feeds the other.
        const double echoL = lineL[posL], echoR = lineR[posR];
        lineL[posL] = events.l[k] + 0.4 * echoR;
        lineR[posR] = events.r[k] + 0.4 * echoL;
        posL = (posL + 1) % lineL.size();
        posR = (posR + 1) % lineR.size();

        return std::make_pair (events.l[k] + pad + 0.45 * echoL, events.r[k] + pad + 0.45 * echoR);
    });
}
}
