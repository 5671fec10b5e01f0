/*
 * Checks the processor as a host meets it: its fixed answers, bus layouts, starting members, audio
 * throughput, files left after destruction, and editor creation. The tests build their own
 * instances, so what one changes in a processor does not reach the next. Audio runs in the host's
 * order of prepareToPlay, processBlock and releaseResources, with parameters set beforehand.
 */
#include "support/ProcessorFixture.h"

TEST (ProcessorShell, HostAnswers)
{
    LarkmoorAudioProcessor p;
    EXPECT_EQ (p.getName(), "Lark Moor");
    EXPECT_DOUBLE_EQ (p.getTailLengthSeconds(), 2.0);
    EXPECT_FALSE (p.acceptsMidi());
    EXPECT_FALSE (p.producesMidi());
    EXPECT_FALSE (p.isMidiEffect());
    EXPECT_TRUE (p.hasEditor());
    EXPECT_EQ (p.getLatencySamples(), 0);
    // A parameter with the identifier bypass exists, but it is not reported to the host as the
    // bypass control.
    EXPECT_EQ (p.getBypassParameter(), nullptr);
    EXPECT_FALSE (p.supportsDoublePrecisionProcessing());

    EXPECT_EQ (p.getNumPrograms(), 1);
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String());
    // There is one unnamed program. Selecting an index that does not exist and renaming program 0
    // both leave the answers as they were.
    p.setCurrentProgram (3);
    p.changeProgramName (0, "Renamed");
    EXPECT_EQ (p.getCurrentProgram(), 0);
    EXPECT_EQ (p.getProgramName (0), juce::String());
}

