// Synthesises the eight texture samples that ship inside the plug-in.
//
//   larkmoor_texturegen <output folder>
//
// Writes Solar_Wind.wav ... Artifact.wav (stereo, 24-bit, 44.1 kHz, seamless
// loops) into the folder. The output depends on nothing but this program.

#include "Textures.h"
#include "WavWriter.h"

#include <cstdio>
#include <filesystem>
#include <numeric>

namespace
{
// Centres each channel and brings the louder one to a common peak. Removing the
// mean keeps the loop seamless.
void finish (tg::Stereo& s)
{
    constexpr double targetPeak = 0.708;   // -3 dBFS

    for (auto* ch : { &s.l, &s.r })
    {
        const double mean = std::accumulate (ch->begin(), ch->end(), 0.0) / (double) ch->size();
        for (auto& v : *ch)
            v -= mean;
    }

    double peak = 0.0;
    for (size_t i = 0; i < s.l.size(); ++i)
        peak = std::max ({ peak, std::abs (s.l[i]), std::abs (s.r[i]) });

    if (peak > 0.0)
        for (size_t i = 0; i < s.l.size(); ++i)
        {
            s.l[i] *= targetPeak / peak;
            s.r[i] *= targetPeak / peak;
        }
}
}

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }

    const std::filesystem::path folder (argv[1]);
    std::error_code error;
    std::filesystem::create_directories (folder, error);

    for (const auto& recipe : tg::kTextureRecipes)
    {
        const tg::Loop loop ((int) std::lround (recipe.seconds * tg::kRate));

        tg::Stereo audio (loop.n);
        recipe.render (loop, audio);
        finish (audio);

        const auto path = (folder / recipe.fileName).string();
        if (! tg::writeWav24 (path, audio))
        {
            std::fprintf (stderr, "texturegen: cannot write %s\n", path.c_str());
            return 1;
        }
    }

    return 0;
}
