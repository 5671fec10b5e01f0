// Weather and earth: wind, cavern drone, fallout rumble, rain and thunder.

#include "Textures.h"

namespace tg
{
//==============================================================================
// Wind: noise through a gust-driven body band and a thin whistle, over a low bed.
void renderSolarWind (const Loop& loop, Stereo& out)
{
    // The noise sits in tables indexed by loop position, so a repeated lap reads the same values.
    // Numbers drawn live inside the callback would differ from lap to lap and break the seam.
    const auto wl = whiteTable (loop.n, 101), wr = whiteTable (loop.n, 102), wc = whiteTable (loop.n, 103);
    Svf bodyL, bodyR, whistleL, whistleR;
    Pink pinkL, pinkR;
    OnePole bedL, bedR;
    bedL.setCutoff (700.0);
    bedR.setCutoff (700.0);

    // The filters live outside the callback and carry their state from one sample to the next, so
    // each must be ticked once per call, in sample order.
    renderLaps (loop, out, [&] (int i) {
        const auto k = (size_t) i;
        double gust = 0.45 + 0.25 * loop.sine (1, i, 0.1) + 0.17 * loop.sine (3, i, 0.6)
                      + 0.08 * loop.sine (7, i, 0.35) + 0.05 * loop.sine (13, i, 0.8);
        // The four sines can pull the sum down to 0.45 - 0.55 = -0.10. The floor keeps a faint
        // wind and stops the level from going negative, which would flip the signal.
        gust = std::max (0.06, gust);

        // The shared table ties the sides together. With independent tables of equal power the
        // correlation is 0.45² / (0.75² + 0.45²), about 0.26: wide, but not two separate winds.
        const double nl = 0.75 * wl[k] + 0.45 * wc[k];
        const double nr = 0.75 * wr[k] + 0.45 * wc[k];

        // The body rises in pitch as the gust strengthens; the sides drift apart.
        const double body = 240.0 * std::pow (2.0, 1.9 * gust);
        // The offsets are half a cycle apart, so one side rises as the other falls: a 500 Hz body
        // reaches 560 Hz on one side and 440 Hz on the other.
        bodyL.set (body * (1.0 + 0.12 * loop.sine (2, i, 0.0)), 1.6);
        bodyR.set (body * (1.0 + 0.12 * loop.sine (2, i, 0.5)), 1.6);
        bodyL.tick (nl);
        bodyR.tick (nr);

        const double whistle = 1000.0 + 900.0 * loop.lfo (3, i, 0.2) + 450.0 * gust;
        whistleL.set (whistle * 1.01, 16.0);
        whistleR.set (whistle * 0.99, 16.0);
        whistleL.tick (nl);
        whistleR.tick (nr);
        const double whistleLevel = 0.55 * loop.lfo (2, i, 0.7) * gust;

        // Unlike the body and whistle, the bed keeps a fixed share: 0.5 at full gust and still
        // about 0.22 at the floor of 0.06, so lulls are not empty.
        const double bedLevel = 0.5 * (0.4 + 0.6 * gust);
        return std::make_pair (gust * bodyL.bp + whistleLevel * whistleL.bp + bedLevel * bedL.lowpass (pinkL.tick (nl)),
                               gust * bodyR.bp + whistleLevel * whistleR.bp + bedLevel * bedR.lowpass (pinkR.tick (nr)));
    });
}

//==============================================================================
// Cavern: a detuned drone on D with its fifths, moving air and slow water drips,
// all inside a long dark reverb.
namespace
{
// Beat and swell are whole numbers of cycles per loop, so every partial ends where it began. A
// fractional value would click at the loop point.
struct Partial
{
    double hz, level;
    std::int64_t beat;       // extra cycles per loop of the detuned twin
    std::int64_t swell;      // loudness cycles per loop (0: steady)
};

constexpr Partial kCavernPartials[] = {
    { 73.42, 1.00, 1, 0 },  { 110.00, 0.55, 2, 1 }, { 146.83, 0.50, 1, 2 }, { 220.00, 0.26, 3, 3 },
    { 293.66, 0.16, 2, 1 }, { 440.00, 0.07, 1, 2 }, { 587.33, 0.04, 3, 4 },
};

// Adds one drip, whose pitch climbs from f0 to 1.9 times f0 in the first 30 ms and then holds.
// Positions past the end of the loop are left to addWrapped.
void addDrip (const Loop& loop, Stereo& dst, std::int64_t start, Rng& rng)
{
    const double f0 = rng.range (650.0, 1100.0);
    const double tau = rng.range (0.025, 0.05);
    const double level = rng.range (0.25, 0.6);
    const auto [gl, gr] = pan (rng.range (-0.8, 0.8));
    // Six time constants take the decay to e^-6, about 0.25 % of the start, so the cut is barely
    // audible. A tau of 0.05 gives 0.3 s.
    const int len = (int) (6.0 * tau * kRate);

    double phase = 0.0;
    for (int t = 0; t < len; ++t)
    {
        const double sec = t / kRate;
        // Phase is summed step by step because the frequency moves; sin (2 pi f t) with a changing
        // f would give the wrong pitch during the glide.
        phase += kTwoPi * f0 * (1.0 + 0.9 * std::min (1.0, sec / 0.03)) / kRate;
        const double v = level * std::exp (-sec / tau) * std::sin (phase) * std::min (1.0, t / 40.0);
        dst.addWrapped (loop, start + t, v * gl, v * gr);
    }
}
}

void renderCavern (const Loop& loop, Stereo& out)
{
    // The drips are laid out once, before the laps, so each lap sends the same drips into the
    // reverb.
    Stereo drips (loop.n);
    Rng rng (202);
    for (int d = 0; d < 7; ++d)
        addDrip (loop, drips, (std::int64_t) (rng.uni() * loop.n), rng);

    const auto wl = whiteTable (loop.n, 211), wr = whiteTable (loop.n, 212);
    Brown brownL, brownR;
    Svf airL, airR;
    airL.set (480.0, 0.9);
    airR.set (520.0, 0.9);
    Fdn cave ({ 2203, 2819, 3347, 4127 }, 4.5, 2400.0);

    renderLaps (loop, out, [&] (int i) {
        const auto k = (size_t) i;
        double droneL = 0.0, droneR = 0.0;
        for (const auto& p : kCavernPartials)
        {
            const auto c = loop.cycles (p.hz);
            // The pitch-based offset staggers the swells, so partials with the same swell count do
            // not peak together.
            const double env = p.swell == 0 ? 1.0 : 0.35 + 0.65 * loop.lfo (p.swell, i, p.hz * 0.001);
            // The twin sits above the partial on the left and below it on the right. Over 8 s a
            // beat of 1 is a shift of 0.125 Hz, so the sides beat slowly against each other.
            droneL += p.level * env * (loop.sine (c, i) + 0.6 * loop.sine (c + p.beat, i, 0.3));
            droneR += p.level * env * (loop.sine (c, i, 0.1) + 0.6 * loop.sine (c - p.beat, i, 0.7));
        }
        // The levels add up to 2.58, or 4.13 with the twins, so the input to tanh stays below
        // about 1.45 and the output below 0.9: gentle rounding, not hard clipping.
        droneL = std::tanh (0.35 * droneL);
        droneR = std::tanh (0.35 * droneR);

        const double breath = 0.4 + 0.6 * loop.lfo (2, i, 0.25);
        airL.tick (brownL.tick (wl[k]));
        airR.tick (brownR.tick (wr[k]));

        const double sendL = 0.25 * droneL + drips.l[k] + 0.5 * breath * airL.bp;
        const double sendR = 0.25 * droneR + drips.r[k] + 0.5 * breath * airR.bp;
        const auto [wetL, wetR] = cave.tick (sendL, sendR);

        // The drips are missing from the dry part on purpose of the mix: they reach the output
        // only through the reverb send, which makes them sound distant.
        return std::make_pair (0.6 * droneL + 0.25 * breath * airL.bp + 0.9 * wetL,
                               0.6 * droneR + 0.25 * breath * airR.bp + 0.9 * wetR);
    }, 3);   // the long cave tail needs a second warm-up lap to settle below the last bit
}

//==============================================================================
// Fallout: deep swelling rumble, a distant machine pulse, a low howl and the
// scattered clicks of a counter.
void renderFallout (const Loop& loop, Stereo& out)
{
    Stereo clicks (loop.n);
    Rng rng (404);
    // Starting with a gap avoids a click pinned to time zero. One that begins just before the end
    // is carried round by addWrapped.
    for (double t = rng.gap (0.18); t < loop.seconds(); t += rng.gap (0.18))
    {
        const auto start = (std::int64_t) (t * kRate);
        const double level = rng.range (0.1, 0.35);
        const auto [gl, gr] = pan (rng.range (-0.7, 0.7));
        double prev = 0.0;
        for (int s = 0; s < 48; ++s)
        {
            const double noise = rng.bi() * std::exp (-s / 8.0);
            const double v = level * (noise - prev);   // differentiated: a dry tick
            prev = noise;
            clicks.addWrapped (loop, start + s, v * gl, v * gr);
        }
    }

    const auto wl = whiteTable (loop.n, 411), wr = whiteTable (loop.n, 412), wc = whiteTable (loop.n, 413);
    Brown brownL, brownR, brownHowl;
    Svf lowL1, lowL2, lowR1, lowR2, howl;
    lowL1.set (120.0, 0.8);
    lowL2.set (85.0, 0.7);
    lowR1.set (120.0, 0.8);
    lowR2.set (85.0, 0.7);
    const auto sub = loop.cycles (41.0);

    renderLaps (loop, out, [&] (int i) {
        const auto k = (size_t) i;
        // The weights sum to 0.5 around a centre of 0.5, so the swell stays between 0 and 1 and
        // needs no floor.
        const double swell = 0.5 + 0.25 * loop.sine (1, i, 0.15) + 0.15 * loop.sine (2, i, 0.55)
                             + 0.1 * loop.sine (5, i, 0.05);

        lowL1.tick (brownL.tick (0.7 * wl[k] + 0.5 * wc[k]));
        // The second filter takes the first one's fresh output for a steeper roll-off, so the
        // first must be ticked before it.
        lowL2.tick (lowL1.lp);
        lowR1.tick (brownR.tick (0.7 * wr[k] + 0.5 * wc[k]));
        lowR2.tick (lowR1.lp);

        // The fourth power narrows the five humps per loop into thumps: a half-way value of 0.5
        // drops to about 0.06. In 8 s they come 1.6 s apart.
        const double pulse = std::pow (loop.lfo (5, i, 0.0), 4.0);
        const double machine = 0.35 * pulse * loop.sine (sub, i);

        howl.set (170.0 + 25.0 * loop.sine (2, i, 0.4), 18.0);
        howl.tick (brownHowl.tick (wc[k]));
        const double howlLevel = 0.8 * std::pow (loop.lfo (3, i, 0.6), 2.0);

        // The clicks are added after tanh, so a loud rumble cannot squash them. Machine and howl
        // are the same on both sides and stay centred.
        const double l = std::tanh (1.6 * (swell * 2.2 * lowL2.lp + machine + howlLevel * howl.bp)) + clicks.l[k];
        const double r = std::tanh (1.6 * (swell * 2.2 * lowR2.lp + machine + howlLevel * howl.bp)) + clicks.r[k];
        return std::make_pair (l, r);
    });
}

//==============================================================================
// Rain: a soft wash with countless small drops and a few bubbling ones.
void addRainBed (const Loop& loop, Stereo& out, double level, std::uint64_t seed)
{
    // Uses three consecutive seeds, seed to seed + 2. A caller that wants unrelated noise
    // elsewhere must keep clear of all three.
    const auto wl = whiteTable (loop.n, seed), wr = whiteTable (loop.n, seed + 1), wc = whiteTable (loop.n, seed + 2);
    Pink pinkL, pinkR;
    OnePole hpL1, hpL2, hpR1, hpR2;
    for (auto* f : { &hpL1, &hpL2, &hpR1, &hpR2 })
        f->setCutoff (550.0);
    Svf lpL, lpR;
    lpL.set (7000.0, 0.7);
    lpR.set (7000.0, 0.7);

    // The bed is rendered into its own buffer and then added, so drops or strikes already in out
    // are kept.
    Stereo bed (loop.n);
    renderLaps (loop, bed, [&] (int i) {
        const auto k = (size_t) i;
        const double intensity = 0.75 + 0.25 * loop.sine (1, i, 0.3);
        lpL.tick (hpL2.highpass (hpL1.highpass (pinkL.tick (0.8 * wl[k] + 0.4 * wc[k]))));
        lpR.tick (hpR2.highpass (hpR1.highpass (pinkR.tick (0.8 * wr[k] + 0.4 * wc[k]))));
        return std::make_pair (level * intensity * lpL.lp, level * intensity * lpR.lp);
    });

    for (size_t k = 0; k < out.l.size(); ++k)
    {
        out.l[k] += bed.l[k];
        out.r[k] += bed.r[k];
    }
}

namespace
{
// The pitch rises in a straight line to hz * (1 + glide) at the end of the drop, five time
// constants in. 1000 Hz with a glide of 1 ends near 2000 Hz; a glide of 0 holds the pitch.
void addDrop (const Loop& loop, Stereo& dst, std::int64_t start, double hz, double tau, double level, double glide,
              double panPos)
{
    const auto [gl, gr] = pan (panPos);
    const int len = (int) (5.0 * tau * kRate);
    double phase = 0.0;
    for (int t = 0; t < len; ++t)
    {
        const double sec = t / kRate;
        phase += kTwoPi * hz * (1.0 + glide * sec / (5.0 * tau)) / kRate;
        const double v = level * std::exp (-sec / tau) * std::sin (phase);
        dst.addWrapped (loop, start + t, v * gl, v * gr);
    }
}
}

void renderRain (const Loop& loop, Stereo& out)
{
    Rng rng (606);
    // Counts scale with loop length to hold the density: 8 s gives 920 small drops and, further
    // down, 40 bubbles.
    const int small = (int) (115.0 * loop.seconds());
    for (int d = 0; d < small; ++d)
    {
        // Cubing favours faint drops: a draw of 0.5 gives about 0.07, while only draws near 1
        // approach 0.33.
        const double level = 0.03 + 0.3 * std::pow (rng.uni(), 3.0);
        addDrop (loop, out, (std::int64_t) (rng.uni() * loop.n), rng.range (2200.0, 6000.0),
                 rng.range (0.0015, 0.005), level, 0.0, rng.range (-0.9, 0.9));
    }

    const int bubbles = (int) (5.0 * loop.seconds());
    for (int d = 0; d < bubbles; ++d)
        addDrop (loop, out, (std::int64_t) (rng.uni() * loop.n), rng.range (800.0, 1700.0), rng.range (0.008, 0.018),
                 rng.range (0.12, 0.3), rng.range (0.5, 1.2), rng.range (-0.8, 0.8));

    addRainBed (loop, out, 0.4, 611);
}

//==============================================================================
// Thunder: a near strike with its crack and a far one that rolls across the loop
// point, over light rain, in a wide space.
namespace
{
// Adds one strike to dst. It runs once rather than in laps, so it can draw its noise live; the
// shared rng makes each strike depend on all draws before it.
void addStrike (const Loop& loop, Stereo& dst, double startSeconds, double lengthSeconds, double cutoffHz,
                bool crack, Rng& rng)
{
    const auto start = (std::int64_t) (startSeconds * kRate);
    const int len = (int) (lengthSeconds * kRate);

    // The roll: a handful of overlapping bursts of low noise.
    struct Burst
    {
        double at, tau, level;
    };
    std::vector<Burst> bursts;
    const int count = 6 + rng.below (5);
    // Bursts start within the first 55 % of the strike, leaving the rest to die away. The braces
    // fix the order of the three draws from left to right.
    for (int b = 0; b < count; ++b)
        bursts.push_back ({ rng.range (0.0, 0.55) * lengthSeconds, rng.range (0.35, 1.4), rng.range (0.4, 1.0) });

    Brown brownL, brownR;
    Svf lowL, lowR;
    lowL.set (cutoffHz, 0.75);
    lowR.set (cutoffHz * 0.92, 0.75);
    const double drift = rng.range (-0.6, 0.6);

    for (int t = 0; t < len; ++t)
    {
        const double sec = t / kRate;
        double env = 0.0;
        for (const auto& b : bursts)
            if (sec >= b.at)
            {
                const double since = sec - b.at;
                env += b.level * std::min (1.0, since / 0.08) * std::exp (-since / b.tau);
            }
        env *= std::min (1.0, (lengthSeconds - sec) / 0.5);   // no cut at the end

        const double common = rng.bi();
        lowL.tick (brownL.tick (0.7 * rng.bi() + 0.5 * common));
        lowR.tick (brownR.tick (0.7 * rng.bi() + 0.5 * common));
        // The roll crosses the stereo field: a drift of 0.6 starts at 0.6, passes the centre
        // half-way and ends near -0.6.
        const auto [gl, gr] = pan (drift * (1.0 - 2.0 * sec / lengthSeconds));
        dst.addWrapped (loop, start + t, 3.0 * env * lowL.lp * gl, 3.0 * env * lowR.lp * gr);
    }

    if (! crack)
        return;

    // The crack: a bright tearing burst with two smaller rips after it.
    OnePole hp;
    hp.setCutoff (700.0);
    // Each rip lasts 0.12 s, so the second, at 0.07 s, overlaps the tail of the first and the two
    // add up.
    for (const double rip : { 0.0, 0.07, 0.19 })
    {
        const double level = rip == 0.0 ? 0.9 : 0.45;
        const auto ripStart = start + (std::int64_t) (rip * kRate);
        for (int t = 0; t < (int) (0.12 * kRate); ++t)
        {
            const double v = level * std::exp (-t / (0.018 * kRate)) * hp.highpass (rng.bi());
            dst.addWrapped (loop, ripStart + t, v * (0.8 + 0.2 * rng.uni()), v * (0.8 + 0.2 * rng.uni()));
        }
    }
}
}

void renderThunder (const Loop& loop, Stereo& out)
{
    Stereo strikes (loop.n);
    Rng rng (707);
    addStrike (loop, strikes, 0.5, 5.5, 260.0, true, rng);
    // Ends at 11.2 s, so in a 10 s loop its last 1.2 s land at the start and run into the near
    // strike at 0.5 s.
    addStrike (loop, strikes, 6.2, 5.0, 130.0, false, rng);   // rolls on past the loop point

    Fdn space ({ 3001, 3581, 4129, 4783 }, 3.0, 1800.0);
    // The strikes are already wrapped, so the state that the reverb carries between laps lets the
    // far strike's tail ring on across the loop point.
    renderLaps (loop, out, [&] (int i) {
        const auto k = (size_t) i;
        const auto [wetL, wetR] = space.tick (strikes.l[k], strikes.r[k]);
        return std::make_pair (strikes.l[k] + 0.7 * wetL, strikes.r[k] + 0.7 * wetR);
    });

    // Added after the reverb pass, so the rain stays dry and close while the thunder sounds far
    // off.
    addRainBed (loop, out, 0.9, 711);
}
}