TEST (ProcessorShell, BusesAreInputAndOutputStereoByDefault)
{
    LarkmoorAudioProcessor p;
    // Bus 0 is dereferenced on both sides below, so the counts must hold first.
    ASSERT_EQ (p.getBusCount (true), 1);
    ASSERT_EQ (p.getBusCount (false), 1);
    EXPECT_EQ (p.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (p.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (p.getBus (true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ (p.getBus (false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (p.getBus (true, 0)->isEnabledByDefault());
    EXPECT_TRUE (p.getBus (false, 0)->isEnabledByDefault());
}

TEST (ProcessorShell, OnlyMonoOrStereoWithMatchingInput)
{
    using CS = juce::AudioChannelSet;
    struct Case { CS in, out; bool ok; };
    const Case cases[] = {
        { CS::mono(), CS::mono(), true },          { CS::stereo(), CS::stereo(), true },
        { CS::stereo(), CS::mono(), false },       { CS::mono(), CS::stereo(), false },
        { CS::create5point1(), CS::create5point1(), false }, { CS::quadraphonic(), CS::stereo(), false },
        { CS::disabled(), CS::stereo(), false },   { CS::disabled(), CS::disabled(), false },
    };
    LarkmoorAudioProcessor p;
    for (auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.in);
        layout.outputBuses.add (c.out);
        EXPECT_EQ (p.checkBusesLayoutSupported (layout), c.ok)
            << c.in.getDescription() << " -> " << c.out.getDescription();
    }
}

TEST (ProcessorShell, FreshInstanceMembers)
{
    LarkmoorAudioProcessor p;
    EXPECT_EQ (p.engineOrder.load(), (std::array<int, 5> { 3, 2, 4, 0, 1 }));
    EXPECT_EQ (p.delayChainOrder.load(), (std::array<int, 6> { 0, 2, 3, 5, 1, 4 }));
    EXPECT_EQ (p.lastOpenEngine, -1);
    EXPECT_FLOAT_EQ (p.uiScale, 1.0f);
    EXPECT_EQ (p.feedbackEqSerial.load(), 0);
    EXPECT_EQ (p.stateLoadCounter.load(), 0);
    EXPECT_EQ (p.chopUserSeed.load(), 0);
    EXPECT_FALSE (p.harmKeyConfirmed.load());
    EXPECT_EQ (p.harmPatternCount, 0);

    const auto bands = p.feedbackEqBands.load();
    const float freqs[] = { 70, 200, 550, 1500, 4000, 11000 };
    // Six bands of seven floats lie flat in one array, with field f of band b at b * 7 + f. Band 2
    // therefore starts at index 14, with 550.
    for (int b = 0; b < 6; ++b)
    {
        const float expected[] = { freqs[b], 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f };
        for (int f = 0; f < 7; ++f)
            EXPECT_FLOAT_EQ (bands[(size_t) (b * 7 + f)], expected[f]) << b << ":" << f;
    }
    for (auto v : p.chopSweeps.load()) EXPECT_EQ (v, -1);
    for (auto v : p.chopGrains.load()) EXPECT_EQ (v, -1);

    for (auto* name : { &p.harmPresetName, &p.texPresetName, &p.delayPresetName, &p.diffPresetName,
                        &p.moodPresetName, &p.chopPresetName })
        EXPECT_EQ (*name, "Default");
    EXPECT_EQ (p.presetManager.getCurrentFolder(), "User Presets");
    EXPECT_EQ (p.presetManager.getCurrentPresetName(), "Default");

    // The CHOP store reaches the processor's seed; the MOOD store has no accessors.
    ASSERT_TRUE (p.chopPresetStore.seedSetter != nullptr);
    // The value must land in the processor's own member and come back through the getter, so both
    // accessors reach the same seed.
    p.chopPresetStore.seedSetter (9);
    EXPECT_EQ (p.chopUserSeed.load(), 9);
    EXPECT_EQ (p.chopPresetStore.seedGetter(), 9);
    EXPECT_TRUE (p.moodPresetStore.seedGetter == nullptr);
    EXPECT_TRUE (p.moodPresetStore.seedSetter == nullptr);
}

TEST (ProcessorShell, SmoothAudioPassesThroughAtAnyBlockSize)
{
    // Every engine off: the output stage alone, at unity gain and full wet.
    LarkmoorAudioProcessor p;
    for (auto* id : { "bypassDelay", "bypassDiffusion", "bypassTexture", "bypassHarmonic", "bypassMood" })
        lmtest::setReal (p, id, 1.0f);
    p.prepareToPlay (48000.0, 512);
    int t = 0;
    // Empty blocks come first and in between, and 512 is the size announced to prepareToPlay. The
    // counter t runs on across blocks, so the sines do not jump at a block border.
    for (int n : { 0, 1, 7, 512, 0, 3 })
    {
        // At least one sample is allocated, so the channels have storage even for n = 0; the view
        // handed to the processor still has length n.
        juce::AudioBuffer<float> buffer (2, juce::jmax (n, 1));
        for (int i = 0; i < n; ++i, ++t)
        {
            buffer.setSample (0, i, 0.5f * std::sin ((float) t * 0.05f));
            buffer.setSample (1, i, 0.25f * std::sin ((float) t * 0.02f));
        }
        // Copied before processing, because view shares the memory of buffer and the output
        // overwrites it.
        juce::AudioBuffer<float> input (buffer);
        juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), 2, n);
        juce::MidiBuffer midi;
        p.processBlock (view, midi);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < n; ++i)
                EXPECT_FLOAT_EQ (buffer.getSample (ch, i), input.getSample (ch, i));
    }
    p.releaseResources();
}

TEST (ProcessorShell, DestroyingLeavesNoFileBehind)
{
    const auto home = juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // Counts files in all folders below home, so the result holds only if nothing else adds or
    // removes files there during the test.
    const auto countFiles = [&home] { return home.findChildFiles (juce::File::findFiles, true).size(); };
    {
        LarkmoorAudioProcessor warmUp;   // the first instance may install factory content
    }
    const auto before = countFiles();
    {
        LarkmoorAudioProcessor p;
        // The instance is destroyed with a changed parameter, so leaving a modified state must not
        // create a file either.
        lmtest::setReal (p, "feedback", 70.0f);
    }
    EXPECT_EQ (countFiles(), before);
}

TEST (ProcessorShell, EditorCanBeCreatedRepeatedly)
{
    LarkmoorAudioProcessor p;
    for (int i = 0; i < 2; ++i)
    {
        // The caller owns the editor. It is destroyed at the end of the pass, before the next one
        // is created and before p, which JUCE requires to outlive its editor.
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditor());
        ASSERT_NE (editor, nullptr);
        EXPECT_EQ (editor->getWidth(), 900);
        EXPECT_EQ (editor->getHeight(), 750);
    }
}
