/*
 * Puts a delay page on a real processor so that tests can operate it with the mouse and watch the
 * parameters and tables behind it. DelayPageRig wires the page's context to the processor, then
 * turns design-frame points into page pixels and calls the page's mouse handlers directly.
 * DelayHostEar can be attached to a parameter to count what a host would hear while that happens.
 */
#pragma once

#include "core/PluginProcessor.h"
#include "support/RenderHarness.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/pages/delay/DelayTerminalUI.h"

namespace lmtest
{
// Counts what the host hears from one parameter: gesture begins and ends and values.
struct DelayHostEar : juce::AudioProcessorParameter::Listener
{
    // The parameter keeps a plain pointer to this listener, so the ear must be destroyed before
    // the parameter it listens to.
    explicit DelayHostEar (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~DelayHostEar() override { parameter.removeListener (this); }
    // A value that arrives outside a gesture counts as a stray. Begin, two values, end and one
    // more value give 3 values and 1 stray.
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

// A DELAY page on a processor's parameters and tables, 620 pixels square
// (the size the editor gives it), with helpers that press in design units.
struct DelayPageRig
{
    // The page's context points into the processor, so the processor is declared first and
    // destroyed last.
    LarkmoorAudioProcessor processor;
    lm::ProcessorBinding binding { processor };
    lm::DelayTerminalUI page;

    explicit DelayPageRig (bool withEngine = true)
    {
        lm::DelayPageContext context;
        // These references live inside the context, so they have to be filled before it is moved
        // into the page and not touched afterwards. The ids array gives their order.
        auto* refs = context.params.all();
        for (int i = 0; i < lm::DelayParams::count; ++i)
            refs[i] = binding.param (lm::DelayParams::ids[i]);
        context.tables.chainOrder = &processor.delayChainOrder;
        context.tables.stageDisabled = &processor.delayStageDisabled;
        context.tables.lockGroups = &processor.delayLockGroups;
        context.tables.eqBands = &processor.feedbackEqBands;
        context.tables.eqSerial = &processor.feedbackEqSerial;
        // Without the engine the context keeps its defaults for the published state, the output
        // table and the sample rate, which shows how the page copes with none of them set.
        if (withEngine)
        {
            context.published = &processor.engines.delay.published;
            context.tables.output = &processor.engines.output.published;
            context.tables.sampleRate = [] { return 48000.0; };
        }
        page.setContext (std::move (context));
        page.setSize (620, 620);
    }

    float s() const { return 620.0f / 670.0f; }
    // The id must exist, because getParameter returns null for an unknown one and the result is
    // dereferenced here.
    juce::RangedAudioParameter& param (const char* id) { return *processor.apvts.getParameter (id); }
    float norm (const char* id) { return param (id).getValue(); }
    // No gesture is opened around the change, so an attached DelayHostEar counts it as a stray
    // unless one is already open.
    void setNorm (const char* id, float v) { param (id).setValueNotifyingHost (v); }

    // Page pixels of a design-frame point.
    juce::Point<float> pixel (float ux, float uy) const { return { ux * s(), (uy - 32.0f) * s() }; }

    // Takes design-frame units: the point (150, 612) becomes 150 * 0.925 = 138.8 across and (612 -
    // 32) * 0.925 = 536.7 down.
    juce::MouseEvent at (float ux, float uy, juce::ModifierKeys mods = {}, int clicks = 1)
    {
        const auto p = pixel (ux, uy);
        return mouseEvent (page, p.x, p.y, mods, clicks);
    }
    void press (float ux, float uy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        page.mouseDown (at (ux, uy, mods));
    }
    void click (float ux, float uy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        page.mouseDown (at (ux, uy, mods));
        page.mouseUp (at (ux, uy, mods));
    }
    void dragTo (float ux, float uy, juce::ModifierKeys mods = juce::ModifierKeys::leftButtonModifier)
    {
        page.mouseDrag (at (ux, uy, mods));
    }
    void release (float ux, float uy) { page.mouseUp (at (ux, uy, juce::ModifierKeys::leftButtonModifier)); }
    void wheel (float ux, float uy, float dy)
    {
        // The braces zero the remaining wheel fields, so only the vertical movement reaches the
        // page.
        juce::MouseWheelDetails w {};
        w.deltaY = dy;
        page.mouseWheelMove (at (ux, uy, {}), w);
    }
};
}
