/*
 * Tests how controls reach a processor's parameters: a ParamRef reads and writes one parameter,
 * and a ChangeWriter wraps its writes in the gestures a host expects. HostEar listens on the
 * parameter as a host would and counts what arrives. Further tests cover the value shown while a
 * recorded gesture plays, which can differ from the parameter's own. The last group checks that
 * addKnob sets a knob's properties before its value box is made, using a look that records each
 * box, and that a page context carries what it is given.
 */
#include "support/ProcessorFixture.h"
#include "ui/binding/ChangeWriter.h"
#include "ui/binding/KnobFactory.h"
#include "ui/binding/PageContext.h"
#include "ui/binding/ParamRef.h"
#include "ui/editor/ProcessorBinding.h"
#include "ui/look/Palette.h"

#include <vector>

namespace
{
// Counts what the host hears from one parameter: gesture begins and ends, and
// values, noting any value that arrives outside a gesture.
struct HostEar : juce::AudioProcessorParameter::Listener
{
    // Registers for its own lifetime, so the parameter must outlive the listener.
    explicit HostEar (juce::AudioProcessorParameter& p) : parameter (p) { parameter.addListener (this); }
    ~HostEar() override { parameter.removeListener (this); }

    void parameterValueChanged (int, float) override
    {
        ++values;
        // A value outside a begin and end pair is one a host may fail to record as the user's
        // move, so it is counted apart.
        strayValues += inGesture ? 0 : 1;
    }
    void parameterGestureChanged (int, bool starting) override
    {
        (starting ? begins : ends) += 1;
        // Must read inGesture before the next line overwrites it, or each begin would look nested.
        nestedBegins += (starting && inGesture) ? 1 : 0;
        inGesture = starting;
    }

