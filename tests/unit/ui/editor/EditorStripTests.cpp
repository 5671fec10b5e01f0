/*
 * Drives the fader strip and the engine-off cover with made-up mouse events and hand-run timer
 * ticks, then reads the processor's parameters to see what arrived. The strip and editor tests
 * each build their own processor, so a level set by one step is the start of the next, but nothing
 * carries over between tests. The editor tests change a parameter or the focus first, call
 * timerCallback() next and look at the cover last. The two desaturation tests need no editor and
 * work on bare images.
 */
#include <gtest/gtest.h>

#include "support/EditorFixture.h"
#include "support/RenderHarness.h"
#include "ui/draw/EngineOffLabel.h"

namespace
{
// Gives the parameter in its own units (percent, dB), not the normalised 0 to 1. The id must
// exist: JUCE returns a null pointer for an unknown one, and it is dereferenced here.
float raw (LarkmoorAudioProcessor& p, const char* id) { return p.apvts.getRawParameterValue (id)->load(); }

// Press, move and release share the same modifiers, so a fine drag stays fine throughout. Equal x0
// and x1 make a plain click.
void drag (juce::Component& c, float x0, float x1, juce::ModifierKeys mods = {})
{
    c.mouseDown (lmtest::mouseEvent (c, x0, 20.0f, mods));
    c.mouseDrag (lmtest::mouseEvent (c, x1, 20.0f, mods));
    c.mouseUp (lmtest::mouseEvent (c, x1, 20.0f, mods));
}
}

