/*
 * Holds the page's geometry, hit tests, value arithmetic, texts and tips as free functions and
 * constant tables that keep no state between calls. A pointer position becomes a slot or transport
 * element, which leads to a parameter id, and the drag and wheel functions turn movement into a
 * value from 0 to 100. Other functions turn such values into display text and typed text back into
 * values. Two numberings are in use: value indices follow kParamIds, while rails, boxes and slider
 * tips go by slot.
 */
#include "ui/pages/texture/TextureLayout.h"
#include "dsp/texture/TexturePublished.h"

#include <cmath>
#include <cstring>

namespace lm::tex
{
// The position here is the value index that valueIndexOf returns. Raising numValues without adding
// an id would leave a null entry for strcmp to read.
const std::array<const char*, numValues> kParamIds {
    "texSwell", "texWarp", "texDarkness", "texCharacter", "texWidenRate", "texFlangManual",
    "texFlangRate", "texFlangDepth", "texFlangRes", "texMix", "texBloomOpen", "texBloomShimmer"
};

// Runs parallel to kParamIds, so both must be reordered together. For example, texWarp is value 1
// and sits in slot 3, whose tip is WARP. Slot 9 belongs to no value.
const std::array<int, numValues> kRailSlotOf { 0, 3, 2, 1, 4, 5, 7, 6, 12, 8, 10, 11 };

// Seven of the twelve ids: texMix and the four texFlang ids are left out.
const std::array<const char*, 7> kRandomisedIds {
    "texSwell", "texWarp", "texDarkness", "texCharacter", "texWidenRate", "texBloomOpen", "texBloomShimmer"
};

// Holds the same ids as kParamIds in another order: the seven randomised ones first, then the mix,
// then the flanger. An index into this table is not a value index.
const std::array<const char*, numValues> kResetOrder {
    "texSwell", "texWarp", "texDarkness", "texCharacter", "texWidenRate", "texBloomOpen",
    "texBloomShimmer", "texMix", "texFlangManual", "texFlangRate", "texFlangDepth", "texFlangRes"
};

// Compares text rather than pointers, so an id from another table is found too. Null and unknown
// ids both give -1.
int valueIndexOf (const char* id) noexcept
{
    if (id == nullptr)
        return -1;
    for (int i = 0; i < numValues; ++i)
        if (std::strcmp (kParamIds[(size_t) i], id) == 0)
            return i;
    return -1;
}

juce::Rectangle<int> tileRail (int x, int y) noexcept { return { x + 6, y + 16, 103, 70 }; }
// Ends at y + 16, exactly where tileRail starts, so a tile's box and rail share no pixel.
juce::Rectangle<int> tileBox (int x, int y) noexcept { return { x + 62, y + 2, 50, 14 }; }
juce::Rectangle<int> rowRail (int x, int y, int w) noexcept { return { x, y + 9, w, 27 }; }
// Right-aligned to the row. It covers y - 4 up to y + 12 while rowRail starts at y + 9, so the two
// overlap by three pixels and callers must choose which to test first.
juce::Rectangle<int> rowBox (int x, int y, int w) noexcept { return { x + w - 70, y - 4, 70, 16 }; }

// Adds 8 pixels on each side so the ends are easier to hit. Values are still worked out from the
// unwidened area, so a press in the left margin clamps to 0 and one in the right margin to 100.
juce::Rectangle<int> widenedMix (juce::Rectangle<int> a) noexcept
{
    return { a.getX() - 8, a.getY(), juce::jmax (0, a.getWidth() + 16), juce::jmax (0, a.getHeight()) };
}

// Returns a slot, not a value index. Slots with no paramId are skipped, and where areas overlap
// the lowest slot wins.
int hitRail (const TextureHitRecords& records, juce::Point<int> p) noexcept
{
    for (int i = 0; i < TextureHitRecords::numSlots; ++i)
    {
        const auto& rail = records.rails[(size_t) i];
        if (rail.paramId == nullptr)
            continue;
        const auto area = i == kMixSlot ? widenedMix (rail.hitArea) : rail.hitArea;
        if (area.contains (p))
            return i;
    }
    return -1;
}

int hitValueBox (const TextureHitRecords& records, juce::Point<int> p) noexcept
{
    for (int i = 0; i < TextureHitRecords::numSlots; ++i)
    {
        const auto& box = records.valueBoxes[(size_t) i];
        if (box.paramId != nullptr && box.box.contains (p))
            return i;
    }
    return -1;
}

int hitTransport (juce::Point<int> p) noexcept
{
    const float x = (float) p.x, y = (float) p.y;
    // Compares squared distances, so no root is needed: 3600 is a radius of 60, and a point
    // exactly 60 away is outside. The centres are 156 apart, so the reels cannot overlap. These
    // are fixed page coordinates that do not follow the hit records.
    auto onReel = [x, y] (float cx) { return (x - cx) * (x - cx) + (y - 290.0f) * (y - 290.0f) < 3600.0f; };
    if (onReel (99.0f))
        return transportLeftReel;
    if (onReel (255.0f))
        return transportRightReel;
    if (p.x >= 149 && p.x <= 216 && p.y >= 184 && p.y <= 221)
        return transportHeads;
    return transportNone;
}

// The array order must match the element numbers from hitTransport: left reel, right reel, heads.
// Anything else, transportNone included, gives null.
const char* transportParamId (int element) noexcept
{
    static const char* const elIds[] = { "texFlangRate", "texBloomShimmer", "texFlangManual" };
    return element >= 0 && element < 3 ? elIds[element] : nullptr;
}

// Maps the pointer's place along the rail to 0 to 100. On a 103-pixel rail the last pixel inside
// gives 102 / 103, about 99, so full value takes a drag to the right edge or beyond. Widths under
// 2 give 0.
float railAbsoluteValue (juce::Rectangle<int> area, int x) noexcept
{
    if (area.getWidth() < 2)
        return 0.0f;
    return juce::jlimit (0.0f, 1.0f, (float) (x - area.getX()) / (float) area.getWidth()) * 100.0f;
}

// Moves at a quarter of the normal speed: from 40, a drag of 50 pixels on a 200-pixel rail adds
// 6.25 and gives 46.25. A width of 0 counts as 1 to avoid dividing by zero.
float railFineValue (float startValue, int dx, int width) noexcept
{
    return juce::jlimit (0.0f, 100.0f, startValue + (float) dx / (float) juce::jmax (width, 1) * 100.0f * 0.25f);
}

// Screen y grows downwards, so startY - y makes dragging up raise the value. The full range takes
// 140 pixels, or 560 when fine: 28 pixels up from 50 gives 70, or 55 when fine.
float transportDragValue (float startValue, float startY, float y, bool fine) noexcept
{
    return juce::jlimit (0.0f, 100.0f, startValue + (startY - y) / (fine ? 5.6f : 1.4f));
}

float wheelStep (float deltaY, bool fine, float interval, bool reversed) noexcept
{
    if (deltaY == 0.0f)
        return 0.0f;
    // A coarsely stepped parameter moves by one whole interval, even when fine, because a step of
    // 1 could be rounded back to the notch it left.
    const float step = interval > 1.5f ? interval : (fine ? 0.25f : 1.0f);
    // The comparison flips the direction when reversed: a positive delta gives 1 normally and -1
    // reversed.
    const float sign = (deltaY > 0.0f) != reversed ? 1.0f : -1.0f;
    return sign * step;
}

int roundHalfAway (float v) noexcept
{
    return (int) (v < 0.0f ? -std::floor (-v + 0.5f) : std::floor (v + 0.5f));
}

juce::String pctText (float v)
{
    return juce::String (roundHalfAway (juce::jlimit (0.0f, 100.0f, v)));
}

// An exponential curve, so equal moves multiply the rate equally: 0 gives 0.1 Hz, 50 about 0.89 Hz
// and 100 gives 8 Hz.
float rateHz (float rateValue) noexcept
{
    return 0.1f * std::pow (80.0f, juce::jlimit (0.0f, 100.0f, rateValue) / 100.0f);
}

juce::String rateText (float rateValue)
{
    const float hz = rateHz (rateValue);
    return juce::String (hz, hz < 1.0f ? 2 : 1) + "HZ";
}

int pitchSteps (float pitchValue) noexcept
{
    // Each notch is about 14.3 wide. A value of 50 lands on 3.5 and rounds up to 4, which
    // pitchText shows as "-4 ST".
    return juce::jlimit (0, 7, roundHalfAway (juce::jlimit (0.0f, 100.0f, pitchValue) / 100.0f * 7.0f));
}

juce::String pitchText (float pitchValue)
{
    const int n = pitchSteps (pitchValue);
    return (n > 0 ? "-" + juce::String (n) : juce::String ("0")) + " ST";
}

// Reads every fourth sample, so a peak between them can be missed. Relaxed loads give no ordering
// between samples, so the result is a reading for display and not a consistent snapshot.
float scopePeak (const TexturePublished* published) noexcept
{
    if (published == nullptr)
        return 0.0f;
    float peak = 0.0f;
    for (const auto& channel : published->textureScope)
        for (int i = 0; i < TexturePublished::scopeSize; i += 4)
            peak = juce::jmax (peak, std::abs (channel[(size_t) i].load (std::memory_order_relaxed)));
    return peak;
}

juce::String outText (float peak)
{
    // Written as a negated test so that NaN also ends up as "-INF". The limit is about -66 dB, so
    // peaks from there up to -60 dB show as -60.0, and peaks above 1 show as 0.0.
    if (! (peak > 0.0005f))
        return "-INF";
    const float db = juce::jlimit (-60.0f, 0.0f, 20.0f * std::log10 (peak));
    return juce::String (db, 1);
}

juce::String fitName (const juce::String& name, const juce::Font& font, float wMax)
{
    if (font.getStringWidthFloat (name) <= wMax)
        return name;
    auto cut = name;
    // Drops one character at a time, measuring with the dots included. At least one character is
    // kept, so the result can still be wider than wMax when the space is very small.
    while (cut.length() >= 2 && font.getStringWidthFloat (cut + "...") > wMax)
        cut = cut.dropLastCharacters (1);
    return cut + "...";
}

// Checks the whole text by hand before converting, because strtod alone would also take leading
// spaces, hex, "inf" and "nan", and would stop quietly at trailing letters. "5." and ".5" pass;
// "." and "2e" do not.
std::optional<double> parseDecimal (const juce::String& text)
{
    const auto s = text.toStdString();
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    size_t digits = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9')
        ++i, ++digits;
    if (i < s.size() && s[i] == '.')
    {
        ++i;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++digits;
    }
    if (digits == 0)
        return std::nullopt;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t expDigits = 0;
        while (i < s.size() && s[i] >= '0' && s[i] <= '9')
            ++i, ++expDigits;
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != s.size())
        return std::nullopt;