    juce::AudioProcessorParameter& parameter;
    int begins = 0, ends = 0, values = 0, strayValues = 0, nestedBegins = 0;
    bool inGesture = false;
};

struct BindingFixture
{
    LarkmoorAudioProcessor processor;
    // Declared after the processor it refers to, so it is built later and destroyed first.
    lm::ProcessorBinding binding { processor };
};

TEST (Binding, EveryWriteOutsideADragIsOneGestureOfItsOwn)
{
    BindingFixture f;
    const auto ref = f.binding.param ("feedback");
    ASSERT_TRUE (ref.isBound());
    auto& p = *ref.getParameter();

    // The expected value is in the normalised range from 0 to 1. Each write also differs from the
    // one before it, so that the parameter has a change to report.
    struct Click { const char* what; std::function<void()> write; float expectedNorm; };
    const std::vector<Click> clicks = {
        { "setNorm", [&] { ref.setNorm (0.3f); }, 0.3f },
        { "setNorm above 1 is clamped", [&] { ref.setNorm (1.7f); }, 1.0f },
        { "setNorm below 0 is clamped", [&] { ref.setNorm (-0.2f); }, 0.0f },
        { "setValue in units", [&] { ref.setValue (p.convertFrom0to1 (0.6f)); }, 0.6f },
        { "reset", [&] { ref.resetToDefault(); }, p.getDefaultValue() },
    };
    for (const auto& click : clicks)
    {
        // A new ear for each click starts the counts at zero.
        HostEar ear (p);
        click.write();
        EXPECT_EQ (ear.begins, 1) << click.what;
        EXPECT_EQ (ear.ends, 1) << click.what;
        EXPECT_EQ (ear.values, 1) << click.what;
        EXPECT_EQ (ear.strayValues, 0) << click.what;
        EXPECT_NEAR (ref.norm(), click.expectedNorm, 1.0e-3f) << click.what;
        EXPECT_FALSE (ref.isDragging()) << click.what;
    }
}

// However many writes a drag makes, the host hears one begin and one end. The drag belongs to one
// parameter, so a write to another meanwhile opens and closes its own gesture.
TEST (Binding, ADragIsOneGestureFromPressToRelease)
{
    BindingFixture f;
    const auto mix = f.binding.param ("mix");
    const auto feedback = f.binding.param ("feedback");
    HostEar mixEar (*mix.getParameter()), feedbackEar (*feedback.getParameter());

    mix.beginDrag();
    mix.beginDrag();                       // a second press of the same control opens nothing more
    EXPECT_TRUE (mix.isDragging());
    // Steps 0 to 10 make eleven writes, from 0.0 to 1.0, and the host must hear each of them
    // inside the gesture.
    for (int step = 0; step <= 10; ++step)
        mix.setNorm ((float) step / 10.0f);
    feedback.setNorm (0.5f);               // another control written during the drag: its own gesture
    mix.endDrag();
    mix.endDrag();                         // a second release closes nothing more

    EXPECT_EQ (mixEar.begins, 1);
    EXPECT_EQ (mixEar.ends, 1);
    EXPECT_EQ (mixEar.values, 11);
    EXPECT_EQ (mixEar.strayValues, 0);
    EXPECT_EQ (mixEar.nestedBegins, 0);
    EXPECT_FALSE (mix.isDragging());
    EXPECT_FLOAT_EQ (mix.norm(), 1.0f);
    EXPECT_EQ (feedbackEar.begins, 1);
    EXPECT_EQ (feedbackEar.ends, 1);

    // The next drag is a gesture of its own again.
    mix.beginDrag();
    mix.setNorm (0.2f);
    mix.endDrag();
    EXPECT_EQ (mixEar.begins, 2);
    EXPECT_EQ (mixEar.ends, 2);
}

// An editor can be closed with the mouse still down. The gesture must then be ended for the host,
// which would otherwise go on waiting for the release.
TEST (Binding, ClosingTheWriterMidDragReleasesTheHost)
{
    LarkmoorAudioProcessor processor;
    auto& p = lmtest::param (processor, "saturation");
    HostEar ear (p);
    {
        // The writer lives in this scope without an endDrag call, so its destruction has to send
        // the end. The ear lives outside the scope to hear it.
        lm::ChangeWriter writer;
        const lm::ParamRef ref (&p, &writer);
        ref.beginDrag();
        ref.setNorm (0.7f);
    }
    EXPECT_EQ (ear.begins, 1);
    EXPECT_EQ (ear.ends, 1);
}

// A reference built empty and one asked for by an unknown id behave alike, so a page need not test
// for a missing parameter before it draws or writes.
TEST (Binding, UnboundRefReadsZeroAndWritesNothing)
{
    BindingFixture f;
    for (const auto& ref : { lm::ParamRef(), f.binding.param ("noSuchParameter") })
    {
        EXPECT_FALSE (ref.isBound());
        EXPECT_EQ (ref.value(), 0.0f);
        EXPECT_EQ (ref.shown(), 0.0f);
        EXPECT_EQ (ref.shownNorm(), 0.0f);
        EXPECT_FALSE (ref.gesturePlaying());
        ref.beginDrag();
        ref.setNorm (0.5f);
        ref.resetToDefault();
        ref.endDrag();
        EXPECT_FALSE (ref.isDragging());
    }
}

TEST (Binding, ShownValueFollowsGesturePlayback)
{
    BindingFixture f;
    auto& bank = f.processor.gestures;
    const auto mix = f.binding.param ("mix");
    auto& p = *mix.getParameter();
    mix.setNorm (0.8f);
    const float own = mix.value();

    // Gestures are stored by slot and not by parameter id. A negative slot means the parameter has
    // none, and the rest of the test would have nothing to play.
    const int slot = f.processor.lmModSlotForId ("mix");
    ASSERT_GE (slot, 0);
    // The points are all alike, so the value played is 0.25 wherever playback stands.
    const std::vector<float> points (30, 0.25f);
    f.processor.lmGestureCommit (slot, points.data(), (int) points.size());
    EXPECT_FALSE (mix.gesturePlaying());   // recorded, but no block has played it yet
    EXPECT_EQ (mix.shown(), own);

    // Playback moves with the audio blocks: 480 samples at 48000 Hz are 10 ms. Until then the
    // recorded gesture has no effect on what is shown.
    bank.advance (480, 48000.0);
    EXPECT_TRUE (mix.gesturePlaying());
    EXPECT_FLOAT_EQ (mix.shown(), p.convertFrom0to1 (0.25f));
    EXPECT_NEAR (mix.shownNorm(), 0.25f, 1.0e-6f);
    EXPECT_EQ (mix.value(), own);          // the parameter itself keeps its value

    mix.setNorm (0.1f);                    // a write while it plays moves the parameter, not the display
    EXPECT_NEAR (mix.norm(), 0.1f, 1.0e-3f);
    EXPECT_NEAR (mix.shownNorm(), 0.25f, 1.0e-6f);

    // A commit with a count of 0 clears the slot, though the pointer is still valid. The display
    // returns to the parameter after the next block, now at the 0.1 written during playback.
    f.processor.lmGestureCommit (slot, points.data(), 0);   // cleared
    bank.advance (480, 48000.0);
    EXPECT_FALSE (mix.gesturePlaying());
    EXPECT_EQ (mix.shown(), mix.value());
    EXPECT_NEAR (mix.shownNorm(), 0.1f, 1.0e-3f);
}

// One tail slot serves the time parameter of whichever wet mode is chosen, so a gesture in it must
// show on that parameter and not on those of the other modes.
TEST (Binding, TailSlotsShowOnTheWetModesParameterOnly)
{
    BindingFixture f;
    lmtest::setReal (f.processor, "moodWetMode", 1.0f);
    // The mode has just changed, so the slot's target is brought up to date before the gesture is
    // committed and played.
    f.processor.gestures.syncTailTargets();

    const std::vector<float> points (30, 0.75f);
    f.processor.lmGestureCommit (lm::kMoodTailTimeSlot, points.data(), (int) points.size());
    f.processor.gestures.advance (480, 48000.0);

    const auto delayTime = f.binding.param ("moodTimeDly");
    EXPECT_TRUE (delayTime.gesturePlaying());
    EXPECT_NEAR (delayTime.shownNorm(), 0.75f, 1.0e-6f);
    for (const char* other : { "moodTimeRev", "moodTimePit", "chopTimeDly" })
        EXPECT_FALSE (f.binding.param (other).gesturePlaying()) << other;
}

//==============================================================================
// A look that notes, each time it makes a knob's value box, what the knob
// looked like at that moment.
struct RecordingLook : juce::LookAndFeel_V4
{
    struct Box { bool inParent, hasProperty; juce::Slider::TextEntryBoxPosition position; };
    std::vector<Box> boxes;
    static inline const juce::Identifier marker { "boxStyle" };

