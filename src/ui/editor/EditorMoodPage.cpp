/*
 * Wires, lays out and tints one engine page that serves two modes, MOOD and CHOP, chosen by the
 * moodMode parameter (above 0.5 is CHOP). Control runs both ways after buildMoodPage(): widget
 * callbacks write parameters, and syncMoodBars() copies changes made elsewhere, such as by a
 * preset or the host, back into the bars. The mode is read afresh from the parameter at each use,
 * so random, reset and gesture act on the mode then in force. Layout works through the pointers in
 * moodWidgets, so the page must be built before it is laid out.
 */
#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "ui/editor/FrameLogic.h"
#include "ui/pages/mood/MoodTexts.h"

// The MOOD page's widgets as the frame holds them: built once, shown and laid
// out by mode, tinted by the visualiser, and their bars kept in step with the
// parameters by the tick.

namespace
{
    // Takes only the hue from the tint and keeps the base's saturation and brightness, so a pale
    // or dark tint cannot wash out or dim the text. The result is opaque.
    juce::Colour rehue (juce::Colour base, juce::Colour tint)
    {
        return juce::Colour::fromHSV (tint.getHue(), base.getSaturation(), base.getBrightness(), 1.0f);
    }

    // The brightening gives about 0xff7eacff: saturation near 0.51 at full brightness. Rehued with
    // a pure red tint, it becomes a light red of the same strength.
    const juce::Colour kMoodAccent = juce::Colour (0xff4488ff).brighter (0.45f);
}

