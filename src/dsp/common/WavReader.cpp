/*
 * Turns a WAV image in memory into two float channels of equal length. A walk over the chunks only
 * notes the format fields and where the sample data lies, so the two may come in either order; the
 * checks after it run before the buffer is sized, and the conversion loop comes last. Fields and
 * samples are assembled byte by byte, low byte first, so neither the alignment of the data nor the
 * machine's byte order matters.
 */
#include "dsp/common/WavReader.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>

namespace
{
using Bytes = const std::uint8_t*;

std::uint32_t readU16 (Bytes p) noexcept { return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8); }

std::uint32_t readU32 (Bytes p) noexcept
{
    return (std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16)
           | ((std::uint32_t) p[3] << 24);
}

bool hasId (Bytes p, const char* id) noexcept { return std::memcmp (p, id, 4) == 0; }

// One sample of the file, converted to float.
enum class SampleKind { int16, int24, int32, float32, unsupported };

// Only format 3 with 32 bits gives float; otherwise the bit depth alone decides.
SampleKind kindFor (std::uint32_t format, std::uint32_t bitsPerSample) noexcept
{
    if (format == 3 && bitsPerSample == 32)
        return SampleKind::float32;

    switch (bitsPerSample)
    {
        case 16: return SampleKind::int16;
        case 24: return SampleKind::int24;
        case 32: return SampleKind::int32;
        default: return SampleKind::unsupported;
    }
}

float convert (Bytes p, SampleKind kind) noexcept
{
    switch (kind)
    {
        case SampleKind::int16:
            return (float) (std::int16_t) readU16 (p) / 32768.0f;

        case SampleKind::int24:
        {
            // Sign-extend the three bytes from the top bit of the third.
            auto v = (std::int32_t) ((std::uint32_t) p[0] | ((std::uint32_t) p[1] << 8) | ((std::uint32_t) p[2] << 16));
            // Bytes FF FF FF read as 16777215; taking off 16777216 gives -1.
            if ((p[2] & 0x80) != 0)
                v -= 0x1000000;
            return (float) v / 8388608.0f;
        }

        case SampleKind::int32:
            return (float) ((double) (std::int32_t) readU32 (p) / 2147483648.0);

        case SampleKind::float32:
        {
            float f;
            const auto bits = readU32 (p);
            std::memcpy (&f, &bits, sizeof (f));
            // NaN has to be caught before the clamp, whose comparisons are all false for it and
            // would let it through.
            if (! std::isfinite (f))
                return 0.0f;
            return juce::jlimit (-lm::kWavMaxFloatSample, lm::kWavMaxFloatSample, f);
        }

        case SampleKind::unsupported:
            break;
    }
    return 0.0f;
}
}

bool lm_loadWavMemory (const void* data, size_t size, juce::AudioBuffer<float>& out, double& rate)
{
    if (data == nullptr || size < 44)
        return false;

    const auto* bytes = static_cast<Bytes> (data);
    const std::uint64_t length = size;

    if (! hasId (bytes, "RIFF") || ! hasId (bytes + 8, "WAVE"))
        return false;

    // Chunk walk. Offsets are 64-bit so a stated size near 4 GB cannot wrap around.
    std::uint32_t format = 0, channels = 0, fileRate = 0, bitsPerSample = 0;
    bool haveData = false;
    std::uint64_t dataStart = 0, dataLength = 0;

    // Eight bytes must remain for the id and size, which also keeps length - body from going below
    // zero.
    for (std::uint64_t header = 12; header + 8 <= length;)
    {
        const std::uint64_t body = header + 8;
        const std::uint64_t chunkSize = readU32 (bytes + header + 4);

        if (hasId (bytes + header, "fmt ") && length - body >= 16)
        {
            format = readU16 (bytes + body);
            channels = readU16 (bytes + body + 2);
            fileRate = readU32 (bytes + body + 4);
            bitsPerSample = readU16 (bytes + body + 14);
        }
        else if (hasId (bytes + header, "data"))
        {
            haveData = true;
            dataStart = body;
            // A stated size past the end of the file is cut to the bytes present.
            dataLength = std::min (chunkSize, length - body);
        }

        // Chunks are padded to an even length: one of 5 bytes at 12 has its body at 20 and the
        // next header at 26.
        header = body + chunkSize + (chunkSize & 1u);
    }

    if (! haveData || channels == 0 || bitsPerSample == 0)
        return false;

    // A file that states no sample rate cannot be played at any speed.
    if (fileRate == 0)
        return false;

    rate = (double) fileRate;

    const std::uint64_t bytesPerSample = bitsPerSample / 8;
    const std::uint64_t bytesPerFrame = channels * bytesPerSample;
    if (bytesPerFrame == 0)
        return false;

    // An incomplete last frame is dropped: 4003 bytes of 16-bit stereo, 4 bytes a frame, give 1000
    // frames. The upper bound keeps the cast to int below exact.
    const std::uint64_t frames = dataLength / bytesPerFrame;
    if (frames < 2 || frames > (std::uint64_t) std::numeric_limits<int>::max())
        return false;

    try
    {
        out.setSize (2, (int) frames, false, false, false);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }

    const auto kind = kindFor (format, bitsPerSample);
    if (kind == SampleKind::unsupported)
    {
        // setSize was told not to clear, so the silence must be written here.
        out.clear();
        return true;
    }

    // With one channel the offset is 0, and both sides read the same sample.
    const std::uint64_t rightOffset = channels >= 2 ? bytesPerSample : 0;
    auto* left = out.getWritePointer (0);
    auto* right = out.getWritePointer (1);
    Bytes frame = bytes + dataStart;

    for (std::uint64_t i = 0; i < frames; ++i, frame += bytesPerFrame)
    {
        left[i] = convert (frame, kind);
        right[i] = convert (frame + rightOffset, kind);
    }

    return true;
}
