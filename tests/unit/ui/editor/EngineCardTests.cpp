// The plain maths of the engine cards: the state colour, the slab projection
// (which the home screen's hit test must agree with), the rounded quad, the
// face text glitch and the artwork's seeded motion.
#include <gtest/gtest.h>

#include "ui/editor/home/EngineCard.h"
#include "ui/look/Palette.h"

#include <cmath>

namespace
{
struct CardSceneFixture
{
    lm::FrameState frame;
    lm::EngineSwitches switches;
    lm::CardArtState art;
    lm::CardScene scene { frame, switches, art, nullptr };
};

// The grey a colour turns to: brightness L = sqrt(0.241 R^2 + 0.691 G^2 + 0.068 B^2).
juce::Colour expectedGrey (juce::Colour c, double redGreen, double blue)
{
    const double r = c.getFloatRed(), g = c.getFloatGreen(), b = c.getFloatBlue();
    const double L = std::sqrt (0.241 * r * r + 0.691 * g * g + 0.068 * b * b);
    auto ch = [] (double v) { return (juce::uint8) juce::jlimit (0, 255, (int) std::lround (v * 255.0)); };
    return juce::Colour (ch (redGreen * L), ch (redGreen * L), ch (blue * L));
}

void expectNear (juce::Colour actual, juce::Colour expected, int tolerance, const char* what)
{
    EXPECT_NEAR (actual.getRed(), expected.getRed(), tolerance) << what;
    EXPECT_NEAR (actual.getGreen(), expected.getGreen(), tolerance) << what;
    EXPECT_NEAR (actual.getBlue(), expected.getBlue(), tolerance) << what;
    EXPECT_EQ (actual.getAlpha(), expected.getAlpha()) << what;
}

std::uint32_t lcg (std::uint32_t& s) { return s = s * 1664525u + 1013904223u; }
}

TEST (EngineCardColour, BypassAndSoloGiveTheMutedGreyAtOnce)
{
    CardSceneFixture f;
    for (int engine = 0; engine < 5; ++engine)
    {
        const auto base = Zida::engineColour (engine);
        const auto muted = expectedGrey (base, 0.25, 0.28);

        f.frame.soloEngine = -1;
        f.switches.bypassed = {};
        EXPECT_EQ (lm::engineCardStateColour (f.scene, engine, base), base) << "running engine keeps its colour";

        f.switches.bypassed[(size_t) engine] = true;
        expectNear (lm::engineCardStateColour (f.scene, engine, base), muted, 0, "own bypass");
        f.switches.bypassed = {};

        f.frame.soloEngine = (engine + 2) % 5;
        expectNear (lm::engineCardStateColour (f.scene, engine, base), muted, 0, "another engine soloed");
        f.frame.soloEngine = engine;
        EXPECT_EQ (lm::engineCardStateColour (f.scene, engine, base), base) << "the soloed engine keeps its colour";
    }
    // Another engine's bypass leaves this one alone.
    f.frame.soloEngine = -1;
    f.switches.bypassed = { false, true, true, true, true };
    EXPECT_EQ (lm::engineCardStateColour (f.scene, 0, Zida::engDelay), Zida::engDelay);
    // Out-of-range engines read the nearest engine's switch.
    f.switches.bypassed = { false, false, false, false, true };
    expectNear (lm::engineCardStateColour (f.scene, 9, Zida::engMood), expectedGrey (Zida::engMood, 0.25, 0.28), 0, "clamped index");
}

