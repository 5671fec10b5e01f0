/*
 * Turns the chop pattern of one bar into a per-step plan, draws that plan as a row of blocks, and
 * offers a popup to edit a step's sweep and grain. readChopLanePlan gathers settings and tables
 * for buildChopLanePlan, and the result reaches renderChopLane through the plan pointer in
 * ChopLaneView. Drawing, hit testing and popup placement all take their numbers from
 * chopLaneGeometry, so a block is clicked where it is drawn. ChopSweepStrip writes clicks straight
 * into the step tables of its context, and the lane shows them once a new plan is read.
 */
#include "ui/pages/mood/ChopLane.h"

#include "ui/draw/HoloMath.h"
#include "ui/look/Palette.h"
#include "ui/pages/mood/MoodDraw.h"

#include <cmath>

namespace lm
{
namespace
{
const juce::Colour kStripAmber { 0xffffbe5a }, kStripGold { 0xffffd894 };
const char* const kSweepNames[] = { "IN", "OUT", "TRI", "VALLEY", "2P", "3P", "4P", "CURVE" };
// Kept in the same order as kChopStripGrainValues: the cell index picks the label here and the
// stored value there. The arrows are UTF-8 bytes, so these labels have to go through
// juce::String::fromUTF8.
const char* const kGrainCellNames[] = { "AUTO", "GRN \xe2\x86\x91", "GRN \xe2\x86\x93", "OFF" };
}

const std::array<int, 4> kChopStripGrainValues { -1, 1, 2, 0 };

// Settles the flags once, so the drawing and chopPlayheadFraction can use flip and repeat without
// checking chopped or grain again. A chopped grain step keeps its shuffled source but loses both
// flags.
ChopLanePlan buildChopLanePlan (const ChopPatternInputs& in, const std::array<int, mood::kChopTableSize>& sweeps) noexcept
{
    const auto pattern = buildChopPattern (in);
    ChopLanePlan plan;
    plan.steps = pattern.steps;
    plan.pattern = pattern.patternNumber;
    for (int i = 0; i < pattern.steps; ++i)
    {
        const auto k = (size_t) i;
        auto& s = plan.step[k];
        s.chopped = pattern.chopped[k];
        s.active = pattern.sounding[k];
        s.grain = pattern.grain[k];
        s.grainUp = pattern.grainUp[k];
        s.flip = s.chopped && ! s.grain && pattern.reverse[k];
        s.repeat = s.chopped && ! s.grain && pattern.repeat[k];
        s.source = s.chopped ? pattern.order[k] : i;
        s.sweep = sweeps[(size_t) juce::jmin (i, mood::kChopTableSize - 1)];
        s.grainMode = in.grainModes[(size_t) juce::jmin (i, mood::kChopTableSize - 1)];
    }
    return plan;
}

ChopLanePlan readChopLanePlan (const MoodPageContext* ctx)
{
    ChopPatternInputs in;
    in.userSeed = moodctx::userSeed (ctx);
    in.grid = (int) moodctx::raw (ctx, "chopGrid");
    in.size = moodctx::shown (ctx, "chopSize");
    in.shuffle = moodctx::shown (ctx, "chopShuffle");
    in.flip = moodctx::shown (ctx, "chopFlip");
    in.repeat = moodctx::shown (ctx, "chopRepeat");
    in.density = moodctx::shown (ctx, "chopDensity");
    in.grain = moodctx::shown (ctx, "chopGrain");
    std::array<int, mood::kChopTableSize> sweeps {};
    for (int i = 0; i < mood::kChopTableSize; ++i)
    {
        // Without a context each entry becomes -1, meaning no sweep and AUTO grain. Grain modes
        // travel inside the pattern inputs; sweeps are passed beside them and are only copied into
        // the plan.
        in.grainModes[(size_t) i] = ctx != nullptr ? moodctx::stepEntry (ctx->tables.chopGrains, i) : -1;
        sweeps[(size_t) i] = ctx != nullptr ? moodctx::stepEntry (ctx->tables.chopSweeps, i) : -1;
    }
    return buildChopLanePlan (in, sweeps);
}

// The fold comes before the mirror. With repeat set, phase 0.75 becomes 0.25, and with flip as
// well it ends at 0.75; mirroring first would give 0.25. A phase of exactly 0.5 is not folded, so
// the first pass reaches the middle of the block.
float chopPlayheadFraction (const ChopLaneStep& step, float phase) noexcept
{
    float p = juce::jlimit (0.0f, 1.0f, phase);
    if (step.repeat && p > 0.5f)
        p -= 0.5f;
    return step.flip ? 1.0f - p : p;
}

// At 620 by 620 with 8 steps, x0 is 24.8, cw is 71.3, y0 is 112.5 and lh is 139.26. The fixed 66
// and 26 do not scale with the view, so lh turns negative once H drops below about 247. A step
// count of 0 is treated as 1 to keep the division valid.
ChopLaneGeometry chopLaneGeometry (float W, float H, int steps) noexcept
{
    ChopLaneGeometry l;
    l.x0 = 0.04f * W;
    l.width = 0.92f * W;
    l.cw = l.width / (float) juce::jmax (steps, 1);
    l.y0 = 0.075f * H + 66.0f;
    l.lh = (0.448f * H - 26.0f) - l.y0;
    return l;
}

// The area is half open on the right and bottom, and jmax turns a negative extent into an empty
// one. At 620 wide with 8 steps, x 200 gives 175.2 / 71.3 = 2.46, hence step 2.
int chopStepAt (juce::Point<int> p, float W, float H, int steps) noexcept
{
    const auto l = chopLaneGeometry (W, H, steps);
    const float x = (float) p.x, y = (float) p.y;
    if (x < l.x0 || y < l.y0 - 4.0f || x >= l.x0 + juce::jmax (l.width, 0.0f) || y >= l.y0 - 4.0f + juce::jmax (l.lh + 8.0f, 0.0f))
        return -1;
    return juce::jlimit (0, juce::jmax (steps, 1) - 1, (int) ((x - l.x0) / l.cw));
}

// These pixel numbers mirror the cells drawn in ChopSweepStrip::paint and must move with them.
// Sweep cells sit 46 apart with no gap, so e up to 413 stays below a tenth cell.
int chopStripCellAt (int x, int y) noexcept
{
    const int e = x - 8;
    if (x < 8)
        return -1;
    if (y >= 14 && y <= 53 && e <= 413)
        return e / 46;
    if (y >= 65 && y <= 84 && e <= 415)
    {
        // Grain cells start 104 apart but are only 100 wide, and the gap between them hits
        // nothing. At x 120, e is 112, q is 1 and r is 8, giving 101; at x 110, r is 102 and the
        // result is -1.
        const int q = e / 104, r = e - 104 * q;
        return r <= 100 ? 100 + q : -1;
    }
    return -1;
}

juce::Rectangle<int> chopStripBounds (int step, juce::Rectangle<int> v, int steps) noexcept
{
    const auto l = chopLaneGeometry ((float) v.getWidth(), (float) v.getHeight(), steps);
    const int bx = (int) (l.x0 + (float) step * l.cw), bw = (int) l.cw;
    const int lb = (int) l.y0 + (int) l.lh;
    // 215 is half the strip's width, so the strip is centred on its block and then kept 4 units
    // inside the visualiser. For step 0 at 620 wide with 8 steps the centred offset is 24 + 35 -
    // 215 = -156, which becomes 4. The inner jmax keeps the upper limit from falling below the
    // lower one in a narrow visualiser.
    const int x = juce::jlimit (v.getX() + 4, juce::jmax (v.getX() + 4, v.getX() + v.getWidth() - 434), v.getX() + bx + bw / 2 - 215);
    // 98 is a gap of 6 plus the strip's height of 92. If that does not fit below the blocks with 4
    // units to spare, the strip sits at the bottom edge instead and may cover part of the lane.
    const int y = lb + 98 <= v.getHeight() - 4 ? v.getY() + lb + 6 : v.getY() + v.getHeight() - 96;
    return { x, y, 430, 92 };
}

float chopSliceWave (const ChopLaneView& v, int s, float u) noexcept
{
    const int N = v.plan != nullptr ? v.plan->steps : 8;
    if (v.loop != nullptr && v.loopLength >= 1)
    {
        int sps = v.loopLength / N;
        if (sps < 2)
            sps = 1;
        // For 48000 samples and 8 slices, sps is 6000, so slice 2 at u 0.5 reads index 14999. With
        // sps at 1 the factor of u is 0 and the slice shows a single sample. The clamp matters
        // when the loop has fewer samples than there are slices.
        const int index = juce::jlimit (0, v.loopLength - 1, (int) (u * (float) (sps - 1) + (float) (s * sps)));
        return juce::jlimit (-1.0f, 1.0f, 1.6f * v.loop->get (0, index));
    }
    // q runs on across the slices, 640 for the whole bar, so the end of one slice meets the start
    // of the next. The amplitudes add up to 1, which keeps the result within -1..1 without a
    // clamp.
    const float q = (u + (float) s) * 640.0f / (float) N;
    return 0.5f * std::sin (0.07f * q) + 0.32f * std::sin (0.031f * q + 1.0f) + 0.18f * std::sin (0.19f * q) * std::sin (0.01f * q);
}

namespace
{
// Draws the part of a step's sweep between fractions a and b of its block. The shape is read at e
// / c, the position in the whole step, so the solid and dashed parts that meet at the playhead
// follow one curve. A part under 2 percent of the block, or a block with no room inside its
// margins, draws nothing.
void drawBlockSweep (juce::Graphics& g, const ChopLaneView& v, const ChopLaneStep& st, float xi, float a, float b, bool dashed,
                     float alpha, float width)
{
    const auto l = chopLaneGeometry (v.W, v.H, v.plan->steps);
    const float c = l.cw - 4.0f;
    if (b - a < 0.02f || c <= 0.0f)
        return;
    juce::Path p;
    bool first = true;
    for (float e = a * c; e <= b * c; e += 2.0f)
    {
        // The level is 1 - depth * (1 - shape). Depth 0 holds it at 1, near the top of the block,
        // and with depth 0.5 a shape value of 0 gives 0.5, halfway down.
        const float y = l.y0 + l.lh - 3.0f - (l.lh - 8.0f) * (1.0f - v.depth * (1.0f - chopSweepShape (st.sweep, e / c)));
        if (first)
            p.startNewSubPath (xi + 2.0f + e, y);
        else
            p.lineTo (xi + 2.0f + e, y);
        first = false;
    }
    g.setColour (moodAlpha (juce::Colours::white, alpha * v.flicker));
    if (! dashed)
    {
        g.strokePath (p, juce::PathStrokeType (width));
        return;
    }
    juce::Path dashedPath;
    const float dashes[] = { 4.0f, 3.0f };
    juce::PathStrokeType (width).createDashedStroke (dashedPath, p, dashes, 2);
    g.fillPath (dashedPath);
}
}

void renderChopLane (juce::Graphics& g, const ChopLaneView& v)
{
    using holo::hash;
    if (v.plan == nullptr)
        return;
    const auto& plan = *v.plan;
    const int N = plan.steps;
    const auto l = chopLaneGeometry (v.W, v.H, N);
    const float top = 0.075f * v.H, t = v.t, f = v.flicker;
    const int cs = juce::jlimit (0, N - 1, v.currentStep);
    const float phase = juce::jlimit (0.0f, 1.0f, v.phase);

    g.setFont (moodFont (7.6f));
    g.setColour (moodAlphaByte (v.tint, 0xb8));
    g.drawText ("ORIGINAL", juce::Rectangle<int> ((int) l.x0, (int) (top + 12.0f), 100, 11), juce::Justification::topLeft, false);

    auto wavePath = [&] (int slice, float left, float centre, float amp, bool reversed)
    {
        juce::Path p;
        const float span = l.cw - 2.0f;
        bool first = true;
        for (float d = 0.0f; d <= span; d += 2.0f)
        {
            float u = span > 0.0f ? d / span : 0.0f;
            if (reversed)
                u = 1.0f - u;
            const float y = centre - amp * chopSliceWave (v, slice, u);
            if (first)
                p.startNewSubPath (left + d, y);
            else
                p.lineTo (left + d, y);
            first = false;
        }
        return p;
    };

    for (int i = 0; i < N; ++i)
    {
        const juce::Rectangle<float> cell (l.x0 + (float) i * l.cw + 1.0f, top + 24.0f, l.cw - 2.0f, 22.0f);
        g.setColour (moodAlphaByte (v.tint, 0x38));
        g.drawRect (cell, 1.0f);
        g.setColour (moodAlphaByte (v.tint, 0x4c));
        g.strokePath (wavePath (i, cell.getX(), top + 35.0f, 8.8f, false), juce::PathStrokeType (1.0f));
    }

    for (int i = 0; i < N; ++i)
    {
        const auto& st = plan.step[(size_t) i];
        const bool current = i == cs;
        const auto C = current ? mvPK : v.tint;
        // The noise gives each block its own small sideways drift over time. It moves only the
        // drawing; chopStepAt and the playhead use the steady position.
        const float xi = l.x0 + (float) i * l.cw + 1.6f * (holo::valueNoise (7.7f * (float) i + 3.0f * t) - 0.5f);
        const juce::Rectangle<float> block (xi + 1.0f, l.y0, l.cw - 2.0f, l.lh);
        // A silent step gets a faint frame and a dash, and the loop then moves on, so no wave,
        // sweep, gate or slice number appears for it.
        if (! st.active)
        {
            g.setColour (moodAlphaByte (v.tint, 0x1a));
            g.drawRect (block, 1.0f);
            g.setColour (moodAlphaByte (v.tint, 0x4c));
            g.setFont (moodFont (8.0f));
            g.drawText ("-", juce::Rectangle<int> ((int) xi, (int) (l.y0 + l.lh / 2.0f - 6.0f), (int) l.cw, 12), juce::Justification::centred, false);
            continue;
        }
        if (current)
        {
            g.setColour (moodAlpha (v.tint, 0.14f * f));
            g.fillRect (block);
        }
        g.setColour (current ? moodAlphaByte (mvPK, 0xe6) : moodAlphaByte (v.tint, 0x73));
        g.drawRect (block, current ? 1.6f : 1.0f);

        g.setColour (moodAlphaByte (C, current ? 0xf2 : 0xb2));
        g.strokePath (wavePath (st.source, xi + 1.0f, l.y0 + l.lh / 2.0f, 0.4f * l.lh, st.flip),
                      juce::PathStrokeType (current ? 1.6f : 1.1f));

        if (st.grain)
        {
            g.setColour (moodAlphaByte (juce::Colours::white, 0x0f));
            g.fillRect (block);
            g.setColour (moodAlphaByte (juce::Colours::white, 0x4c));
            for (float e = 6.0f; e < l.cw - 4.0f; e += 9.0f)
                g.drawLine (xi + e, l.y0 + 4.0f, xi + e - 4.0f, l.y0 + 12.0f, 1.0f);
            g.setColour (moodAlphaByte (juce::Colours::white, 0xd9));
            g.setFont (moodFont (9.0f));
            g.drawText (juce::String::fromUTF8 (st.grainUp ? "\xe2\x86\x91" : "\xe2\x86\x93"),
                        juce::Rectangle<int> ((int) xi + 3, (int) (l.y0 + 2.0f), 12, 11), juce::Justification::topLeft, false);
            // The arrow is boxed only if the step's own table entry asks for a grain direction.
            // With AUTO at -1 the grain came from the general settings and the arrow stands alone.
            if (st.grainMode > 0)
            {
                g.setColour (moodAlphaByte (juce::Colours::white, 0x8c));
                g.drawRect (xi + 1.0f, l.y0 + 1.0f, 15.0f, 13.0f, 1.0f);
            }
        }

        if (current)
        {
            // The number of sparks follows the sweep level at the current phase, from 2 at level 0
            // to 7 at level 1. With depth 1 and a shape value of 0.5 it is 2 + 2 = 4; a step
            // without a sweep counts as full level.
            const int count = st.sweep < 0 ? 7 : 2 + (int) (5.0f * (1.0f - v.depth * (1.0f - chopSweepShape (st.sweep, phase))));
            for (int k = 0; k < count; ++k)
            {
                const float fk = (float) k;
                g.setColour (moodAlpha (juce::Colours::white, (hash (std::floor (4.0f * t) + fk) * 0.55f + 0.25f) * f));
                g.fillRect (xi + 2.0f + hash (17.3f * fk + std::floor (6.0f * t)) * (l.cw - 4.0f),
                            l.y0 + 6.0f + hash (7.7f * fk + std::floor (5.0f * t)) * (l.lh - 12.0f), 2.0f, 2.0f);
            }
        }

        if (st.sweep < 0)
        {
            g.setColour (moodAlphaByte (v.tint, 0x40));
            g.setFont (moodFont (8.0f));
            g.drawText ("+", juce::Rectangle<int> ((int) (xi + l.cw) - 12, (int) (l.y0 + 2.0f), 10, 10), juce::Justification::topRight, false);
        }
        else if (current)
        {
            drawBlockSweep (g, v, st, xi, 0.0f, phase, false, 0.95f, 2.0f);
            drawBlockSweep (g, v, st, xi, phase, 1.0f, true, 0.45f, 1.4f);
        }
        else
            drawBlockSweep (g, v, st, xi, 0.0f, 1.0f, true, 0.7f, 1.5f);

        // The gate cover is drawn after the wave and the sweep, so both show through it dimmed. At
        // a gate of 0.575 the right 42.5 percent of the block is covered; from 0.98 up the cover
        // would be a sliver and is left out.
        if (v.gate < 0.98f)
        {
            const float gx = xi + 1.0f + (l.cw - 2.0f) * v.gate;
            g.setColour (juce::Colour (0xb8020810));
            g.fillRect (gx, l.y0 + 1.0f, xi + l.cw - 1.0f - gx, l.lh - 2.0f);
            g.setColour (moodAlphaByte (v.tint, 0xd9));
            g.drawLine (gx, l.y0 + 2.0f, gx, l.y0 + l.lh - 2.0f, 1.2f);
        }

        g.setColour (moodAlpha (C, current ? 1.0f : 0.8f));
        g.setFont (moodFont (8.5f));
        g.drawText (juce::String (st.source + 1), juce::Rectangle<int> ((int) xi, (int) (l.y0 + l.lh + 3.0f), (int) l.cw, 11),
                    juce::Justification::centred, false);
        g.setFont (moodFont (6.5f));
        g.setColour (moodAlphaByte (mvPK, 0xcc));
        if (st.flip)
            g.drawText ("<", juce::Rectangle<int> ((int) xi + 2, (int) (l.y0 + l.lh + 4.0f), (int) (l.cw / 2.0f) - 6, 9),
                        juce::Justification::topLeft, false);
        if (st.repeat)
            g.drawText ("x2", juce::Rectangle<int> ((int) (xi + l.cw / 2.0f) + 6, (int) (l.y0 + l.lh + 4.0f), (int) (l.cw / 2.0f) - 8, 9),
                        juce::Justification::topRight, false);
        // The upper bound keeps the index inside the eight entries of kSweepNames.
        if (st.sweep >= 0 && st.sweep < 8)
        {
            g.setColour (moodAlphaByte (juce::Colours::white, 0x8c));
            g.drawText (kSweepNames[st.sweep], juce::Rectangle<int> ((int) xi, (int) (l.y0 + l.lh + 15.0f), (int) l.cw, 9),
                        juce::Justification::centred, false);
        }
    }

    const auto& cur = plan.step[(size_t) cs];
    if (cur.active)
    {
        // Drawn after all blocks so that none of them covers it, and left out on a silent step. It
        // sticks out 4 units at both ends, the same margin that chopStepAt accepts.
        const float x = l.x0 + (float) cs * l.cw + 1.0f + chopPlayheadFraction (cur, phase) * (l.cw - 2.0f);
        g.setColour (moodAlpha (mvPK, 0.95f * f));
        g.drawLine (x, l.y0 - 4.0f, x, l.y0 + l.lh + 4.0f, 1.6f);
    }

    g.setFont (moodFont (9.2f));
    g.setColour (moodAlphaByte (v.tint, 0xe6));
    g.drawText ("CHOP LANE - CLICK A BLOCK TO SWEEP", juce::Rectangle<int> ((int) l.x0, (int) (top + 1.0f), 330, 13),
                juce::Justification::topLeft, false);
    g.drawText ("PATTERN " + juce::String (plan.pattern) + "/16", juce::Rectangle<int> ((int) (v.W - 150.0f), (int) (top + 1.0f), 134, 13),
                juce::Justification::topRight, false);
}

//==============================================================================
ChopSweepStrip::ChopSweepStrip()
{
    setAlwaysOnTop (true);
    setSize (430, 92);
}

void ChopSweepStrip::mouseMove (const juce::MouseEvent& e)
{
    if (moodWindowInactive (*this))
        return;
    const int cell = chopStripCellAt (e.x, e.y);
    if (cell != hoverCell)
    {
        hoverCell = cell;
        repaint();
    }
}

void ChopSweepStrip::mouseExit (const juce::MouseEvent&)
{
    hoverCell = -1;
    repaint();
}

void ChopSweepStrip::mouseDown (const juce::MouseEvent& e)
{
    if (step < 0 || ctx == nullptr)
        return;
    const int cell = chopStripCellAt (e.x, e.y);
    if (cell >= 0 && cell <= 8)
    {
        // Cell 0 is NONE and stores -1, while cell 5 stores sweep 4. The index is capped at 31, as
        // it is when paint reads the entry back.
        if (ctx->tables.chopSweeps != nullptr)
            ctx->tables.chopSweeps->set ((size_t) juce::jmin (step, 31), cell - 1);
    }
    else if (cell >= 100 && cell <= 103)
    {
        if (ctx->tables.chopGrains != nullptr)
            ctx->tables.chopGrains->set ((size_t) juce::jmin (step, 31), kChopStripGrainValues[(size_t) (cell - 100)]);
    }
    else
        return;
    repaint();
}

void ChopSweepStrip::paint (juce::Graphics& g)
{
    const float w = (float) getWidth(), h = (float) getHeight();
    const juce::Rectangle<float> panel (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    g.setColour (juce::Colour (0xf503060b));
    g.fillRoundedRectangle (panel, 8.0f);
    g.setColour (juce::Colour (0x1affbe5a));
    g.drawRoundedRectangle (panel, 8.0f, 3.0f);
    g.setColour (juce::Colour (0x8cffbe5a));
    g.drawRoundedRectangle (panel, 8.0f, 1.0f);

    g.setFont (moodFont (9.0f, 0.2f));
    g.setColour (kStripGold);
    g.drawText ("STEP " + juce::String (step + 1) + " - SWEEP + GRAIN", juce::Rectangle<int> (8, 2, (int) w - 16, 12),
                juce::Justification::topLeft, false);

    // A step of -1 paints entry 0 rather than reading outside the table. Without a context both
    // values are -1, so NONE and AUTO appear selected.
    const int entry = juce::jlimit (0, 31, step);
    const int sweep = ctx != nullptr ? moodctx::stepEntry (ctx->tables.chopSweeps, entry) : -1;
    const int grain = ctx != nullptr ? moodctx::stepEntry (ctx->tables.chopGrains, entry) : -1;
    for (int i = 0; i < 9; ++i)
    {
        const float cx = 8.0f + 46.0f * (float) i;
        const juce::Rectangle<float> cell (cx + 1.5f, 15.5f, 43.0f, 37.0f);
        if (hoverCell == i)
        {
            g.setColour (juce::Colour (0x29ffbe5a));
            g.fillRoundedRectangle (cell, 5.0f);
        }
        if (i - 1 == sweep)
        {
            g.setColour (juce::Colour (0xccffd894));
            g.drawRoundedRectangle (cell, 5.0f, 1.0f);
        }
        const float gx = cx + 6.0f;
        if (i == 0)
        {
            juce::Path line, dashed;
            line.startNewSubPath (gx, 26.5f);
            line.lineTo (gx + 34.0f, 26.5f);
            const float dashes[] = { 3.0f, 3.0f };
            juce::PathStrokeType (1.2f).createDashedStroke (dashed, line, dashes, 2);
            g.setColour (juce::Colour (0x99ffbe5a));
            g.fillPath (dashed);
        }
        else
        {
            juce::Path shape;
            for (int k = 0; k <= 24; ++k)
            {
                const float u = (float) k / 24.0f;
                // The curve is 34 wide and rises 17 from y 35, so a shape value of 1 sits at y 18.
                // It is the plain shape; the depth setting plays no part here.
                const juce::Point<float> p (gx + 34.0f * u, 35.0f - 17.0f * chopSweepShape (i - 1, u));
                if (k == 0)
                    shape.startNewSubPath (p);
                else
                    shape.lineTo (p);
            }
            g.setColour (juce::Colour (0x40ffbe5a));
            g.strokePath (shape, juce::PathStrokeType (3.0f));
            g.setColour (kStripGold);
            g.strokePath (shape, juce::PathStrokeType (1.3f));
        }
        g.setFont (moodFont (6.5f, 0.12f));
        g.setColour (juce::Colour (hoverCell == i ? 0xf2ffbe5a : 0xa6ffbe5a));
        g.drawText (i == 0 ? "NONE" : kSweepNames[i - 1], juce::Rectangle<float> (cx, 43.0f, 46.0f, 9.0f), juce::Justification::centred, false);
    }

    g.setFont (moodFont (6.5f, 0.25f));
    g.setColour (juce::Colour (0x8cffbe5a));
    g.drawText ("GRAIN THIS BLOCK", juce::Rectangle<int> (8, 55, (int) w - 16, 9), juce::Justification::topLeft, false);
    for (int q = 0; q < 4; ++q)
    {
        const juce::Rectangle<float> cell (8.0f + 104.0f * (float) q, 65.0f, 100.0f, 20.0f);
        const bool selected = kChopStripGrainValues[(size_t) q] == grain, hovered = hoverCell == 100 + q;
        if (selected || hovered)
        {
            g.setColour (juce::Colour (selected ? 0x2effbe5a : 0x1fffbe5a));
            g.fillRoundedRectangle (cell, 5.0f);
        }
        g.setColour (juce::Colour (selected ? 0xccffd894 : 0x4cffbe5a));
        g.drawRoundedRectangle (cell, 5.0f, 1.0f);
        g.setFont (moodFont (8.0f, 0.15f));
        g.setColour (selected ? kStripGold : juce::Colour (hovered ? 0xf2ffbe5a : 0x99ffbe5a));
        g.drawText (juce::String::fromUTF8 (kGrainCellNames[q]), cell, juce::Justification::centred, false);
    }
    juce::ignoreUnused (kStripAmber);
}
}
