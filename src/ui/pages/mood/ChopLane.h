#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "dsp/mood/ChopPattern.h"
#include "ui/pages/mood/MoodPageContext.h"

#include <array>

// The CHOP lane: what each step of the bar plays, worked out with the
// engine's own pattern builder and the step voice's rules, and its drawing.
namespace lm
{
struct ChopLaneStep
{
    int source = 0;          // the slice heard in this step
    bool chopped = false;
    bool active = true;      // a step that is not active is silent
    bool grain = false;
    bool grainUp = false;
    bool flip = false;
    bool repeat = false;
    int sweep = -1;          // ChopSweepShape, -1 none
    int grainMode = -1;      // ChopGrainMode of the step's own table entry
};

struct ChopLanePlan
{
    int steps = 8;
    int pattern = 1;
    std::array<ChopLaneStep, mood::kChopTableSize> step {};
};

// The plan of a bar. The voice plays a grain step as a grain cloud (it never
// flips or repeats), an unchopped step as its own slice, and only a chopped
// step from the shuffled order.
ChopLanePlan buildChopLanePlan (const ChopPatternInputs& in, const std::array<int, mood::kChopTableSize>& sweeps) noexcept;
// The plan from the page's shown values and step tables.
ChopLanePlan readChopLanePlan (const MoodPageContext* ctx);

// Where in its block the playhead of a step stands at step phase φ: the heard
// position, so a repeated step (which plays the first half of its slice
// twice) shows φ then φ − 0.5, and a flipped one is mirrored.
float chopPlayheadFraction (const ChopLaneStep& step, float phase) noexcept;

struct ChopLaneGeometry
{
    float x0 = 0, width = 0, cw = 0, y0 = 0, lh = 0;
};
ChopLaneGeometry chopLaneGeometry (float W, float H, int steps) noexcept;

// The step under a point of the visualiser (the lane widened 4 units up and down), or -1.
int chopStepAt (juce::Point<int> p, float W, float H, int steps) noexcept;

// The strip's cell under a point: 0..8 sweep cells (0 NONE), 100..103 grain cells, -1 none.
int chopStripCellAt (int x, int y) noexcept;
// The grain mode each grain cell writes, left to right: AUTO, GRN up, GRN down, OFF.
extern const std::array<int, 4> kChopStripGrainValues;

// The strip's bounds for a block, in the coordinates where `visualiser` is given.
juce::Rectangle<int> chopStripBounds (int step, juce::Rectangle<int> visualiser, int steps) noexcept;

struct ChopLaneView
{
    const ChopLanePlan* plan = nullptr;
    float W = 620, H = 620;
    float t = 0, flicker = 1;
    juce::Colour tint { 0xffffbe5a };
    int currentStep = 0;
    float phase = 0;
    float depth = 1;
    float gate = 1;                        // 1 − 0.85 × gate / 100
    const ChopLoopBuffer* loop = nullptr;
    int loopLength = 0;
};

// Slice s's waveform at position u (0..1): the captured loop's left channel, or a synthetic wave without one.
float chopSliceWave (const ChopLaneView& view, int slice, float u) noexcept;

void renderChopLane (juce::Graphics& g, const ChopLaneView& view);

// The popup that gives one step its sweep shape and grain mode.
class ChopSweepStrip : public juce::Component
{
public:
    ChopSweepStrip();

    void setContext (MoodPageContext* c) { ctx = c; }

    int step = -1;
    int hoverCell = -1;

    void mouseMove (const juce::MouseEvent& e) override;
    void mouseExit (const juce::MouseEvent& e) override;
    void mouseDown (const juce::MouseEvent& e) override;
    void paint (juce::Graphics& g) override;

private:
    MoodPageContext* ctx = nullptr;
};
}
