/*
 * Checks the delay page's feedback EQ from its arithmetic up to its mouse handling. The DelayEq
 * tests call the free functions for response, mapping, hit testing, labels and spectrum, and
 * compare the drawn curve with the filters the engine designs from the same band table. The
 * DelayEqPage tests use a DelayPageRig, where bands travel both ways between the page's copy and
 * the processor's table. A paint is part of that path: it pulls or pushes the bands and records
 * where the nodes can be hit, so several steps depend on a render done just before them.
 */
#include "unit/ui/pages/delay/DelayPageRig.h"
#include "dsp/delay/FeedbackEq.h"
#include "ui/pages/delay/DelayEq.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace lm::delayeq;

namespace
{
// The type is a plain int so that a test can also pass a value that no band type uses, such as the
// 7 in the response table.
EqBand band (int type, float f, float gain, float q, bool enabled = true)
{
    EqBand b;
    b.type = type;
    b.freqHz = f;
    b.gainDb = gain;
    b.q = q;
    b.enabled = enabled;
    return b;
}

// The engine's response in dB at f for a band, from its designed biquad cascade.
float engineDb (const EqBand& b, float f, double sr = 48000.0)
{
    Bands bands = defaultBands();
    bands[0] = b;
    const auto table = toTable (bands);
    const auto c = lm::FeedbackEq::designBand (table.data(), sr);
    const std::complex<double> z1 = std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * f / sr);
    const std::complex<double> z2 = z1 * z1;
    const auto h = ((double) c.b0 + (double) c.b1 * z1 + (double) c.b2 * z2) / (1.0 + (double) c.a1 * z1 + (double) c.a2 * z2);
    return (float) (20.0 * std::log10 (std::abs (h)) * c.sections);
}
}

