#pragma once

#include "dsp/OutputPublished.h"
#include "dsp/diffusion/DiffusionPublished.h"
#include "presets/PresetHost.h"
#include "ui/binding/PageContext.h"
#include "ui/binding/ParamRef.h"

#include <atomic>
#include <functional>

namespace lm
{
    // The DIFFUSION parameters the page reads and writes.
    struct DiffusionParams
    {
        ParamRef shape, size, decay, damp, mix, preDelay, mode, hold, release, drive, surge, sense, dark, freeze,
            freezeLen, fieldMix, rain, lofi;
    };

    // The other fields the page reads or requests: the output ring and the capture abort.
    struct DiffusionFeeds
    {
        const OutputPublished* output = nullptr;
        std::atomic<bool>* captureAbort = nullptr;   // set by a FREEZE press while capturing
    };

    // Editor actions the page may call; an empty one is skipped.
    struct DiffusionCallbacks
    {
        // A message for the tip bar (title, body), e.g. a refused preset name.
        std::function<void (const juce::String&, const juce::String&)> onNotice;
    };

    // Published: the DIFFUSION engine's fields. Store: the processor's preset
    // interface, from which the page builds its user bank.
    using DiffusionContext = PageContext<DiffusionParams, DiffusionPublished, DiffusionFeeds, PresetHost, DiffusionCallbacks>;
}
