/*
 * Turns benchmark cases into raw sample files and compares two folders of them. renderCase feeds a
 * signal through a fresh processor block by block and writes bare interleaved stereo floats, with
 * no header, so compareRenders has to assume the same two channels and the same kRate when it
 * reads them back. It pairs files by name, takes the largest sample difference, and only where
 * that is over its limit goes on to compare band spectra. Its result is the number of failed
 * renders, 0 when there are none.
 */
#include "Renders.h"

#include <juce_dsp/juce_dsp.h>

#include <cmath>
#include <cstdio>

namespace bench
{
void renderCase (const Case& c, const juce::AudioBuffer<float>& signal, const juce::File& file)
{
    // Declared before the processor, so it is destroyed after it.
    FixedPlayHead head;
    auto processor = makeProcessor (c, head);
    const int total = signal.getNumSamples();
    // Starts as zeros. The loop takes whole blocks only, so a remainder stays silent: with blocks
    // of 512, a signal of 1300 samples is processed up to 1024 and the last 276 frames are zero.
    std::vector<float> out ((size_t) total * 2);
    juce::AudioBuffer<float> block (2, kBlock);
    juce::MidiBuffer midi;
    for (int start = 0; start + kBlock <= total; start += kBlock)
    {
        for (int ch = 0; ch < 2; ++ch)
            block.copyFrom (ch, 0, signal, ch, start, kBlock);
        // Two beats to the second, or 120 a minute: a block that starts 1.5 s in gets 3.0.
        head.ppq = start / kRate * 2.0;
        processor->processBlock (block, midi);
        for (int i = 0; i < kBlock; ++i)
            for (int ch = 0; ch < 2; ++ch)
                out[(size_t) (start + i) * 2 + (size_t) ch] = block.getSample (ch, i);
    }
    processor->setPlayHead (nullptr);
    file.replaceWithData (out.data(), out.size() * sizeof (float));
}

namespace
{
std::vector<float> readFloats (const juce::File& f)
{
    juce::MemoryBlock data;
    f.loadFileAsData (data);
    std::vector<float> v (data.getSize() / sizeof (float));
    std::memcpy (v.data(), data.getData(), v.size() * sizeof (float));
    return v;
}

// Welch-averaged power spectrum of one channel (4096-point Hann frames, half
// overlap), summed into third-octave bands from 20 Hz to 20 kHz, in dB. Bands
// rather than single bins: two renders whose phases drift apart have the same
// sound but single bins that scatter by tenths of a dB.
std::vector<double> longTermSpectrum (const std::vector<float>& interleaved, int channel)
{
    constexpr int order = 12, size = 1 << order;
    juce::dsp::FFT fft (order);
    // Left unnormalised: the window's gain is the same for both renders and cancels when their
    // levels are subtracted.
    juce::dsp::WindowingFunction<float> window ((size_t) size, juce::dsp::WindowingFunction<float>::hann, false);
    std::vector<double> power (size / 2 + 1, 0.0);
    std::vector<float> frame (size * 2);
    const size_t frames = interleaved.size() / 2;
    int count = 0;
    for (size_t start = 0; start + size <= frames; start += size / 2, ++count)
    {
        // The transform works in place and needs twice the frame length, so what the last frame
        // left behind is cleared first.
        std::fill (frame.begin(), frame.end(), 0.0f);
        for (int i = 0; i < size; ++i)
            frame[(size_t) i] = interleaved[(start + (size_t) i) * 2 + (size_t) channel];
        window.multiplyWithWindowingTable (frame.data(), (size_t) size);
        fft.performFrequencyOnlyForwardTransform (frame.data());
        for (int k = 0; k <= size / 2; ++k)
            power[(size_t) k] += (double) frame[(size_t) k] * frame[(size_t) k];
    }
    std::vector<double> bands;
    const double binHz = kRate / size;
    // Thirty bands, the last from about 16255 to 20480 Hz. A band no bin falls into gets the floor
    // of -300 dB, as does every band of a render shorter than one frame.
    for (double low = 20.0; low < 20000.0; low *= std::pow (2.0, 1.0 / 3.0))
    {
        const double high = low * std::pow (2.0, 1.0 / 3.0);
        double sum = 0.0;
        for (int k = 1; k <= size / 2; ++k)
            if (k * binHz >= low && k * binHz < high)
                sum += power[(size_t) k];
        bands.push_back (10.0 * std::log10 (sum / std::max (1, count) + 1.0e-30));
    }
    return bands;
}

// The largest difference in dB between two spectra, over the bands within
// 60 dB of the louder one's loudest band (below that lies rounding noise).
double spectrumDifference (const std::vector<float>& a, const std::vector<float>& b)
{
    double worst = 0.0;
    for (int ch = 0; ch < 2; ++ch)
    {
        const auto sa = longTermSpectrum (a, ch), sb = longTermSpectrum (b, ch);
        // One peak for both renders, so a band that is loud in one and gone from the other still
        // counts.
        const double peak = std::max (*std::max_element (sa.begin(), sa.end()), *std::max_element (sb.begin(), sb.end()));
        for (size_t k = 0; k < sa.size(); ++k)
            if (std::max (sa[k], sb[k]) > peak - 60.0)
                worst = std::max (worst, std::abs (sa[k] - sb[k]));
    }
    return worst;
}
}

int compareRenders (const juce::File& oldFolder, const juce::File& newFolder)
{
    int failures = 0;
    // Every render in the new folder against its namesake in the old one.
    auto newFiles = newFolder.findChildFiles (juce::File::findFiles, false, "*.f32");
    newFiles.sort();
    for (const auto& newFile : newFiles)
    {
        const auto oldFile = oldFolder.getChildFile (newFile.getFileName());
        if (! oldFile.existsAsFile())
        {
            std::printf ("%-56s  missing in %s\n", oldFile.getFileNameWithoutExtension().toRawUTF8(), oldFolder.getFullPathName().toRawUTF8());
            ++failures;
            continue;
        }
        const auto a = readFloats (oldFile), b = readFloats (newFile);
        // The loop below indexes b by a's length, so unequal sizes must stop here.
        if (a.size() != b.size())
        {
            std::printf ("%-56s  lengths differ\n", oldFile.getFileNameWithoutExtension().toRawUTF8());
            ++failures;
            continue;
        }
        double worst = 0.0, peak = 0.0;
        size_t at = 0;
        for (size_t i = 0; i < a.size(); ++i)
        {
            const double d = std::abs ((double) a[i] - (double) b[i]);
            if (! (d <= worst))   // also catches a NaN
            {
                worst = std::isnan (d) ? 1.0e9 : d;
                at = i;
            }
            peak = std::max (peak, (double) std::abs (a[i]));
        }
        // Index `at` counts interleaved samples, so half of it is the frame. The tiny addend keeps
        // the logarithm finite: identical renders print -600 dBFS.
        std::printf ("%-56s  largest difference %.3g (%.1f dBFS) at %.3f s, peak %.3f", oldFile.getFileNameWithoutExtension().toRawUTF8(),
                     worst, 20.0 * std::log10 (worst + 1.0e-30), (double) (at / 2) / kRate, peak);
        // A large sample difference alone is no failure; the spectra must also lie more than 0.1
        // dB apart.
        if (worst > 1.0e-4)
        {
            const double spectra = spectrumDifference (a, b);
            std::printf ("  spectra within %.3f dB", spectra);
            if (spectra > 0.1)
                ++failures;
        }
        std::printf ("\n");
    }
    return failures;
}
}