    const double value = std::strtod (s.c_str(), nullptr);
    // Well-formed text can still overflow: "1e999" becomes infinity and is refused here.
    if (! std::isfinite (value))
        return std::nullopt;
    return value;
}

std::optional<float> readTypedValue (const juce::String& text, int kind)
{
    auto s = text.trim();
    if (kind == texKindSemitones)
    {
        // Signs and the unit are stripped, so "-3 ST", "3" and "+3" mean the same drop: 3 / 7 *
        // 100, about 42.9. Drops beyond 7 are capped.
        s = s.removeCharacters (" STst-+");
        const auto n = parseDecimal (s);
        if (! n)
            return std::nullopt;
        const double drop = juce::jmin (7.0, std::abs (*n));
        return (float) (drop / 7.0 * 100.0);
    }

    s = s.removeCharacters (" %");
    const auto n = parseDecimal (s);
    if (! n)
        return std::nullopt;
    // Out-of-range numbers are clamped, not refused: "150 %" gives 100 and "-5" gives 0.
    return (float) juce::jlimit (0.0, 100.0, *n);
}

// Gives text that readTypedValue accepts. Semitones appear without a sign: 42.9 gives "3", which
// reads back as the same notch.
juce::String entryText (float value, int kind)
{
    if (kind == texKindSemitones)
        return juce::String (roundHalfAway (value / 100.0f * 7.0f));
    return juce::String (roundHalfAway (value));
}

