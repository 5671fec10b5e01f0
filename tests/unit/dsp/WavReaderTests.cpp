/*
 * Checks lm_loadWavMemory against WAV files assembled byte by byte in memory, so no test needs a
 * file on disk. Small writers append little-endian fields, chunk and riff wrap them into a
 * container, and wav joins the two for the ordinary fmt-then-data layout. One table of files must
 * decode to exact samples and rates, another must be refused, and a separate test covers float
 * samples that are not finite or are far too large. Sizes and fields can be stated falsely on
 * purpose, which is how the damaged files are made.
 */
#include <gtest/gtest.h>

#include "dsp/common/WavReader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace
{
using Bytes = std::vector<std::uint8_t>;

// Low byte first, as WAV stores numbers; bits above the sixteenth are dropped. The wider writers
// build on this one, so byte order is decided here, whatever the host's own order.
void put16 (Bytes& b, std::uint32_t v)
{
    b.push_back ((std::uint8_t) (v & 0xff));
    b.push_back ((std::uint8_t) ((v >> 8) & 0xff));
}

// The top byte goes last, so 0x800000 becomes 00 00 80 and the sign sits in the third byte.
void put24 (Bytes& b, std::uint32_t v)
{
    put16 (b, v & 0xffff);
    b.push_back ((std::uint8_t) ((v >> 16) & 0xff));
}

void put32 (Bytes& b, std::uint32_t v)
{
    put16 (b, v & 0xffff);
    put16 (b, v >> 16);
}

void putFloat (Bytes& b, float f)
{
    // Copying the bits keeps NaN and infinity patterns intact, which a numeric conversion to an
    // integer could not do.
    std::uint32_t bits;
    std::memcpy (&bits, &f, sizeof (bits));
    put32 (b, bits);
}

void append (Bytes& b, const Bytes& more) { b.insert (b.end(), more.begin(), more.end()); }

// A chunk as a writer would lay it out: id, size, body and a pad byte after an odd body.
Bytes chunk (const char* id, const Bytes& body, std::uint32_t statedSize)
{
    // Takes exactly four characters and no terminator, so "fmt " needs its trailing space.
    Bytes b (id, id + 4);
    put32 (b, statedSize);
    append (b, body);
    // Padding follows the real body length, not statedSize, so a false size leaves the layout of
    // the bytes unchanged. The pad byte is not counted in the size either.
    if (body.size() % 2 == 1)
        b.push_back (0);
    return b;
}

Bytes chunk (const char* id, const Bytes& body) { return chunk (id, body, (std::uint32_t) body.size()); }

// Gives the 16-byte body. The derived fields use whole bytes per sample: 24-bit stereo at 96000
// gives a byte rate of 576000 and a frame size of 6, while 4 bits gives 0 for both.
Bytes fmtBody (std::uint32_t format, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits)
{
    Bytes b;
    put16 (b, format);
    put16 (b, channels);
    put32 (b, rate);
    put32 (b, rate * channels * (bits / 8));
    put16 (b, channels * (bits / 8));
    put16 (b, bits);
    return b;
}

// Chunks keep the order given, and the first one starts at offset 12, after the two ids and the
// size.
Bytes riff (const std::vector<Bytes>& chunks, const char* riffId = "RIFF", const char* waveId = "WAVE")
{
    Bytes b (riffId, riffId + 4);
    put32 (b, 0);   // the RIFF size is never read
    b.insert (b.end(), waveId, waveId + 4);
    for (auto& c : chunks)
        append (b, c);
    return b;
}

// A plain file: "fmt " then "data".
Bytes wav (std::uint32_t format, std::uint32_t channels, std::uint32_t rate, std::uint32_t bits, const Bytes& data)
{
    return riff ({ chunk ("fmt ", fmtBody (format, channels, rate, bits)), chunk ("data", data) });
}

// Narrowing to 16 bits first keeps the two's complement pattern: -16384 becomes 0xC000, written as
// 00 C0.
Bytes samples16 (std::initializer_list<int> values)
{
    Bytes b;
    for (auto v : values)
        put16 (b, (std::uint32_t) (std::uint16_t) (std::int16_t) v);
    return b;
}

struct Decoded
{
    bool ok = false;
    double rate = -1.0;
    juce::AudioBuffer<float> audio;
};

Decoded decode (const Bytes& bytes)
{
    Decoded d;
    d.rate = 12345.0;
    d.ok = lm_loadWavMemory (bytes.data(), bytes.size(), d.audio, d.rate);
    return d;
}

std::vector<float> channel (const juce::AudioBuffer<float>& b, int ch)
{
    return { b.getReadPointer (ch), b.getReadPointer (ch) + b.getNumSamples() };
}
}

