/*
 * Drives the editor's side actions as a user would and checks what comes out: update answers and
 * links, the settings panel, the RANDOM and RESET buttons, and the development probes. Tests that
 * need the desktop create a FakePlatform before the editor or check, then read the requests,
 * launches and clipboard text it recorded. Button presses call onClick directly, while panel
 * controls are clicked through mouseDown at rectangles read from the panel. Those rectangles are
 * read after a paint, so the order is open, pump messages if an answer is due, paint, then click.
 */
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/FakePlatform.h"
#include "support/RenderHarness.h"
#include "ui/editor/DeveloperProbes.h"
#include "ui/editor/FrameLogic.h"
#include "ui/editor/MakerLinks.h"
#include "ui/editor/SettingsPanel.h"
#include "ui/editor/UpdateCheck.h"

namespace
{
// Gives the parameter's real value, not the host's 0 to 1 form. The id must exist, because the
// pointer for an unknown one is null and is dereferenced here.
float raw (LarkmoorAudioProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

// Paints the editor with its children into a throwaway image. The pixels are never looked at; the
// paint is wanted because it lays out the panel's control rectangles, so call this again after
// anything that may change them.
void paintAll (LarkmoorAudioProcessorEditor& editor)
{
    juce::Image image (juce::Image::ARGB, 900, 750, true);
    juce::Graphics g (image);
    editor.paintEntireComponent (g, false);
}
}

TEST (UpdateCheck, VersionsAnswersAndLinks)
{
    // Each remote version is compared with a running 1.0.0, part by part as numbers. Missing or
    // empty parts count as zero: "1.0" equals 1.0.0, and "1..1" reads as 1.0.1 and is newer. A
    // leading space is skipped, but a leading letter as in "v2.0" gives no newer version, and
    // neither does empty text.
    struct Case { const char* remote; bool newer; };
    const Case cases[] = { { "1.0.0", false }, { "1.0", false }, { "1.0.1", true }, { "1.0.0.1", true }, { "2", true },
                           { "1.1", true }, { "0.9.9", false }, { "1.2beta", true }, { "v2.0", false }, { "1..1", true },
                           { " 1.0.1", true }, { "", false } };
    for (const auto& c : cases)
        EXPECT_EQ (lm::isNewerVersion (c.remote, "1.0.0"), c.newer) << c.remote;

    // Unknown keys are ignored and a bare number is taken as text, so 2 becomes "2". JSON that is
    // not an object, or text that is not JSON, ends as an empty version, which the table above
    // shows is not newer.
    auto a = lm::parseUpdateAnswer ("{\"version\": \"1.2.0\", \"url\": \"https://example.org/get\", \"other\": 3}");
    EXPECT_EQ (a.version, "1.2.0");
    EXPECT_EQ (a.url, "https://example.org/get");
    EXPECT_EQ (lm::parseUpdateAnswer ("{\"version\": 2}").version, "2");
    EXPECT_EQ (lm::parseUpdateAnswer ("[1, 2]").version, "");
    EXPECT_EQ (lm::parseUpdateAnswer ("<html>error</html>").version, "");

    // A link opens here only as https on the host itself or its www name. The whole host has to
    // match: the maker's name as the start or the tail of a longer host is refused. Spaces and
    // shell characters in the path are refused too, even on the right host.
    struct Link { const char* url; bool opens; };
    const Link links[] = { { "https://brinwald.example/larkmoor/download", true }, { "https://www.brinwald.example/get", true },
                           { "http://brinwald.example/get", false }, { "https://example.org/download", false },
                           { "https://brinwald.example.evil.org/x", false }, { "https://evilbrinwald.example/x", false },
                           { "file:///etc/passwd", false }, { "javascript:alert(1)", false },
                           { "https://brinwald.example/$(touch /tmp/x)", false }, { "https://brinwald.example/a b", false },
                           { "", false } };
    for (const auto& l : links)
        EXPECT_EQ (lm::isOpenableWebLink (l.url, "brinwald.example"), l.opens) << l.url;
}

TEST (UpdateCheck, AsksThePlatformOnItsOwnThreadAndCancelsOnClose)
{
    lmtest::FakePlatform desktop;
    desktop.answerBody = "{\"version\": \"1.0.1\", \"url\": \"https://brinwald.example/get\"}";
    lm::UpdateAnswer got;
    bool arrived = false;
    {
        lm::UpdateCheck check;
        check.start ("https://updates.brinwald.example/larkmoor/version", [&] (lm::UpdateAnswer a) { got = a; arrived = true; });
        // The answer is handed over through the message loop, so the loop pumps instead of only
        // sleeping. It stops as soon as the answer is in; the 100 rounds are only the limit for a
        // failing run.
        for (int i = 0; i < 100 && ! arrived; ++i)
            lmtest::pumpMessages (20);
    }
    EXPECT_TRUE (arrived);
    EXPECT_EQ (got.version, "1.0.1");
    EXPECT_EQ (got.url, "https://brinwald.example/get");
    EXPECT_EQ (desktop.requestedUrls, juce::StringArray ("https://updates.brinwald.example/larkmoor/version"));

    // Any status but 200, and an answer past 64 KiB, give no version.
    struct Case { int status; juce::String body; };
    // Both bodies are well-formed and name a newer version, so only the status or the length can
    // be the reason for refusal. The padding of 70000 characters is past 64 KiB, which is 65536.
    const Case refused[] = { { 404, "{\"version\": \"9.0\"}" },
                             { 200, "{\"version\": \"9.0\", \"pad\": \"" + juce::String::repeatedString ("x", 70000) + "\"}" } };
    for (const auto& c : refused)
    {
        desktop.answerStatus = c.status;
        desktop.answerBody = c.body;
        arrived = false;
        // Clears the 1.0.1 left by the first check. The test then passes whether the refusal
        // arrives as an empty answer or does not arrive at all.
        got = {};
        {
            lm::UpdateCheck check;
            check.start ("https://updates.brinwald.example/larkmoor/version", [&] (lm::UpdateAnswer a) { got = a; arrived = true; });
            for (int i = 0; i < 100 && ! arrived; ++i)
                lmtest::pumpMessages (20);
        }
        EXPECT_TRUE (got.version.isEmpty()) << c.status;
    }

    // A server that never answers: closing cancels the request and joins the
    // thread, and the dropped check delivers nothing.
    desktop.answerStatus = 200;
    desktop.hangUntilCancelled = true;
    // Counts from zero, so that the 1 expected below belongs to this check alone.
    desktop.requestsCancelled = 0;
    arrived = false;
    {
        lm::UpdateCheck check;
        check.start ("https://updates.brinwald.example/larkmoor/version", [&] (lm::UpdateAnswer) { arrived = true; });
        // Gives the thread time to get into its request before the scope closes. Messages are
        // deliberately not pumped here.
        juce::Thread::sleep (30);
    }
    EXPECT_EQ (desktop.requestsCancelled.load(), 1);
    // Pumps after the check is gone: a delivery still queued would run now and set the flag.
    lmtest::pumpMessages (50);
    EXPECT_FALSE (arrived);
}

TEST (SettingsPanel, ScaleButtonsCloseAndSupport)
{
    lmtest::FakePlatform desktop;
    desktop.hangUntilCancelled = true;   // no answer: no update button
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    // Starts from a scale other than the 0.75 chosen below, so the click has to make a visible
    // change.
    editor->applyScale (1.25f);

    // Open it as the SETTINGS button does, then paint to place its controls.
    editor->timerCallback();
    for (auto* child : editor->getChildren())
        if (auto* button = dynamic_cast<RandomizeButton*> (child); button != nullptr && button->text == "SETTINGS")
            button->onClick();
    ASSERT_TRUE (editor->isSettingsOpen());
    paintAll (*editor);
    const auto& panel = editor->getSettingsPanel();
    // The panel is centred in the 900 x 750 base size: (900 - 680) / 2 = 110 and (750 - 520) / 2 =
    // 115.
    EXPECT_EQ (panel.panelRect, juce::Rectangle<float> (110, 115, 680, 520));
    EXPECT_TRUE (panel.updateButtonRect.isEmpty());

    // 75 %: the editor shrinks and the file keeps it.
    EXPECT_FALSE (editor->handleModalClick ({ 0, 0 }));
    // The panel first names the action at the button's centre, then the same point goes through
    // the editor's mouseDown. The scale is checked after that.
    EXPECT_TRUE (editor->getSettingsPanel().clickAt (panel.scaleButtonRects[0].getCentre()).action == lm::SettingsPanel::Action::setScale);
    editor->mouseDown (lmtest::mouseEvent (*editor, panel.scaleButtonRects[0].getCentreX(), panel.scaleButtonRects[0].getCentreY()));
    EXPECT_FLOAT_EQ (editor->frameState().editorScale, 0.75f);
    EXPECT_TRUE (editor->isSettingsOpen());
    EXPECT_NEAR (lm::frame::readScaleSetting (LarkmoorAudioProcessorEditor::settingsFile(), 1.0f), 0.75f, 1e-6f);

    // EMAIL SUPPORT opens the branded modal over the panel.
    editor->mouseDown (lmtest::mouseEvent (*editor, panel.supportButtonRect.getCentreX(), panel.supportButtonRect.getCentreY()));
    EXPECT_TRUE (editor->editorModal().isOpen);
    EXPECT_EQ (editor->editorModal().brandLine, "BRIN-WALD|LARK MOOR");
    EXPECT_EQ (desktop.clipboard, "support@brinwald.example");
    // The one request is the hanging update check begun by opening the panel; asking for support
    // adds none.
    EXPECT_EQ (desktop.requestsMade.load(), 1);
    paintAll (*editor);
    // This point lies outside the panel, where a click would close the settings if the modal did
    // not take it first.
    editor->mouseDown (lmtest::mouseEvent (*editor, 20, 20));   // taken by the modal
    EXPECT_TRUE (editor->isSettingsOpen());
    editor->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
    EXPECT_TRUE (editor->isSettingsOpen());

    // Inside the card: nothing; outside: closes.
    editor->mouseDown (lmtest::mouseEvent (*editor, 400, 600));
    EXPECT_TRUE (editor->isSettingsOpen());
    editor->mouseDown (lmtest::mouseEvent (*editor, 50, 300));
    EXPECT_FALSE (editor->isSettingsOpen());
    editor->applyScale (1.0f);
}

// Presses SETTINGS through the button's own callback. The cast skips children of other types, and
// the label tells this button from others of the same class.
static void openSettings (LarkmoorAudioProcessorEditor& editor)
{
    for (auto* child : editor.getChildren())
        if (auto* button = dynamic_cast<RandomizeButton*> (child); button != nullptr && button->text == "SETTINGS")
            button->onClick();
}

TEST (SettingsPanel, UpdateAndDownloadLinksOpenOnlyTheMakersPages)
{
    lmtest::FakePlatform desktop;
    LarkmoorAudioProcessor processor;

    // The answer's link opens only when it is https on the maker's host.
    struct Case { juce::String url, opened; };
    // Pairs the link in the answer with the page that must open. A link that fails the rule does
    // not disable the button; it falls back to the fixed download page.
    const Case cases[] = {
        { "https://brinwald.example/larkmoor/9", "https://brinwald.example/larkmoor/9" },
        { "https://elsewhere.example/x", lm::maker::downloadPage },
        { "http://brinwald.example/larkmoor/9", lm::maker::downloadPage },
        { "", lm::maker::downloadPage },
    };
    for (const auto& c : cases)
    {
        desktop.answerBody = "{\"version\": \"9.0.0\", \"url\": \"" + c.url + "\"}";
        desktop.launches.clear();
        // The fake's request count runs on across the cases, so each case compares with its own
        // starting value.
        const int before = desktop.requestsMade.load();
        // A fresh editor for each case, since an editor checks only once and would not ask for the
        // next answer.
        auto editor = lmtest::openFocusedEditor (processor);
        openSettings (*editor);
        openSettings (*editor);   // one check per editor
        juce::Rectangle<float> update;
        // Paints in every round because the button's rectangle appears only in a paint made after
        // the answer has arrived.
        for (int i = 0; i < 100 && update.isEmpty(); ++i)
        {
            lmtest::pumpMessages (10);
            paintAll (*editor);
            update = editor->getSettingsPanel().updateButtonRect;
        }
        EXPECT_EQ (desktop.requestsMade.load(), before + 1);
        // Stops here if there is no button, as the centre of an empty rectangle would send the
        // click to some unrelated place.
        ASSERT_FALSE (update.isEmpty()) << c.url;
        editor->mouseDown (lmtest::mouseEvent (*editor, update.getCentreX(), update.getCentreY()));
        ASSERT_EQ (desktop.launches.size(), 1u) << c.url;
        // The link is passed as one separate argument after the program name.
        EXPECT_EQ (desktop.launches[0], juce::StringArray ("xdg-open", c.opened)) << c.url;
    }

    // The same version shows no update button; DOWNLOADS opens the download page.
    desktop.answerBody = juce::String ("{\"version\": \"") + lm::maker::version + "\"}";
    desktop.launches.clear();
    auto editor = lmtest::openFocusedEditor (processor);
    openSettings (*editor);
    // A fixed wait, because a missing button gives nothing to wait for: the answer needs time to
    // arrive before its absence means anything.
    lmtest::pumpMessages (100);
    paintAll (*editor);
    EXPECT_TRUE (editor->getSettingsPanel().updateButtonRect.isEmpty());
    const auto downloads = editor->getSettingsPanel().downloadButtonRect;
    editor->mouseDown (lmtest::mouseEvent (*editor, downloads.getCentreX(), downloads.getCentreY()));
    ASSERT_EQ (desktop.launches.size(), 1u);
    EXPECT_EQ (desktop.launches[0], juce::StringArray ("xdg-open", lm::maker::downloadPage));
}

TEST (GlobalActions, RandomLeavesLevelsAndSwitchesAlone)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    // Values set by hand beforehand, so that a press of RANDOM that touched them would show at the
    // end.
    lmtest::setReal (processor, "globalMix", 40.0f);
    lmtest::setReal (processor, "outputGain", -6.0f);
    const auto order = processor.engineOrder.load();
    RandomizeButton* random = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* b = dynamic_cast<RandomizeButton*> (child); b != nullptr && b->text == "RANDOM")
            random = b;
    ASSERT_NE (random, nullptr);

    int ambient = 0;
    // Repeats the press so that the range limits are tried on many draws. The limits carry a small
    // margin for rounding in the parameter.
    for (int i = 0; i < 200; ++i)
    {
        random->onClick();
        EXPECT_GE (raw (processor, "delayTime"), 0.99f);
        EXPECT_LT (raw (processor, "delayTime"), 350.5f);
        EXPECT_GE (raw (processor, "feedback"), 11.99f);
        EXPECT_LT (raw (processor, "feedback"), 68.01f);
        EXPECT_GE (raw (processor, "diffMix"), 11.99f);
        EXPECT_LT (raw (processor, "diffMix"), 80.01f);
        ambient += raw (processor, "diffMode") < 0.5f ? 1 : 0;
    }
    // The draw is weighted, so a count is checked instead of single results: between 101 and 179
    // of 200 presses, more than half but less than nine tenths.
    EXPECT_GT (ambient, 100);
    EXPECT_LT (ambient, 180);
    EXPECT_FLOAT_EQ (raw (processor, "globalMix"), 40.0f);
    EXPECT_NEAR (raw (processor, "outputGain"), -6.0f, 0.05f);
    EXPECT_EQ (processor.engineOrder.load(), order);
}

