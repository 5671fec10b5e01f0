#include "Paint.h"
#include "PaintRig.h"

#include "core/PluginProcessor.h"
#include "presets/engine/GestureText.h"
#include "ui/editor/FrameState.h"
#include "ui/editor/PluginEditor.h"
#include "ui/pages/delay/DelayTerminalUI.h"
#include "ui/pages/diffusion/DiffusionFieldUI.h"
#include "ui/pages/harmonic/HarmonicPS2Panel.h"
#include "ui/pages/mood/MoodXYVisualizer.h"
#include "ui/pages/texture/TextureTerminalPanel.h"
#include "ui/look/UiClock.h"

#include <cmath>
#include <cstdio>
#include <functional>
#include <numeric>
#include <vector>

// Each engine page open and settled, painted as the card it fills (620 x 620)
// on the 33 ms tick while audio runs through the processor: the page's timer
// step and its paint are timed together, as one tick of the page costs.

namespace bench
{
namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 256;
constexpr int kBlocksPerTick = 6;   // about 33 ms of audio between two frames

// A chord with a little noise, so meters, spectra and resonators have something to show.
class Signal
{
public:
    void fill (juce::AudioBuffer<float>& buffer)
    {
        for (int i = 0; i < buffer.getNumSamples(); ++i, ++n)
        {
            const double t = (double) n / kRate;
            float s = 0.0f;
            for (double f : { 220.0, 277.18, 329.63 })
                s += 0.12f * (float) std::sin (juce::MathConstants<double>::twoPi * f * t);
            s += 0.05f * (random.nextFloat() * 2.0f - 1.0f);
            for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                buffer.setSample (ch, i, s);
        }
    }

private:
    juce::Random random { 7 };
    juce::int64 n = 0;
};

void setParam (LarkmoorAudioProcessor& p, const char* id, float value)
{
    if (auto* param = p.apvts.getParameter (id))
        param->setValueNotifyingHost (param->convertTo0to1 (value));
}

// LM_PAINT_TICK16=1: a frame is painted after each 16 ms tick of the DIFFUSION
// page (as a window shows each repaint it asks), with half the audio between two frames.
bool paintEveryPageTick()
{
    static const bool yes = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_TICK16", {}).isNotEmpty();
    return yes;
}

void runAudio (LarkmoorAudioProcessor& p, Signal& signal, juce::AudioBuffer<float>& buffer)
{
    juce::MidiBuffer midi;
    for (int b = 0; b < (paintEveryPageTick() ? kBlocksPerTick / 2 : kBlocksPerTick); ++b)
    {
        signal.fill (buffer);
        p.processBlock (buffer, midi);
    }
}

// Every lane of a recorder full (a slow sine of 300 points), as its text.
juce::String fullLanes (const lm::gesturetext::Kind& kind, int points)
{
    lm::gesturetext::Lanes lanes ((size_t) kind.laneCount);
    for (int l = 0; l < kind.laneCount; ++l)
        for (int i = 0; i < points; ++i)
            lanes[(size_t) l].push_back (0.5f + 0.4f * std::sin (0.05f * (float) (i + 7 * l)));
    return lm::gesturetext::write (lanes);
}

// Loads full lanes into every recorder's text: the editor's first tick plays them.
void playEveryLane (LarkmoorAudioProcessor& p)
{
    for (const auto* kind : { &lm::gesturetext::delay, &lm::gesturetext::texture, &lm::gesturetext::harmonic,
                              &lm::gesturetext::diffusion })
        p.apvts.state.setProperty (kind->property, fullLanes (*kind, 300), nullptr);
}

void clearEveryLane (LarkmoorAudioProcessor& p)
{
    for (const auto* kind : { &lm::gesturetext::delay, &lm::gesturetext::texture, &lm::gesturetext::harmonic,
                              &lm::gesturetext::diffusion })
        p.apvts.state.setProperty (kind->property, juce::String(), nullptr);
    for (int slot = 0; slot < lm::kNumGestureSlots; ++slot)
        lm::lmGestureStopAndEmpty (p.gestures, slot);
}

// A host playing at 120 BPM; each block's query moves it on by one block.
struct RunningPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (true);
        info.setPpqPosition (ppq);
        ppq += (double) kBlock / kRate * 2.0;
        return info;
    }
    mutable double ppq = 0.0;
};
RunningPlayHead runningHead;

// A synthetic mouse event on `component` at (x, y), the button held.
juce::MouseEvent pressAt (juce::Component& component, juce::Point<float> at, juce::Point<float> down)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, down, now, 1, at != down);
}

template <typename Type>
Type* findChild (juce::Component& parent)
{
    for (auto* c : parent.getChildren())
        if (auto* t = dynamic_cast<Type*> (c))
            return t;
    return nullptr;
}

