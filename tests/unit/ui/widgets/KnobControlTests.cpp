/*
 * Checks the rotary knob from its drag and hit-test arithmetic up to the value box's editor and
 * menus. The pure functions are called with plain numbers, while KnobHarness passes mouse events
 * straight to a real slider's handlers. Typed values go through a parameter attachment, so the
 * processor's parameter is checked along with the slider. For menus, RecordingPresenter takes the
 * place of the global presenter and holds each callback until the test answers it.
 */
#include <gtest/gtest.h>

#include "core/PluginProcessor.h"
#include "support/RenderHarness.h"
#include "ui/widgets/KnobLogic.h"
#include "ui/look/MenuPresenter.h"
#include "ui/widgets/NumericValueLabel.h"
#include "ui/look/TerminalPopupLookAndFeel.h"
#include "ui/look/ZidaLookAndFeel.h"
#include "ui/widgets/ZidaSlider.h"

namespace
{
// Travel to the right and travel upwards are added, and 250 units of that sum span the range. From
// 90, a move of (100, -100) is 200 units, or 80 more, and the resulting 170 is clamped to 100.
// With Shift, one unit is worth 100 / 250 / 4 = 0.1.
TEST (KnobDragLaw, DiagonalTravelCoversTheRange)
{
    struct Case { double start; int dx, dy; bool shift; double expected; };
    const Case cases[] = {
        { 0.0, 125, -125, false, 100.0 },   // right and up: the whole range in 250 units
        { 0.0, 125, -125, true, 25.0 },     // with Shift a quarter of it
        { 0.0, 250, 0, false, 100.0 },      // one axis alone counts the same
        { 0.0, 0, -250, false, 100.0 },
        { 50.0, -25, 0, false, 40.0 },      // left subtracts
        { 50.0, 0, 25, false, 40.0 },       // down subtracts
        { 50.0, 25, 25, false, 50.0 },      // right and down cancel
        { 90.0, 100, -100, false, 100.0 },  // clamped at the top
        { 10.0, -100, 100, true, 0.0 },     // and at the bottom
        { 0.0, 1, 0, true, 0.1 },
    };
    // Each drag starts at (40, 40) rather than at the origin, so a result computed from the
    // position instead of the travel would not match.
    for (const auto& c : cases)
        EXPECT_NEAR (lm::knob::dragValue (c.start, 40, 40, 40 + c.dx, 40 + c.dy, c.shift, 0.0, 100.0), c.expected, 1e-9)
            << c.start << " " << c.dx << " " << c.dy << " " << c.shift;

    // A range with its maximum below its minimum clamps to the minimum.
    EXPECT_DOUBLE_EQ (lm::knob::dragValue (5.0, 0, 0, 100, 0, false, 5.0, 1.0), 5.0);
}

TEST (KnobHitTest, CircleTwoUnitsLargerPlusTheValueStrip)
{
    // 60 × 72 with a 12-unit value strip: knob area 60 × 60, circle radius 32 about (30, 30).
    EXPECT_TRUE (lm::knob::inKnobCircle (30.0f, 30.0f, 60, 72, 12));
    // The two points lie 31.9 and 32.1 units above the centre, one on each side of the radius of
    // 32.
    EXPECT_TRUE (lm::knob::inKnobCircle (30.0f, -1.9f, 60, 72, 12));
    EXPECT_FALSE (lm::knob::inKnobCircle (30.0f, -2.1f, 60, 72, 12));
    // Both offsets are 28, a distance of about 39.6. At (8, 8) they are 22, about 31.1, which is
    // still inside.
    EXPECT_FALSE (lm::knob::inKnobCircle (2.0f, 2.0f, 60, 72, 12));      // the corner
    EXPECT_TRUE (lm::knob::inKnobCircle (8.0f, 8.0f, 60, 72, 12));

    // The strip includes its first column and row (x = 0, y = 60) and excludes the far edges (x =
    // 60, y = 72), so y = 59 still belongs to the knob area.
    EXPECT_TRUE (lm::knob::inTextStrip (0.0f, 60.0f, 60, 72, 12));
    EXPECT_TRUE (lm::knob::inTextStrip (59.0f, 71.0f, 60, 72, 12));
    EXPECT_FALSE (lm::knob::inTextStrip (60.0f, 65.0f, 60, 72, 12));
    EXPECT_FALSE (lm::knob::inTextStrip (30.0f, 59.0f, 60, 72, 12));
    EXPECT_FALSE (lm::knob::inTextStrip (30.0f, 72.0f, 60, 72, 12));

    // A text box taller than the component: the whole height is strip, the knob area is empty.
    EXPECT_EQ (lm::knob::knobAreaHeight (10, 12), 0);
    // The area height stops at 0 instead of going to 10 - 12 = -2, so the strip starts at the
    // component's top edge.
    EXPECT_TRUE (lm::knob::inTextStrip (5.0f, 0.0f, 60, 10, 12));
}

//==============================================================================
struct KnobHarness
{
    // Both look-and-feels are declared before the knob, so they are destroyed after it.
    TerminalPopupLookAndFeel terminal { false };
    ZidaLookAndFeel look;
    ZidaSlider knob;