TEST (GlobalActions, ResetRestoresDefaultsAndTables)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    lmtest::setReal (processor, "bypassDelay", 1.0f);
    lmtest::setReal (processor, "bypassHarmonic", 0.0f);
    lmtest::setReal (processor, "moodMode", 1.0f);
    lmtest::setReal (processor, "feedback", 90.0f);
    // Differs from the order expected after the reset, as do the DELAY bypass and the mood mode
    // set above.
    processor.engineOrder.store ({ 0, 1, 2, 3, 4 });
    // Three lanes, 0, 20 and 36, each written as lane number, value count and values, closed by a
    // bar. There is one each for DELAY, MOOD and CHOP, so the reset can be seen to clear one group
    // and spare the others.
    processor.apvts.state.setProperty ("gestureDelay", "0:2:0.1000,0.2000|20:2:0.3000,0.4000|36:2:0.5000,0.6000|", nullptr);
    editor->timerCallback();
    editor->deserializeDelayGestures();

    RandomizeButton* reset = nullptr;
    for (auto* child : editor->getChildren())
        if (auto* b = dynamic_cast<RandomizeButton*> (child); b != nullptr && b->text == "RESET")
            reset = b;
    ASSERT_NE (reset, nullptr);
    reset->onClick();

    EXPECT_FLOAT_EQ (raw (processor, "bypassDelay"), 0.0f);      // switched back on
    EXPECT_FLOAT_EQ (raw (processor, "bypassHarmonic"), 0.0f);   // left on by the user
    EXPECT_FLOAT_EQ (raw (processor, "moodMode"), 0.0f);
    // The extra parentheses keep the macro from splitting the braced list at its commas.
    EXPECT_EQ (processor.engineOrder.load(), (std::array<int, 5> { 3, 2, 4, 0, 1 }));
    EXPECT_EQ (processor.delayChainOrder.load(), lm::kDefaultDelayChainOrder);
    EXPECT_EQ (processor.chopSweeps.load()[0], -1);
    EXPECT_FLOAT_EQ (processor.thermaeSettings.floats[2], 0.7f);
    // The MOOD lanes are cleared; DELAY and CHOP keep theirs.
    EXPECT_TRUE (editor->editorLanes().recorder.lane (0).hasData);
    EXPECT_FALSE (editor->editorLanes().recorder.lane (20).hasData);
    EXPECT_TRUE (editor->editorLanes().recorder.lane (36).hasData);
}