// The MOOD pad dragged round a slow circle, one step per tick (pitch and
// smear change together, as a user plays it).
void dragPad (juce::Component& editor, int frame)
{
    auto* pad = findChild<lm::MoodXYVisualizer> (editor);
    if (pad == nullptr)
        return;
    const auto centre = pad->getLocalBounds().toFloat().getCentre();
    const float r = 0.3f * (float) juce::jmin (pad->getWidth(), pad->getHeight());
    const float a = 0.08f * (float) frame;
    const juce::Point<float> at { centre.x + r * std::cos (a), centre.y + r * std::sin (a) };
    const juce::Point<float> down { centre.x + r, centre.y };
    if (frame == 0)
        pad->mouseDown (pressAt (*pad, down, down));
    else
        pad->mouseDrag (pressAt (*pad, at, down));
}

struct PageCase
{
    const char* name;
    int engine;
    std::function<void (LarkmoorAudioProcessor&)> setUp;
    std::function<void (juce::Component& editor, int frame)> everyTick = {};   // what the user does on each tick
    bool hostPlaying = false;
};

// How a frame paints: only the region the page asked to repaint (as a window
// does), or the whole card every tick (as after the window was covered).
enum class Paints { askedRegion, wholeCard };

// The page's random scene (HARMONIC's cubes and orbs, the window's sky) placed
// from one fixed seed while a case runs: the rows at rest and with the lanes
// playing, and every run, paint the same scene, so that their difference is
// what the lanes cost and not which scene each row drew. Afterwards the seed
// the paint bench runs with otherwise (fixed only for LM_PAINT_FLIP_DUMP).
struct FixedSceneSeed
{
    FixedSceneSeed() { lm::FrameRandom::useFixedSeed (20261218u); }
    ~FixedSceneSeed()
    {
        const bool dumping = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_FLIP_DUMP", {}).isNotEmpty();
        lm::FrameRandom::useFixedSeed (dumping ? 1u : 0u);
    }
};

// Returns the frame's mean cost in ms.
double runCase (LarkmoorAudioProcessor& processor, const PageCase& c, float scale, int frames, Paints paints,
                bool lanesPlaying = false)
{
    FixedSceneSeed seed;
    SteppedUiClock clock;
    processor.prepareToPlay (kRate, kBlock);
    c.setUp (processor);
    clearEveryLane (processor);
    if (lanesPlaying)
        playEveryLane (processor);
    Signal signal;
    juce::AudioBuffer<float> buffer (2, kBlock);
    processor.setPlayHead (c.hostPlaying ? &runningHead : nullptr);
    if (c.hostPlaying)
        for (int i = 0; i < 40; ++i)   // two bars at 120 BPM: the loop is captured before the editor opens
            runAudio (processor, signal, buffer);

    // DIFFUSION's FREEZE pressed and the field captured (one bar) before the
    // editor opens, so the page shows the field looping.
    if (c.engine == 1)
    {
        setParam (processor, "diffFreeze", 1.0f);
        for (int i = 0; i < 200; ++i)
            runAudio (processor, signal, buffer);
    }

    FrontEditor editor (processor);
    editor.setBounds (0, 0, 900, 750);
    auto* recorder = new lmtest::RepaintRecorder();
    editor.setCachedComponentImage (recorder);
    editor.setVisible (true);   // as a host shows it: hidden components ask no repaints
    editor.reopenLastEngine (c.engine);
    auto* page = c.engine == 4 ? nullptr : editor.pageComponent (c.engine);

    const auto card = lm::FrameState::pageRect();
    const int side = (int) std::ceil (card.getWidth() * scale);
    juce::Image canvas (juce::Image::ARGB, side, side, true);
    std::vector<double> areas;   // share of the card each frame painted

    // One tick of the page: its own timer (DIFFUSION's runs every 16 ms, so
    // twice; the MOOD page's widgets sit on the editor itself), then the card's
    // part of the window painted: the window's pixel grid cropped at the whole
    // pixel the card starts in, as a window repaint of that region sees it.
    int userFrame = 0;
    auto tick = [&]
    {
        clock.step();
        if (c.everyTick)
            c.everyTick (editor, userFrame++);
        if (auto* delay = dynamic_cast<lm::DelayTerminalUI*> (page))
            delay->timerCallback();
        else if (auto* diffusion = dynamic_cast<lm::DiffusionFieldUI*> (page))
        {
            diffusion->timerCallback();
            if (! paintEveryPageTick())
                diffusion->timerCallback();
        }
        else if (auto* texture = dynamic_cast<lm::TextureTerminalPanel*> (page))
            texture->timerCallback();
        else if (auto* harmonic = dynamic_cast<lm::HarmonicPS2Panel*> (page))
            harmonic->timerCallback();
        else
            lmtest::tickVisibleTimers (editor);

        const auto cardBounds = card.toNearestInt();
        auto asked = recorder->take (cardBounds);
        if (paints == Paints::wholeCard)
            asked = juce::RectangleList<int> (cardBounds);
        double area = 0.0;
        for (const auto& r : asked)
            area += (double) r.getWidth() * r.getHeight();
        areas.push_back (area / ((double) cardBounds.getWidth() * cardBounds.getHeight()));
        if (asked.isEmpty())
            return;

        const auto pixels = lmtest::toCanvasPixels (asked, scale, card.getPosition());
        for (const auto& r : pixels)
            canvas.clear (r);   // as the window clears what it repaints
        juce::Graphics g (canvas);
        g.reduceClipRegion (pixels);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.addTransform (juce::AffineTransform::translation (-std::floor (card.getX() * scale) / scale,
                                                            -std::floor (card.getY() * scale) / scale));
        editor.paintEntireComponent (g, true);
    };

    // Let the flip finish and the caches build before timing.
    for (int i = 0; i < 40; ++i)
    {
        runAudio (processor, signal, buffer);
        editor.timerCallback();
        tick();
    }

    // LM_PAINT_DUMP=<folder> writes the card as painted after the warm-up, to
    // check the case paints what it claims to.
    if (const auto dump = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_DUMP", {}); dump.isNotEmpty())
    {
        juce::File file (juce::File (dump).getChildFile (juce::String (c.name).upToFirstOccurrenceOf (" ", false, false)
                                                         + "_" + juce::String (juce::roundToInt (scale * 100)) + ".png"));
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (out.openedOk())
            juce::PNGImageFormat().writeImageToStream (canvas, out);
    }

    Frames f;
    areas.clear();
    for (int i = 0; i < frames; ++i)
    {
        runAudio (processor, signal, buffer);
        editor.timerCallback();
        const double start = nowMs();
        tick();
        f.ms.push_back (nowMs() - start);
    }

    processor.setPlayHead (nullptr);

    char label[96];
    const bool looping = c.engine == 1;
    std::snprintf (label, sizeof (label), "page %s, scale %.1f%s%s%s%s", c.name, (double) scale,
                   lanesPlaying ? ", lanes playing" : "", paints == Paints::wholeCard ? ", whole card" : "",
                   looping ? ", looping" : "", paintEveryPageTick() && c.engine == 1 ? ", 16 ms tick" : "");
    const double meanArea = areas.empty() ? 0.0 : std::accumulate (areas.begin(), areas.end(), 0.0) / (double) areas.size();
    std::printf ("%-56s  mean %6.2f ms  worst %6.2f ms  %5.1f %% of a core at 33 ms  (%3.0f %% of the card)\n", label,
                 f.mean(), f.worst(), 100.0 * f.mean() / 33.0, 100.0 * meanArea);
    return f.mean();
}
}

