// The writing on a card's front face: number, title, subtitle, their glitch
// and sweep, and the "OPENING" face the flip shows from behind.
#include "ui/editor/home/EngineCard.h"

#include "ui/editor/home/CardPaint.h"
#include "ui/look/Fonts.h"

#include <cmath>

namespace lm
{
namespace
{
using namespace cardpaint;

// Lays out a card's writing in flat face units and lets one affine transform turn it with the
// card. drawCardFaceText measures the face from three corners, builds that transform and picks the
// side by cardBackFace. The front takes its wording from cardFaceTexts and draws each piece
// through FaceSpace under a clip of its own; the back is drawn whole under a single clip. Wording
// and motion follow from engine and phase alone, so repainting the same phase gives the same
// glitch.
const char* const kCardSubtitles[] = { "TEMPORAL CORE", "NEBULA CORE", "ATMOSPHERIC", "FREQ LATTICE", "MICRO LOOPER" };
// Keeps the engines' pulses, sweeps and glitches out of step. This table and the subtitles need an
// entry for each of kNumFrameEngines, as faceEngineIndex clamps to that count, not to their size.
constexpr double kCardPhaseOffset[] = { 0.0, 7.3, 3.1, 11.7, 5.9 };
constexpr char kGlitchGlyphs[] = "01!@#$%^&*<>{}[]|/\\";     // 19 characters
// 19 glyphs and the terminator: cardFaceTexts picks with % 19, so a shorter set would be read past
// its glyphs.
static_assert (sizeof (kGlitchGlyphs) == 20);

int faceEngineIndex (int engine) { return juce::jlimit (0, kNumFrameEngines - 1, engine); }

// The glitch's generator step: returns the full 32-bit value, keeps 31 bits as the seed.
juce::uint32 faceGlitchStep (juce::uint32& seed)
{
    const juce::uint32 next = seed * 1103515245u + 12345u;
    seed = next & 0x7fffffffu;
    return next;
}

juce::String cardSlotNumber (int slot)
{
    return juce::String (slot + 1).paddedLeft ('0', 2);
}

void faceText (juce::Graphics& g, const juce::String& s, juce::Rectangle<float> box, juce::Colour colour,
           juce::Justification just = juce::Justification::centred)
{
    g.setColour (colour);
    drawTextLaidOut (g, s, box, just, true);
}

void faceTitleGlow (juce::Graphics& g, float W, float ty, float gw, juce::Colour c, float alpha)
{
    g.setGradientFill (juce::ColourGradient (at (c.brighter (0.2f), alpha), W * 0.5f, ty + 14.0f,
                                             at (c, 0.0f), W * 0.5f + gw, ty + 14.0f, true));
    juce::Path glow;
    glow.addEllipse (W * 0.5f - gw, ty + 14.0f - gw * 0.5f, 2.0f * gw, gw);
    if (! DirectFill (g).fillRadialPath (glow))
        g.fillPath (glow);
}

// The face's coordinates (W × H units, origin at its first corner) over the
// caller's user space. Each piece of writing is drawn clipped to its own reach
// as well as to the face: every glyph outline and glow under the face's
// turning transform builds its coverage over those few rows, not the card's.
struct FaceSpace
{
    juce::Graphics& g;
    juce::AffineTransform toUser;
    float W, H;