void LarkmoorAudioProcessorEditor::buildMoodPage()
{
    // addChildComponent() leaves each widget hidden; setMoodControlsVisible() shows them when the
    // page opens. Later children lie in front of earlier ones.
    addChildComponent (moodActionButtons);
    addChildComponent (moodVisualizer);
    addChildComponent (moodPresetBar);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &moodGrainLane, &moodShapeCtl, &moodSpreadCtl, &moodDirCtl, &moodPitchCtl, &moodTailTimeCtl, &moodTailAmtCtl,
             &moodMixFader, &chopMixFader, &moodToneFader, &chopSizeFader, &chopDensityFader, &chopShuffleFader,
             &chopRepeatFader, &chopFlipFader, &chopGateFader, &wetModeBar, &moodModeBar, &chopVoiceModule,
             &chopGridBar, &chopPatternBar })
        addChildComponent (c);

    // These knobs belong to the lanes, not to this page, and are reached by lane number: 50 and 51
    // for MOOD, 53 and 54 for CHOP. The same numbers recur in the visibility and tint code below
    // and must agree with it.
    setupKnob (lanes.laneKnob (50), moodDampLabel, "DAMP");
    setupKnob (lanes.laneKnob (51), moodWidthLabel, "WIDTH");
    setupKnob (lanes.laneKnob (53), chopDampLabel, "DAMP");
    setupKnob (lanes.laneKnob (54), chopWidthLabel, "WIDTH");

    // The four knobs ever shown wear the reticle look with its glowing value
    // box. Setting the colours makes the slider build its value box again, now
    // with the properties in place.
    for (auto [lane, caption] : { std::pair<int, juce::Label*> { 50, &moodDampLabel }, { 51, &moodWidthLabel },
                                  { 53, &chopDampLabel }, { 54, &chopWidthLabel } })
    {
        auto& knob = lanes.laneKnob (lane);
        knob.getProperties().set (ZidaLookAndFeel::moodCrtProperty, true);
        knob.getProperties().set (ZidaLookAndFeel::reticleProperty, true);
        knob.setPaintingIsUnclipped (true);
        knob.setColour (juce::Slider::rotarySliderFillColourId, kMoodAccent);
        knob.setColour (juce::Slider::textBoxTextColourId, kMoodAccent.brighter (0.2f));
        caption->setColour (juce::Label::textColourId, kMoodAccent.brighter (0.3f));
    }

    moodPresetBar.onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&moodPresetBar, t, b); };

    // A set of plain pointers to the editor's own members, through which the lm helpers reach the
    // page. It owns nothing, so the widgets must outlive its use, and every pointer is set before
    // configureMoodWidgets() gets it.
    auto& w = moodWidgets;
    w.visualizer = &moodVisualizer;
    w.modeBar = &moodModeBar;
    w.wetModeBar = &wetModeBar;
    w.gridBar = &chopGridBar;
    w.patternBar = &chopPatternBar;
    w.actionButtons = &moodActionButtons;
    w.presetBar = &moodPresetBar;
    w.grainLane = &moodGrainLane;
    w.pitchCtl = &moodPitchCtl;
    w.shapeCtl = &moodShapeCtl;
    w.spreadCtl = &moodSpreadCtl;
    w.dirCtl = &moodDirCtl;
    w.tailTimeCtl = &moodTailTimeCtl;
    w.tailAmtCtl = &moodTailAmtCtl;
    w.voiceModule = &chopVoiceModule;
    w.moodMixFader = &moodMixFader;
    w.moodToneFader = &moodToneFader;
    w.chopMixFader = &chopMixFader;
    w.chopFaders = { &chopSizeFader, &chopDensityFader, &chopShuffleFader, &chopRepeatFader, &chopFlipFader, &chopGateFader };
    w.moodDampKnob = &lanes.laneKnob (50);
    w.moodWidthKnob = &lanes.laneKnob (51);
    w.chopDampKnob = &lanes.laneKnob (53);
    w.chopWidthKnob = &lanes.laneKnob (54);
    w.moodDampLabel = &moodDampLabel;
    w.moodWidthLabel = &moodWidthLabel;
    w.chopDampLabel = &chopDampLabel;
    w.chopWidthLabel = &chopWidthLabel;
    lm::configureMoodWidgets (w);

    // Every widget reads and writes through the page's context.
    binding.fillMoodContext (moodContext);
    lm::setMoodWidgetsContext (w, moodContext);

    // The bars start from the current parameter values, so the first syncMoodBars() does not take
    // them for changes. The wet bar starts with MOOD's value; in CHOP the sync moves it to
    // chopWetMode if the two differ.
    moodModeBar.selected = (int) rawParam ("moodMode");
    wetModeBar.selected = (int) rawParam ("moodWetMode");
    chopGridBar.selected = (int) rawParam ("chopGrid");
    moodPresetBar.chopBank = rawParam ("moodMode") > 0.5f;

    moodModeBar.onChange = [this] (int index)
    {
        binding.param ("moodMode").setValue ((float) index);
        // Relaid here, and only while this page (engine 4) is the one zoomed: syncMoodBars() lays
        // out again only when the parameter differs from the bar's selection, which a click may
        // already have brought into line.
        if (frame.zoomedEngine == 4)
            layoutFlipControls (4);
        repaint();
    };
    wetModeBar.onChange = [this] (int index)
    {
        // The bar is shared by both modes, so the parameter to write is picked at the time of the
        // click, not when the callback is built.
        binding.param (rawParam ("moodMode") > 0.5f ? "chopWetMode" : "moodWetMode").setValue ((float) index);
    };
    chopGridBar.onChange = [this] (int index) { binding.param ("chopGrid").setValue ((float) index); };
    // The three segments are a back arrow, the pattern number and a forward arrow. The arrows act
    // as push buttons: they move the processor's seed by one, atomically, and the number itself is
    // refreshed by the next syncMoodBars().
    chopPatternBar.onChange = [this] (int index)
    {
        if (index == 0)
            processor.chopUserSeed.fetch_add (-1);
        else if (index == 2)
            processor.chopUserSeed.fetch_add (1);
        // Selection goes back to the middle segment, so an arrow does not stay lit after its
        // click.
        if (chopPatternBar.selected != 1)
        {
            chopPatternBar.selected = 1;
            chopPatternBar.repaint();
        }
    };

    moodActionButtons.onRandom = [this] { moodRandomizeAll(); };
    moodActionButtons.onReset = [this] { onMoodReset(); };
    moodActionButtons.onGesture = [this] { onMoodGesture(); };
    moodActionButtons.onGestureClear = [this] { gestureClearAll (moodPageGroup()); };
    // Another group's take does not light this page's button; the group being recorded must be the
    // one of the mode in force.
    moodActionButtons.isGestureRecording = [this]
    { return lanes.recorder.recording && lanes.recorder.recordGroup == moodPageGroup(); };
    // Playback is one switch for the whole recorder, so the page also asks whether its own group
    // has anything to play.
    moodActionButtons.isGesturePlaying = [this] { return lanes.recorder.lanesPlaying && lanes.recorder.groupHasData (moodPageGroup()); };
    moodActionButtons.isGestureHasData = [this] { return lanes.recorder.groupHasData (moodPageGroup()); };
    moodActionButtons.gestureRecordProgress = [this] { return lanes.recorder.progress(); };

    // Help texts.
    lanes.laneKnob (50).setTooltip ("DAMP - Darkens the tail as it repeats. The filter sits inside the loop, so each echo is duller than the last, the way tape behaves.");
    lanes.laneKnob (51).setTooltip ("WIDTH - Stereo width of the tail only; the grains have their own SPREAD. 100% is normal, 0% is mono.");
    // The widgets are of different classes; their common SettableTooltipClient base lets one loop
    // give out the texts.
    const std::pair<juce::SettableTooltipClient*, const char*> tips[] = {
        { &chopSizeFader, "CHOP - Odds each step of the bar gets sliced. At 0% the audio plays straight through." },
        { &chopDensityFader, "DENSITY - How many of the slices actually play. Lower values leave gaps and space." },
        { &chopShuffleFader, "SHUFFLE - Chance a slice is reordered within the bar, for a stuttered, rearranged groove." },
        { &chopRepeatFader, "REPEAT - Chance a slice retriggers instead of moving on - the classic roll/stutter." },
        { &chopFlipFader, "REVERSE - Chance a slice plays backwards. MOOD's DIRECTION is the same idea for grains." },
        { &chopGateFader, "GATE - Shortens each slice, tightening it toward a clipped, staccato hit." },
        { &moodMixFader, "MIX - Dry/wet balance for the whole Mood engine." },
        { &chopMixFader, "MIX - Dry/wet balance for the Chop engine. Separate from MOOD's MIX, so each page keeps its own blend." },
        { &moodToneFader, "TONE - Hi-cut on the engine's output. Lower it to push the texture behind the dry signal." },
        { &moodPitchCtl, "MODIFY - Grain pitch, snapped to whole semitones. Centre is UNISON, one octave either way." },
        { &moodShapeCtl, "SHAPE - The volume curve of every grain. Left is a percussive PLUCK, middle a SOFT swell, right a reverse SWELL." },
        { &moodSpreadCtl, "SPREAD - How far apart the grains sit in the stereo field. At 0 the whole cloud sits dead centre." },
        { &moodDirCtl, "DIRECTION - Each grain rolls the dice on which way it plays, and this sets the odds. In the middle you get both directions at once in the same cloud." },
        { &moodGrainLane, "GRAIN TRAIN - Each block is one grain. Drag sideways for CLOCK, up and down for LENGTH; the top line tells you whether they overlap into a wash or leave gaps." },
        { &wetModeBar, "WET MODE - What the tail is: a space, an echo, or a pitch shifter." },
        { &moodModeBar, "MOOD / CHOP - Switches this engine between the ambient looper and the beat-slicer. Each mode has its own knobs." },
        { &moodActionButtons, "RANDOM / RESET / GESTURE - Randomise or reset this engine only. GESTURE records 10s of knob moves and loops them." },
        { &moodPresetBar, "PRESET - Mood presets. Arrows step through them; click the name to open the list." },
        { &chopGridBar, "GRID - Slice resolution: 1/4, 1/8, 1/8T or 1/16 of the bar." },
        { &chopPatternBar, "PATTERN - Steps through 16 fixed slice patterns. The arrows change which one plays." },
    };
    for (const auto& [client, text] : tips)
        client->setTooltip (text);
    wetModeBar.segmentTips = {
        "REVERB - The tail is a diffuse space. SIZE sets how big the room is, DECAY how long it rings.",
        "DELAY - The tail is an echo. TIME sets the spacing, FEEDBACK how many repeats before it dies.",
        "PITCH - The tail replays chunks at a fixed speed. CHUNK sets the slice, PITCH picks one of seven speeds."
    };
}