TEST (EngineCardColour, WholePluginBypassFadesTowardTheDarkerGrey)
{
    CardSceneFixture f;
    const auto base = Zida::engHarmonic;
    const auto dark = expectedGrey (base, 0.22, 0.26);

    struct Case { float power; float towardGrey; };
    for (auto c : { Case { 1.0f, 0.0f }, Case { 0.5f, 0.5f }, Case { 0.0f, 1.0f }, Case { -0.3f, 1.0f }, Case { 1.4f, 0.0f } })
    {
        f.frame.powerOnAmount = c.power;
        const auto expected = base.interpolatedWith (dark, c.towardGrey);
        expectNear (lm::engineCardStateColour (f.scene, 3, base), expected, 1, "power fade");
    }

    // A bypassed card's muted grey fades further, toward the darker grey of that grey.
    f.switches.bypassed[3] = true;
    f.frame.powerOnAmount = 0.0f;
    const auto muted = expectedGrey (base, 0.25, 0.28);
    expectNear (lm::engineCardStateColour (f.scene, 3, base), expectedGrey (muted, 0.22, 0.26), 1, "bypassed and powered off");
    EXPECT_LT (lm::engineCardStateColour (f.scene, 3, base).getBrightness(), muted.getBrightness());
}

// The home screen picks a card on the quad its hit test builds from the slot
// rectangle, hover and phase; the painter must draw exactly that quad.
TEST (EngineCardProjection, FrontCornersMatchTheHitTestFormula)
{
    struct Case { juce::Rectangle<int> card; float hover; double phase; };
    const Case cases[] = {
        { { 47, 302, 185, 185 }, 0.0f, 0.0 },
        { { 202, 302, 185, 185 }, 1.0f, 3.7 },
        { { 342, 287, 215, 215 }, 0.63f, 1234.56 },
        { { 667, 302, 185, 184 }, 0.2f, 100000.05 },     // odd height: integer half
        { { 10, 20, 101, 160 }, 0.5f, 7.0 },             // not square: half size from the shorter side
    };
    constexpr double rad = 3.14159265358979323846 / 180.0;
    for (const auto& c : cases)
    {
        const double yaw = (-38.0 + 26.0 * c.hover + 6.0 * std::sin (0.4 * c.phase)) * rad;
        const double pitch = (22.0 - 10.0 * c.hover + 3.0 * std::cos (0.3 * c.phase)) * rad;
        const double cx = c.card.getX() + c.card.getWidth() / 2, cy = c.card.getY() + c.card.getHeight() / 2;
        const double s = std::min (c.card.getWidth(), c.card.getHeight()) / 2.0, d = 6.5;
        const double sy = std::sin (yaw), cyw = std::cos (yaw), sp = std::sin (pitch), cp = std::cos (pitch);
        const double leftX = cx + d * sy - s * cyw, rightX = cx + d * sy + s * cyw;
        const double expected[4][2] = {
            { leftX, cy - s * cp - (s * sy + d * cyw) * sp },
            { rightX, cy - s * cp - (d * cyw - s * sy) * sp },
            { rightX, cy + s * cp - (d * cyw - s * sy) * sp },
            { leftX, cy + s * cp - (s * sy + d * cyw) * sp },
        };
        const auto quad = lm::projectCardQuad (c.card, c.hover, c.phase, 1.0f);
        for (int i = 0; i < 4; ++i)
        {
            EXPECT_NEAR (quad[(size_t) i].x, expected[i][0], 0.01) << "corner " << i << " of " << c.card.toString();
            EXPECT_NEAR (quad[(size_t) i].y, expected[i][1], 0.01) << "corner " << i << " of " << c.card.toString();
        }
        EXPECT_TRUE (lm::cardQuadContains (c.card, c.hover, c.phase, 1.0f, { (float) cx, (float) cy }));
    }
}

