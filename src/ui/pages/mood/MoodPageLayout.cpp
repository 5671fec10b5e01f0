/*
 * Turns a page rectangle and a mode into bounds for the MOOD and CHOP widgets, then applies them.
 * layoutMoodPage is plain arithmetic that touches no component. applyMoodPageLayout takes its
 * result and hides, places, shows and stacks the widgets, ending with applyMoodVisualiserLayout,
 * which can also run alone. The mode travels inside the layout, so both steps use the same one.
 * Run configureMoodWidgets before applying a layout, because the visualiser's pattern caption
 * copies the accent set there.
 */
#include "ui/pages/mood/MoodPageLayout.h"

#include "ui/pages/mood/MoodWidgets.h"

#include <algorithm>

namespace lm
{
namespace
{
// Integer division rounded toward minus infinity.
int floorDiv (int a, int b) noexcept
{
    // C++ division truncates toward zero, so -7 / 4 gives -1; the remainder and the differing
    // signs then lower it to -2.
    const int q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

void place (juce::Component* c, juce::Rectangle<int> bounds)
{
    if (c != nullptr)
        c->setBounds (bounds);
}

void show (juce::Component* c, bool visible)
{
    if (c != nullptr)
        c->setVisible (visible);
}

// Raises c to just beneath `under` when the two are siblings, otherwise to the very front without
// taking keyboard focus. Successive calls therefore stack upward: a later widget ends above an
// earlier one.
void bringForward (juce::Component* c, juce::Component* under)
{
    if (c == nullptr)
        return;
    if (under != nullptr && under->getParentComponent() == c->getParentComponent())
        c->toBehind (under);
    else
        c->toFront (false);
}
}

// Position and size are truncated separately, so the right edge can fall short: x 10.6 with width
// 20.6 becomes 10 and 20, ending at 30 rather than 31.
juce::Rectangle<int> pageLayoutRect (juce::Rectangle<float> r) noexcept
{
    return { (int) r.getX(), (int) r.getY(), (int) r.getWidth(), (int) r.getHeight() };
}

void placeSinglePage (juce::Component& page, juce::Rectangle<int> R, const std::vector<juce::Component*>& hiddenMirrors)
{
    for (auto* mirror : hiddenMirrors)
        show (mirror, false);
    page.setBounds (R);
    page.setVisible (true);
}

MoodPageLayout layoutMoodPage (juce::Rectangle<int> R, bool chop)
{
    const int x = R.getX(), y = R.getY(), w = R.getWidth(), h = R.getHeight();
    MoodPageLayout l;
    l.chop = chop;

    // A 1000 × 600 page at the origin gives k = 268, J = 559, T = 405, c0 = 571, f = 176, P = 78,
    // PH = 96, A = 118 and q = 53.
    l.k = (int) (0.448f * (float) h);   // products with a fraction in single precision, truncated
    l.m = y + l.k;
    l.J = (int) ((float) (w - 36) * 0.58f);
    l.T = w - l.J - 36;
    l.c0 = x + 12 + l.J;
    if (w < 478)
        l.f = 118;
    else
    {
        // g is the space left of the centred 150-wide mode bar. A fader starting at 12 and g - 46
        // wide stops 34 short of that bar. The limits join without a jump: w = 478 gives g = 164
        // and f = 118, and g = 222 gives f = 176.
        const int g = (w - 150) / 2;
        l.f = g < 222 ? g - 46 : 176;
    }
    l.P = l.T < 208 ? 52 : std::min (l.T / 4, 78);
    l.PH = (int) ((float) l.P * 1.24f);
    // Z is the height below m less the knob. From Z = 245 on, the tail block absorbs the spare
    // height and the knobs end 38 above the page bottom; below that, A stays at 118 and the knobs
    // no longer follow the bottom edge.
    const int Z = h - l.PH - l.k;
    l.A = Z >= 245 ? Z - 126 : 118;
    // Centres a knob under its tail control: a quarter of T - 34 is half a control's width, less
    // half the knob. With T = 405 that is 92 - 39 = 53. The floor division keeps the rounding
    // direction the same when T is under 34.
    l.q = floorDiv (l.T - 34, 4) - l.P / 2;

    const int m = l.m, c0 = l.c0, T = l.T, A = l.A, q = l.q, P = l.P, half = (T - 34) / 2;

    l.visualizer = R;
    l.modeBar = { x + w / 2 - 75, m + 5, 150, 22 };
    l.wetModeBar = { c0 + 24, m + 46, T - 24, 26 };
    l.tailTime = { c0 + 24, m + 80, half, A - 22 };
    l.tailAmount = { c0 + 34 + half, m + 80, half, A - 22 };
    l.leftKnob = { c0 + 24 + q, m + A + 88, P, l.PH };
    l.leftCaption = { c0 + 18 + q, m + A + 73, P + 12, 14 };
    l.rightKnob = { c0 + 34 + half + q, m + A + 88, P, l.PH };
    l.rightCaption = { l.rightKnob.getX() - 6, m + A + 73, P + 12, 14 };
    l.actionButtons = { x + w - 258, y + 12, 232, 30 };
    l.presetBar = { x + 10, y + 12, 360, 298 };
    l.mixFader = { x + 12, m + 5, l.f, 22 };

    // The visualiser fills R, so these values are measured from its corner: they use k where the
    // page bounds use m, and leave out x and y.
    auto& v = l.visualiserInputs;
    v.point = { l.k + 42, l.J / 2 + 12 };
    v.panelLeft = l.J + 18;
    v.panelTop = l.k + 34;
    v.panelBottom = h - 16;

    if (! chop)
    {
        l.toneFader = { x + w - l.f - 12, m + 5, l.f, 22 };
        l.G = std::max ((int) ((float) (h - l.k - 88) * 0.56f), 92);
        l.grainLane = { x + 26, m + 60, l.J - 28, l.G };
        l.Y = m + l.G + 72;
        // Four controls and three gaps of 10 share the grain lane's width, J - 28, hence (J - 58)
        // / 4. J = 559 gives 125, and the last control ends at 556, one unit before the lane does.
        l.W = (l.J - 58) / 4;
        const int room = y + h - 16 - l.Y;
        // Leaves 10 free below the controls until their height would drop under 66, which is then
        // kept. In the 600-high example room is 108 and H is 98.
        l.H = room >= 77 ? room - 10 : 66;
        l.pitchCtl = { x + 26, l.Y, l.W, l.H };
        l.shapeCtl = { x + l.W + 36, l.Y, l.W, l.H };
        l.spreadCtl = { x + 2 * l.W + 46, l.Y, l.W, l.H };
        l.dirCtl = { x + 3 * l.W + 56, l.Y, l.W, l.H };

        v.grainsCaption = "GRAINS";
        v.panelRight = w - 6;
    }
    else
    {
        // Shares its right edge with the MOOD tone fader but starts 50 later, which leaves room
        // for the caption at patternCaptionPos.
        l.patternBar = { x + w - l.f + 38, m + 5, l.f - 50, 22 };
        l.gridBar = { x + 84, m + 44, l.J - 86, 26 };
        l.voiceModule = { x + 24, y + h - 119, l.J - 24, 91 };
        // D is the height for the six faders, from m + 78 to 10 above the voice module. The test
        // on the next line is D >= 132, six rows of the minimum 22. A page 800 high has k = 358
        // and D = 235, so L is capped at 34 and FH is 26.
        l.D = h - l.k - 207;
        l.L = (h - l.k - 339 >= 0) ? std::min (l.D / 6, 34) : 22;
        l.FH = l.L < 22 ? 18 : std::min (l.L, 30) - 4;
        // Centres the rows in D: with D = 235 and L = 34, the spare 31 puts 15 above the first
        // row. When D is under 132 the difference is negative and the rows spill over both ends of
        // the band equally, give or take rounding.
        l.Y0 = (l.D - 6 * l.L) / 2 + m + 78;
        for (int i = 0; i < 6; ++i)
            l.chopFaders[(size_t) i] = { x + 26, l.Y0 + i * l.L, l.J - 28, l.FH };

        v.gridCaption = "GRID";
        v.gridCaptionPos = { 26, l.k + 50 };
        v.gridCaptionWidth = 50;
        v.patternCaption = "PATTERN";
        v.patternCaptionPos = { w - l.f - 12, l.k + 10 };
    }
    return l;
}

// Widgets that already have this effect are left alone, so repeating a call changes nothing. JUCE
// components don't own their effect, so the filter must outlive its use here; pass null before
// destroying it.
void setMoodWidgetsEffect (MoodPageWidgets& wd, juce::ImageEffectFilter* effect)
{
    std::vector<juce::Component*> drawn { wd.visualizer, wd.modeBar, wd.wetModeBar, wd.gridBar, wd.patternBar,
                                          wd.actionButtons, wd.presetBar, wd.grainLane, wd.pitchCtl, wd.shapeCtl,
                                          wd.spreadCtl, wd.dirCtl, wd.tailTimeCtl, wd.tailAmtCtl, wd.voiceModule,
                                          wd.moodMixFader, wd.moodToneFader, wd.chopMixFader };
    for (auto* fader : wd.chopFaders)
        drawn.push_back (fader);
    for (auto* c : drawn)
        if (c != nullptr && c->getComponentEffect() != effect)
            c->setComponentEffect (effect);
}

void applyMoodPageLayout (const MoodPageLayout& l, MoodPageWidgets& wd)
{
    const bool chop = l.chop;

    // The widgets of one mode only.
    std::vector<juce::Component*> moodOnly { wd.moodMixFader, wd.moodToneFader, wd.grainLane, wd.pitchCtl, wd.shapeCtl,
                                             wd.spreadCtl, wd.dirCtl, wd.moodDampKnob, wd.moodWidthKnob,
                                             wd.moodDampLabel, wd.moodWidthLabel };
    std::vector<juce::Component*> chopOnly { wd.chopMixFader, wd.patternBar, wd.gridBar, wd.voiceModule,
                                             wd.chopDampKnob, wd.chopWidthKnob, wd.chopDampLabel, wd.chopWidthLabel };
    for (auto* fader : wd.chopFaders)
        chopOnly.push_back (fader);

    // The other mode's widgets are hidden before the current ones are placed and shown. They keep
    // their old bounds, since the layout holds empty rectangles for them.
    for (auto* c : chop ? moodOnly : chopOnly)
        show (c, false);
    for (auto* mirror : wd.mirrors)
        show (mirror, false);

    // Both modes.
    auto* leftKnob = chop ? wd.chopDampKnob : wd.moodDampKnob;
    auto* rightKnob = chop ? wd.chopWidthKnob : wd.moodWidthKnob;
    auto* leftLabel = chop ? wd.chopDampLabel : wd.moodDampLabel;
    auto* rightLabel = chop ? wd.chopWidthLabel : wd.moodWidthLabel;
    auto* mixFader = chop ? wd.chopMixFader : wd.moodMixFader;

    place (wd.visualizer, l.visualizer);
    place (wd.modeBar, l.modeBar);
    place (wd.wetModeBar, l.wetModeBar);
    place (wd.tailTimeCtl, l.tailTime);
    place (wd.tailAmtCtl, l.tailAmount);
    place (leftKnob, l.leftKnob);
    place (leftLabel, l.leftCaption);
    place (rightKnob, l.rightKnob);
    place (rightLabel, l.rightCaption);
    place (wd.actionButtons, l.actionButtons);
    // The name dialog enlarges the bar; it keeps those bounds while open.
    if (wd.presetBar != nullptr && ! wd.presetBar->nameDialogOpen)
        wd.presetBar->setBounds (l.presetBar);
    place (mixFader, l.mixFader);
    // A caption is 6 wider than its knob on both sides, so centred text lines up with the knob's
    // middle.
    for (auto* label : { leftLabel, rightLabel })
        if (label != nullptr)
            label->setJustificationType (juce::Justification::centred);

    if (! chop)
    {
        place (wd.moodToneFader, l.toneFader);
        place (wd.grainLane, l.grainLane);
        place (wd.pitchCtl, l.pitchCtl);
        place (wd.shapeCtl, l.shapeCtl);
        place (wd.spreadCtl, l.spreadCtl);
        place (wd.dirCtl, l.dirCtl);
    }
    else
    {
        place (wd.patternBar, l.patternBar);
        place (wd.gridBar, l.gridBar);
        place (wd.voiceModule, l.voiceModule);
        for (size_t i = 0; i < wd.chopFaders.size(); ++i)
            place (wd.chopFaders[i], l.chopFaders[i]);
    }

    // The casts give the braced list one element type. Showing a hidden preset bar also starts its
    // repaint timer, through visibilityChanged.
    for (auto* c : { (juce::Component*) wd.visualizer, (juce::Component*) wd.modeBar, (juce::Component*) wd.wetModeBar,
                     (juce::Component*) wd.tailTimeCtl, (juce::Component*) wd.tailAmtCtl, leftKnob, rightKnob,
                     (juce::Component*) leftLabel, (juce::Component*) rightLabel,
                     (juce::Component*) wd.actionButtons, (juce::Component*) wd.presetBar })
        show (c, true);
    for (auto* c : chop ? chopOnly : moodOnly)
        show (c, true);

    // Stacking: the icons and the preset bar above the visualiser (the editor
    // adds the visualiser after the icons), the mode bar in front, then
    // faders, mini controls, knobs and captions.
    bringForward (wd.actionButtons, wd.stackUnder);
    bringForward (wd.presetBar, wd.stackUnder);
    bringForward (wd.modeBar, wd.stackUnder);
    std::vector<juce::Component*> front { mixFader };
    if (! chop)
        front.insert (front.end(), { wd.moodToneFader, wd.pitchCtl, wd.shapeCtl, wd.spreadCtl, wd.dirCtl });
    else
        front.insert (front.end(), wd.chopFaders.begin(), wd.chopFaders.end());
    front.insert (front.end(), { wd.tailTimeCtl, wd.tailAmtCtl, leftKnob, rightKnob, leftLabel, rightLabel });
    // Order matters here: the last entry, the right caption, ends on top of the others in this
    // list.
    for (auto* c : front)
        bringForward (c, wd.stackUnder);

    applyMoodVisualiserLayout (l, wd);
}

void applyMoodVisualiserLayout (const MoodPageLayout& l, MoodPageWidgets& wd)
{
    const bool chop = l.chop;
    place (wd.visualizer, l.visualizer);
    // The visualiser's layout inputs.
    if (auto* vis = wd.visualizer)
    {
        const auto& in = l.visualiserInputs;
        // The captions are written in both modes, so the empty strings clear what the other mode
        // left behind.
        vis->grainsCaption = in.grainsCaption;
        vis->gridCaption = in.gridCaption;
        vis->patternCaption = in.patternCaption;
        vis->layoutReady = true;
        vis->layoutPoint = in.point;
        vis->panelLeft = in.panelLeft;
        vis->panelTop = in.panelTop;
        vis->panelBottom = in.panelBottom;
        if (! chop)
            vis->panelRight = in.panelRight;
        else
        {
            vis->gridCaptionPos = in.gridCaptionPos;
            vis->gridCaptionWidth = in.gridCaptionWidth;
            vis->patternCaptionPos = in.patternCaptionPos;
            if (wd.patternBar != nullptr)
                vis->patternCaptionColour = wd.patternBar->accent;
        }
        vis->chopMode = chop;
        // The assignments above are to plain fields, which trigger no redraw by themselves.
        vis->repaint();
    }
}
// Sets fixed looks and labels without touching bounds or parameters. The pattern bar works as a
// stepper, with arrows on either side of a middle label that starts selected, and it has its own
// accent, so it is left out of the shared accent loop at the end.
void configureMoodWidgets (MoodPageWidgets& w)
{
    for (auto* fader : { w.moodMixFader, w.chopMixFader, w.moodToneFader })
        if (fader != nullptr)
        {
            fader->captionWidth = 46;
            fader->captionRight = true;
            fader->captionFontSize = 10.2f;
        }
    if (w.moodToneFader != nullptr)
        w.moodToneFader->wideValue = true;
    for (auto* fader : w.chopFaders)
        if (fader != nullptr)
        {
            fader->captionWidth = 78;
            fader->captionFontSize = 11.4f;
        }

    const juce::Colour moodAccent { 0xff7eacff };   // the MOOD colour brightened by 0.45
    if (w.wetModeBar != nullptr)
        w.wetModeBar->items = { "REVERB", "DELAY", "PITCH" };
    if (w.modeBar != nullptr)
        w.modeBar->items = { "MOOD", "CHOP" };
    if (w.gridBar != nullptr)
        w.gridBar->items = { "1/4", "1/8", "1/8T", "1/16" };
    if (w.patternBar != nullptr)
    {
        w.patternBar->items = { juce::String::charToString (0x25c4), "1/16", juce::String::charToString (0x25ba) };
        w.patternBar->selected = 1;
        w.patternBar->accent = juce::Colour (0xffffcc66);
    }
    for (auto* bar : { w.wetModeBar, w.modeBar, w.gridBar })
        if (bar != nullptr)
            bar->accent = moodAccent;
}

// Passes the address of the caller's object rather than a copy, so the context must stay alive and
// in place while the widgets use it. The mini controls are cast to their common base to share one
// loop.
void setMoodWidgetsContext (MoodPageWidgets& w, MoodPageContext& context)
{
    if (w.visualizer != nullptr)
        w.visualizer->setContext (&context);
    if (w.grainLane != nullptr)
        w.grainLane->setContext (&context);
    if (w.voiceModule != nullptr)
        w.voiceModule->setContext (&context);
    for (MoodMiniCtl* c : { (MoodMiniCtl*) w.pitchCtl, (MoodMiniCtl*) w.shapeCtl, (MoodMiniCtl*) w.spreadCtl, (MoodMiniCtl*) w.dirCtl,
                            (MoodMiniCtl*) w.tailTimeCtl, (MoodMiniCtl*) w.tailAmtCtl })
        if (c != nullptr)
            c->setContext (&context);
    for (auto* f : { w.moodMixFader, w.moodToneFader, w.chopMixFader })
        if (f != nullptr)
            f->setContext (&context);
    for (auto* f : w.chopFaders)
        if (f != nullptr)
            f->setContext (&context);
}
}
