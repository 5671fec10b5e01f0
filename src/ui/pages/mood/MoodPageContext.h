#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "dsp/common/SharedTable.h"
#include "dsp/mood/MoodPublished.h"
#include "dsp/mood/MoodTables.h"
#include "ui/binding/PageContext.h"
#include "ui/binding/ParamRef.h"

#include <array>
#include <atomic>
#include <functional>
#include <map>

// What the MOOD and CHOP page reaches: its parameters by identifier, what the
// MOOD engine publishes, the CHOP step tables and pattern index, and the
// gesture services. The editor fills one of these and hands every widget of
// the page a pointer to it; tests fill one by hand.
namespace lm
{
struct MoodParams
{
    // Every parameter the page reads or writes, by identifier.
    std::map<juce::String, ParamRef> byId;

    // The parameter with this identifier; unbound (reads 0, writes nothing) when missing.
    ParamRef get (const juce::String& id) const
    {
        const auto it = byId.find (id);
        return it == byId.end() ? ParamRef {} : it->second;
    }
};

struct MoodTables
{
    // The CHOP pattern index: changed only by atomic add, read plainly.
    std::atomic<int>* chopUserSeed = nullptr;
    // Per-step sweep shape (-1 none, 0..7) and grain mode (-1 AUTO, 0 OFF, 1 up, 2 down).
    SharedTable<int, mood::kChopTableSize>* chopSweeps = nullptr;
    SharedTable<int, mood::kChopTableSize>* chopGrains = nullptr;
    // The host tempo of the last block (120 without a host tempo).
    const std::atomic<float>* hostBpm = nullptr;
};

struct MoodCallbacks
{
    // A committed gesture plays this parameter (the pulsing marks).
    std::function<bool (const juce::String&)> isAutomated;
    // This parameter's gesture slot holds recorded points.
    std::function<bool (const juce::String&)> hasRecordedPoints;
};

using MoodPageContext = PageContext<MoodParams, MoodPublished, MoodTables, NoStore, MoodCallbacks>;

// Reads every MOOD widget shares. A null context reads as an empty one.
namespace moodctx
{
    inline ParamRef param (const MoodPageContext* c, const juce::String& id)
    {
        return c != nullptr ? c->params.get (id) : ParamRef {};
    }
    inline float raw (const MoodPageContext* c, const juce::String& id) { return param (c, id).value(); }
    inline float shown (const MoodPageContext* c, const juce::String& id) { return param (c, id).shown(); }
    inline bool chopMode (const MoodPageContext* c) { return raw (c, "moodMode") > 0.5f; }
    // The wet mode of the current engine (0 REVERB, 1 DELAY, 2 PITCH).
    inline int wetMode (const MoodPageContext* c)
    {
        return (int) raw (c, chopMode (c) ? "chopWetMode" : "moodWetMode");
    }
    inline bool automated (const MoodPageContext* c, const juce::String& id)
    {
        return c != nullptr && c->callbacks.isAutomated != nullptr && c->callbacks.isAutomated (id);
    }
    inline bool recorded (const MoodPageContext* c, const juce::String& id)
    {
        return c != nullptr && c->callbacks.hasRecordedPoints != nullptr && c->callbacks.hasRecordedPoints (id);
    }
    inline float hostBpm (const MoodPageContext* c)
    {
        return (c != nullptr && c->tables.hostBpm != nullptr) ? c->tables.hostBpm->load (std::memory_order_relaxed) : 120.0f;
    }
    inline int userSeed (const MoodPageContext* c)
    {
        return (c != nullptr && c->tables.chopUserSeed != nullptr) ? c->tables.chopUserSeed->load (std::memory_order_relaxed) : 0;
    }
    // Entry min(step, 31) of a step table; -1 without a table.
    inline int stepEntry (const SharedTable<int, mood::kChopTableSize>* table, int step)
    {
        if (table == nullptr)
            return -1;
        return table->get ((size_t) juce::jlimit (0, mood::kChopTableSize - 1, step));
    }
}
}