    KnobHarness()
    {
        // The same object is expected later on the editor of the value box, which shows that the
        // knob's look hands it on.
        look.menuLookAndFeel = &terminal;
        knob.getProperties().set (ZidaLookAndFeel::reticleProperty, true);
        knob.getProperties().set (ZidaLookAndFeel::moodCrtProperty, true);
        knob.setLookAndFeel (&look);
        knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        knob.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 55, 12);
        knob.setPopupDisplayEnabled (false, false, nullptr);
        // An interval of 0 leaves the value continuous, so drag results are not snapped to steps.
        knob.setRange (0.0, 100.0, 0.0);
        // Less the 12-unit text box this leaves a 60 × 60 knob area: (30, 30) is its centre, and y
        // = 66 falls in the strip.
        knob.setBounds (0, 0, 60, 72);
    }
    ~KnobHarness() { knob.setLookAndFeel (nullptr); }

    // These helpers call the handlers directly, without hitTest, so a test can press or drag at
    // any position, even outside the bounds.
    void press (int x, int y, juce::ModifierKeys mods = {}) { knob.mouseDown (lmtest::mouseEvent (knob, (float) x, (float) y, mods)); }
    void drag (int x, int y, juce::ModifierKeys mods = {}) { knob.mouseDrag (lmtest::mouseEvent (knob, (float) x, (float) y, mods)); }
    void release (int x, int y) { knob.mouseUp (lmtest::mouseEvent (knob, (float) x, (float) y)); }
};

const juce::ModifierKeys kShift { juce::ModifierKeys::shiftModifier | juce::ModifierKeys::leftButtonModifier };
const juce::ModifierKeys kLeft { juce::ModifierKeys::leftButtonModifier };

TEST (KnobControl, DragFollowsTheDiagonalLaw)
{
    KnobHarness h;
    h.knob.setValue (0.0);
    h.press (30, 30, kLeft);
    EXPECT_DOUBLE_EQ (h.knob.getValue(), 0.0);      // a press alone changes nothing
    // From (30, 30) this is 125 to the right and 125 up: 250 units, the whole range.
    h.drag (155, -95, kLeft);
    EXPECT_DOUBLE_EQ (h.knob.getValue(), 100.0);
    h.release (155, -95);

    h.knob.setValue (0.0);
    h.press (30, 30, kShift);
    h.drag (155, -95, kShift);
    EXPECT_DOUBLE_EQ (h.knob.getValue(), 25.0);
}

TEST (KnobControl, ShiftMidDragReanchorsWithoutAJump)
{
    // The value must carry on from where the rate changes. If the 50 units already travelled were
    // measured again at the fine rate, the 20 reached so far would drop to 5 as soon as Shift went
    // down.
    KnobHarness h;
    h.knob.setValue (0.0);
    h.press (40, 40, kLeft);
    h.drag (90, 40, kLeft);
    EXPECT_DOUBLE_EQ (h.knob.getValue(), 20.0);

    h.drag (90, 40, kShift);                  // Shift goes down: same place, same value
    EXPECT_DOUBLE_EQ (h.knob.getValue(), 20.0);
    EXPECT_EQ (h.knob.dragStartX, 90);
    EXPECT_TRUE (h.knob.dragStartShift);
    // 100 / 250 of the range is 40, and a quarter of that is 10, added to the 20 held at the new
    // anchor.
    h.drag (190, 40, kShift);                 // 100 units at the fine rate
    EXPECT_DOUBLE_EQ (h.knob.getValue(), 30.0);

    // The release of Shift is sent at an unchanged position, so it only moves the anchor. The next
    // 25 units then add 10 at the coarse rate.
    h.drag (190, 40, kLeft);                  // and back to the coarse rate from here
    h.drag (215, 40, kLeft);
    EXPECT_DOUBLE_EQ (h.knob.getValue(), 40.0);
}