EntryPlacement entryPlacement (int slot, juce::Rectangle<int> box) noexcept
{
    // The two bloom slots get a fixed 84 by 26 entry centred on the box, whatever the box's size.
    // The others grow their own box by 2 pixels at the sides and 1 above and below.
    if (slot == 10 || slot == 11)
        return { { box.getX() + box.getWidth() / 2 - 42, box.getY() + box.getHeight() / 2 - 13, 84, 26 }, 15.0f };
    return { { box.getX() - 2, box.getY() - 1, juce::jmax (0, box.getWidth() + 4), juce::jmax (0, box.getHeight() + 2) },
             11.0f };
}

// Indexed by slot, so the order must follow kRailSlotOf. The empty entry holds the place of slot
// 9, and tipAt skips it by its empty title.
const std::array<Tip, TextureHitRecords::numSlots> kSliderTips { {
    { "SWELL", "Slow-attack volume swell on every note. At 0 the signal stays punchy and immediate; higher values fade each hit in like reversed tape." },
    { "CRUNCH", "Cassette preamp drive. This is the core lo-fi grit of the engine, from a gentle warmth up to a saturated crunch." },
    { "DARKNESS", "Warm high-shelf cut. Rolls the top end off so the texture sits behind the mix instead of on top of it." },
    { "WARP", "Vintage chorus. Detunes and widens the signal for tape-style wobble and movement." },
    { "PITCH", "Drops the pitch, stepped from 0 to -7 semitones. It snaps to each notch so the drop stays in key." },
    { "MANUAL", "Flanger sweep centre: where in the spectrum the comb sits. Drag for the classic manual jet sweep." },
    { "DEPTH", "Flanger sweep width. How far the comb travels either side of MANUAL; at 0 it holds still." },
    { "RATE", "Flanger LFO speed, 0.1 Hz to 8 Hz. Slow for long swells, fast for a warbling metallic shimmer." },
    { "MIX", "Dry/wet balance for the texture engine." },
    { "", "" },
    { "BLOOM AMOUNT", "Amount of the bowed pad layer. At 0 the bloom is silent; higher values swell a lush sustained pad under the signal." },
    { "BLOOM DRIFT", "Character of the bow. Low is tight and focused; high loosens it into organic drift and detune." },
    { "RES", "Flanger resonance. Low is a subtle sweep; high feeds the comb back on itself for a metallic jet." },
} };