TEST (DeveloperProbes, GainReportAndParameterDump)
{
    // The two lists are power sums before and after each engine, and the report gives 10 log10
    // (after / before). DELAY is 1 / 2, so -3.01 dB; MOOD is 4 / 1, so 6.02 dB. A zero on either
    // side has no finite ratio and prints as no signal, as HARMONIC shows with input but no
    // output.
    const auto text = lm::gainReportText (480.0, { 2.0, 0.0, 1.0, 1.0, 1.0 }, { 1.0, 0.0, 1.0, 0.0, 4.0 });
    const auto lines = juce::StringArray::fromLines (text);
    EXPECT_EQ (lines[0], "samples measured: " + juce::String (480.0));
    EXPECT_EQ (lines[1], "DELAY        -3.01 dB");
    EXPECT_EQ (lines[2], "DIFFUSION   (no signal)");
    EXPECT_EQ (lines[3], "TEXTURE       0.00 dB");
    EXPECT_EQ (lines[4], "HARMONIC    (no signal)");
    EXPECT_EQ (lines[5], "MOOD          6.02 dB");

    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    // Only picks an unused name; the folder itself is made by the next call.
    const auto folder = juce::File::createTempFile ("probes");
    folder.createDirectory();
    // The folder is set before the timer runs, so the probes look there and not in their usual
    // place.
    editor->probeFolder = folder;
    editor->probesEnabled = true;   // development builds only
    const auto files = lm::ProbeFiles::inFolder (folder);

    files.arm.createDirectory();   // a folder of that name is no trigger
    // The presence of the file is the trigger, so it can be empty. One timer tick has to act on it
    // and delete it, or the next tick would act again.
    files.dump.replaceWithText ("");
    files.report.replaceWithText ("");
    editor->timerCallback();
    EXPECT_TRUE (files.arm.isDirectory());
    EXPECT_FALSE (files.dump.exists());
    EXPECT_FALSE (files.report.exists());
    const auto dump = files.dumpOut.loadFileAsString();
    EXPECT_TRUE (dump.contains ("feedback = "));
    EXPECT_TRUE (dump.contains ("\r\n"));
    // No audio has been processed, so the report is still written but counts zero samples.
    EXPECT_TRUE (files.reportOut.loadFileAsString().startsWith ("samples measured: 0"));
    folder.deleteRecursively();
}