// Picks the gesture recorder's lane group from the mode at the time of the call. Callers should
// not keep the result across a mode change.
int LarkmoorAudioProcessorEditor::moodPageGroup() const noexcept
{
    return rawParam ("moodMode") > 0.5f ? lm::groupChop : lm::groupMood;
}

void LarkmoorAudioProcessorEditor::moodRandomizeAll()
{
    // One draw per existing parameter, uniform over its normalised range.
    auto& generator = juce::Random::getSystemRandom();
    auto randomise = [&] (const char* id)
    {
        auto ref = binding.param (id);
        // The random bits are read as unsigned and divided by 2^32, giving 0 up to just under 1: a
        // draw of -1 becomes 4294967295 / 2^32. As a float that rounds up to 1, so the cap holds
        // it at the largest float below 1. An id without a bound parameter is skipped.
        if (ref.isBound())
            ref.setNorm (juce::jmin ((float) ((double) (juce::uint32) generator.nextInt() / 4294967296.0), 0.99999988f));
    };
    if (rawParam ("moodMode") > 0.5f)
        for (auto* id : lm::moodtext::kChopParamIds)
            randomise (id);
    else
        for (auto* id : lm::moodtext::kMoodParamIds)
            randomise (id);
}

void LarkmoorAudioProcessorEditor::onMoodReset()
{
    auto reset = [this] (const char* id) { binding.param (id).resetToDefault(); };
    if (rawParam ("moodMode") > 0.5f)
    {
        for (auto* id : lm::moodtext::kChopParamIds)
            reset (id);
        // The mix is reset by name, in addition to the ids in the list.
        reset ("chopMix");
    }
    else
    {
        for (auto* id : lm::moodtext::kMoodParamIds)
            reset (id);
        reset ("moodMix");
    }
    // The mode's recorded gestures go too; otherwise a playing loop could move the parameters off
    // their defaults again.
    gestureClearAll (moodPageGroup());
}