TEST (KnobControl, HitTestRejectsTheCornersAndTakesTheStrip)
{
    KnobHarness h;
    EXPECT_FALSE (h.knob.hitTest (1, 1));
    // Just above the strip, yet 29 and 28 units off the centre, about 40 in all, so neither the
    // circle nor the strip takes it.
    EXPECT_FALSE (h.knob.hitTest (59, 58));
    EXPECT_TRUE (h.knob.hitTest (30, 30));
    EXPECT_TRUE (h.knob.hitTest (1, 66));      // the strip, left of the value box

    // Linear sliders keep the framework's rectangle.
    ZidaSlider linear;
    linear.setSliderStyle (juce::Slider::LinearHorizontal);
    linear.setBounds (0, 0, 60, 20);
    EXPECT_TRUE (linear.hitTest (0, 0));
}

TEST (KnobControl, PressInTheValueStripOpensTypingInsteadOfDragging)
{
    KnobHarness h;
    h.knob.setValue (10.0);
    auto* box = h.knob.findValueBox();
    ASSERT_NE (box, nullptr);
    // (60 - 55) / 2 is 2.5, so the check passes whichever way the box position is rounded.
    EXPECT_LT (box->getX(), 3 + 1);           // centred 55 wide: the strip reaches beyond it
    EXPECT_GT (box->getX(), 0);

    // x = 1 lies left of the box, so this is a press on the slider itself, which has to pass it on
    // to the box.
    h.press (1, 66, kLeft);
    EXPECT_TRUE (box->isBeingEdited());
    EXPECT_DOUBLE_EQ (h.knob.getValue(), 10.0);
    // Passing true discards the editor's text, so nothing is committed to the knob.
    box->hideEditor (true);

    // Without a value box the strip press does nothing at all.
    ZidaSlider bare;
    bare.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    bare.setTextBoxStyle (juce::Slider::NoTextBox, false, 55, 12);
    bare.setBounds (0, 0, 60, 72);
    bare.mouseDown (lmtest::mouseEvent (bare, 1, 66, kLeft));
    // findValueBox gives null for a slider without a text box, so code that uses its result has to
    // check it first.
    EXPECT_EQ (bare.findValueBox(), nullptr);
}

TEST (KnobControl, DoubleClickResetsAndClearsTheLane)
{
    KnobHarness h;
    std::vector<int> cleared;
    // Recording the lane of each call shows both which lane was cleared and how often.
    h.knob.onDoubleClick = [&] (int lane) { cleared.push_back (lane); };

    h.knob.setDoubleClickReturnValue (true, 42.0);
    h.knob.setValue (80.0);
    h.knob.laneIndex = 7;
    h.knob.mouseDoubleClick (lmtest::mouseEvent (h.knob, 30, 30, kLeft, 2));
    EXPECT_DOUBLE_EQ (h.knob.getValue(), 42.0);
    EXPECT_EQ (cleared, std::vector<int> { 7 });

    // Double-click-to-value off: the value stays, the lane is still cleared.
    h.knob.setDoubleClickReturnValue (false, 42.0);
    h.knob.setValue (80.0);
    h.knob.mouseDoubleClick (lmtest::mouseEvent (h.knob, 30, 30, kLeft, 2));
    EXPECT_DOUBLE_EQ (h.knob.getValue(), 80.0);
    EXPECT_EQ (cleared, (std::vector<int> { 7, 7 }));

    // No lane: no call.
    h.knob.laneIndex = -1;
    // Double-click-to-value is still off here, so with lane -1 this click has neither effect.
    h.knob.mouseDoubleClick (lmtest::mouseEvent (h.knob, 30, 30, kLeft, 2));
    EXPECT_EQ (cleared.size(), 2u);
}

TEST (KnobControl, GestureTextShowsTheOverrideUnlessTyping)
{
    KnobHarness h;
    // Steps of 1 make the box show whole numbers, so the texts can be compared exactly.
    h.knob.setRange (0.0, 100.0, 1.0);
    h.knob.setValue (30.0);
    auto* box = h.knob.findValueBox();
    ASSERT_NE (box, nullptr);
    ASSERT_EQ (box->getText(), "30");

    // The override is a proportion of the range, not a value: 0.5 of 0 to 100 shows as "50".
    h.knob.displayOverride = 0.5f;
    h.knob.refreshGestureText();
    EXPECT_EQ (box->getText(), "50");
    EXPECT_DOUBLE_EQ (h.knob.getValue(), 30.0);   // showing is not setting

    // Proportions above 1 are limited to the top of the range.
    h.knob.displayOverride = 1.6f;
    h.knob.refreshGestureText();
    EXPECT_EQ (box->getText(), "100");

    // A negative override means there is none, so the box returns to the knob's own value.
    h.knob.displayOverride = -1.0f;
    h.knob.refreshGestureText();
    EXPECT_EQ (box->getText(), "30");

    box->showEditor();
    h.knob.displayOverride = 0.9f;
    h.knob.refreshGestureText();
    // getText reads the label's stored text, not the open editor's, so this shows that the refresh
    // left the label alone during typing.
    EXPECT_EQ (box->getText(), "30");
    box->hideEditor (true);
}