TEST (MasterStrip, FadersSetMixAndOutput)
{
    LarkmoorAudioProcessor processor;
    lm::ProcessorBinding binding (processor);
    lm::MasterStrip strip (binding.param ("globalMix"), binding.param ("outputGain"));
    strip.setSize (242, 30);

    EXPECT_EQ (strip.halfAt ({ 120, 10 }), 0);   // the gap
    drag (strip, 120, 200);
    EXPECT_FLOAT_EQ (raw (processor, "globalMix"), 100.0f);

    // The OUTPUT track runs from x = 129 (-18 dB) to x = 195 (+6 dB), 24 dB over 66 px. Dragging
    // on to 240 must stay at +6.
    drag (strip, 129, 129);
    EXPECT_NEAR (raw (processor, "outputGain"), -18.0f, 0.05f);
    drag (strip, 195, 195);
    EXPECT_NEAR (raw (processor, "outputGain"), 6.0f, 0.05f);
    drag (strip, 195, 240);
    EXPECT_NEAR (raw (processor, "outputGain"), 6.0f, 0.05f);

    // The MIX track is 66 px long as well, so x = 33 is its middle, 50 %. The fine drag below
    // starts from this value.
    drag (strip, 33, 33);
    EXPECT_NEAR (raw (processor, "globalMix"), 50.0f, 0.01f);
    // 66 px is one full track, so the level rises by 100 / 4 = 25 from the 50 it already had. It
    // does not jump to the press at x = 10.
    drag (strip, 10, 76, juce::ModifierKeys::shiftModifier);   // fine: a quarter of the way
    EXPECT_NEAR (raw (processor, "globalMix"), 75.0f, 0.01f);

    // Fine mode starts from the level at the press, even below the strip's -18 dB.
    lmtest::setReal (processor, "outputGain", -40.0f);
    strip.mouseDown (lmtest::mouseEvent (strip, 150, 20, juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (raw (processor, "outputGain"), -40.0f, 0.05f);
    // Again one full track: a quarter of 24 dB is 6 dB, so -40 becomes -34. Clamping to the
    // strip's range at the press would have given -18 first.
    strip.mouseDrag (lmtest::mouseEvent (strip, 216, 20, juce::ModifierKeys::shiftModifier));
    EXPECT_NEAR (raw (processor, "outputGain"), -34.0f, 0.05f);
    strip.mouseUp (lmtest::mouseEvent (strip, 216, 20));

    strip.mouseDoubleClick (lmtest::mouseEvent (strip, 120, 10));   // the gap resets OUTPUT
    EXPECT_NEAR (raw (processor, "outputGain"), 0.0f, 0.05f);
    EXPECT_NEAR (raw (processor, "globalMix"), 75.0f, 0.01f);
    strip.mouseDoubleClick (lmtest::mouseEvent (strip, 10, 10));
    EXPECT_FLOAT_EQ (raw (processor, "globalMix"), 100.0f);

    juce::StringArray tips;
    // Three moves must give two tips: crossing the gap at x = 120 calls nothing, not even with an
    // empty text.
    strip.onHoverTip = [&] (const juce::String& t, const juce::String&) { tips.add (t); };
    strip.mouseMove (lmtest::mouseEvent (strip, 10, 10));
    strip.mouseMove (lmtest::mouseEvent (strip, 120, 10));
    strip.mouseMove (lmtest::mouseEvent (strip, 200, 10));
    EXPECT_EQ (tips, juce::StringArray ({ "MIX", "OUTPUT" }));

    const auto image = lmtest::renderComponent (strip, 242, 30, 2.0f, juce::Colours::black);
    // The area is in image pixels at scale 2: 132 by 12 pixels from y = 40 is the 66 by 6 strip
    // from y = 20.
    EXPECT_GT (lmtest::inkPixels (image, { 0, 40, 132, 12 }), 50);   // the MIX track
}

TEST (EngineOffOverlay, CoversAnOffPageAndAClickTurnsItOn)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->reopenLastEngine (0);
    editor->timerCallback();
    auto& overlay = editor->getEngineOffOverlay();
    EXPECT_FALSE (overlay.isVisible());

    // The cover appears at full strength on the first tick after the bypass; only its removal is
    // gradual.
    lmtest::setReal (processor, "bypassDelay", 1.0f);
    editor->timerCallback();
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_FLOAT_EQ (editor->engineOffFade(), 1.0f);
    EXPECT_EQ (overlay.label, "DELAY");
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (140, 65, 620, 620));
    // Hit test points are relative to the overlay. A thin margin at its edge lets clicks through,
    // so x = 1 misses while x = 10 hits.
    EXPECT_TRUE (overlay.hitTest (10, 10));
    EXPECT_FALSE (overlay.hitTest (1, 10));

    // The first click after a refocus only refocuses.
    editor->focused = false;
    // This tick falls between the two changes of focus, so the editor runs one frame unfocused
    // before the click comes.
    editor->timerCallback();
    editor->focused = true;
    overlay.mouseUp (lmtest::mouseEvent (overlay, 300, 300));
    EXPECT_FLOAT_EQ (raw (processor, "bypassDelay"), 1.0f);
    overlay.mouseUp (lmtest::mouseEvent (overlay, 300, 300));
    EXPECT_FLOAT_EQ (raw (processor, "bypassDelay"), 0.0f);

    // Back on: the cover fades by 22 % a tick and stops taking clicks at 0.5.
    editor->timerCallback();
    EXPECT_NEAR (editor->engineOffFade(), 0.78f, 1e-6f);
    for (int i = 0; i < 3; ++i)
        editor->timerCallback();
    EXPECT_LT (editor->engineOffFade(), 0.5f);
    EXPECT_FALSE (overlay.hitTest (10, 10));
    // The four ticks so far took the fade below 0.5. These 30 must bring it to exactly 0, not
    // merely close, and hide the overlay.
    for (int i = 0; i < 30; ++i)
        editor->timerCallback();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (editor->engineOffFade(), 0.0f);
}

TEST (EngineOffOverlay, DesaturateAndSpread)
{
    juce::Image image (juce::Image::ARGB, 40, 40, true);
    {
        // The braces end the Graphics object before the pixels are read.
        juce::Graphics g (image);
        g.fillAll (juce::Colour (0xffff0000));
    }
    EXPECT_LT (lm::lmLuminanceSpread (image), 0.02f);   // uniform: nothing painted yet
    {
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.fillRect (20, 0, 20, 40);
    }
    EXPECT_GT (lm::lmLuminanceSpread (image), 0.5f);
    lm::lmDesaturate (image);
    const auto red = image.getPixelAt (5, 5);
    // Pure red has a luminance of 0.3, and the grey is tinted slightly blue: 255 * 0.92 * 0.3 =
    // 70.38 gives 70 for red, 255 * 0.98 * 0.3 = 74.97 gives 75 for blue.
    EXPECT_EQ (red.getRed(), juce::roundToInt (255.0f * 0.92f * 0.3f));
    EXPECT_EQ (red.getBlue(), juce::roundToInt (255.0f * 0.98f * 0.3f));
    EXPECT_EQ (red.getAlpha(), 255);
}