// A running take is stopped whichever group it belongs to, so pressing this in CHOP also ends a
// take begun in MOOD.
void LarkmoorAudioProcessorEditor::onMoodGesture()
{
    // The page's GESTURE control: stops a take; otherwise records its group,
    // over the group's lanes when they hold data.
    if (lanes.recorder.recording)
        gestureStopRecording();
    else
        gestureStartOverdub (moodPageGroup());
}

// Treats both modes' widgets alike. When showing, setEngineControlsVisible() calls
// layoutFlipControls() right after this, which arranges the page for the mode in force.
void LarkmoorAudioProcessorEditor::setMoodControlsVisible (bool show)
{
    if (! show)
    {
        moodPresetBar.closeDrawerFromOutside();
        // The drawer may not exist yet, hence the null checks here and below. Open lists are
        // closed before the page is hidden.
        if (moodDrawer != nullptr)
            moodDrawer->closeFromOutside();
    }
    if (moodDrawer != nullptr && moodDrawer->isVisible() != show)
        moodDrawer->setVisible (show);
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &moodActionButtons, &moodPresetBar, &moodVisualizer, &moodGrainLane, &moodShapeCtl, &moodSpreadCtl, &moodDirCtl,
             &moodPitchCtl, &moodTailTimeCtl, &moodTailAmtCtl, &moodMixFader, &chopMixFader, &moodToneFader, &chopSizeFader,
             &chopDensityFader, &chopShuffleFader, &chopRepeatFader, &chopFlipFader, &chopGateFader, &wetModeBar,
             &moodModeBar, &chopVoiceModule, &chopGridBar, &chopPatternBar, &moodDampLabel, &moodWidthLabel,
             &chopDampLabel, &chopWidthLabel, &lanes.laneKnob (50), &lanes.laneKnob (51), &lanes.laneKnob (53),
             &lanes.laneKnob (54) })
        c->setVisible (show);
}

void LarkmoorAudioProcessorEditor::layoutMoodControls()
{
    applyMoodTint();
    const bool chop = rawParam ("moodMode") > 0.5f;
    // The visualiser is told the mode before the new bounds are applied, so both describe the same
    // mode.
    moodVisualizer.chopMode = chop;
    // Before any flip has set flipToRect it is empty, and the standard page rectangle stands in
    // for it.
    lm::applyMoodPageLayout (lm::layoutMoodPage (lm::pageLayoutRect (frame.flipToRect.isEmpty() ? lm::FrameState::pageRect() : frame.flipToRect), chop),
                             moodWidgets);
}

