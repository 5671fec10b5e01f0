/*
 * Turns the page size and a pointer position into rows, buttons, keys, handles and values, and
 * picks the detection display's texts. The functions work from their arguments and the shared
 * tables and keep no state, so they can be called in any order. The index hit tests answer -1 for
 * a miss, while pickHandle answers 0. The pad and keyboard numbers are written out again in the
 * painting code, so an offset changed here has to change there too.
 */
#include "ui/pages/harmonic/HarmonicLayout.h"
#include "ui/pages/harmonic/HarmonicPageTables.h"

#include <cmath>

namespace lm::harm
{
int rowHeight (int H) noexcept
{
    // Both laws meet at H 482, where (482 - 300) / 7 is exactly 26, so the rows don't jump. The
    // cap of 36 is reached at H 552.
    return H < 482 ? 26 : juce::jmin ((H - 300) / 7, 36);
}

int sliderHitTest (int H, int x, int y) noexcept
{
    if (x < 14 || x >= 190)
        return -1;
    const int rh = rowHeight (H);
    // Neighbouring bands overlap by 4 units. With rh 26, row 0 covers 70 to 99 and row 1 starts at
    // 96, so y 97 gives row 0.
    for (int i = 0; i < 8; ++i)
        if (y >= 70 + i * rh && y < 74 + (i + 1) * rh)
            return i;
    return -1;
}

int sliderPressRow (int H, float x, float y) noexcept
{
    if (x > 185.0f)
        return -1;
    const int rh = rowHeight (H);
    for (int i = 0; i < 8; ++i)
        if (y > (float) (70 + i * rh) && y < (float) (74 + (i + 1) * rh))
            return i;
    return -1;
}

float sliderValueAt (float x) noexcept
{
    return juce::jlimit (0.0f, 1.0f, (x - 12.0f) / 165.0f);
}

float sliderFineValue (float startValue, float startX, float x) noexcept
{
    // Measured from the anchor, not from the last position, so returning to startX restores
    // startValue. From 0.5, a drag of 66 units adds 0.1.
    return juce::jlimit (0.0f, 1.0f, startValue + (x - startX) / 165.0f * 0.25f);
}

juce::Rectangle<int> menuBtnRect (int W, int H, int button, const std::array<int, 3>& w) noexcept
{
    const int R = w[0], E = w[1], G = w[2];
    switch (button)
    {
        // Laid out from the right: GESTURE ends at W - 24, and the lefts and widths leave 5 units
        // between neighbours.
        case 0: return { W - R - E - G - 77, H - 292, R + 10, 24 };
        case 1: return { W - E - G - 62, H - 292, E + 10, 24 };
        case 2: return { W - G - 47, H - 292, G + 23, 24 };
        // An unknown index gives an empty rectangle, which contains no point.
        default: return {};
    }
}

int menuBtnHitTest (int W, int H, int x, int y, const std::array<int, 3>& w) noexcept
{
    for (int i = 0; i < 3; ++i)
        if (menuBtnRect (W, H, i, w).contains (x, y))
            return i;
    return -1;
}

juce::Point<float> padToScreen (int W, int H, float p, float d) noexcept
{
    p = juce::jlimit (0.0f, 1.0f, p);
    d = juce::jlimit (0.0f, 1.0f, d);
    // Depth grows upwards while y grows downwards: d 1 lies at H - 252 and d 0 at H - 136.
    return { 16.0f + p * (float) (W - 32), (float) (H - 252) + (1.0f - d) * 116.0f };
}

juce::Point<float> screenToPad (int W, int H, float x, float y) noexcept
{
    // The divisor stays at least 1, so a page 32 units wide or less can't divide by zero.
    const float p = (x - 16.0f) / (float) juce::jmax (1, W - 32);
    const float d = 1.0f - (y - (float) (H - 252)) / 116.0f;
    return { juce::jlimit (0.0f, 1.0f, p), juce::jlimit (0.0f, 1.0f, d) };
}

bool inPad (int W, int H, int x, int y) noexcept
{
    // Reaches 2 units past the area padToScreen maps to, on each side; screenToPad clamps presses
    // in that rim.
    return x >= 14 && x < W - 14 && y >= H - 254 && y < H - 134;
}

MotionHandles motionHandles (int W, int H, int shape, float widthParam, float heightParam, float theta,
                             float P, float D) noexcept
{
    // 16 screen units as a fraction of the pad's width, the least half extent, so the handles stay
    // apart on a tiny path. At W 432 it is 0.04.
    const float m = 16.0f / (float) juce::jmax (1, W - 32);
    const float rwh = juce::jmax (m, widthParam / 200.0f);
    const float rhh = shape == 2 ? m : juce::jmax (m, heightParam / 200.0f);
    const float c = std::cos (theta), s = std::sin (theta);
    // The floor of 0.18965517 is 22 units of the pad's 116 unit height.
    const float a = juce::jmax (0.18965517f, 0.62f * rhh);

    MotionHandles h;
    // The rotation happens in pad fractions, before padToScreen stretches them to the page, and
    // the clamp there holds a handle at the pad's edge when the path runs past it.
    h.width = padToScreen (W, H, P + rwh * c, D + rwh * s);
    h.height = padToScreen (W, H, P - rhh * s, D + rhh * c);
    h.angle = padToScreen (W, H, P + 0.62f * rwh * c - a * s, D + 0.62f * rwh * s + a * c);
    h.angleOffset = std::atan2 (a, 0.62f * rwh);
    return h;
}

int pickHandle (const MotionHandles& h, int shape, juce::Point<float> at) noexcept
{
    // A squared distance: a handle can be taken from up to 15 units away.
    float best = 225.0f;
    int target = 0;
    auto test = [&] (juce::Point<float> q, int code, bool first)
    {
        const float d2 = (q.x - at.x) * (q.x - at.x) + (q.y - at.y) * (q.y - at.y);
        // A distance of exactly 15 still counts until something is taken. After that a handle must
        // be strictly nearer, so ties go to the one tested earlier.
        if (first ? d2 <= best : d2 < best)
        {
            best = d2;
            target = code;
        }
    };
    test (h.angle, dragAngleHandle, true);
    if (shape != 2)
        test (h.height, dragHeightHandle, target == 0);
    test (h.width, dragWidthHandle, target == 0);
    return target;
}

int pickerKeyAt (juce::Rectangle<float> area, juce::Point<int> p) noexcept
{
    const float x = area.getX(), y = area.getY();
    const float kw = (area.getWidth() - 16.0f) / 7.0f, x0 = x + 8.0f;
    // Black keys are tested first because they lie over the upper part of the white ones.
    if (p.y >= (int) (y + 22.0f) && p.y < (int) (y + 65.0f))
        for (int j = 0; j < 5; ++j)
        {
            const float bw = 0.6f * kw;
            const float bx = x0 + (float) lmBlackOff[(size_t) j] * kw - 0.3f * kw + 0.5f * kw;
            if (p.x >= (int) bx && p.x < (int) (bx + bw))
                return kHarmBlackKeys[(size_t) j];
        }
    if (p.y >= (int) (y + 22.0f) && p.y < (int) (y + 97.0f))
        for (int i = 0; i < 7; ++i)
        {
            const float kx = x0 + (float) i * kw;
            if (p.x >= (int) (kx + 1.0f) && p.x < (int) (kx + kw - 1.0f))
                return kHarmWhiteKeys[(size_t) i];
        }
    return -1;
}

int pickerScaleRowAt (juce::Rectangle<float> area, juce::Point<int> p) noexcept
{
    const float x = area.getX(), y = area.getY(), w = area.getWidth();
    if (p.x < (int) (x + 10.0f) || p.x >= (int) (x + w - 10.0f))
        return -1;
    for (int i = 0; i < 5; ++i)
        if (p.y >= (int) (y + 125.0f + 39.0f * (float) i) && p.y < (int) (y + 161.0f + 39.0f * (float) i))
            return i;
    return -1;
}

int keyboardKeyAt (int W, int H, int x, int y) noexcept
{
    if (y < H - 99 || y >= H - 14)
        return -1;
    const float kw = (float) (W - 28) / 7.0f;
    // Below H - 50 only white keys remain, so the black ones are skipped there.
    if (y < H - 50)
        for (int j = 0; j < 5; ++j)
        {
            const float bw = 0.6f * kw;
            const float bx = 14.0f + (float) lmBlackOff[(size_t) j] * kw - 0.3f * kw + 0.5f * kw;
            if (x >= (int) bx && x < (int) (bx + bw))
                return kHarmBlackKeys[(size_t) j];
        }
    for (int i = 0; i < 7; ++i)
    {
        const float kx = 14.0f + (float) i * kw;
        if (x >= (int) (kx + 1.0f) && x < (int) (kx + kw - 1.0f))
            return kHarmWhiteKeys[(size_t) i];
    }
    return -1;
}

float knobDragValue (float startValue, int startY, int y) noexcept
{
    return juce::jlimit (0.0f, 1.0f, startValue + (float) (startY - y) / 160.0f);
}

int wheelStep (int current, int d, int count) noexcept
{
    // The remainder keeps the sign of a negative number, hence the added count: from 0 with d 1
    // and count 5, -1 becomes 4. A count of 0 would divide by zero.
    return (((current - d) % count) + count) % count;
}

bool cubeVisible (int j, float density) noexcept
{
    // Four lit cubes show at density 0 and all eight from 0.5. At 0.25 there are six lit and one
    // dark.
    if (j < 8)
        return j < 4 + juce::jmin ((int) std::floor (8.0f * density), 4);
    return j < 8 + juce::jmin ((int) std::floor (6.0f * density), 3);
}

int textureListX (float itemCentreX, int W) noexcept
{
    const int a = (int) (itemCentreX - 163.0f);
    // The left edge stays between 16 and W - 350; on pages narrower than 366 it is 16.
    return a >= 16 ? juce::jmin (a, juce::jmax (W, 366) - 350) : 16;
}

juce::String detectMainText (DetectState state, float level, float elapsed, float t, int key, int scale)
{
    switch (state)
    {
        case DetectState::Listening:
            if (level < 0.02f && elapsed > 1.5f)
                return "WAITING FOR AUDIO - HIT PLAY";
            // Cycles through one, two and three dots; the second remainder keeps the count in
            // range for a negative t.
            return "LISTENING" + juce::String::repeatedString (".", ((int) (3.0f * t) % 3 + 3) % 3 + 1);
        case DetectState::Heard:
            return juce::String ("HEARD  ") + kHarmNoteNames[(size_t) juce::jlimit (0, 11, key)] + " "
                   + lmScaleNames[(size_t) juce::jlimit (0, 4, scale)];
        case DetectState::NoClearKey:
            return "NO CLEAR KEY - PICK ONE BELOW";
        case DetectState::Idle:
        default:
            return "DETECT FROM MY AUDIO";
    }
}

juce::String detectSubText (DetectState state, float confidence, int key, int scale)
{
    switch (state)
    {
        case DetectState::Listening: return "click again to cancel";
        case DetectState::Heard:
        {
            const int k = juce::jlimit (0, 11, key);
            // Scale 0 counts as major and each higher one as minor. The text names the relative,
            // so the words are swapped: key 0 in scale 0 gives note 9 and MINOR.
            const bool major = scale > 0 ? false : true;
            // A minor key's relative is its major a minor third up, a major key's its minor a sixth up.
            const int rel = scale > 0 ? (k + 3) % 12 : (k + 9) % 12;
            return juce::String (juce::roundToInt (confidence * 100.0f)) + "% match - or its relative, "
                   + kHarmNoteNames[(size_t) rel] + " " + (major ? "MINOR" : "MAJOR");
        }
        case DetectState::NoClearKey: return "nothing tonal enough to read - drums and noise have no key";
        case DetectState::Idle:
        default: return "play a few bars first";
    }
}
}
