// Renders a test signal through the processor and prints, per case, the share
// of one core it costs, that cost as a ratio to a plain stereo reverb measured
// in the same run, the worst block against the mean block, the cost of
// silence after loud input, and the memory an instance takes.
//
//   larkmoor_bench                      every case, five interleaved repeats
//   larkmoor_bench --case delay         cases whose name contains "delay"
//   larkmoor_bench --repeats 3          three repeats
//   larkmoor_bench --engine delay --set delayMode=3 --set saturation=80
//                                       one engine alone with extra settings
//   larkmoor_bench --render DIR         writes each case's output (see Renders.h)
//   larkmoor_bench --compare OLD NEW    compares two sets of renders
//   larkmoor_bench --paint              times the editor's painting (see Paint.h)

#include "BenchCases.h"
#include "Paint.h"
#include "Reference.h"
#include "Renders.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <utility>

namespace
{
using namespace bench;

double threadSeconds()
{
    timespec ts {};
    clock_gettime (CLOCK_THREAD_CPUTIME_ID, &ts);
    return (double) ts.tv_sec + (double) ts.tv_nsec * 1.0e-9;
}

long statusKilobytes (const char* key)
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind (key, 0) == 0)
            return std::stol (line.substr (std::strlen (key)));
    return 0;
}

struct Run
{
    double seconds = 0.0;          // CPU time of all blocks
    std::vector<double> blockCosts;
    // Per block: 0 outside both segments, 1 the chord, 2 the tail; +2 where bent
    // (the same in every repeat).
    std::vector<signed char> blockKinds;
    double signalBendShare = 0.0, silenceBendShare = 0.0, commonBendShare = 0.0;
    // Mean bent and other block of the signal and of the tail (seconds).
    std::array<double, 4> segmentMeans {};
    double memoryMB = 0.0;
};

// The blocks of one segment of the signal (the chord, the silent tail), kept
// apart by whether DELAY's pitch shifters ran frames in them. The bends
// follow a random schedule of their own, not the input, so one segment can
// by chance hold many more bent blocks than the other; the segments are
// compared at one common share of them.
struct BlockSegment
{
    double all = 0.0, bent = 0.0, unbent = 0.0;
    int blocks = 0, bentBlocks = 0;

    void add (double cost, bool bends)
    {
        all += cost;
        ++blocks;
        if (bends)
        {
            bent += cost;
            ++bentBlocks;
        }
        else
            unbent += cost;
    }

    double mean() const { return all / std::max (1, blocks); }
    double bentMean() const { return bent / std::max (1, bentBlocks); }
    double unbentMean() const { return unbent / std::max (1, blocks - bentBlocks); }
    double bendShare() const { return (double) bentBlocks / std::max (1, blocks); }

    // The mean block at a share `s` of bent blocks; the plain mean where the
    // segment holds blocks of one kind only.
    double meanAt (double s) const
    {
        if (bentBlocks == 0 || bentBlocks == blocks)
            return mean();
        return bentMean() * s + unbentMean() * (1.0 - s);
    }
};