TEST (EngineCardProjection, TiltScalesTheTurnAndFlatCardsAreSquare)
{
    const juce::Rectangle<int> card { 140, 65, 620, 620 };
    const auto flat = lm::projectCardSlab (card, 0.7f, 12.3, 0.0f);
    EXPECT_FLOAT_EQ (flat.v[0].x, 140.0f);
    EXPECT_FLOAT_EQ (flat.v[0].y, 65.0f);
    EXPECT_FLOAT_EQ (flat.v[2].x, 760.0f);
    EXPECT_FLOAT_EQ (flat.v[2].y, 685.0f);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (flat.v[(size_t) i], flat.v[(size_t) i + 4]) << "no thickness when flat";

    // Half tilt: half the angles of the full turn.
    const auto full = lm::projectCardSlab (card, 0.3f, 2.0, 1.0f);
    const auto half = lm::projectCardSlab (card, 0.3f, 2.0, 0.5f);
    EXPECT_NEAR (half.yawDegrees, 0.5f * full.yawDegrees, 1.0e-4);
    EXPECT_NEAR (half.pitchDegrees, 0.5f * full.pitchDegrees, 1.0e-4);
    EXPECT_FLOAT_EQ (half.halfDepth, 3.25f);

    // At rest the card turns left and tips back: the right edge sits nearer
    // the viewer, so the top edge rises toward the right.
    const auto rest = lm::projectCardQuad ({ 47, 302, 185, 185 }, 0.0f, 0.0, 1.0f);
    EXPECT_LT (rest[1].y, rest[0].y);
    EXPECT_LT (rest[1].x - rest[0].x, 185.0f);
    // Hovered it faces the viewer more squarely: wider.
    const auto hovered = lm::projectCardQuad ({ 47, 302, 185, 185 }, 1.0f, 0.0, 1.0f);
    EXPECT_GT (hovered[1].x - hovered[0].x, rest[1].x - rest[0].x);
}

TEST (EngineCardProjection, RoundedQuadKeepsItsCornersAndSurvivesDegenerateInput)
{
    const auto square = lm::roundedQuadPath ({ 0, 0 }, { 100, 0 }, { 100, 100 }, { 0, 100 }, 5.0f);
    const auto bounds = square.getBounds();
    EXPECT_NEAR (bounds.getX(), 0.0f, 0.01f);
    EXPECT_NEAR (bounds.getRight(), 100.0f, 0.01f);
    EXPECT_TRUE (square.contains (50.0f, 50.0f));
    EXPECT_TRUE (square.contains (2.0f, 50.0f));
    EXPECT_FALSE (square.contains (0.5f, 0.5f)) << "the corner is rounded off";

    // Corner size is limited to 0.4 of the shorter edge.
    const auto thin = lm::roundedQuadPath ({ 0, 0 }, { 100, 0 }, { 100, 4 }, { 0, 4 }, 5.0f);
    EXPECT_TRUE (thin.contains (50.0f, 2.0f));
    EXPECT_TRUE (thin.contains (1.7f, 2.0f));

    const auto point = lm::roundedQuadPath ({ 5, 5 }, { 5, 5 }, { 5, 5 }, { 5, 5 }, 5.0f);
    EXPECT_FALSE (point.isEmpty());
    EXPECT_TRUE (std::isfinite (point.getBounds().getX()));
}

TEST (EngineCardFaceText, GlitchWindowScramblesBothTextsForAMoment)
{
    const double offsets[] = { 0.0, 7.3, 3.1, 11.7, 5.9 };
    const char* titles[] = { "DELAY", "DIFFUSION", "TEXTURE", "HARMONIC", "MOOD" };
    const char* subtitles[] = { "TEMPORAL CORE", "NEBULA CORE", "ATMOSPHERIC", "FREQ LATTICE", "MICRO LOOPER" };
    for (int e = 0; e < 5; ++e)
    {
        // The phase at which the glitch timer reads g (plus whole cycles of 21).
        auto phaseAt = [&] (double g)
        {
            const double base = std::fmod (2.7 * offsets[e], 21.0);
            return (g - base + 21.0 * 3.0) / 0.45;
        };
        const auto calm = lm::cardFaceTexts (e, phaseAt (20.39));
        EXPECT_FALSE (calm.glitching);
        EXPECT_EQ (calm.title, titles[e]);
        EXPECT_EQ (calm.subtitle, subtitles[e]);

        const auto glitch = lm::cardFaceTexts (e, phaseAt (20.41));
        EXPECT_TRUE (glitch.glitching) << e;
        EXPECT_EQ (glitch.title.length(), juce::String (titles[e]).length());
        EXPECT_EQ (glitch.subtitle.length(), juce::String (subtitles[e]).length());
        EXPECT_NE (glitch.title.toStdString() + glitch.subtitle.toStdString(), std::string (titles[e]) + subtitles[e]);
        const auto again = lm::cardFaceTexts (e, phaseAt (20.41));
        EXPECT_EQ (again.title, glitch.title) << "a glitch frame repeats for the same phase";
        for (auto ch : glitch.title)
            EXPECT_TRUE (juce::String (titles[e]).containsChar (ch) || juce::String ("01!@#$%^&*<>{}[]|/\\").containsChar (ch));
    }
}

