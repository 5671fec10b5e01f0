#include "HarmonicPageBench.h"
#include "dsp/harmonic/HarmonicTables.h"
#include "support/EditorFixture.h"

#include <cmath>

using harmtest::maskOf;
using harmtest::PageBench;

namespace
{
// A minor triads over three octaves (A C E), as a track's audio would carry them.
void fillAMinor (juce::AudioBuffer<float>& buffer, double sr, juce::int64 start)
{
    static constexpr int notes[] = { 45, 48, 52, 57, 60, 64, 69, 72, 76 };
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        float v = 0.0f;
        for (int n : notes)
        {
            const double f = 440.0 * std::pow (2.0, (n - 69) / 12.0);
            v += 0.05f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * f * (double) (start + i) / sr);
        }
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            buffer.setSample (ch, i, v);
    }
}
}

TEST (HarmonicWiring, DetectEndToEndThroughTheWholeProcessor)
{
    PageBench b;
    const double sr = 44100.0;
    const int block = 512;
    b.processor.prepareToPlay (sr, block);
    b.set ("bypassHarmonic", 0.0f);
    b.set ("harmKey", 4.0f);
    b.set ("harmScale", 0.0f);

    // DETECT pressed on the page's picker.
    b.click ((float) b.page.harmKeyBoxRect.getCentreX(), (float) b.page.harmKeyBoxRect.getCentreY());
    ASSERT_TRUE (b.page.harmKeyPickerOpen);
    b.paint();
    const auto detect = b.page.harmDetectButtonRect;
    b.click ((float) detect.getCentreX(), (float) detect.getCentreY());
    ASSERT_EQ (b.page.harmDetectState, lm::harm::DetectState::Listening);

    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    juce::int64 t = 0;
    for (int i = 0; i < (int) (8.0 * sr / block) && b.page.harmDetectState == lm::harm::DetectState::Listening; ++i)
    {
        fillAMinor (buffer, sr, t);
        t += block;
        b.processor.processBlock (buffer, midi);
        if (i % 3 == 0)
            b.tick();
    }
    b.tick();
    ASSERT_EQ (b.page.harmDetectState, lm::harm::DetectState::Heard);
    auto& d = b.processor.engines.keyDetector.keyDetectState;
    EXPECT_EQ (lm::harm::detectMainText (b.page.harmDetectState, 0.5f, 1.0f, 0.0f, d.detectedKey.load(), d.detectedScale.load()),
               "HEARD  A MINOR");
    EXPECT_TRUE (lm::harm::detectSubText (b.page.harmDetectState, d.detectConfidence.load(), d.detectedKey.load(), d.detectedScale.load())
                     .endsWith ("or its relative, C MAJOR"));
    EXPECT_EQ ((int) b.value ("harmKey"), 9);
    EXPECT_EQ ((int) b.value ("harmScale"), 1);
    EXPECT_EQ (b.mask(), maskOf ({ 9, 11, 0, 2, 4, 5, 7 }));

    // Keep the chord ringing a while so the view lights, then picture it
    // with the picker closed.
    b.click (400.0f, 560.0f);
    ASSERT_FALSE (b.page.harmKeyPickerOpen);
    for (int i = 0; i < 120; ++i)
    {
        fillAMinor (buffer, sr, t);
        t += block;
        b.processor.processBlock (buffer, midi);
        if (i % 3 == 0)
        {
            b.tick();
            b.paint (0.25f);
        }
    }
    for (float s : { 0.6f, 1.0f, 1.5f })
        lmtest::writePng (b.paint (s), "harmonic-detect-heard-" + juce::String (s, 1));
    EXPECT_GT (b.page.harmPitchClassGlow[9], b.page.harmPitchClassGlow[1]);   // A glows, C# stays dark
}

TEST (HarmonicWiring, SilenceWaitsForAudioThenFindsNoClearKey)
{
    PageBench b;
    b.processor.prepareToPlay (44100.0, 512);
    b.set ("bypassHarmonic", 0.0f);
    b.page.harmToggleDetect();
    juce::AudioBuffer<float> silence (2, 512);
    silence.clear();
    juce::MidiBuffer midi;
    for (int i = 0; i < 60; ++i)
    {
        b.processor.processBlock (silence, midi);
        b.tick();
    }
    auto& d = b.processor.engines.keyDetector.keyDetectState;
    EXPECT_EQ (lm::harm::detectMainText (b.page.harmDetectState, d.detectInputLevel.load(), b.page.harmDetectElapsed, b.page.harmAnimPhase, -1, -1),
               "WAITING FOR AUDIO - HIT PLAY");
    b.tick (540);
    EXPECT_EQ (b.page.harmDetectState, lm::harm::DetectState::NoClearKey);
}