// Times one prepared processor over the whole signal, block by block.
// `bends`, where given, is DELAY's pitch stage: read between blocks, it tells
// the blocks in which the shifters ran.
Run timeBlocks (juce::AudioProcessor& p, const juce::AudioBuffer<float>& signal, FixedPlayHead* head,
                const lm::PitchStage* bends)
{
    juce::AudioBuffer<float> block (std::max (2, std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels())), kBlock);
    juce::MidiBuffer midi;
    const int total = signal.getNumSamples();
    std::vector<double> costs;
    costs.reserve ((size_t) (total / kBlock + 1));
    std::vector<signed char> kinds;
    kinds.reserve (costs.capacity());
    BlockSegment silence, chord;

    for (int start = 0; start + kBlock <= total; start += kBlock)
    {
        block.clear();
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal, ch, start, kBlock);
        if (head != nullptr)
            head->ppq = start / kRate * 2.0;
        midi.clear();
        // The shifters start with a frame and fade out over eight blocks, so
        // they worked in a block where they ran at its start or at its end.
        const bool bentBefore = bends != nullptr && bends->shiftersActive();
        const double t0 = threadSeconds();
        p.processBlock (block, midi);
        const double cost = threadSeconds() - t0;
        const bool bent = bentBefore || (bends != nullptr && bends->shiftersActive());
        costs.push_back (cost);
        const double t = start / kRate;
        if (t >= 15.0)
            silence.add (cost, bent);
        else if (t >= 7.0 && t < 14.0)
            chord.add (cost, bent);
        const int segment = t >= 15.0 ? 2 : (t >= 7.0 && t < 14.0) ? 1 : 0;
        kinds.push_back ((signed char) (segment + (segment != 0 && bent ? 2 : 0)));
    }

    Run run;
    for (auto c : costs)
        run.seconds += c;
    run.blockCosts = std::move (costs);
    run.blockKinds = std::move (kinds);
    const double s = (double) (silence.bentBlocks + chord.bentBlocks) / std::max (1, silence.blocks + chord.blocks);
    run.signalBendShare = chord.bendShare();
    run.silenceBendShare = silence.bendShare();
    run.commonBendShare = s;
    run.segmentMeans = { chord.bentMean(), chord.unbentMean(), silence.bentMean(), silence.unbentMean() };
    return run;
}

Run runCase (const Case& c, const juce::AudioBuffer<float>& signal)
{
    const long before = statusKilobytes ("VmRSS:");
    FixedPlayHead head;
    auto processor = makeProcessor (c, head);
    const long afterPrepare = statusKilobytes ("VmRSS:");
    auto run = timeBlocks (*processor, signal, &head, &processor->engines.delay.pitch);
    run.memoryMB = (double) (afterPrepare - before) / 1024.0;
    processor->setPlayHead (nullptr);
    return run;
}

// A folder given on the command line, relative to where the benchmark runs.
juce::File inWorkingDirectory (const std::string& path)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (path));
}

