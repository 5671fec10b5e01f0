#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pages/mood/MoodPageContext.h"
#include "ui/pages/mood/MoodTexts.h"

#include <array>

namespace lm
{
// What the FX pad shows: the engine's corner weights of the pad position
// (before the blend, which has its own bar) and the strongest corner.
struct ChopVoiceFx
{
    std::array<float, 4> weights {};   // DRAG, RATCHET, GHOST, WAH
    int dominant = 0;                  // ties go to the lower index
};
ChopVoiceFx chopVoiceFx (float texture, float spray) noexcept;

// The values a drag at (x, y) writes in a w × h module, per zone. Every
// divisor is at least 1, so a module too small for its pad still writes sane values.
float chopVoiceSweepAt (int y, int h) noexcept;     // chopDepth
float chopVoiceGrainAt (int x) noexcept;            // chopGrain
float chopVoiceTextureAt (int x, int w) noexcept;   // chopTexture 15..80
float chopVoiceSprayAt (int y, int h) noexcept;     // chopSpray
float chopVoiceBlendAt (int x, int w) noexcept;     // chopBlend

// The CHOP voice module: GRAIN, SWEEP, the FX COLLAGE pad and the FX blend bar.
// Each press is one host gesture on its zone's parameter(s) until release.
class ChopVoiceModule : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    ChopVoiceModule();
    ~ChopVoiceModule() override;

    void setContext (MoodPageContext* c) { ctx = c; }

    bool skipClickPending = false;
    int skipTicks = 0;
    int dragMode = 0;   // 0 none, 1 SWEEP, 2 GRAIN, 3 FX PAD, 4 FX BLEND

    // Runs one timer tick (the timer calls it; tests call it with a focus state).
    void tick (bool windowFocused);

    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override { checkTimer(); }
    void parentHierarchyChanged() override { checkTimer(); }
    void paint (juce::Graphics& g) override;
    juce::String getTooltip() override;

private:
    void timerCallback() override { tick (! moodWindowUnfocusedHere()); }
    bool moodWindowUnfocusedHere() const;
    void checkTimer();
    void apply (juce::Point<int> p);
    void endGestures();

    MoodPageContext* ctx = nullptr;
    std::array<ParamRef, 2> held {};   // the parameters the current press holds
};
}
