#pragma once

#include "core/PluginProcessor.h"
#include "support/ProcessorFixture.h"
#include "support/RenderHarness.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/pages/texture/TextureTerminalPanel.h"

#include <gtest/gtest.h>

namespace textest
{
// Counts what the host hears from one parameter: gesture begins and ends and values.
struct HostEar : juce::AudioProcessorParameter::Listener
{
    explicit HostEar (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostEar() override { parameter.removeListener (this); }
    void parameterValueChanged (int, float) override
    {
        ++values;
        strayValues += inGesture ? 0 : 1;
    }
    void parameterGestureChanged (int, bool starting) override
    {
        (starting ? begins : ends) += 1;
        inGesture = starting;
    }
    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, values = 0, strayValues = 0;
    bool inGesture = false;
};

// A TEXTURE page on a real parameter tree, with a hand-made context: a fake
// preset list, a scope of our own and a window that is focused unless told.
struct TexturePage
{
    LarkmoorAudioProcessor processor;
    lm::ProcessorBinding binding { processor };
    lm::TexturePublished scope;
    lm::TextureTerminalPanel page;
    juce::StringArray userNames;
    juce::String currentName { "Default" };
    juce::StringArray unreadable;   // user names whose file cannot be read
    std::vector<int> applied;
    bool inactive = false;

    TexturePage()
    {
        lm::TexturePageContext c;
        for (size_t i = 0; i < c.params.refs.size(); ++i)
            c.params.refs[i] = binding.param (lm::tex::kParamIds[i]);
        c.published = &scope;
        c.callbacks.userPresetNames = [this] { return userNames; };
        c.callbacks.currentPresetName = [this] { return currentName; };
        c.callbacks.applyPresetAt = [this] (int index, const juce::String& name)
        {
            if (unreadable.contains (name))
                return false;
            applied.push_back (index);
            currentName = name;
            return true;
        };
        c.callbacks.isWindowInactive = [this] { return inactive; };
        page.setContext (std::move (c));
        page.setBounds (0, 0, 620, 620);
    }

    // One paint, which writes the hit records.
    juce::Image render (float scale = 1.0f) { return lmtest::renderComponent (page, 620, 620, scale); }

    float value (const char* id) { return lmtest::realValue (processor, id); }
    void set (const char* id, float v) { lmtest::setReal (processor, id, v); }
    juce::RangedAudioParameter& param (const char* id) { return lmtest::param (processor, id); }

    void press (int x, int y, juce::ModifierKeys mods = {})
    {
        page.mouseDown (lmtest::mouseEvent (page, (float) x, (float) y, mods));
    }
    void drag (int x, int y, juce::ModifierKeys mods = {})
    {
        page.mouseDrag (lmtest::mouseEvent (page, (float) x, (float) y, mods));
    }
    void release (int x, int y) { page.mouseUp (lmtest::mouseEvent (page, (float) x, (float) y)); }
};
}