//==============================================================================
// Typed text goes through the parameter's own text-to-value conversion.
TEST (KnobValueEntry, TypedTextIsParsedByTheParameter)
{
    LarkmoorAudioProcessor processor;
    KnobHarness h;
    h.knob.setTextBoxIsEditable (true);

    struct Case { const char* id; const char* typed; float expected; };
    // For 640 Hz the formula gives (640 - 400) / 19600 ≈ 0.01224, whose root is about 0.1107, so
    // 11.07, listed as 11.1.
    const Case cases[] = {
        { "delayTime", "250 ms", 250.0f },
        { "delayTime", "  1234.56", 1234.6f },
        { "delayTime", "99999", 2000.0f },     // clamped into the range
        { "moodTone", "2.36 kHz", 31.6f },     // sqrt((2360 - 400) / 19600) × 100
        { "moodTone", "640 Hz", 11.1f },
    };
    for (const auto& c : cases)
    {
        // The attachment gives the slider the parameter's range and text conversion. It lives for
        // one pass of the loop, so each case drives its own parameter, and it goes before the knob
        // and processor it refers to.
        juce::AudioProcessorValueTreeState::SliderAttachment attachment (processor.apvts, c.id, h.knob);
        auto* box = h.knob.findValueBox();
        ASSERT_NE (box, nullptr);
        box->showEditor();
        auto* editor = box->getCurrentTextEditor();
        ASSERT_NE (editor, nullptr);
        editor->setText (c.typed);
        // Passing false commits the text, which is what sends it through the conversion.
        box->hideEditor (false);

        // The expected numbers are rounded to tenths, so the tolerance is just over half a tenth:
        // 1234.56 and 1234.6 both pass.
        EXPECT_NEAR (processor.apvts.getRawParameterValue (c.id)->load(), c.expected, 0.051f) << c.id << " " << c.typed;
        EXPECT_NEAR ((float) h.knob.getValue(), c.expected, 0.051f);
    }
}

