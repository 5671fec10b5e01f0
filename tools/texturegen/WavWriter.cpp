/*
 * Builds the complete WAV image in a byte vector, then writes it to disk in one call. Sizes come
 * from the frame count up front, so no header field is patched later. The put helpers append low
 * byte first, as RIFF requires, whatever the host's byte order.
 */
#include "WavWriter.h"

#include <cstdio>
#include <memory>

namespace tg
{
namespace
{
void put16 (std::vector<unsigned char>& b, std::uint32_t v)
{
    b.push_back ((unsigned char) (v & 0xff));
    b.push_back ((unsigned char) ((v >> 8) & 0xff));
}

void put32 (std::vector<unsigned char>& b, std::uint32_t v)
{
    put16 (b, v & 0xffff);
    put16 (b, v >> 16);
}

// Copies exactly four characters, without the terminator.
void putId (std::vector<unsigned char>& b, const char* id) { b.insert (b.end(), id, id + 4); }

void put24 (std::vector<unsigned char>& b, double x)
{
    // Scaling is symmetric: -1.0 becomes -8388607, stored as 01 00 80.
    const auto v = (std::int32_t) std::lround (std::clamp (x, -1.0, 1.0) * 8388607.0);
    const auto u = (std::uint32_t) v;
    b.push_back ((unsigned char) (u & 0xff));
    b.push_back ((unsigned char) ((u >> 8) & 0xff));
    b.push_back ((unsigned char) ((u >> 16) & 0xff));
}
}

bool writeWav24 (const std::string& path, const Stereo& audio)
{
    constexpr std::uint32_t channels = 2, bytesPerSample = 3, rate = 44100;
    const auto frames = (std::uint32_t) audio.size();
    const std::uint32_t dataBytes = frames * channels * bytesPerSample;

    std::vector<unsigned char> b;
    b.reserve (44 + dataBytes);

    putId (b, "RIFF");
    // Counts everything after this field: 4 for WAVE, 24 for the fmt chunk, 8 for the data header,
    // plus samples.
    put32 (b, 36 + dataBytes);
    putId (b, "WAVE");

    putId (b, "fmt ");
    put32 (b, 16);
    put16 (b, 1);                                   // integer PCM
    put16 (b, channels);
    put32 (b, rate);
    put32 (b, rate * channels * bytesPerSample);    // byte rate
    put16 (b, channels * bytesPerSample);           // block align
    put16 (b, bytesPerSample * 8);

    putId (b, "data");
    put32 (b, dataBytes);
    // Frames take 6 bytes, so the chunk length is even and needs no RIFF pad byte.
    for (size_t i = 0; i < frames; ++i)
    {
        put24 (b, audio.l[i]);
        put24 (b, audio.r[i]);
    }

    std::unique_ptr<std::FILE, int (*) (std::FILE*)> file (std::fopen (path.c_str(), "wb"), &std::fclose);
    if (file == nullptr)
        return false;

    // Flushing here lets a late write error reach the result, since the deleter discards what
    // fclose returns.
    return std::fwrite (b.data(), 1, b.size(), file.get()) == b.size() && std::fflush (file.get()) == 0;
}
}