TEST (HarmonicWiring, OpeningRebuildsAMaskMadeForAnotherKey)
{
    LarkmoorAudioProcessor p;
    lmtest::setReal (p, "harmKey", 4.0f);
    lmtest::setReal (p, "harmScale", 0.0f);
    p.harmNoteMask.store (lm::buildHarmNoteMask (2, 0));
    p.engines.harmonic.harmMaskKey.store (2);
    p.engines.harmonic.harmMaskScale.store (0);
    EXPECT_TRUE (lm::alignHarmonicMaskOnOpen (p));
    EXPECT_EQ (p.harmNoteMask.load(), maskOf ({ 4, 6, 8, 9, 11, 1, 3 }));
    EXPECT_EQ (p.engines.harmonic.harmMaskKey.load(), 4);
    EXPECT_EQ (p.engines.harmonic.harmMaskScale.load(), 0);
}

TEST (HarmonicWiring, HandEditedNotesSurviveReloadAndReopening)
{
    juce::MemoryBlock state;
    std::array<bool, 12> edited {};
    {
        PageBench b;
        b.set ("harmKey", 4.0f);
        b.set ("harmScale", 0.0f);
        lm::alignHarmonicMaskOnOpen (b.processor);
        b.page.toggleNote (6);    // F# out
        b.page.toggleNote (10);   // A# in
        edited = b.mask();
        ASSERT_EQ (edited, maskOf ({ 4, 8, 9, 10, 11, 1, 3 }));
        state = lmtest::saveState (b.processor);
    }
    LarkmoorAudioProcessor restored;
    restored.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_EQ (restored.harmNoteMask.load(), edited);
    EXPECT_EQ (restored.engines.harmonic.harmMaskKey.load(), 4);
    EXPECT_EQ (restored.engines.harmonic.harmMaskScale.load(), 0);
    EXPECT_EQ (restored.engines.harmonic.harmTuningKey.load(), -1);   // the lines retune to it

    // Reopening keeps it, and so does the engine at its next block.
    EXPECT_FALSE (lm::alignHarmonicMaskOnOpen (restored));
    restored.prepareToPlay (44100.0, 256);
    juce::AudioBuffer<float> buffer (2, 256);
    buffer.clear();
    juce::MidiBuffer midi;
    restored.processBlock (buffer, midi);
    EXPECT_EQ (restored.harmNoteMask.load(), edited);
}

TEST (HarmonicWiring, PresetIndexFromTheSavedName)
{
    const juce::StringArray users { "Air", "Storm Wall", "Zed" };
    EXPECT_EQ (lm::findHarmonicPresetIndex ("Storm Wall", users), 9);      // the factory entry wins
    EXPECT_EQ (lm::findHarmonicPresetIndex ("Zed", users), 22);
    EXPECT_EQ (lm::findHarmonicPresetIndex ("Gone From Disk", users), 0);
    EXPECT_EQ (lm::findHarmonicPresetIndex ("storm wall", users), 0);      // exact, case-sensitive
}

TEST (HarmonicWiring, EditorBuildsThePageOnItsContext)
{
    LarkmoorAudioProcessor p;
    lmtest::setReal (p, "harmKey", 4.0f);
    lmtest::setReal (p, "harmScale", 0.0f);
    p.harmPresetName = "Nobody's Preset";
    auto editor = lmtest::openFocusedEditor (p);
    auto* page = dynamic_cast<lm::HarmonicPS2Panel*> (editor->pageComponent (3));
    ASSERT_NE (page, nullptr);
    EXPECT_EQ (page->harmPresetIndex, 0);
    EXPECT_EQ (page->harmPresetNameAt (page->harmPresetIndex), "Default");
    EXPECT_EQ (page->popupLookAndFeel.accentColour, Zida::engHarmonic);
    EXPECT_EQ (p.harmNoteMask.load(), maskOf ({ 4, 6, 8, 9, 11, 1, 3 }));
    EXPECT_EQ (p.engines.harmonic.harmMaskKey.load(), 4);
    EXPECT_TRUE (page->getContext().params[lm::harm::pKey].isBound());
}
