#pragma once

#include "dsp/common/SharedTable.h"
#include "dsp/diffusion/DiffusionTables.h"

#include <array>
#include <atomic>

namespace lm
{
// What the DIFFUSION engine publishes for the Diffusion page. The engine
// writes every field on the audio thread (preparation resets them); the page
// only reads.
struct DiffusionPublished
{
    std::atomic<int> diffCaptureState { 0 };
    std::atomic<float> diffCaptureProgress { 0.0f };
    std::atomic<float> diffPlayPosition { 0.0f };
    std::atomic<float> diffCaptureSeconds { 4.0f };
    SharedTable<float, diffusion::kOverviewBins> diffCaptureOverview;
    std::atomic<int> diffDropCounter { 0 };   // every rise starts a falling drop on the page
    std::array<std::atomic<float>, diffusion::kNumMeters> diffMeterLevels {};
    // The SURGE detector's envelope (linear amplitude) after the last block;
    // the page's SENSE meter follows it.
    std::atomic<float> gritEnvelope { 0.0f };
};
}