const std::array<Tip, 3> kTrioTips { {
    { "RANDOMIZE", "Randomise the texture engine only. No other engine is touched." },
    { "RESET", "Return the texture engine to its defaults. No other engine is touched." },
    { "GESTURE", "Records up to 10 seconds of your control moves and loops them back. Click to arm, click again to play. Right-click clears it." },
} };

// Tests areas in the same order as mouseDown, so the tip names what a press would reach, except
// that value boxes have no tip of their own. It falls back to a general tip, so the caller has
// text for any point.
Tip tipAt (const TextureHitRecords& r, juce::Point<int> p, bool drawerOpen, juce::Rectangle<int> drawerArea) noexcept
{
    if (drawerOpen && drawerArea.contains (p))
        return { "PRESET LIST", "Double-click a preset to load it. Click anywhere outside the list to close it." };
    if (r.randomArea.contains (p))
        return kTrioTips[0];
    if (r.resetArea.contains (p))
        return kTrioTips[1];
    if (r.gestureArea.contains (p))
        return kTrioTips[2];
    if (r.presetPrevArea.contains (p))
        return { "PREVIOUS PRESET", "Loads the previous texture preset in the list." };
    if (r.presetNextArea.contains (p))
        return { "NEXT PRESET", "Loads the next texture preset in the list." };
    if (r.presetNameArea.contains (p))
        return { "PRESET", "The loaded texture preset and where it sits in the library. Click the name to browse them all; the arrows step through one at a time." };
    switch (hitTransport (p))
    {
        case transportLeftReel:
            return { "RATE (LEFT REEL)", "Grab the reel and drag up or down to set the flanger LFO speed, 0.1 Hz to 8 Hz. The reels spin faster as you raise it. Same parameter as the RATE bar." };
        case transportRightReel:
            return { "DRIFT (RIGHT REEL)", "Grab the reel and drag up or down to set the bloom drift. The ghost tape separates from the main path as you raise it. Same parameter as the DRIFT bar." };
        case transportHeads:
            return { "MANUAL (HEAD STACK)", "Grab the heads and drag up or down to move the flanger comb centre. The lit head slides across the stack. Same parameter as the MANUAL bar." };
        default: break;
    }
    for (int i = 0; i < TextureHitRecords::numSlots; ++i)
    {
        const auto& rail = r.rails[(size_t) i];
        const auto& tip = kSliderTips[(size_t) i];
        if (rail.paramId == nullptr || *tip.title == 0)
            continue;
        const auto area = i == kMixSlot ? widenedMix (rail.hitArea) : rail.hitArea;
        if (area.contains (p))
            return tip;
    }
    return { "TEXTURE ENGINE", "Hover any control for info." };
}

// Nothing lights while the drawer is open, even outside it, because a press there only closes the
// drawer.
int hoverTransportAt (juce::Point<int> p, bool drawerOpen) noexcept
{
    return drawerOpen ? transportNone : hitTransport (p);
}
}