namespace
{
// The tick after the MOOD pad was resized: the editor paints it ten times
// off-screen so that its trail is full when it shows.
void timeMoodPrerender (LarkmoorAudioProcessor& processor)
{
    processor.prepareToPlay (kRate, kBlock);
    setParam (processor, "moodMode", 0.0f);
    clearEveryLane (processor);
    Signal signal;
    juce::AudioBuffer<float> buffer (2, kBlock);
    FrontEditor editor (processor);
    editor.setBounds (0, 0, 900, 750);
    editor.setVisible (true);
    editor.reopenLastEngine (4);
    for (int i = 0; i < 40; ++i)
    {
        runAudio (processor, signal, buffer);
        editor.timerCallback();
    }
    auto* pad = findChild<lm::MoodXYVisualizer> (editor);
    if (pad == nullptr)
        return;
    Frames f;
    for (int i = 0; i < 20; ++i)
    {
        const auto bounds = pad->getBounds();
        pad->setBounds (bounds.withWidth (bounds.getWidth() - 1));
        pad->setBounds (bounds);
        const double start = nowMs();
        editor.timerCallback();
        f.ms.push_back (nowMs() - start);
        if (! pad->hasPainted)
            std::printf ("MOOD page pre-render: the pad was not primed\n");
    }
    std::printf ("%-56s  mean %6.2f ms  worst %6.2f ms\n", "MOOD page pre-render (tick after a resize)", f.mean(), f.worst());
}
}