TEST (EngineCardArt, SeedingAndMotionStayInTheirRanges)
{
    std::uint32_t s = 99;
    lm::FrameRandom random ([&s] { return lcg (s); });
    lm::CardArtState art;
    art.delayArtCycle = 0.7f;
    lm::seedCardArt (art, random);
    EXPECT_EQ (art.delayArtCycle, 0.0f);
    for (int k = 0; k < 12; ++k)
    {
        EXPECT_GE (art.textureArtDrops[(size_t) k], 0.0f);
        EXPECT_LE (art.textureArtDrops[(size_t) k], 199.0f);
        EXPECT_GE (art.textureArtDropSpeed[(size_t) k], 1.5f);
        EXPECT_LE (art.textureArtDropSpeed[(size_t) k], 4.41f);
    }
    for (const auto& m : art.diffusionArtMotes)
    {
        EXPECT_GE (m.size, 20.0f);
        EXPECT_LE (m.size, 59.0f);
        EXPECT_LE (std::abs (m.velocityX), 0.7f + 1e-5f);
        EXPECT_GE (m.pulseRate, 0.03f);
        EXPECT_LE (m.pulseRate, 0.0681f);
    }

    // Edges: a drop past 210 restarts at -10 with a speed of 2.0..5.9; a mote
    // past 230 comes back at -30 and vice versa; the cycle wraps past 1.
    art.delayArtCycle = 0.998f;
    art.textureArtDrops[0] = 209.0f;
    art.textureArtDropSpeed[0] = 1.5f;
    art.diffusionArtMotes[0].x = 229.5f;
    art.diffusionArtMotes[0].velocityX = 0.7f;
    art.diffusionArtMotes[1].y = -29.5f;
    art.diffusionArtMotes[1].velocityY = -0.7f;
    lm::advanceCardArt (art, random);
    EXPECT_NEAR (art.delayArtCycle, 0.003f, 1e-5f);
    EXPECT_EQ (art.textureArtDrops[0], -10.0f);
    EXPECT_GE (art.textureArtDropSpeed[0], 2.0f);
    EXPECT_LE (art.textureArtDropSpeed[0], 5.91f);
    EXPECT_EQ (art.diffusionArtMotes[0].x, -30.0f);
    EXPECT_EQ (art.diffusionArtMotes[1].y, 230.0f);
}

// The home screen repaints a card only inside its ink bounds: every pixel the
// card paints, in any pose, must lie inside them (with the rim light running).
TEST (EngineCardInk, EveryPaintedPixelLiesInsideTheInkBounds)
{
    struct Pose { float hover; double phase; float scale; int engine; };
    const Pose poses[] = { { 0.0f, 0.0f, 1.0f, 0 }, { 1.0f, 2.5, 1.0f, 1 }, { 0.5f, 11.0, 1.5f, 2 },
                           { 0.0f, 7.9, 1.5f, 3 }, { 1.0f, 40.0, 1.0f, 4 }, { 0.3f, 101.0, 0.6f, 0 } };
    const juce::Rectangle<int> card (120, 90, 185, 185);
    for (const auto& pose : poses)
    {
        CardSceneFixture f;
        f.frame.animPhase = pose.phase;
        f.frame.cardHover[0] = pose.hover;
        const int w = (int) std::ceil (450.0f * pose.scale), h = (int) std::ceil (400.0f * pose.scale);
        juce::Image image (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (pose.scale));
            lm::drawEngineSquare (g, f.scene, pose.engine, card, 0, false);
        }
        const auto ink = lm::cardInkBounds (card, pose.hover, pose.phase, 1.0f);
        const auto inkPixels = (ink.toFloat() * pose.scale).getSmallestIntegerContainer();
        int outside = 0, inside = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (image.getPixelAt (x, y).getAlpha() > 0)
                    ++(inkPixels.contains (x, y) ? inside : outside);
        EXPECT_GT (inside, 10000) << "phase " << pose.phase;
        EXPECT_EQ (outside, 0) << "phase " << pose.phase << ", hover " << pose.hover << ", scale " << pose.scale;
    }
}

