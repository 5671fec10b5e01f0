/*
 * Turns a pointer position on the page into a hover key, and a hover key into the title and body
 * of a help text. The two functions share no state: the key string is the only link between them,
 * so a key the hit test produces needs a matching row in the tables, or a branch of its own in the
 * lookup. The hit test asks the zones in a fixed order and the first match names the key, while
 * the row, action and mode indices are found separately from it. The lookup also takes the mode,
 * because two faders change their meaning with it.
 */
#include "ui/pages/diffusion/DiffusionHelp.h"

#include <algorithm>

namespace lm::diffpage
{
namespace
{
    // One help text. The pointers refer to string literals, which live as long as the program, so
    // nothing here owns or frees them.
    struct TipRow
    {
        const char* key;
        const char* title;
        const char* body;
    };

    // Columns 2 and 4 change meaning with the mode.
    const TipRow preByMode[3] = {
        { "pre", "PRE", "Pre-delay: silence between the dry signal and the first reflection. Use it to keep a vocal or drum clear in front of the reverb." },
        { "pre", "RATE", "How fast STORM ducks and swells the tail. Higher values pump faster against what you play." },
        { "pre", "REGEN", "How much of the reversed tail is fed back in, building longer, denser swells before each hit." },
    };
    // Indexed by mode like the table above, in the order of the "mode0" to "mode2" rows: index 1
    // gives DRAMA, which belongs to STORM.
    const TipRow dampByMode[3] = {
        { "damp", "DAMP", "Absorption. Higher values eat the highs and shorten late reflections, for a darker, softer tail." },
        { "damp", "DRAMA", "Depth of the STORM ducking. Higher values pull the tail further down while you play, so it surges harder in the gaps." },
        { "damp", "CHAOS", "How scrambled the reversed tail becomes. Higher values break the swell into a more unpredictable rush." },
    };

    // Searched from the top by key, so order matters only if a key appears twice, when the first
    // row wins. "pre" and "damp" are absent because tipFor answers them from the tables by mode.
    const TipRow tips[] = {
        { "shape", "SHAPE", "Character of the diffusion - low is a wide, flat room with distinct early reflections, high is a narrow, tall space that washes out instantly. Also reshapes the DIFF FIELD box." },
        { "size", "SIZE", "How large the space is. Bigger rooms take longer for reflections to return, stretching the whole tail." },
        { "decay", "DECAY", "How long the tail rings on. Short for rooms, long for halls and pads." },
        { "mix", "MIX", "Dry/wet balance for the diffusion engine." },
        { "viz", "DIFF FIELD", "Live hologram of the reverb: each impulse expands as a wavefront and reflects off the walls. Driven by the DIFF FADERS." },
        { "presetbar", "PRESET BAR", "The loaded diffusion preset and where it sits in the library. Click the name to browse them all; the arrows step through one at a time." },
        { "rand", "RANDOMIZE", "Randomise the diffusion engine only. No other engine is touched." },
        { "reset", "RESET", "Return the diffusion engine to its defaults. No other engine is touched." },
        { "gesture", "GESTURE", "Records up to 10 seconds of your fader moves and loops them back. Click to arm, click again to play. Right-click clears it." },
        { "mode0", "AMBIENT", "A natural, continuous reverb tail. The default character, and the cleanest of the three." },
        { "mode1", "STORM", "Ducks the tail while you play and swells it in the gaps, so the reverb surges between phrases." },
        { "mode2", "SHATTER", "Plays the tail backwards, swelling into each hit instead of decaying away from it." },
        { "infinite", "INFINITE FIELD", "Captures a slice of audio and holds it forever as a frozen bed under the dry signal." },
        { "capture", "CAPTURE", "Shows the audio currently held in the freeze buffer. It fills as the engine captures." },
        { "fieldlen", "CAPTURE LENGTH", "How much audio the freeze grabs. Click 1, 2, 4 or 8 bars." },
        { "field", "FIELD", "Level of the frozen bed in the output. At zero the capture is silent." },
        { "rain", "RAIN", "Scatters the frozen audio into falling grains instead of a solid held tone." },
        { "lofi", "LO-FI", "Degrades the frozen bed - bit-crush and sample-rate reduction for a worn, tape-like hold." },
        { "grit", "GRIT", "Vedore-R character section. Drives and colours the tail so it bites instead of sitting politely behind the mix." },
        { "drive", "DRIVE", "How hard the tail is driven. Higher values saturate the reverb for a thicker, dirtier decay." },
        { "surge", "SURGE", "Amount of dynamic swell in the grit, so the character breathes with the input instead of staying static." },
        { "sense", "SENSE", "How strongly the grit reacts to input level. Higher values make quiet passages trigger it too." },
        { "dark", "DARK", "Rolls the highs off the grit, keeping the character but taking the edge off the top end." },
        { "gate", "GATE", "Shows the grit gate opening and closing with the input, and the level it is triggering at." },
    };