void runPagePaintBench (LarkmoorAudioProcessor& processor)
{
    const PageCase cases[] = {
        { "DELAY (bends on)", 0, [] (LarkmoorAudioProcessor& p) { setParam (p, "moodMode", 0.0f); } },
        { "DIFFUSION (SHATTER)", 1, [] (LarkmoorAudioProcessor& p) { setParam (p, "diffMode", 2.0f); } },
        { "TEXTURE", 2, [] (LarkmoorAudioProcessor&) {} },
        // HARMONIC starts switched off: switch it on and answer the first-run key
        // card, so the page shows its resonators ringing with the chord.
        { "HARMONIC (chord ringing)", 3, [] (LarkmoorAudioProcessor& p)
          {
              setParam (p, "bypassHarmonic", 0.0f);
              p.harmKeyConfirmed = true;
          } },
        { "MOOD", 4, [] (LarkmoorAudioProcessor& p) { setParam (p, "moodMode", 0.0f); } },
        { "CHOP", 4, [] (LarkmoorAudioProcessor& p) { setParam (p, "moodMode", 1.0f); } },
        { "MOOD (pad dragged)", 4, [] (LarkmoorAudioProcessor& p) { setParam (p, "moodMode", 0.0f); }, dragPad },
        { "CHOP (loop captured, host playing)", 4, [] (LarkmoorAudioProcessor& p) { setParam (p, "moodMode", 1.0f); }, {}, true },
    };
    // LM_PAINT_PAGE=<name part> runs only the matching pages.
    const auto only = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_PAGE", {});
    for (const auto& c : cases)
    {
        if (only.isNotEmpty() && ! juce::String (c.name).containsIgnoreCase (only))
            continue;
        // LM_PAINT_EXACT=1: only the page whose whole name it is (MOOD without
        // its pad-dragged row, e.g. to profile the lanes rows alone).
        if (juce::SystemStats::getEnvironmentVariable ("LM_PAINT_EXACT", {}).isNotEmpty() && ! juce::String (c.name).equalsIgnoreCase (only))
            continue;
        // LM_PAINT_SCALE=<scale> runs only that scale (e.g. to profile it).
        const auto onlyScale = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_SCALE", {});
        const bool variant = c.everyTick != nullptr || c.hostPlaying;   // timed at 1.0 only
        // LM_PAINT_FRAMES=<n> times n frames a row instead (e.g. a short run under a profiler).
        const int framesAsked = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_FRAMES", "0").getIntValue();
        for (const auto& [scale, framesAtScale] : { std::pair { 1.0f, 300 }, std::pair { 0.6f, 60 }, std::pair { 1.5f, 60 } })
            if ((onlyScale.isEmpty() || std::abs (onlyScale.getFloatValue() - scale) < 0.01f) && ! (variant && scale != 1.0f))
            {
                const int frames = framesAsked > 0 ? framesAsked : framesAtScale;
                // LM_PAINT_LANES=rest or =playing runs only that one of the two
                // asked-region rows (e.g. to profile it); =playing also times
                // the lanes playing at the other scales.
                const auto lanes = juce::SystemStats::getEnvironmentVariable ("LM_PAINT_LANES", {});
                const bool runRest = lanes != "playing";
                const bool runPlaying = (scale == 1.0f || lanes == "playing") && lanes != "rest" && ! variant;
                const double atRest = runRest ? runCase (processor, c, scale, frames, Paints::askedRegion) : 0.0;
                if (! runPlaying)
                    continue;
                // Every recorded lane playing, painted as the row above (the asked
                // region, the same audio): the difference is what the played values cost.
                const double playing = runCase (processor, c, scale, frames, Paints::askedRegion, true);
                if (! runRest)
                    continue;
                // The difference is small beside how much a 10 s row moves with the
                // machine's load, so the two rows run again in pairs
                // (LM_PAINT_LANE_PAIRS, 3 by default) and the median pair counts.
                std::vector<double> differences { playing - atRest };
                const int pairs = juce::jlimit (1, 15, juce::SystemStats::getEnvironmentVariable ("LM_PAINT_LANE_PAIRS", "3").getIntValue());
                while ((int) differences.size() < pairs)
                {
                    const double rest = runCase (processor, c, scale, frames, Paints::askedRegion);
                    differences.push_back (runCase (processor, c, scale, frames, Paints::askedRegion, true) - rest);
                }
                juce::String each;
                for (auto d : differences)
                    each << (each.isEmpty() ? "" : ", ") << juce::String (d, 2);
                std::nth_element (differences.begin(), differences.begin() + (long) differences.size() / 2, differences.end());
                const double median = differences[differences.size() / 2];
                std::printf ("page %s, lanes playing minus at rest: %+.2f ms a frame, %+.1f points of a core at 33 ms"
                             " (median of %d pairs: %s)\n", c.name, median, 100.0 * median / 33.0, pairs, each.toRawUTF8());
                runCase (processor, c, scale, framesAsked > 0 ? framesAsked : 60, Paints::wholeCard);
            }
    }
    if (only.isEmpty() || juce::String ("MOOD").containsIgnoreCase (only))
        timeMoodPrerender (processor);
    clearEveryLane (processor);
    setParam (processor, "moodMode", 0.0f);
    setParam (processor, "diffMode", 0.0f);
    setParam (processor, "diffFreeze", 0.0f);
    setParam (processor, "bypassHarmonic", 1.0f);
}
}