// Grain lane, small controls, faders, action buttons and preset bar take the tint as it is; the
// bars and the text take only its hue, through rehue().
void LarkmoorAudioProcessorEditor::tintMoodWidgets (juce::Colour tint)
{
    moodGrainLane.accent = tint;
    for (lm::MoodMiniCtl* c : { (lm::MoodMiniCtl*) &moodShapeCtl, (lm::MoodMiniCtl*) &moodSpreadCtl, (lm::MoodMiniCtl*) &moodDirCtl,
                                (lm::MoodMiniCtl*) &moodPitchCtl, (lm::MoodMiniCtl*) &moodTailTimeCtl, (lm::MoodMiniCtl*) &moodTailAmtCtl })
        c->accent = tint;
    for (auto* f : { &moodMixFader, &chopMixFader, &moodToneFader, &chopSizeFader, &chopDensityFader, &chopShuffleFader,
                     &chopRepeatFader, &chopFlipFader, &chopGateFader })
        f->accent = tint;
    // Hidden knobs are skipped, so no repaint is asked for a page that is not on show.
    for (int lane : { 50, 51, 53, 54 })
        if (lanes.laneKnob (lane).isVisible())
            lanes.laneKnob (lane).repaint();
    moodActionButtons.accent = tint;
    moodPresetBar.accent = tint;

    // The lightening steps, 0.2 for values and 0.3 for captions, are the ones buildMoodPage()
    // uses, so tinting changes only the hue. The value text and captions recoloured here are those
    // of lanes 50 and 51.
    const auto valueText = rehue (kMoodAccent.brighter (0.2f), tint);
    lanes.laneKnob (50).setColour (juce::Slider::textBoxTextColourId, valueText);
    lanes.laneKnob (51).setColour (juce::Slider::textBoxTextColourId, valueText);
    const auto accent = rehue (kMoodAccent, tint);
    for (auto* bar : { &wetModeBar, &moodModeBar, &chopGridBar })
        bar->accent = accent;
    const auto caption = rehue (kMoodAccent.brighter (0.3f), tint);
    moodDampLabel.setColour (juce::Label::textColourId, caption);
    moodWidthLabel.setColour (juce::Label::textColourId, caption);
}

// Each bar is compared with its parameter and repainted only on a difference, which keeps a tick
// without changes cheap.
void LarkmoorAudioProcessorEditor::syncMoodBars()
{
    const bool chop = rawParam ("moodMode") > 0.5f;
    const int wet = (int) rawParam (chop ? "chopWetMode" : "moodWetMode");
    if (wet != wetModeBar.selected)
    {
        wetModeBar.selected = wet;
        wetModeBar.repaint();
    }

    // Both modes' wet settings are passed on, whichever mode is showing.
    lanes.followTailModes ((int) rawParam ("moodWetMode"), (int) rawParam ("chopWetMode"));

    const int mode = (int) rawParam ("moodMode");
    if (mode != moodModeBar.selected)
    {
        moodModeBar.selected = mode;
        moodModeBar.repaint();
        // A mode change that did not come from a click on the bar still has to rearrange the open
        // page.
        if (frame.zoomedEngine == 4)
            layoutFlipControls (4);
    }

    // The preset bar's bank follows the mode; each bank keeps its own position.
    if (moodPresetBar.chopBank != chop)
        moodPresetBar.chopBank = chop;
    moodDrawerUpkeep();

    const int grid = (int) rawParam ("chopGrid");
    if (grid != chopGridBar.selected)
    {
        chopGridBar.selected = grid;
        chopGridBar.repaint();
    }

    // Relaxed order is enough: the seed is read only to show a number, and no other data depends
    // on it.
    const int pattern = lm::frame::chopPatternNumber (processor.chopUserSeed.load (std::memory_order_relaxed));
    if (pattern != frame.shownChopPattern)
    {
        frame.shownChopPattern = pattern;
        // Pattern 5 reads as a left triangle, "5/16" and a right triangle. The order must match
        // the indices the bar's onChange tests, 0 for back and 2 for forward.
        chopPatternBar.items = { juce::String::charToString (0x25c4), juce::String (pattern) + "/16", juce::String::charToString (0x25ba) };
        chopPatternBar.repaint();
        if (chopPatternBar.selected != 1)
        {
            chopPatternBar.selected = 1;
            chopPatternBar.repaint();
        }
    }
}

// Copies the current fades and animation phase into the pages; it asks for no repaint itself.
void LarkmoorAudioProcessorEditor::publishPageLooks()
{
    // The pages dim with the engine-off cover and bloom in after opening.
    const float bloom = uiBloomFade();
    // The casts to the shared base let pages of different classes stand in one list.
    for (lm::StandInPanel* page : { (lm::StandInPanel*) &delayPage, (lm::StandInPanel*) &diffusionPage,
                                    (lm::StandInPanel*) &texturePage, (lm::StandInPanel*) &harmonicPage })
    {
        page->engineOffFade = engineOffFade();
        page->bloomFade = bloom;
    }
    // The visualiser is not among the panels above, so it gets the same two fades separately;
    // without them it would not dim and bloom along with the other pages.
    moodVisualizer.engineOffFade = engineOffFade();
    moodVisualizer.bloomFade = bloom;
    harmonicPage.harmAnimPhase = (float) frame.animPhase;
    presetBrowser.phase = (float) frame.animPhase;

}