TEST (DelayEq, BandResponseTable)
{
    // A bell falls off as a Gaussian over octaves: one octave from the centre, 6 dB becomes 6 *
    // exp(-0.617), about 3.24. A shelf has half its gain at its corner. A cut loses 12 dB per
    // octave for each order, so q 2.25, which is order 2, gives -24 one octave out. Order 4 would
    // reach -96 two octaves out, but the curve stops at -48.
    struct Case { EqBand b; float f; float expected; };
    const Case cases[] = {
        { band (bell, 1000, 6, 1), 1000, 6.0f },
        { band (bell, 1000, 6, 1), 2000, 6.0f * std::exp (-0.5f * juce::square (1.0f / 0.9f)) },
        { band (bell, 1000, 6, 1, false), 1000, 0.0f },
        { band (7, 1000, 6, 1), 1000, 0.0f },
        { band (lowShelf, 1000, 6, 1), 1000, 3.0f },
        { band (highShelf, 1000, 6, 1), 1000, 3.0f },
        { band (lowCut, 1000, 0, 1), 500, -12.0f },
        { band (lowCut, 1000, 0, 2.25f), 500, -24.0f },
        { band (lowCut, 1000, 0, 12), 250, -48.0f },
        { band (lowCut, 1000, 0, 12), 100, -48.0f },   // floor
        { band (highCut, 1000, 0, 0.1f), 2000, -12.0f },
        { band (notch, 1000, 12, 1), 1000, -16.0f },   // ignores its gain
        { band (lowCut, 1000, 0, 1), 2000, 0.0f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (eqBandDB (c.b, c.f, c.b.freqHz), c.expected, 1.0e-3f) << c.b.type << " at " << c.f;

    // The q of a cut selects its number of sections. The first step lies between 2.2 and 2.25, and
    // a q of 0 still gives one section.
    EXPECT_EQ (cutOrder (2.2f), 1);
    EXPECT_EQ (cutOrder (2.25f), 2);
    EXPECT_EQ (cutOrder (6.15f), 3);
    EXPECT_EQ (cutOrder (10.05f), 4);
    EXPECT_EQ (cutOrder (0.0f), 1);
}

TEST (DelayEq, MappingRoundTripsAndClampsAtTheEnds)
{
    for (float s : { 0.6f, 620.0f / 670.0f, 1.5f })
    {
        const Graph g { s };
        // The band from 20 Hz to 20 kHz spans 48 to 366 units, multiplied by the scale.
        // Frequencies outside it are held at the edges, so 5 Hz lands on the same x as 20 Hz.
        EXPECT_NEAR (g.xOf (20.0f), 48 * s, 1.0e-3f);
        EXPECT_NEAR (g.xOf (20000.0f), 366 * s, 1.0e-3f);
        EXPECT_NEAR (g.xOf (5.0f), 48 * s, 1.0e-3f);
        EXPECT_NEAR (g.xOf (40000.0f), 366 * s, 1.0e-3f);
        EXPECT_NEAR (g.freqAt (g.xOf (1234.0f)), 1234.0f, 0.5f);
        EXPECT_NEAR (g.gainAt (g.yOf (-7.5f)), -7.5f, 1.0e-3f);
        // The 8 is a margin in pixels and does not scale with the page. At scale 1 this gives 519
        // - 67 = 452, at 0.6 it gives 311.4 - 37 = 274.4.
        EXPECT_NEAR (g.yOf (18.0f), 519 * s - (75 * s - 8), 1.0e-3f);
    }
}

TEST (DelayEq, HitNodePrefersTheHigherBandAndKeepsCutsOnTheZeroLine)
{
    Bands bands = defaultBands();
    std::array<float, 6> freqs {};
    // Bands 1 and 4 now share one frequency, and the later band has to win the hit. Band 4's 9 dB
    // must not lift its node, or the press at 0 dB would find band 1.
    bands[1].freqHz = bands[4].freqHz = 1000.0f;
    bands[4].type = lowCut;
    bands[4].gainDb = 9.0f;   // a cut's node stays on 0 dB
    // Node frequencies are handed over separately from the bands, so the hit test can work on the
    // positions that were drawn even if a band has moved since.
    for (int i = 0; i < 6; ++i)
        freqs[(size_t) i] = bands[(size_t) i].freqHz;
    const float s = 1.0f;
    const Graph g { s };
    EXPECT_EQ (eqHitNode (bands, freqs, g.xOf (1000), g.yOf (0), s), 4);
    EXPECT_EQ (eqHitNode (bands, freqs, g.xOf (70), g.yOf (0), s), 0);
    EXPECT_EQ (eqHitNode (bands, freqs, g.xOf (70) + 14, g.yOf (0), s), -1);   // strictly inside 14
    EXPECT_EQ (eqHitNode (bands, freqs, g.xOf (70) + 13.9f, g.yOf (0), s), 0);
}

TEST (DelayEq, Labels)
{
    // The unit is chosen before rounding, so 999.6 stays in Hz and reads 1000 Hz. The chip cuts
    // the fraction off instead, which gives 999 here and 550 for 550.7.
    EXPECT_EQ (tagText (999.6f), "1000 Hz");
    EXPECT_EQ (freqChipText (999.6f), "999");
    EXPECT_EQ (tagText (1000.0f), "1.00 kHz");
    EXPECT_EQ (freqChipText (1000.0f), "1.0k");
    EXPECT_EQ (tagText (1500.0f), "1.50 kHz");
    EXPECT_EQ (freqChipText (550.7f), "550");
    // A cut has no gain to show, so its chip reads as dashes even though the band still stores 4
    // dB.
    EXPECT_EQ (gainChipText (band (lowCut, 100, 4, 1)), "--");
    EXPECT_EQ (gainChipText (band (bell, 100, 0, 1)), "+0.0");
    EXPECT_EQ (gainChipText (band (bell, 100, -3.5f, 1)), "-3.5");
    EXPECT_EQ (gridFreqLabel (10000), "10k");
    EXPECT_EQ (gridFreqLabel (500), "500");
}

TEST (DelayEq, ASineOf1kHzPeaksAtItsPlaceOnTheGraph)
{
    std::array<float, kRingSize> ring {};
    for (int n = 0; n < kRingSize; ++n)
        ring[(size_t) n] = 0.5f * std::sin (juce::MathConstants<float>::twoPi * 1000.0f * (float) n / 48000.0f);
    std::array<float, kDisplayPoints> levels {};
    spectrumLevels (ring.data(), 321, 48000.0, levels);
    const auto peak = (int) (std::max_element (levels.begin(), levels.end()) - levels.begin());
    // The graph's three decades are spread over 287 steps, so 1 kHz falls at 287 * 1.699 / 3,
    // about 162.5. The tolerance of 2 accepts points 161 to 164.
    const float expected = 287.0f * std::log10 (1000.0f / 20.0f) / 3.0f;   // the point at x(1000)
    EXPECT_NEAR ((float) peak, expected, 2.0f);

    // Silence reads as nothing.
    ring.fill (0.0f);
    // Silence has to come out as exactly 0, so the logarithm of a zero magnitude must not leak
    // into the levels.
    spectrumLevels (ring.data(), 0, 48000.0, levels);
    EXPECT_EQ (*std::max_element (levels.begin(), levels.end()), 0.0f);
}

TEST (DelayEq, SmoothingRisesByHalfFallsBy15PercentAndPeaksDecay)
{
    std::array<float, kDisplayPoints> target {}, smooth {}, peak {};
    target.fill (1.0f);
    smoothSpectrum (target, smooth, peak);
    // From 0 towards 1 the level covers half the distance. The peak takes the smoothed value and
    // not the target, so it is 0.5 as well.
    EXPECT_FLOAT_EQ (smooth[10], 0.5f);
    EXPECT_FLOAT_EQ (peak[10], 0.5f);
    target.fill (0.0f);
    smoothSpectrum (target, smooth, peak);
    // Falling towards 0 removes 15 percent, 0.5 * 0.85 = 0.425, while the held peak drops by only
    // 0.005.
    EXPECT_FLOAT_EQ (smooth[10], 0.425f);
    EXPECT_FLOAT_EQ (peak[10], 0.495f);
}

TEST (DelayEq, DrawnCurveFollowsTheEngineFilters)
{
    // BELL and shelves at their node, shelf plateaus three octaves out.
    for (float gain : { -12.0f, -6.0f, 6.0f, 12.0f })
        for (float q : { 0.5f, 1.0f, 3.0f })
        {
            // The type needs its full name here because the new variable is also called bell and
            // hides it from its own initialiser onwards.
            const auto bell = band (lm::delayeq::bell, 1000, gain, q);
            EXPECT_NEAR (eqBandDB (bell, 1000, 1000), engineDb (bell, 1000), 0.1f) << gain << " " << q;
            for (int type : { lowShelf, highShelf })
            {
                const auto shelf = band (type, 1000, gain, q);
                EXPECT_NEAR (eqBandDB (shelf, 1000, 1000), engineDb (shelf, 1000), 0.1f) << type << " " << gain << " " << q;
                // Three octaves from 1000 Hz is 1000 / 8 = 125 on the low side and 1000 * 8 = 8000
                // on the high side, where the shelf has almost reached its full gain.
                const float far = type == lowShelf ? 125.0f : 8000.0f;
                EXPECT_NEAR (eqBandDB (shelf, far, 1000), engineDb (shelf, far), 0.5f) << type << " " << gain << " " << q;
            }
        }

    // Cuts: the same number of sections, within 1.5 dB one and two octaves past the corner.
    for (float q : { 0.3f, 1.0f, 2.25f, 4.2f, 6.15f, 8.1f, 10.05f, 12.0f })
        for (int type : { lowCut, highCut })
        {
            const auto cut = band (type, 1000, 0, q);
            Bands bands = defaultBands();
            bands[0] = cut;
            const auto table = toTable (bands);
            // The drawn slope and the engine must agree on the section count for the same q,
            // otherwise the curve would be a multiple of 12 dB per octave off.
            EXPECT_EQ (cutOrder (q), lm::FeedbackEq::designBand (table.data(), 48000.0).sections);
            for (float octaves : { 1.0f, 2.0f })
            {
                const float f = type == lowCut ? 1000.0f / std::pow (2.0f, octaves) : 1000.0f * std::pow (2.0f, octaves);
                const float drawn = eqBandDB (cut, f, 1000), heard = engineDb (cut, f);
                // The drawn curve stops at -48 dB while the engine keeps falling, so points at or
                // below that level cannot be compared.
                if (heard > -48.0f)
                {
                    EXPECT_NEAR (drawn, heard, 1.5f) << type << " q " << q << " at " << f;
                }
            }
        }
}

//==============================================================================
TEST (DelayEqPage, FirstPaintPullsAndSerialChangesReplaceTheBands)
{
    lmtest::DelayPageRig rig;
    auto table = rig.processor.feedbackEqBands.load();
    // A band takes seven floats in the table, with frequency at offset 0 and gain at offset 1.
    table[1] = 5.0f;   // band 0 gain
    rig.processor.feedbackEqBands.store (table);
    lmtest::renderComponent (rig.page, 620, 620, 0.5f);
    EXPECT_FLOAT_EQ (rig.page.eqBands[0].gainDb, 5.0f);

    // Storing a table without raising the serial does not last: the next paint keeps the page's 5
    // dB and writes it back over the -4.
    table[1] = -4.0f;
    rig.processor.feedbackEqBands.store (table);
    lmtest::renderComponent (rig.page, 620, 620, 0.5f);
    EXPECT_FLOAT_EQ (rig.page.eqBands[0].gainDb, 5.0f);    // no serial change: the page's copy stands
    EXPECT_FLOAT_EQ (rig.processor.feedbackEqBands.load()[1], 5.0f);   // and is pushed back
    table[1] = -4.0f;
    rig.processor.feedbackEqBands.store (table);
    // The serial is raised after the store, because a changed serial is what makes the page load
    // the table; raised first, it could announce the old contents.
    rig.processor.feedbackEqSerial.fetch_add (1);
    lmtest::renderComponent (rig.page, 620, 620, 0.5f);
    EXPECT_FLOAT_EQ (rig.page.eqBands[0].gainDb, -4.0f);
}

TEST (DelayEqPage, NodeDragsChipsWheelAndReset)
{
    lmtest::DelayPageRig rig;
    // The first paint loads the processor's bands and sets the node positions that the presses
    // below rely on.
    lmtest::renderComponent (rig.page, 620, 620, 0.5f);
    const float s = rig.s();
    const Graph g { s };
    // Drag band 3 (1500 Hz) to 2.2 kHz and +6 dB (pixels of the design frame -> units).
    const auto node = [&] (float f, float db) { return juce::Point<float> (g.xOf (f) / s, g.yOf (db) / s); };
    auto p = node (1500, 0);
    rig.press (p.x, p.y);
    EXPECT_EQ (rig.page.eqSelected, 3);
    auto q = node (2200, 6);
    rig.dragTo (q.x, q.y);
    rig.release (q.x, q.y);
    EXPECT_NEAR (rig.page.eqBands[3].freqHz, 2200.0f, 25.0f);
    EXPECT_NEAR (rig.page.eqBands[3].gainDb, 6.0f, 0.3f);
    // No paint happens between the drag and this check, so the mouse handling itself must push the
    // band to the processor.
    EXPECT_NEAR (rig.processor.feedbackEqBands.load()[3 * 7 + 0], rig.page.eqBands[3].freqHz, 1.0e-3f);

    // Type LO-CUT: the wheel steps the slope order (nodes are hit where the last paint put them).
    rig.click (46 + 54.6f * 3 + 20, 640);
    lmtest::renderComponent (rig.page, 620, 620, 0.5f);
    EXPECT_EQ (rig.page.eqBands[3].type, lowCut);
    // As a cut the node sits on the 0 dB line, although the band was dragged to 6 dB before.
    p = node (rig.page.eqBands[3].freqHz, 0);
    rig.wheel (p.x, p.y, 1.0f);
    EXPECT_FLOAT_EQ (rig.page.eqBands[3].q, 4.2f);
    rig.wheel (p.x, p.y, -1.0f);
    rig.wheel (p.x, p.y, -1.0f);
    // One step up gave order 2 with q 4.2. The first step down returns to order 1 at 0.3, and the
    // second has nowhere to go and leaves it there.
    EXPECT_FLOAT_EQ (rig.page.eqBands[3].q, 0.3f);

    // Double click toggles, right click resets the band.
    rig.page.mouseDoubleClick (rig.at (p.x, p.y, juce::ModifierKeys::leftButtonModifier, 2));
    EXPECT_FALSE (rig.page.eqBands[3].enabled);
    rig.click (p.x, p.y, juce::ModifierKeys::rightButtonModifier);
    EXPECT_TRUE (rig.page.eqBands[3].enabled);
    EXPECT_EQ (rig.page.eqBands[3].type, bell);
    EXPECT_FLOAT_EQ (rig.page.eqBands[3].freqHz, 1500.0f);

    // FREQ chip: 100 pixels up doubles; a GAIN press on a cut is taken and does nothing.
    lmtest::renderComponent (rig.page, 620, 620, 0.5f);
    rig.press (150, 612);
    // Dividing by the scale turns 100 page pixels into design units. The release goes back to the
    // starting point on purpose: the value set by the last drag has to stand.
    rig.dragTo (150, 612 - 100.0f / s);
    rig.release (150, 612);
    EXPECT_NEAR (rig.page.eqBands[3].freqHz, 3000.0f, 1.0f);
    rig.click (46 + 54.6f * 3 + 20, 640);   // LO-CUT again
    const float gainBefore = rig.page.eqBands[3].gainDb;
    rig.press (240, 612);
    rig.dragTo (240, 612 - 50.0f / s);
    rig.release (240, 612);
    EXPECT_EQ (rig.page.eqBands[3].gainDb, gainBefore);

    rig.click (353, 457);   // EQ RESET
    // The reset covers the selection as well as the bands: it moves from band 3 to band 4.
    EXPECT_EQ (rig.page.eqSelected, 4);
    EXPECT_FLOAT_EQ (rig.page.eqBands[3].freqHz, 1500.0f);
}