// The fast desaturation gives the per-pixel colour maths' result to the bit:
// every opaque colour, then every premultiplied pixel of a few alphas (odd
// widths leave a tail of single pixels, translucent groups mix with opaque ones).
TEST (EngineOffOverlay, DesaturateMatchesTheColourMathsForEveryOpaqueColour)
{
    // Returns the number of rows that differ. The reference needs a real copy taken before the
    // first call, because a juce::Image assignment shares its pixels and lmDesaturate works in
    // place.
    const auto check = [] (juce::Image& image)
    {
        auto reference = image.createCopy();
        lm::lmDesaturate (image);
        lm::lmDesaturateReference (reference);
        const juce::Image::BitmapData a (image, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (reference, juce::Image::BitmapData::readOnly);
        int wrong = 0;
        // Only width * 4 bytes of a row are compared, as padding after them is not part of the
        // picture.
        for (int y = 0; y < a.height; ++y)
            wrong += std::memcmp (a.getLinePointer (y), b.getLinePointer (y), (size_t) (a.width * 4)) != 0 ? 1 : 0;
        return wrong;
    };
    int wrongRows = 0;
    // Red is fixed per image, green follows the row and blue the column: 256 images of 65536
    // pixels cover all 16777216 opaque colours.
    for (int r = 0; r < 256; ++r)
    {
        juce::Image image (juce::Image::ARGB, 256, 256, false);
        {
            const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x)
                    reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y))
                        ->setARGB (255, (juce::uint8) r, (juce::uint8) y, (juce::uint8) x);
        }
        wrongRows += check (image);
    }
    EXPECT_EQ (wrongRows, 0);
    for (const int alpha : { 0, 1, 2, 37, 128, 200, 254 })
    {
        // Rows 0 to alpha give the first channel each legal premultiplied value. The width 257 is
        // 64 groups of four and one pixel over.
        juce::Image image (juce::Image::ARGB, 257, alpha + 1, false);
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y <= alpha; ++y)
            for (int x = 0; x < 257; ++x)
            {
                // premultiplied channels up to alpha, every fourth pixel opaque
                const auto c = (juce::uint8) y, d = (juce::uint8) ((x * 7) % (alpha + 1));
                auto* p = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
                if (x % 4 == 3)
                    p->setARGB (255, (juce::uint8) x, c, d);
                else
                    p->setARGB ((juce::uint8) alpha, c, d, (juce::uint8) ((c + d) / 2));
            }
        EXPECT_EQ (check (image), 0) << "alpha " << alpha;
    }
}

TEST (EngineOffOverlay, MoodPageCoverComesFromTheEditorsPicture)
{
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    // The engine is switched off before its page opens, so the very first tick has to bring up the
    // cover.
    lmtest::setReal (processor, "bypassMood", 1.0f);
    editor->reopenLastEngine (4);
    editor->timerCallback();
    auto& overlay = editor->getEngineOffOverlay();
    EXPECT_TRUE (overlay.isVisible());
    EXPECT_EQ (overlay.label, "MOOD");
    EXPECT_EQ (overlay.getBounds(), juce::Rectangle<int> (140, 65, 620, 620));
    EXPECT_TRUE (overlay.snapshot.isValid());

    // A slide to another page drops the cover at once.
    auto& f = editor->frameState();
    f.arrowRects = { juce::Rectangle<int> (10, 343, 46, 64), juce::Rectangle<int> (844, 343, 46, 64) };
    // bypassMood is still on, so it is the slide that removes the cover, without the gradual fade
    // of switching an engine back on.
    editor->switchZoomedEngine (1);
    editor->timerCallback();
    EXPECT_FALSE (overlay.isVisible());
    EXPECT_EQ (editor->engineOffFade(), 0.0f);
}