    // `paint` draws in face units, all its ink inside `reach`.
    template <typename Paint>
    void within (juce::Rectangle<float> reach, Paint&& paint) const
    {
        // Restores clip, transform, font and colour after each piece, so every paint callback that
        // writes has to set its own font.
        juce::Graphics::ScopedSaveState save (g);
        // A few units of room for the glyphs' overhang and the edges' smoothing.
        if (! g.reduceClipRegion (reach.expanded (4.0f).transformedBy (toUser).getSmallestIntegerContainer().expanded (2)))
            return;
        // The clip above was mapped to user space by hand, so the transform may come only after
        // it; from here on units are the face's.
        g.addTransform (toUser);
        g.reduceClipRegion (0, 0, (int) W, (int) H);
        paint();
    }
};

void drawFaceFront (const FaceSpace& face, int engine, int slot, juce::Colour c, float A, double phi)
{
    auto& g = face.g;
    const float W = face.W, H = face.H;
    const int e = faceEngineIndex (engine);
    const float ty = (float) (int) (0.35f * H), sy = (float) (int) (0.56f * H);
    const float p = 0.5f + 0.5f * fsin (0.35 * phi + kCardPhaseOffset[e]);

    const float gw = 0.4f * W + 15.0f * p;
    // This reach repeats the ellipse in faceTitleGlow; enlarging that one alone would get the glow
    // cut.
    face.within ({ W * 0.5f - gw, ty + 14.0f - gw * 0.5f, 2.0f * gw, gw },
                 [&] { faceTitleGlow (g, W, ty, gw, c, (0.12f + 0.12f * p) * A); });

    const juce::Rectangle<float> numberBox { 8.0f, 6.0f, 26.0f, 15.0f };
    face.within (numberBox, [&]
    {
        g.setFont (inter (11.0f / 1.3f, true));
        faceText (g, cardSlotNumber (slot), numberBox, at (juce::Colours::white, 0.45f * A), juce::Justification::left);
    });

    const auto texts = cardFaceTexts (engine, phi);
    // One unit wider and taller than the title's box, to hold the shadow copy drawn first at an
    // offset of (1, 1).
    face.within ({ 0.0f, ty, W + 1.0f, 29.0f }, [&]
    {
        g.setFont (inter (23.0f / 1.3f, true));
        faceText (g, texts.title, { 1.0f, ty + 1.0f, W, 28.0f }, at (c.darker (0.85f), (texts.glitching ? 0.55f : 0.45f) * A));
        faceText (g, texts.title, { 0.0f, ty, W, 28.0f },
              texts.glitching ? at (c.brighter (0.3f), 0.95f * A) : at (juce::Colours::white, (0.9f + 0.1f * p) * A));
    });

    // A soft light crossing the title now and then.
    const float m = (float) std::fmod (0.3 * phi + 3.1 * kCardPhaseOffset[e], 18.0);
    if (m < 2.0f)
    {
        const float x = 0.5f * m * W, left = juce::jmax (x - 25.0f, 0.0f), right = juce::jmin (x + 25.0f, W);
        const auto bright = at (juce::Colours::white, 0.4f * A), clear = at (juce::Colours::white, 0.0f);
        face.within ({ left, ty, right - left, 28.0f }, [&]
        {
            // When x is 0 this half has no width, and its gradient would start and end at the same
            // point.
            if (x > left)
            {
                g.setGradientFill (juce::ColourGradient (clear, left, ty, bright, x, ty, false));
                g.fillRect (juce::Rectangle<float> (left, ty, x - left, 28.0f));
            }
            if (right > x)
            {
                g.setGradientFill (juce::ColourGradient (bright, x, ty, clear, right, ty, false));
                g.fillRect (juce::Rectangle<float> (x, ty, right - x, 28.0f));
            }
        });
    }

    const juce::Rectangle<float> subtitleBox { 0.0f, sy, W, 16.0f };
    face.within (subtitleBox, [&]
    {
        g.setFont (inter (9.0f / 1.3f, true));
        faceText (g, texts.subtitle, subtitleBox,
              texts.glitching ? at (c, 0.5f * A) : at (juce::Colours::white, (0.3f + 0.1f * p) * A));
    });
}

// Needs a state saved by the caller, since the mirroring stays on g. It sends u to W - u, so the
// backdrop, symmetric about the middle, can go before it, while the writing must follow.
void drawFaceBack (juce::Graphics& g, int engine, int slot, float W, float H, juce::Colour c, float A, double phi)
{
    const int e = faceEngineIndex (engine);
    const float ty = (float) (int) (0.35f * H), sy = (float) (int) (0.56f * H);

    g.setGradientFill (juce::ColourGradient (c.darker (0.35f).withAlpha ((juce::uint8) 0x40), W * 0.5f, 0.4f * H,
                                             c.darker (0.7f).withAlpha ((juce::uint8) 0x73), W * 0.5f, H, true));
    g.fillRect (juce::Rectangle<float> (0.0f, 0.0f, W, H));

    // The face is seen from behind: mirror it so the faceText reads the right way.
    g.addTransform (juce::AffineTransform (-1.0f, 0.0f, W, 0.0f, 1.0f, 0.0f));

    const float p2 = 0.5f + 0.5f * fsin (0.5 * phi);
    faceTitleGlow (g, W, ty, 0.4f * W + 14.0f * p2, c, (0.14f + 0.12f * p2) * A);

    g.setFont (inter (11.0f / 1.3f, true));
    faceText (g, cardSlotNumber (slot), { 8.0f, 6.0f, 26.0f, 15.0f }, at (juce::Colour (0xffbfe0ff), 0.55f * A), juce::Justification::left);

    g.setFont (inter (19.0f / 1.3f, true));
    faceText (g, "OPENING", { 1.0f, ty + 1.0f, W, 28.0f }, at (juce::Colour (0xff0a0a0a), 0.6f * A));
    faceText (g, "OPENING", { 0.0f, ty, W, 28.0f }, at (juce::Colours::white, (0.9f + 0.1f * p2) * A));

    // Goes through 0, 1, 2 and 3 dots, a step each 2/3 of a phase unit; spaces fill the string to
    // three characters.
    const int dots = (int) (1.5 * phi) % 4;
    g.setFont (inter (22.0f / 1.3f, true));
    faceText (g, juce::String::repeatedString (".", dots) + juce::String::repeatedString (" ", 3 - dots),
          { 0.0f, ty + 22.0f, W, 22.0f }, at (juce::Colours::white, 0.95f * A));

    g.setFont (inter (9.0f / 1.3f, true));
    faceText (g, kCardSubtitles[e], { 0.0f, sy, W, 16.0f }, at (juce::Colours::white, (0.6f + 0.12f * p2) * A));
}
}

CardFaceTexts cardFaceTexts (int engine, double phase)
{
    const int e = faceEngineIndex (engine);
    CardFaceTexts out { kEngineNames[e], kCardSubtitles[e], false };
    // True for the last 0.6 of a 21-unit cycle, about 1.3 in every 46.7 phase units; engine 0
    // first glitches just after phase 45.3.
    out.glitching = std::fmod (0.45 * phase + 2.7 * kCardPhaseOffset[e], 21.0) > 20.4;
    if (! out.glitching)
        return out;

    // The seed changes 60 times per phase unit, so the letters hold still in between; going
    // through int64 lets a large count wrap into 32 bits instead of overflowing the conversion.
    auto seed = (juce::uint32) (7919 * e) + 1337u * (juce::uint32) (juce::int64) (60.0 * phase);
    juce::String title, subtitle;
    for (auto ch : out.title)
    {
        faceGlitchStep (seed);
        title += seed % 3u == 0u ? ch : (juce::juce_wchar) kGlitchGlyphs[seed % 19u];
    }
    for (auto ch : out.subtitle)
    {
        // Multiplier and increment are both odd, so the low bit flips on each step and exactly
        // every other character becomes a glyph.
        const auto next = faceGlitchStep (seed);
        subtitle += (next & 1u) == 0u ? ch : (juce::juce_wchar) kGlitchGlyphs[seed % 19u];
    }
    out.title = title;
    out.subtitle = subtitle;
    return out;
}

void drawCardFaceText (juce::Graphics& g, const CardScene& scene, int engine, int slot,
                       juce::Point<float> v0, juce::Point<float> v1, juce::Point<float> v3,
                       juce::Colour colour, float alpha)
{
    const auto across = v1 - v0, down = v3 - v0;
    // These are the projected side lengths, so a face unit stays one user unit along either edge:
    // turning the card slants the writing but doesn't scale it along the edges. Sides under 1 stop
    // here, ahead of the divisions by W and H.
    const float W = length (across), H = length (down);
    if (W < 1.0f || H < 1.0f)
        return;

    // Face space: (u, v) lies at v0 + u * across / W + v * down / H.
    const juce::AffineTransform toUser (across.x / W, down.x / H, v0.x, across.y / W, down.y / H, v0.y);
    // The front applies toUser itself for each piece, so setting it before this branch would
    // transform twice.
    if (! scene.frame.cardBackFace)
    {
        drawFaceFront ({ g, toUser, W, H }, engine, slot, colour, alpha, scene.frame.animPhase);
        return;
    }

    juce::Graphics::ScopedSaveState save (g);
    g.addTransform (toUser);
    g.reduceClipRegion (0, 0, (int) W, (int) H);
    drawFaceBack (g, engine, slot, W, H, colour, alpha, scene.frame.animPhase);
}
}