    juce::Label* createSliderTextBox (juce::Slider& slider) override
    {
        // Recorded before the base class makes the label, so the entry shows what a look could
        // have known when choosing the box's style.
        boxes.push_back ({ slider.getParentComponent() != nullptr, slider.getProperties().contains (marker),
                           slider.getTextBoxPosition() });
        return juce::LookAndFeel_V4::createSliderTextBox (slider);
    }
};

struct KnobFixture
{
    RecordingLook look;
    juce::Component parent;
    juce::Slider knob;
    juce::Label caption;

    // The look is set on the parent alone. The knob finds it by inheritance and therefore only
    // once it has been added.
    KnobFixture() { parent.setLookAndFeel (&look); }
    ~KnobFixture()
    {
        // The children leave first and the parent then lets go of the look, as JUCE does not allow
        // a look to be destroyed while a component still uses it.
        parent.removeAllChildren();
        parent.setLookAndFeel (nullptr);
    }
};

TEST (Binding, KnobFactorySetsPropertiesBeforeTheValueBoxIsMade)
{
    KnobFixture f;
    lm::KnobSetup setup;
    setup.properties.set (RecordingLook::marker, true);
    setup.caption = &f.caption;
    setup.captionText = "DAMP";
    lm::addKnob (f.parent, f.knob, setup);

    // Every box the parent's look made saw the property, the last one in its final place.
    ASSERT_FALSE (f.look.boxes.empty());
    // JUCE may make the box again at each change of style or parent, so the test does not fix how
    // many there are and checks what each one saw.
    for (const auto& box : f.look.boxes)
    {
        EXPECT_TRUE (box.inParent);
        EXPECT_TRUE (box.hasProperty);
    }
    EXPECT_EQ (f.look.boxes.back().position, juce::Slider::TextBoxBelow);

    EXPECT_EQ (f.knob.getParentComponent(), &f.parent);
    EXPECT_TRUE (f.knob.isVisible());
    EXPECT_EQ (f.knob.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_EQ (f.knob.getTextBoxPosition(), juce::Slider::TextBoxBelow);
    EXPECT_TRUE (f.knob.isTextBoxEditable());
    EXPECT_EQ (f.knob.getTextBoxWidth(), 55);
    EXPECT_EQ (f.knob.getTextBoxHeight(), 12);

    EXPECT_EQ (f.caption.getParentComponent(), &f.parent);
    EXPECT_TRUE (f.caption.isVisible());
    EXPECT_EQ (f.caption.getText(), "DAMP");
    EXPECT_EQ (f.caption.getJustificationType(), juce::Justification::centred);
    EXPECT_TRUE (f.caption.getFont().isBold());
    EXPECT_EQ (f.caption.findColour (juce::Label::textColourId), Zida::textBright);
}

TEST (Binding, KnobSetUpInTheWrongOrderIsCaught)
{
    // The fault the factory prevents, seen by the same recording look: with the
    // property set after the text-box style, the box in use never saw it.
    KnobFixture f;
    f.parent.addAndMakeVisible (f.knob);
    f.knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    f.knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 55, 12);
    f.knob.getProperties().set (RecordingLook::marker, true);
    // At least one box must exist for the check below to mean anything, since back() on an empty
    // vector is undefined.
    ASSERT_FALSE (f.look.boxes.empty());
    EXPECT_FALSE (f.look.boxes.back().hasProperty);
}

// With no caption given, addKnob adds a single child, and the fixture's own label stays without a
// parent.
TEST (Binding, KnobWithoutCaptionAddsOnlyTheKnob)
{
    KnobFixture f;
    lm::KnobSetup setup;
    setup.textBoxEditable = false;
    lm::addKnob (f.parent, f.knob, setup);
    EXPECT_EQ (f.parent.getNumChildComponents(), 1);
    EXPECT_FALSE (f.knob.isTextBoxEditable());
    EXPECT_EQ (f.caption.getParentComponent(), nullptr);
}

TEST (Binding, PageContextCarriesWhatThePageIsGiven)
{
    // A page's context filled by hand, as a test of a page would fill it.
    struct Params { lm::ParamRef mix, feedback; };
    struct Published { std::atomic<float> level { 0.5f }; };
    struct Callbacks { std::function<void()> onRandom; };
    using Context = lm::PageContext<Params, Published, lm::NoTables, lm::NoStore, Callbacks>;

    BindingFixture f;
    Published published;
    int randoms = 0;
    // The context holds references and a plain pointer into the fixture and the published values,
    // so both are declared before it and outlive it.
    Context context;
    context.params = { f.binding.param ("mix"), f.binding.param ("feedback") };
    context.published = &published;
    context.callbacks.onRandom = [&] { ++randoms; };

    EXPECT_TRUE (context.params.mix.isBound());
    EXPECT_FLOAT_EQ (context.published->level.load(), 0.5f);
    context.callbacks.onRandom();
    EXPECT_EQ (randoms, 1);
    EXPECT_EQ (context.presets, nullptr);

    // The parts left out have defaults, so a context that nobody filled holds unbound parameters
    // and null pointers.
    lm::PageContext<Params> bare;          // a page with parameters only
    EXPECT_FALSE (bare.params.mix.isBound());
    EXPECT_EQ (bare.published, nullptr);
}
}