    // Position is the fader's index in the layout's faderTracks, so index 2 is "pre" and index 4
    // is "damp". Reordering the tracks means reordering these.
    const char* const faderKeys[6] = { "shape", "size", "pre", "decay", "damp", "mix" };
    const char* const rowKeys[3] = { "field", "rain", "lofi" };
    const char* const gritKeys[4] = { "drive", "surge", "sense", "dark" };
}

// The caller passes the length strip and the knob rectangles separately from the layout; an index
// that stays negative means nothing of that kind was hit.
HoverHit hoverHitTest (const DiffPageLayout& l, juce::Point<float> p, juce::Rectangle<float> lengthStrip,
                       const std::array<juce::Rectangle<int>, 4>& gritKnobs)
{
    HoverHit h;
    for (int i = 0; i < 6 && h.key.isEmpty(); ++i)
        if (holds (faderHitZone (l.faderTracks[(size_t) i]), p))
            h.key = faderKeys[i];

    if (h.key.isEmpty() && holds (l.fieldView, p))
        h.key = "viz";

    // Tested even when a key is already set, so a row can be reported as hovered while another
    // zone supplies the help text.
    for (int k = 0; k < 3 && h.row < 0; ++k)
        if (holds (rowHitZone (l.infiniteRows[(size_t) k]), p))
            h.row = k;

    if (holds (l.randomizeButton, p))
        h.action = 0;
    else if (holds (l.resetButton, p))
        h.action = 1;
    if (h.key.isEmpty() && h.action >= 0)
        h.key = h.action == 0 ? "rand" : "reset";

    for (int k = 0; k < 3 && h.mode < 0; ++k)
        if (holds (l.modeButtons[(size_t) k], p))
            h.mode = k;
    // Builds the table key from the index: mode 1 becomes "mode1", the STORM row. Renaming those
    // rows breaks this link.
    if (h.key.isEmpty() && h.mode >= 0)
        h.key = "mode" + juce::String (h.mode);

    if (h.key.isEmpty() && holds (l.gestureButton, p))
        h.key = "gesture";
    if (h.key.isEmpty() && holds (l.presetBar, p))
        h.key = "presetbar";
    // A strip without width or height is skipped, so an unset rectangle can't claim the pointer.
    if (h.key.isEmpty() && lengthStrip.getWidth() > 0.0f && lengthStrip.getHeight() > 0.0f && holds (lengthStrip, p))
        h.key = "fieldlen";
    // From here the order runs from the rows and the overview to the panel around them. Asking the
    // panel first would hide their help wherever they overlap it.
    if (h.key.isEmpty() && h.row >= 0)
        h.key = rowKeys[h.row];
    if (h.key.isEmpty() && holds (l.overview, p))
        h.key = "capture";
    if (h.key.isEmpty() && holds (l.infinitePanel, p))
        h.key = "infinite";
    if (h.key.isEmpty())
    {
        // The knob rectangles are in whole units, so the position is truncated: with a knob
        // spanning 80 to 120, 119.9 becomes 119 and hits, while 120.0 misses.
        const juce::Point<int> ip ((int) p.x, (int) p.y);
        for (int k = 0; k < 4 && h.key.isEmpty(); ++k)
            if (gritKnobs[(size_t) k].contains (ip))
                h.key = gritKeys[k];
    }
    if (h.key.isEmpty() && holds (l.gateMeter, p))
        h.key = "gate";
    // Asked last, so it answers only where no knob or gate meter did.
    if (h.key.isEmpty() && holds (l.gritArea, p))
        h.key = "grit";
    return h;
}

Tip tipFor (const juce::String& key, int modeIndex)
{
    // Clamped before it indexes the three-entry tables: -1 reads entry 0 and 7 reads entry 2.
    const int mode = juce::jlimit (0, 2, modeIndex);
    if (key == "pre")
        return { preByMode[mode].title, preByMode[mode].body };
    if (key == "damp")
        return { dampByMode[mode].title, dampByMode[mode].body };
    for (const auto& row : tips)
        if (key == row.key)
            return { row.title, row.body };
    // Reached by an empty key, when the pointer is over no known zone, and by a key without a row.
    return { "DIFFUSION ENGINE", "Hover any control for info." };
}
}