TEST (SettingsPanel, StillLayersAreBuiltOnceAndLetGo)
{
    lm::SettingsPanel panel;
    juce::Image image (juce::Image::ARGB, 900, 750, true);
    // The mouse moves from x 100 to 500 and the flag turns true at the fourth paint, yet the still
    // layer must be built only once.
    for (int i = 0; i < 5; ++i)
    {
        juce::Graphics g (image);
        panel.paint (g, 900, 750, { 100 + 100 * i, 400 }, 1.0f, i > 2, "9.0.0");   // hover and update change: live
    }
    EXPECT_EQ (panel.getLayer().buildCount(), 1);
    {
        juce::Image larger (juce::Image::ARGB, 1350, 1125, true);
        juce::Graphics g (larger);
        // The panel still gets its base size of 900 x 750; only the pixels grow, 900 x 1.5 = 1350
        // and 750 x 1.5 = 1125. The layer therefore has to follow the context's scale, not just
        // the size passed in.
        g.addTransform (juce::AffineTransform::scale (1.5f));
        panel.paint (g, 900, 750, {}, 1.0f, false, {});
    }
    EXPECT_EQ (panel.getLayer().buildCount(), 2);   // another pixel scale
    // Letting go must free the image memory, not merely mark the layer as stale.
    panel.releaseImages();
    EXPECT_FALSE (panel.getLayer().isHeld());
    EXPECT_EQ (panel.imageBytes(), 0u);
}
