#pragma once

#include "dsp/OutputPublished.h"
#include "dsp/common/EngineSizes.h"
#include "dsp/common/SharedTable.h"
#include "dsp/delay/DelayPublished.h"
#include "ui/binding/PageContext.h"
#include "ui/binding/ParamRef.h"

#include <atomic>
#include <functional>

namespace lm
{
// The DELAY page's parameters, in the order the page looks them up.
struct DelayParams
{
    ParamRef delayTime, feedback, mix, saturation, ducking, delayMode, syncMode, noteDivision, pingPong,
             driftMode, driftRange, driftRate, driftGravity, driftPilot, driftStep1;

    static constexpr int count = 15;
    static constexpr const char* ids[count] = { "delayTime", "feedback", "mix", "saturation", "ducking",
                                                "delayMode", "syncMode", "noteDivision", "pingPong",
                                                "driftMode", "driftRange", "driftRate", "driftGravity",
                                                "driftPilot", "driftStep1" };

    // The refs in the order of `ids`.
    ParamRef* all() noexcept { return &delayTime; }
    const ParamRef* all() const noexcept { return &delayTime; }
};

constexpr int kNumDelayLockGroupsShared = 13;   // entries of the processor's lock table

// The processor's shared tables the DELAY page reads and writes. Every pointer
// may be null (a page built without a processor): the page then works on its
// own copies only.
struct DelayTables
{
    SharedTable<int, kNumDelayStages>* chainOrder = nullptr;        // read each tick, written whole on a drop
    SharedTable<bool, kNumDelayStages>* stageDisabled = nullptr;    // written after every bypass or solo
    SharedTable<bool, kNumDelayLockGroupsShared>* lockGroups = nullptr;   // entries 4 + kind lock a stage
    SharedTable<float, kNumEqBands * kEqBandFields>* eqBands = nullptr;
    std::atomic<int>* eqSerial = nullptr;                           // bumped by every other writer of the bands
    const OutputPublished* output = nullptr;                        // the output's waveform ring
    std::function<double()> sampleRate;                             // the rate the host last prepared
};

using DelayPageContext = PageContext<DelayParams, DelayPublished, DelayTables>;
}