// Under a page standing open only the flat card's rim shows, and its still
// layers are laid from the last paint: each paint of a sequence (the clock
// running, then the ground under it, the card's colour and the clip changing
// in turn) must match the same sequence drawn in full.
TEST (EngineCardFlatReplay, RimPaintsMatchTheCardDrawnInFull)
{
    struct Step { double phase; juce::uint32 ground; bool bypassed; bool wholeRim; bool replays; };
    const Step steps[] = { { 0.0, 0xff101820, false, true, false },  { 0.7, 0xff101820, false, true, true },
                           { 1.4, 0xff182030, false, true, false },  { 2.1, 0xff182030, true, true, false },
                           { 2.8, 0xff182030, true, false, false },  { 3.5, 0xff182030, true, false, true } };
    const juce::Rectangle<int> page (20, 15, 300, 300);
    const juce::Rectangle<int> card (0, 0, 75, 75);   // drawn mirrored and scaled onto the page, as the flip leaves it
    const auto toPage = juce::AffineTransform::translation (-37.5f, -37.5f)
                            .scaled (-4.0f, 4.0f)
                            .translated (page.toFloat().getCentreX(), page.toFloat().getCentreY());

    auto paintSequence = [&] (bool replay)
    {
        lm::setFlatCardStillReplay (replay);
        const int replaysBefore = lm::flatCardStillReplays();
        CardSceneFixture f;
        f.frame.cardTilt = 0.0f;
        f.frame.cardBackFace = true;
        std::vector<juce::Image> painted;
        for (const auto& step : steps)
        {
            f.frame.animPhase = step.phase;
            f.switches.bypassed[2] = step.bypassed;
            juce::Image image (juce::Image::ARGB, 340, 330, true);
            image.clear (image.getBounds(), juce::Colour (step.ground));
            {
                juce::Graphics g (image);
                // The page's rim and corner squares; later only its top rim.
                juce::RectangleList<int> clip (page);
                if (step.wholeRim)
                {
                    clip.subtract (page.reduced (2, 40));
                    clip.subtract (page.reduced (40, 2));
                }
                else
                {
                    clip = juce::RectangleList<int> (page.withHeight (2));
                }
                g.reduceClipRegion (clip);
                g.addTransform (toPage);
                const int before = lm::flatCardStillReplays();
                lm::drawEngineSquare (g, f.scene, 2, card, 0, false);
                if (replay)
                {
                    EXPECT_EQ (lm::flatCardStillReplays() - before, step.replays ? 1 : 0) << "phase " << step.phase;
                }
            }
            painted.push_back (image);
        }
        if (! replay)
        {
            EXPECT_EQ (lm::flatCardStillReplays(), replaysBefore);
        }
        return painted;
    };

    const auto full = paintSequence (false);
    const auto replayed = paintSequence (true);
    lm::setFlatCardStillReplay (true);
    for (size_t i = 0; i < full.size(); ++i)
    {
        const juce::Image::BitmapData a (full[i], juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData b (replayed[i], juce::Image::BitmapData::readOnly);
        int differing = 0;
        for (int y = 0; y < full[i].getHeight(); ++y)
            for (int x = 0; x < full[i].getWidth(); ++x)
                differing += a.getPixelColour (x, y) != b.getPixelColour (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << "step " << i;
    }
}
