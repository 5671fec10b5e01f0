#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/SharedUiResources.h"

LarkmoorAudioProcessorEditor::LarkmoorAudioProcessorEditor (LarkmoorAudioProcessor& p)
    : juce::AudioProcessorEditor (p), processor (p)
{
    ++lmLiveEditorCount;
    bypassParameter = processor.apvts.getRawParameterValue ("bypass");

    zidaLookAndFeel.menuLookAndFeel = &terminalLookAndFeel;
    setLookAndFeel (&zidaLookAndFeel);

    setSize (baseWidth, baseHeight);
    startTimer (tickMs);
}

LarkmoorAudioProcessorEditor::~LarkmoorAudioProcessorEditor()
{
    stopTimer();
    setLookAndFeel (nullptr);

    if (--lmLiveEditorCount <= 0)
    {
        lmLiveEditorCount = 0;
        lmReleaseSharedUiResources();
    }
}

void LarkmoorAudioProcessorEditor::timerCallback()
{
    const bool bypassed = bypassParameter != nullptr && bypassParameter->load (std::memory_order_relaxed) > 0.5f;
    look.bypassed = bypassed;
    zidaLookAndFeel.bypassed = bypassed;

    auto* peer = getPeer();
    lm::updateWindowInactivity (windowInactive, inactiveSince, peer != nullptr,
                                peer != nullptr && peer->isFocused(), lm::uiMillis() / 1000.0);
}

void LarkmoorAudioProcessorEditor::setMoodTint (juce::Colour tint) noexcept
{
    look.tint = tint;
    zidaLookAndFeel.tint = tint;
}

void LarkmoorAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (Zida::bgDeep);
    g.setColour (Zida::textBright);
    g.setFont (inter (18.0f / 1.3f, true));
    g.drawText (processor.getName().toUpperCase(), getLocalBounds(), juce::Justification::centred);
}
