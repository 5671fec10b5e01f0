/*
 * Runs a real processor with a HARMONIC page on top and feeds the page mouse, wheel and timer
 * calls directly, without a window. PageBench wires the context, sizes the page and paints it once
 * on construction; tests then act through its helpers and read parameters, the note mask or the
 * page's own fields. HostEar sits on one parameter and counts what a host would hear, and maskOf
 * builds the masks to compare with.
 */
#pragma once

#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/HarmonicWiring.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/pages/harmonic/HarmonicPS2Panel.h"

#include <gtest/gtest.h>

namespace harmtest
{
// Counts what the host hears from one parameter: gesture begins and ends and values.
struct HostEar : juce::AudioProcessorParameter::Listener
{
    explicit HostEar (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostEar() override { parameter.removeListener (this); }
    // A value that arrives outside a begin/end pair counts as a stray, so strays == 0 shows that
    // the edits stayed inside a gesture.
    void parameterValueChanged (int, float) override { ++values; strays += inGesture ? 0 : 1; }
    void parameterGestureChanged (int, bool starting) override
    {
        (starting ? begins : ends) += 1;
        inGesture = starting;
    }
    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, values = 0, strays = 0;
    bool inGesture = false;
};

// A HARMONIC page on the open card, wired to a processor through the same
// context the editor builds, without an editor or a window.
struct PageBench
{
    // Members are built top to bottom and destroyed in reverse, so the processor outlives the
    // binding, the published view and the page that refer to it.
    LarkmoorAudioProcessor processor;
    lm::ProcessorBinding binding { processor };
    lm::HarmonicPublishedView published;
    lm::HarmonicPS2Panel page;
    lmtest::ScopedUiClock clock;
    bool focused = true;
    int retunes = 0;

    explicit PageBench (int w = 620, int h = 620)
    {
        auto ctx = lm::makeHarmonicContext (binding, processor);
        published.engine = &processor.engines.harmonic.published;
        published.engineLevel = &processor.engines.output.published.engineLevels[3];
        published.detect = &processor.engines.keyDetector.keyDetectState;
        ctx.published = &published;
        // Both callbacks hold this, so the bench must stay where it was built; focused is read at
        // call time, so a test can flip it between ticks.
        ctx.callbacks.windowFocused = [this] { return focused; };
        ctx.callbacks.requestRetune = [this] { ++retunes; processor.requestHarmonicRetune(); };
        page.setContext (ctx);
        page.reseed (1234);
        page.setSize (w, h);
        processor.harmKeyConfirmed.store (true);   // no first-run card unless a test wants it
        // Tests read the page's rectangles right after construction, so the size and one paint
        // have to come first.
        paint();
    }

    juce::Image paint (float scale = 1.0f)
    {
        return lmtest::renderComponent (page, page.getWidth(), page.getHeight(), scale, juce::Colours::black);
    }

    void press (float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        page.mouseDown (lmtest::mouseEvent (page, x, y, mods));
    }
    void drag (float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        page.mouseDrag (lmtest::mouseEvent (page, x, y, mods));
    }
    void release (float x, float y) { page.mouseUp (lmtest::mouseEvent (page, x, y)); }
    void click (float x, float y, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        press (x, y, mods);
        release (x, y);
    }
    void doubleClick (float x, float y) { page.mouseDoubleClick (lmtest::mouseEvent (page, x, y, juce::ModifierKeys::leftButtonModifier, 2)); }
    void wheel (float x, float y, float dy)
    {
        juce::MouseWheelDetails w {};
        w.deltaY = dy;
        page.mouseWheelMove (lmtest::mouseEvent (page, x, y), w);
    }
    void move (float x, float y) { page.mouseMove (lmtest::mouseEvent (page, x, y)); }
    void tick (int n = 1)
    {
        for (int i = 0; i < n; ++i)
        {
            // The phase is moved by hand before the callback runs; 20 ticks add 1.0 to it.
            page.harmAnimPhase += 0.05f;
            page.timerCallback();
        }
    }

    float value (const char* id) { return lmtest::realValue (processor, id); }
    void set (const char* id, float v) { lmtest::setReal (processor, id, v); }
    std::array<bool, 12> mask() { return processor.harmNoteMask.load(); }
    juce::Rectangle<float> mainPicker() const
    {
        return { 507.0f - 298.0f, (float) page.harmKeyBoxRect.getBottom() + 6.0f, 298.0f, 330.0f };
    }
};

inline std::array<bool, 12> maskOf (std::initializer_list<int> pcs)
{
    std::array<bool, 12> m {};
    // Pitch classes must lie in 0 to 11, as nothing checks the index; a repeated one changes
    // nothing.
    for (int pc : pcs)
        m[(size_t) pc] = true;
    return m;
}
}
