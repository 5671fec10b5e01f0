#pragma once

#include "dsp/common/EngineSizes.h"
#include "dsp/common/SharedTable.h"
#include "dsp/harmonic/HarmonicPublished.h"
#include "dsp/harmonic/KeyDetector.h"
#include "ui/binding/PageContext.h"
#include "ui/binding/ParamRef.h"
#include "ui/pages/harmonic/HarmonicPageTables.h"

#include <array>
#include <atomic>
#include <functional>

namespace lm
{
// The parameters of the HARMONIC page, by lm::harm::Param.
struct HarmonicParams
{
    std::array<ParamRef, harm::kNumParams> refs {};
    const ParamRef& operator[] (int p) const noexcept { return refs[(size_t) p]; }
};

// What the engine publishes for the page (read only): the per-note levels and
// the vowel motion, the engine's output level, and the key detector's block
// (which the page also writes: it resets the result and raises the request).
struct HarmonicPublishedView
{
    const HarmonicPublished* engine = nullptr;
    const std::atomic<float>* engineLevel = nullptr;
    KeyDetectState* detect = nullptr;
};

// The shared tables the page writes: the note mask (stored whole through its
// table, never element by element without it), the key and scale it was built
// for, the motion restart request and the key confirmation.
struct HarmonicTablesView
{
    SharedTable<bool, kNumPitchClasses>* noteMask = nullptr;
    std::atomic<int>* maskKey = nullptr;
    std::atomic<int>* maskScale = nullptr;
    std::atomic<bool>* vowelMotionRestart = nullptr;
    std::atomic<bool>* keyConfirmed = nullptr;
};

// Editor actions the page may call; an empty one is skipped.
struct HarmonicCallbacks
{
    std::function<void()> requestRetune;                 // the engine retunes its lines at its next block
    std::function<float()> bloomAmount;                  // the page's power-on bloom, 0..1
    std::function<bool()> windowFocused;                 // empty: asks the page's own window
    std::function<bool()> coverFullyUp;                  // the editor's engine-off cover lies opaque over the page now
    std::function<double()> inactiveSince;               // seconds, the frozen time while unfocused
    std::function<void (int index)> applyPresetAt;       // applies list entry `index` (factory, then user)
    std::function<juce::StringArray()> userPresetNames;  // the HARMONIC preset store's user names
};

using HarmonicContext = PageContext<HarmonicParams, HarmonicPublishedView, HarmonicTablesView, NoStore, HarmonicCallbacks>;
}