//==============================================================================
struct DecodeCase
{
    // Doubles as the trace label, so a failure inside the shared loop names its file.
    std::string name;
    Bytes file;
    double rate;
    std::vector<float> left, right;
};

TEST (WavReader, DecodesEverySupportedLayout)
{
    // Values are interleaved left, right, left, right. 0x400000 is 4194304 / 8388608 = 0.5, and
    // 0xFFFFFF is -1 / 8388608.
    Bytes int24;
    for (std::uint32_t v : { 0x400000u, 0x800000u, 0xFFFFFFu, 0x7FFFFFu })
        put24 (int24, v);

    // 0x3F000000 is the bit pattern of the float 0.5, but as an integer it is 0.4921875, so the
    // two readings cannot be confused.
    Bytes int32;
    for (std::uint32_t v : { 0x40000000u, 0x80000000u, 0x3F000000u, 0xFFFFFFFFu })
        put32 (int32, v);

    Bytes float32;
    for (float v : { 0.25f, -0.75f, 1.5f, -2.0f })
        putFloat (float32, v);

    // Expected lengths matter as much as values. Seven 16-bit samples in stereo make three whole
    // frames, and the seventh sample is dropped; five 64-bit mono samples make five silent frames.
    const std::vector<DecodeCase> cases {
        { "16-bit stereo", wav (1, 2, 44100, 16, samples16 ({ 16384, -16384, -32768, 32767 })), 44100.0,
          { 0.5f, -1.0f }, { -0.5f, 32767.0f / 32768.0f } },
        { "24-bit stereo, sign from the third byte", wav (1, 2, 96000, 24, int24), 96000.0,
          { 0.5f, -1.0f / 8388608.0f }, { -1.0f, 8388607.0f / 8388608.0f } },
        { "32-bit format 1 reads integers, even bits that look like a float", wav (1, 2, 44100, 32, int32), 44100.0,
          { 0.5f, (float) (0x3F000000 / 2147483648.0) }, { -1.0f, -1.0f / 2147483648.0f } },
        { "32-bit float", wav (3, 2, 48000, 32, float32), 48000.0, { 0.25f, 1.5f }, { -0.75f, -2.0f } },
        { "format 3 at 16 bits reads integers", wav (3, 2, 44100, 16, samples16 ({ 8192, 0, 0, -8192 })), 44100.0,
          { 0.25f, 0.0f }, { 0.0f, -0.25f } },
        { "mono is duplicated", wav (1, 1, 48000, 16, samples16 ({ 100, -200, 300 })), 48000.0,
          { 100 / 32768.0f, -200 / 32768.0f, 300 / 32768.0f }, { 100 / 32768.0f, -200 / 32768.0f, 300 / 32768.0f } },
        { "channels past the second are ignored", wav (1, 3, 44100, 16, samples16 ({ 1, 2, 3, 4, 5, 6 })), 44100.0,
          { 1 / 32768.0f, 4 / 32768.0f }, { 2 / 32768.0f, 5 / 32768.0f } },
        { "8-bit decodes as silence of the right length", wav (1, 2, 22050, 8, Bytes { 10, 200, 30, 40, 250, 60 }),
          22050.0, { 0, 0, 0 }, { 0, 0, 0 } },
        { "format 3 at 64 bits decodes as silence", wav (3, 1, 44100, 64, Bytes (8 * 5, 0x3F)), 44100.0,
          { 0, 0, 0, 0, 0 }, { 0, 0, 0, 0, 0 } },
        { "data claiming more than the file holds keeps the bytes present",
          riff ({ chunk ("fmt ", fmtBody (1, 2, 44100, 16)), chunk ("data", samples16 ({ 1, 2, 3, 4, 5, 6, 7 }), 4000) }),
          44100.0, { 1 / 32768.0f, 3 / 32768.0f, 5 / 32768.0f }, { 2 / 32768.0f, 4 / 32768.0f, 6 / 32768.0f } },
        { "an odd-sized chunk is followed after its pad byte",
          riff ({ chunk ("fmt ", fmtBody (1, 1, 44100, 16)), chunk ("LIST", Bytes { 1, 2, 3, 4, 5 }),
                  chunk ("data", samples16 ({ 7, 8 })) }),
          44100.0, { 7 / 32768.0f, 8 / 32768.0f }, { 7 / 32768.0f, 8 / 32768.0f } },
        { "data before fmt", riff ({ chunk ("data", samples16 ({ 7, 8 })), chunk ("fmt ", fmtBody (1, 1, 8000, 16)) }),
          8000.0, { 7 / 32768.0f, 8 / 32768.0f }, { 7 / 32768.0f, 8 / 32768.0f } },
        { "a later fmt replaces an earlier one",
          riff ({ chunk ("fmt ", fmtBody (1, 2, 44100, 16)), chunk ("fmt ", fmtBody (1, 1, 32000, 16)),
                  chunk ("data", samples16 ({ 9, 10 })) }),
          32000.0, { 9 / 32768.0f, 10 / 32768.0f }, { 9 / 32768.0f, 10 / 32768.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::AudioBuffer<float> out (3, 7);   // earlier content is replaced, not mixed
        double rate = 0.0;
        ASSERT_TRUE (lm_loadWavMemory (c.file.data(), c.file.size(), out, rate));
        EXPECT_EQ (rate, c.rate);
        // Must stop here on failure, because the next checks read channel 1.
        ASSERT_EQ (out.getNumChannels(), 2);
        // Exact comparison works because the integer scales are powers of two; it also catches a
        // wrong length.
        EXPECT_EQ (channel (out, 0), c.left);
        EXPECT_EQ (channel (out, 1), c.right);
    }
}

TEST (WavReader, NonFiniteAndAbsurdFloatsAreTamed)
{
    // Read as stereo frames: (NaN, +inf), (-inf, 0.5), (1e30, -3e38). Non-finite values become 0,
    // while finite ones are clamped to the limit with their sign kept.
    Bytes data;
    for (float v : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                     -std::numeric_limits<float>::infinity(), 0.5f, 1.0e30f, -3.0e38f })
        putFloat (data, v);

    const auto d = decode (wav (3, 2, 44100, 32, data));
    ASSERT_TRUE (d.ok);
    EXPECT_EQ (channel (d.audio, 0), (std::vector<float> { 0.0f, 0.0f, lm::kWavMaxFloatSample }));
    EXPECT_EQ (channel (d.audio, 1), (std::vector<float> { 0.0f, 0.5f, -lm::kWavMaxFloatSample }));
}

TEST (WavReader, RejectsWhatCannotBeASample)
{
    // A valid 52-byte file, 44 of them before the samples; the damaged copies differ from it in
    // one respect each.
    const auto good = wav (1, 2, 44100, 16, samples16 ({ 1, 2, 3, 4 }));
    auto badRiff = good;
    badRiff[0] = 'r';
    auto badWave = good;
    badWave[8] = 'w';

    // A chunk claiming nearly 4 GB ends the walk; it must not wrap round to an earlier offset.
    const auto hugeChunk = riff ({ chunk ("fmt ", fmtBody (1, 2, 44100, 16)),
                                   chunk ("JUNK", Bytes (8, 0), 0xFFFFFFFFu - 35u),
                                   chunk ("data", samples16 ({ 1, 2, 3, 4 })) });

    // Apart from the first, each file has at least 44 bytes, so shortness alone cannot explain its
    // refusal. In hugeChunk the JUNK body starts at offset 44 and claims 2^32 - 36 bytes, so a
    // 32-bit sum would wrap to offset 8.
    const std::vector<std::pair<std::string, Bytes>> cases {
        { "shorter than a header", Bytes (good.begin(), good.begin() + 43) },
        { "not RIFF", badRiff },
        { "not WAVE", badWave },
        { "no data chunk", riff ({ chunk ("fmt ", fmtBody (1, 2, 44100, 16)), chunk ("LIST", Bytes (20, 0)) }) },
        { "no fmt chunk", riff ({ chunk ("LIST", Bytes (8, 0)), chunk ("data", samples16 ({ 1, 2, 3, 4 })) }) },
        { "fmt cut short by the end of the file",
          riff ({ chunk ("data", samples16 ({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 })),
                  Bytes { 'f', 'm', 't', ' ', 16, 0, 0, 0, 1, 0, 2, 0 } }) },
        { "zero channels", wav (1, 0, 44100, 16, samples16 ({ 1, 2, 3, 4 })) },
        { "zero bits", wav (1, 2, 44100, 0, samples16 ({ 1, 2, 3, 4 })) },
        { "fewer than eight bits", wav (1, 2, 44100, 4, samples16 ({ 1, 2, 3, 4 })) },
        { "one frame", wav (1, 2, 44100, 16, samples16 ({ 1, 2 })) },
        { "a partial second frame", wav (1, 2, 44100, 16, Bytes { 1, 0, 2, 0, 3, 0 }) },
        { "no sample rate", wav (1, 2, 0, 16, samples16 ({ 1, 2, 3, 4 })) },
        { "a chunk size near 4 GB", hugeChunk },
    };

    for (const auto& [name, bytes] : cases)
    {
        SCOPED_TRACE (name);
        // Does not stop the loop, so one wrongly accepted file leaves the others still tested.
        EXPECT_FALSE (decode (bytes).ok);
    }

    // The stated length of 1000 is ample for a header, so the null pointer itself has to be
    // refused.
    juce::AudioBuffer<float> out;
    double rate = 0.0;
    EXPECT_FALSE (lm_loadWavMemory (nullptr, 1000, out, rate));
}