TEST (KnobValueEntry, EditorTakesTheGlowStyleAndTheMenuLook)
{
    KnobHarness h;
    // The cast yields null for another class, so the assertion also checks which label type the
    // look creates.
    auto* box = dynamic_cast<NumericValueLabel*> (h.knob.findValueBox());
    ASSERT_NE (box, nullptr);
    box->showEditor();
    auto* editor = dynamic_cast<NumericValueEditor*> (box->getCurrentTextEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_FALSE (editor->isMultiLine());
    EXPECT_FALSE (editor->isPopupMenuEnabled());
    EXPECT_EQ (editor->menuLookAndFeel, &h.terminal);
    EXPECT_EQ (editor->findColour (juce::TextEditor::textColourId), juce::Colour (0xff5fd0ff));
    EXPECT_TRUE (editor->findColour (juce::TextEditor::backgroundColourId).isTransparent());
    EXPECT_TRUE (editor->findColour (juce::TextEditor::focusedOutlineColourId).isTransparent());
    EXPECT_EQ (editor->getJustificationType(), juce::Justification::centred);
    // The leading 12 is the height of the text box, and the product is about 9.05 units.
    EXPECT_NEAR (editor->getFont().getHeight(), 12.0f * 0.92f * 0.82f, 1.0e-3f);
    box->hideEditor (true);
}

//==============================================================================
// The value box menus, shown through a presenter that records them.
struct RecordingPresenter
{
    juce::PopupMenu menu;
    juce::Component* target = nullptr;
    std::function<void (int)> onResult;
    int shown = 0;

    RecordingPresenter()
    {
        // The presenter is global and the lambda captures this object, so the destructor has to
        // remove it before the object goes.
        lm::setMenuPresenter ([this] (juce::PopupMenu& m, const juce::PopupMenu::Options& options, std::function<void (int)> callback)
        {
            // A copy, so that items() can read the menu after the presenter call has returned.
            menu = m;
            target = options.getTargetComponent();
            onResult = std::move (callback);
            ++shown;
        });
    }
    ~RecordingPresenter() { lm::setMenuPresenter ({}); }

    std::vector<std::pair<juce::String, bool>> items() const
    {
        std::vector<std::pair<juce::String, bool>> result;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            result.emplace_back (it.getItem().text, it.getItem().isEnabled);
        return result;
    }
};

const juce::ModifierKeys kRightClick { juce::ModifierKeys::rightButtonModifier };

TEST (KnobValueMenu, RightClickOffersCopyAndPasteByState)
{
    RecordingPresenter presenter;
    NumericValueLabel label;
    label.setSize (55, 12);

    using Items = std::vector<std::pair<juce::String, bool>>;
    // Copy depends on the label having text and Paste on it being editable. The two are
    // independent, so an empty label can still be pasted into.
    struct Case { const char* text; bool editable; Items expected; };
    const Case cases[] = {
        { "12.5 ms", true, Items { { "Copy", true }, { "Paste", true } } },
        { "", true, Items { { "Copy", false }, { "Paste", true } } },
        { "12.5 ms", false, Items { { "Copy", true }, { "Paste", false } } },
    };
    for (const auto& c : cases)
    {
        label.setText (c.text, juce::dontSendNotification);
        label.setEditable (c.editable, c.editable);
        label.mouseDown (lmtest::mouseEvent (label, 5, 5, kRightClick));
        EXPECT_EQ (presenter.items(), c.expected) << c.text << " " << c.editable;
        EXPECT_EQ (presenter.target, &label);
    }

    // Editable on double click only still counts as editable.
    label.setEditable (false, true);
    label.mouseDown (lmtest::mouseEvent (label, 5, 5, kRightClick));
    EXPECT_TRUE (presenter.items()[1].second);

    // A plain click shows no menu; Control-click does (the popup-menu click).
    const int before = presenter.shown;
    // The count is compared because the recorded menu and target keep their values from the last
    // menu shown.
    label.mouseDown (lmtest::mouseEvent (label, 5, 5, kLeft));
    EXPECT_EQ (presenter.shown, before);
    label.mouseDown (lmtest::mouseEvent (label, 5, 5, juce::ModifierKeys (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier)));
    EXPECT_EQ (presenter.shown, before + 1);
}

TEST (KnobValueMenu, PasteOpensTheEditorAndDismissDoesNothing)
{
    RecordingPresenter presenter;
    TerminalPopupLookAndFeel terminal { false };
    NumericValueLabel label;
    label.menuLookAndFeel = &terminal;
    label.setSize (55, 12);
    label.setText ("7", juce::dontSendNotification);
    label.setEditable (true);

    label.mouseDown (lmtest::mouseEvent (label, 5, 5, kRightClick));
    // JUCE reports a menu closed without a choice as 0, which must not open the editor.
    presenter.onResult (0);
    EXPECT_FALSE (label.isBeingEdited());
    presenter.onResult (NumericValueLabel::pasteItem);
    ASSERT_TRUE (label.isBeingEdited());
    EXPECT_EQ (dynamic_cast<NumericValueEditor*> (label.getCurrentTextEditor())->menuLookAndFeel, &terminal);

    // The editor's menu: Copy needs a selection, Paste an editable field.
    auto* editor = dynamic_cast<NumericValueEditor*> (label.getCurrentTextEditor());
    // JUCE's Label selects the whole text when it opens its editor, so the selection is emptied to
    // see Copy disabled.
    editor->setHighlightedRegion ({});
    editor->mouseDown (lmtest::mouseEvent (*editor, 2, 2, kRightClick));
    EXPECT_EQ (presenter.target, editor);
    EXPECT_FALSE (presenter.items()[0].second);
    EXPECT_TRUE (presenter.items()[1].second);

    editor->selectAll();
    editor->setReadOnly (true);
    editor->mouseDown (lmtest::mouseEvent (*editor, 2, 2, kRightClick));
    EXPECT_TRUE (presenter.items()[0].second);
    EXPECT_FALSE (presenter.items()[1].second);

    // Read-only is lifted before the editor is disabled, so each state is shown to block Paste by
    // itself.
    editor->setReadOnly (false);
    editor->setEnabled (false);
    editor->mouseDown (lmtest::mouseEvent (*editor, 2, 2, kRightClick));
    EXPECT_FALSE (presenter.items()[1].second);

    // The label is gone before the menu answers: nothing happens.
    label.hideEditor (true);
    auto lateLabel = std::make_unique<NumericValueLabel>();
    lateLabel->setText ("3", juce::dontSendNotification);
    lateLabel->setEditable (true);
    lateLabel->mouseDown (lmtest::mouseEvent (*lateLabel, 1, 1, kRightClick));
    // The callback is still pending here, so it has to notice that its label is gone instead of
    // using a plain pointer to it.
    lateLabel.reset();
    EXPECT_NO_FATAL_FAILURE (presenter.onResult (NumericValueLabel::pasteItem));
}
}