double median (std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    std::sort (v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

struct Row
{
    explicit Row (std::string caseName) : name (std::move (caseName)) {}

    std::string name;
    std::vector<double> share, ratio;
    std::vector<double> fastest;      // each block's least cost over the repeats
    std::vector<signed char> blockKinds;   // as Run's
    double memoryMB = -1.0;
    double signalBendShare = 0.0, silenceBendShare = 0.0, commonBendShare = 0.0;   // the same in every repeat
    std::array<std::vector<double>, 4> segmentMeans;

    void add (const Run& run)
    {
        signalBendShare = run.signalBendShare;
        silenceBendShare = run.silenceBendShare;
        commonBendShare = run.commonBendShare;
        for (size_t k = 0; k < segmentMeans.size(); ++k)
            segmentMeans[k].push_back (run.segmentMeans[k]);
        if (fastest.empty())
        {
            fastest = run.blockCosts;
            blockKinds = run.blockKinds;
        }
        for (size_t i = 0; i < std::min (fastest.size(), run.blockCosts.size()); ++i)
            fastest[i] = std::min (fastest[i], run.blockCosts[i]);
    }

    // Every repeat processes the same blocks the same way, so a block's least
    // cost over the repeats is its own work, without the moments the system
    // took the core away. The first blocks warm the caches and are left out
    // of the worst.
    double worstOverMean() const
    {
        double total = 0.0, worst = 0.0;
        for (size_t i = 0; i < fastest.size(); ++i)
        {
            total += fastest[i];
            if (i >= 4)
                worst = std::max (worst, fastest[i]);
        }
        return total > 0.0 ? worst / (total / (double) fastest.size()) : 0.0;
    }

    // Silence over signal from each block's least cost over the repeats, as
    // the worst block is: at one common share of bent blocks, or (`weighted`
    // false) as plain means.
    double silenceOverSignal (bool weighted) const
    {
        BlockSegment silent, chord;
        for (size_t i = 0; i < fastest.size() && i < blockKinds.size(); ++i)
        {
            const int kind = blockKinds[i];
            if (kind == 0)
                continue;
            const bool bent = kind >= 3;
            (((kind - 1) % 2) == 1 ? silent : chord).add (fastest[i], bent);
        }
        if (! weighted)
            return silent.mean() / std::max (1.0e-12, chord.mean());
        const double s = (double) (silent.bentBlocks + chord.bentBlocks) / std::max (1, silent.blocks + chord.blocks);
        return silent.meanAt (s) / std::max (1.0e-12, chord.meanAt (s));
    }

    // Which blocks cost most, and what the first ones cost (LM_BENCH_WORST_TRACE=1).
    bool hasBends() const { return signalBendShare > 0.0 || silenceBendShare > 0.0; }

    // The silence/signal figure before the bent blocks are weighed, and the
    // shares of bent blocks it weighs.
    void printBends (FILE* out) const
    {
        std::fprintf (out, "%-52s  %5.2f     (bends in %.1f %% of the signal's blocks, %.1f %% of the tail's; weighted at %.1f %%)\n",
                      name.c_str(), silenceOverSignal (false), 100.0 * signalBendShare, 100.0 * silenceBendShare, 100.0 * commonBendShare);
    }

    void traceBlocks() const
    {
        if (fastest.empty())
            return;
        double total = 0.0;
        for (auto c : fastest)
            total += c;
        std::vector<size_t> order (fastest.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = i;
        std::sort (order.begin(), order.end(), [this] (size_t a, size_t b) { return fastest[a] > fastest[b]; });
        std::fprintf (stderr, "%s: mean %.1f us; costliest blocks:", name.c_str(), 1.0e6 * total / (double) fastest.size());
        for (size_t k = 0; k < 10 && k < order.size(); ++k)
            std::fprintf (stderr, " #%zu %.1f", order[k], 1.0e6 * fastest[order[k]]);
        std::fprintf (stderr, "\n  first 48 blocks:");
        for (size_t i = 0; i < 48 && i < fastest.size(); ++i)
            std::fprintf (stderr, " %.0f", 1.0e6 * fastest[i]);
        std::fprintf (stderr, "\n");
        if (hasBends())
        {
            std::fprintf (stderr, "  silence/signal unweighted: ");
            printBends (stderr);
            std::fprintf (stderr, "  mean bent / other block: signal %.1f / %.1f us, tail %.1f / %.1f us\n", 1.0e6 * median (segmentMeans[0]),
                          1.0e6 * median (segmentMeans[1]), 1.0e6 * median (segmentMeans[2]), 1.0e6 * median (segmentMeans[3]));
        }
    }
};

void printRow (const Row& r, bool withRatio)
{
    char ratio[32] = "     -";
    if (withRatio)
        std::snprintf (ratio, sizeof (ratio), "%6.2f", median (r.ratio));
    std::printf ("%-52s  %6.3f %%  %s   %5.2f       %5.2f", r.name.c_str(), median (r.share), ratio, r.worstOverMean(), r.silenceOverSignal (true));
    if (r.memoryMB >= 0.0)
        std::printf ("      %6.1f MB", r.memoryMB);
    std::printf ("\n");
    if (std::getenv ("LM_BENCH_WORST_TRACE") != nullptr)
    {
        std::fflush (stdout);
        r.traceBlocks();
    }
}
}

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;

    // Keep the user's folders out of a benchmark run.
    const auto scratch = juce::File::createTempFile ("larkmoor-bench");
    scratch.createDirectory();
    setenv ("HOME", scratch.getFullPathName().toRawUTF8(), 1);

    std::string filter, renderDir, compareOld, compareNew;
    int engine = -2, repeats = 5;
    bool paint = false;
    std::vector<std::pair<std::string, float>> extra;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--paint")
            paint = true;
        else if (arg == "--case" && i + 1 < argc)
            filter = argv[++i];
        else if (arg == "--repeats" && i + 1 < argc)
            repeats = std::max (1, std::atoi (argv[++i]));
        else if (arg == "--render" && i + 1 < argc)
            renderDir = argv[++i];
        else if (arg == "--compare" && i + 2 < argc)
        {
            compareOld = argv[++i];
            compareNew = argv[++i];
        }
        else if (arg == "--engine" && i + 1 < argc)
        {
            const std::string name = argv[++i];
            for (int e = 0; e < 5; ++e)
                if (name == kEngineNames[e])
                    engine = e;
            if (name == "chain")
                engine = -1;
        }
        else if (arg == "--set" && i + 1 < argc)
        {
            const std::string kv = argv[++i];
            const auto eq = kv.find ('=');
            if (eq != std::string::npos)
                extra.emplace_back (kv.substr (0, eq), std::stof (kv.substr (eq + 1)));
        }
    }

    int status = 0;
    if (paint)
        status = runPaintBench();
    else if (! compareOld.empty())
        status = compareRenders (inWorkingDirectory (compareOld), inWorkingDirectory (compareNew)) == 0 ? 0 : 1;
    else
    {
        std::vector<Case> cases;
        if (engine != -2)
            cases.push_back ({ "custom", engine, extra });
        else
            for (auto& c : defaultCases())
                if (filter.empty() || c.name.find (filter) != std::string::npos)
                    cases.push_back (c);

        const auto signal = testSignal();
        if (! renderDir.empty())
        {
            const auto folder = inWorkingDirectory (renderDir);
            folder.createDirectory();
            const auto all = defaultCases();
            for (size_t i = 0; i < all.size(); ++i)
                if (filter.empty() || all[i].name.find (filter) != std::string::npos)
                {
                    const auto file = folder.getChildFile (caseSlug ((int) i, all[i]) + ".f32");
                    renderCase (all[i], signal, file);
                    std::printf ("%s\n", file.getFullPathName().toRawUTF8());
                }
        }
        else
        {
            Reference reference;
            // A first instance of each pays the process's one-time costs
            // (libraries, tables), which are not an instance's own.
            {
                auto warm = reference.create (kRate, kBlock);
                FixedPlayHead head;
                auto warmProcessor = makeProcessor ({ "warm-up", -1, {} }, head);
                warmProcessor->setPlayHead (nullptr);
            }

            std::printf ("48 kHz stereo, %d-sample blocks, %.0f s per case, %d interleaved repeats (medians)\n", kBlock, kSeconds, repeats);
            Row referenceRow (kReferenceName);
            std::vector<Row> rows;
            for (auto& c : cases)
                rows.emplace_back (c.name);

            const double audioSeconds = (double) (signal.getNumSamples() / kBlock * kBlock) / kRate;
            bool haveReference = true;
            for (int r = 0; r < repeats; ++r)
            {
                double referenceSeconds = 0.0;
                if (auto instance = reference.create (kRate, kBlock))
                {
                    const auto run = timeBlocks (*instance, signal, nullptr, nullptr);
                    referenceSeconds = run.seconds;
                    referenceRow.share.push_back (100.0 * run.seconds / audioSeconds);
                    referenceRow.ratio.push_back (1.0);
                    referenceRow.add (run);
                    instance->releaseResources();
                }
                else
                    haveReference = false;

                for (size_t i = 0; i < cases.size(); ++i)
                {
                    const auto run = runCase (cases[i], signal);
                    auto& row = rows[i];
                    row.share.push_back (100.0 * run.seconds / audioSeconds);
                    if (referenceSeconds > 0.0)
                        row.ratio.push_back (run.seconds / referenceSeconds);
                    row.add (run);
                    if (row.memoryMB < 0.0)
                        row.memoryMB = run.memoryMB;
                }
            }

            std::printf ("%-52s  %8s  %6s   %10s  %14s  %9s\n", "case", "of core", "x ref", "worst/mean", "silence/signal", "memory");
            if (haveReference)
                printRow (referenceRow, true);
            else
                std::printf ("%-52s  not measured: %s\n", kReferenceName, reference.error().toRawUTF8());
            for (auto& row : rows)
                printRow (row, haveReference);
            bool anyBends = false;
            for (auto& row : rows)
                anyBends = anyBends || row.hasBends();
            if (anyBends)
            {
                std::printf ("silence/signal above compares the segments at one share of blocks in which DELAY's pitch shifters\n"
                             "ran (bent blocks): each segment's mean bent block weighs that share, its mean other block the rest.\n"
                             "Unweighted:\n");
                for (auto& row : rows)
                    if (row.hasBends())
                        row.printBends (stdout);
            }
            std::printf ("peak resident memory of the run: %.1f MB\n", (double) statusKilobytes ("VmHWM:") / 1024.0);
        }
    }

    scratch.deleteRecursively();
    return status;
}
