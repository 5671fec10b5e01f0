#include "HarmonicPageBench.h"
#include "ui/look/LookState.h"

#include <chrono>

using harmtest::PageBench;

namespace
{
void writeAtScales (PageBench& b, const juce::String& name)
{
    for (float s : { 0.6f, 1.0f, 1.5f })
        lmtest::writePng (b.paint (s), "harmonic-" + name + "-" + juce::String (s, 1));
}

// A bypassed look, as the editor gives its children.
struct BypassedHolder : juce::Component, lm::LookStateSource
{
    lm::LookState look;
    const lm::LookState& getLookState() const noexcept override { return look; }
};
}

TEST (RenderGalleryHarmonic, PageStatesAtThreeScales)
{
    PageBench b;
    b.set ("bypassHarmonic", 0.0f);
    b.tick (40);
    writeAtScales (b, "idle");

    // The key picker in each detection state.
    b.page.harmKeyPickerOpen = true;
    b.tick();
    writeAtScales (b, "picker-idle");
    b.page.harmToggleDetect();
    b.processor.engines.keyDetector.keyDetectState.detectInputLevel.store (0.4f);
    b.tick (5);
    writeAtScales (b, "picker-listening");
    auto& d = b.processor.engines.keyDetector.keyDetectState;
    d.detectedScale.store (1);
    d.detectConfidence.store (0.87f);
    d.detectedKey.store (9);
    b.tick();
    writeAtScales (b, "picker-heard");
    b.page.harmToggleDetect();
    d.detectNoClearKey.store (true);
    b.tick();
    writeAtScales (b, "picker-noclearkey");
    b.page.harmKeyPickerOpen = false;

    // The first-run card.
    b.processor.harmKeyConfirmed.store (false);
    b.page.harmDetectState = lm::harm::DetectState::Idle;
    b.tick (40);
    writeAtScales (b, "first-run-card");
    b.processor.harmKeyConfirmed.store (true);
    b.tick (40);

    // The texture list over a chosen texture.
    b.set ("harmTexture", 7.0f);
    b.page.harmTextureMenuOpen = true;
    b.tick();
    writeAtScales (b, "texture-list");
    b.page.harmTextureMenuOpen = false;

    // RANDOM motion with its handles, a hovered knob and the value bubble.
    b.set ("harmVowelMotion", 4.0f);
    b.set ("harmVowelDepth", 55.0f);
    b.set ("harmDensity", 80.0f);
    b.set ("harmMovement", 60.0f);
    b.set ("harmShimmer", 60.0f);
    b.page.harmHoverKnob = 0;
    for (int i = 0; i < 60; ++i)
    {
        b.tick();
        b.paint (0.25f);   // easing runs per paint
    }
    writeAtScales (b, "random-motion");
    b.page.harmHoverKnob = -1;

    // A ringing chord: levels on C, E and A; the drawer's box open.
    for (int i : { 0, 4, 9, 12, 16, 21 })
        b.processor.engines.harmonic.published.harmNoteLevels[(size_t) i].store (0.8f);
    for (int i = 0; i < 40; ++i)
        b.paint (0.25f);
    b.page.harmDrawerOpen = true;
    b.tick (30);
    writeAtScales (b, "chord-drawer-box");
    b.page.harmDrawerOpen = false;
    b.tick (30);
}

TEST (RenderGalleryHarmonic, BypassedPluginIsDrawnWithoutColour)
{
    PageBench b;
    BypassedHolder holder;
    holder.look.bypassed = true;
    holder.setSize (620, 620);
    holder.addAndMakeVisible (b.page);
    b.page.setBounds (0, 0, 620, 620);
    b.tick (10);
    const auto image = b.paint (1.0f);
    for (float s : { 0.6f, 1.0f, 1.5f })
        lmtest::writePng (b.paint (s), "harmonic-bypassed-" + juce::String (s, 1));
    // No saturated pixel anywhere.
    const int coloured = lmtest::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getSaturation() > 0.15f && c.getBrightness() > 0.2f; });
    EXPECT_LT (coloured, 50);
}

TEST (RenderGalleryHarmonic, PaintCostAtTheOpenCard)
{
    PageBench b;
    b.set ("bypassHarmonic", 0.0f);
    for (int i : { 0, 4, 9 })
        b.processor.engines.harmonic.published.harmNoteLevels[(size_t) i].store (0.8f);
    juce::Image canvas (juce::Image::ARGB, 620, 620, true);
    double worst = 0.0, total = 0.0;
    const int frames = 60;
    for (int i = 0; i < frames; ++i)
    {
        b.tick();
        juce::Graphics g (canvas);
        const auto start = std::chrono::steady_clock::now();
        b.page.paintEntireComponent (g, false);
        const double ms = std::chrono::duration<double, std::milli> (std::chrono::steady_clock::now() - start).count();
        if (i > 0)
        {
            worst = juce::jmax (worst, ms);
            total += ms;
        }
    }
    // Reported, not asserted: speed goals are measured by the benchmark.
    std::cout << "[harmonic paint] mean " << total / (frames - 1) << " ms, worst " << worst << " ms\n";
}
