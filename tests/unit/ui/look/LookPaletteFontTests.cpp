/*
 * Pins the look's colour constants to exact values and checks how the Inter fonts and the
 * path-drawn symbols behave. The font tests turn on two process-wide handles, gInterReg and
 * gInterBold: the LookFonts fixture empties them around each test, a call to inter or interRaw
 * fills them, and the tests read them directly to see what was made. The symbol test works on
 * lm::symbolPath results and on text widths, without drawing anything.
 */
#include <gtest/gtest.h>

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/SharedUiResources.h"
#include "ui/draw/SymbolGlyphs.h"

namespace
{
struct NamedColour
{
    const char* name;
    juce::Colour colour;
    juce::uint32 argb;
};

TEST (LookPalette, NamedColoursHoldTheirValues)
{
    // Some rows share a value, such as gridLine and panelEdge at 0xff1e5b8f or dfICE and mvICE at
    // 0xffaef0ff. They stay separate rows because they are separate constants: changing one of a
    // pair must fail its own row.
    const NamedColour table[] = {
        { "bgDeep", Zida::bgDeep, 0xff050b18 },         { "bgPanel", Zida::bgPanel, 0xff0a1f3c },
        { "bgDark", Zida::bgDark, 0xff071420 },         { "gridLine", Zida::gridLine, 0xff1e5b8f },
        { "gridDim", Zida::gridDim, 0xff122e55 },       { "panelEdge", Zida::panelEdge, 0xff1e5b8f },
        { "blue", Zida::blue, 0xff4fc3ff },             { "blueBright", Zida::blueBright, 0xff7ad7ff },
        { "blueDeep", Zida::blueDeep, 0xff1a6da8 },     { "blueHot", Zida::blueHot, 0xff9ee4ff },
        { "coreWhite", Zida::coreWhite, 0xffe6f7ff },   { "textBright", Zida::textBright, 0xffe6f7ff },
        { "textMid", Zida::textMid, 0xff7ad7ff },       { "textDim", Zida::textDim, 0xff3a7aaa },
        { "warn", Zida::warn, 0xffdd8844 },             { "accent", Zida::accent, 0xffffcc66 },
        { "freezeBlue", Zida::freezeBlue, 0xff44eeff }, { "engDelay", Zida::engDelay, 0xffff6633 },
        { "engDiffusion", Zida::engDiffusion, 0xffcc44ff }, { "engTexture", Zida::engTexture, 0xffff2288 },
        { "engHarmonic", Zida::engHarmonic, 0xff6666ff },   { "engMood", Zida::engMood, 0xff4488ff },
        { "kBg", kBg, 0xff050008 },       { "kAccent", kAccent, 0xffcc44ff }, { "dfICE", dfICE, 0xffaef0ff },
        { "dfPK", dfPK, 0xffeaf6ff },     { "dfDEEP", dfDEEP, 0xff1e5adc },   { "mvVI", mvVI, 0xff9f7fff },
        { "mvICE", mvICE, 0xffaef0ff },   { "mvNE", mvNE, 0xff00d4ff },       { "mvCY", mvCY, 0xff5fd0ff },
        { "mvPK", mvPK, 0xffeaf6ff },     { "mvDEEP", mvDEEP, 0xff1e5adc },
    };
    for (const auto& entry : table)
        EXPECT_EQ (entry.colour.getARGB(), entry.argb) << entry.name;
}

TEST (LookPalette, EngineColoursFollowEngineIds)
{
    EXPECT_EQ (Zida::engineColour (0), Zida::engDelay);
    EXPECT_EQ (Zida::engineColour (1), Zida::engDiffusion);
    EXPECT_EQ (Zida::engineColour (2), Zida::engTexture);
    EXPECT_EQ (Zida::engineColour (3), Zida::engHarmonic);
    EXPECT_EQ (Zida::engineColour (4), Zida::engMood);
    // Ids outside 0 to 4 get the delay colour, the same as id 0, so a caller can't tell a bad id
    // from engine 0 by its colour.
    EXPECT_EQ (Zida::engineColour (-1), Zida::engDelay);
    EXPECT_EQ (Zida::engineColour (5), Zida::engDelay);
}

// Every font test starts from released handles, as after the last editor closed.
class LookFonts : public ::testing::Test
{
protected:
    // LookSymbols below also calls inter, but without this fixture, so it can leave the handles
    // filled. Releasing in SetUp as well as in TearDown keeps the null checks true whatever order
    // the tests run in.
    void SetUp() override { lmReleaseSharedUiResources(); }
    void TearDown() override { lmReleaseSharedUiResources(); }
};

TEST_F (LookFonts, FirstInterCallMakesBothTypefaces)
{
    ASSERT_EQ (gInterReg, nullptr);
    ASSERT_EQ (gInterBold, nullptr);

    const auto font = inter (10.0f, false);
    EXPECT_NE (gInterReg, nullptr);
    EXPECT_NE (gInterBold, nullptr);
    // Compares addresses: the font must use the very typeface object the handle holds, not another
    // one loaded from the same data.
    EXPECT_EQ (font.getTypefacePtr(), gInterReg);
    EXPECT_EQ (inter (10.0f, true).getTypefacePtr(), gInterBold);
}

TEST_F (LookFonts, InterRawMakesOnlyTheAskedWeight)
{
    interRaw (10.0f, true);
    EXPECT_NE (gInterBold, nullptr);
    EXPECT_EQ (gInterReg, nullptr);

    // The bold handle is already filled here, yet inter must still make the missing regular one; a
    // check of the asked weight alone would leave it null.
    inter (10.0f, true);
    EXPECT_NE (gInterReg, nullptr);
}

TEST_F (LookFonts, HeightsAndKerning)
{
    for (bool bold : { false, true })
    {
        const auto scaled = inter (10.0f, bold);
        // inter applies 1.3 × 0.82 = 1.066 to the asked height, so 10 becomes 10.66; interRaw
        // applies 0.82 alone and gives 8.2.
        EXPECT_NEAR (scaled.getHeight(), 10.66f, 1.0e-4f);
        EXPECT_FLOAT_EQ (scaled.getExtraKerningFactor(), 0.07f);

        const auto raw = interRaw (10.0f, bold);
        EXPECT_NEAR (raw.getHeight(), 8.2f, 1.0e-4f);
        EXPECT_FLOAT_EQ (raw.getExtraKerningFactor(), 0.0f);
    }
    // A 9-unit caption is asked for as 9 / 1.3 and comes out 9 × 0.82 high.
    EXPECT_NEAR (inter (9.0f / 1.3f, false).getHeight(), 9.0f * 0.82f, 1.0e-4f);
}

TEST_F (LookFonts, TheEmbeddedFacesAreInterAndMapTheInterfaceCharacters)
{
    ASSERT_NE (lm::interFontData (false).data, nullptr);
    ASSERT_NE (lm::interFontData (true).data, nullptr);

    const auto regular = inter (12.0f, false);
    const auto bold = inter (12.0f, true);
    // The family name check catches a fallback face, which would still yield a usable font; the
    // style check catches both weights being made from one face.
    EXPECT_TRUE (regular.getTypefacePtr()->getName().startsWithIgnoreCase ("Inter"));
    EXPECT_NE (regular.getTypefacePtr()->getStyle(), bold.getTypefacePtr()->getStyle());

    // U+0021..U+007E, the degree and times signs, the dashes, the bullet, the three arrows.
    juce::String characters;
    // Starts after the space, U+0020, which has no outline and would fail the check below.
    for (juce::juce_wchar c = 0x21; c <= 0x7e; ++c)
        characters += juce::String::charToString (c);
    for (juce::juce_wchar c : { 0xb0, 0xd7, 0x2013, 0x2014, 0x2022, 0x2191, 0x2192, 0x2193 })
        characters += juce::String::charToString (c);

    for (const auto& font : { regular, bold })
    {
        juce::Array<int> glyphs;
        juce::Array<float> offsets;
        font.getGlyphPositions (characters, glyphs, offsets);
        // The loop uses a glyph's index to look up its character, which works only if each
        // character became one glyph; hence ASSERT.
        ASSERT_EQ (glyphs.size(), characters.length());
        for (int i = 0; i < glyphs.size(); ++i)
        {
            juce::Path outline;
            font.getTypefacePtr()->getOutlineForGlyph (glyphs[i], outline);
            EXPECT_FALSE (outline.isEmpty()) << "no outline for U+" << juce::String::toHexString ((int) characters[i]);
        }
    }
}

TEST_F (LookFonts, FontsOutliveTheReleasedHandles)
{
    const auto font = inter (12.0f, true);
    const auto width = font.getStringWidthFloat ("DAMP");
    // The Font holds its own counted reference to the typeface, so emptying the global handle
    // leaves it usable and the width stays the same.
    lmReleaseSharedUiResources();
    EXPECT_EQ (gInterBold, nullptr);
    EXPECT_FLOAT_EQ (font.getStringWidthFloat ("DAMP"), width);

    // The next text makes the typefaces again from the embedded data.
    EXPECT_FLOAT_EQ (inter (12.0f, true).getStringWidthFloat ("DAMP"), width);
    EXPECT_NE (gInterBold, nullptr);
}

TEST (LookSymbols, SymbolsInterLacksAreDrawnAsPaths)
{
    for (juce::juce_wchar c : { 0x25c4, 0x25ba, 0x25c9, 0x2605 })
    {
        EXPECT_TRUE (lm::isPathSymbol (c));
        const auto path = lm::symbolPath (c, { 10.0f, 10.0f, 20.0f, 20.0f });
        ASSERT_FALSE (path.isEmpty());
        // Allows 0.1 units of overshoot on each side of the 10 to 30 box asked for.
        EXPECT_TRUE (juce::Rectangle<float> (9.9f, 9.9f, 20.2f, 20.2f).contains (path.getBounds()));
    }
    EXPECT_FALSE (lm::isPathSymbol ('A'));
    EXPECT_TRUE (lm::symbolPath ('A', { 0.0f, 0.0f, 10.0f, 10.0f }).isEmpty());

    // "◄" points left, "►" right.
    const auto left = lm::symbolPath (0x25c4, { 0.0f, 0.0f, 20.0f, 20.0f });
    EXPECT_TRUE (left.contains (2.0f, 10.0f));
    EXPECT_FALSE (left.contains (18.0f, 2.0f));
    const auto right = lm::symbolPath (0x25ba, { 0.0f, 0.0f, 20.0f, 20.0f });
    EXPECT_TRUE (right.contains (18.0f, 10.0f));
    EXPECT_FALSE (right.contains (2.0f, 2.0f));

    // A symbol takes room in a line of text like a character does.
    const auto font = inter (12.0f, true);
    const auto withSymbol = juce::String::charToString (0x25c4) + " PREV";
    EXPECT_GT (lm::symbolTextWidth (withSymbol, font), font.getStringWidthFloat (" PREV"));
}
}
