#pragma once

#include "LoopDsp.h"

#include <string>

namespace tg
{
// Writes a stereo 24-bit PCM RIFF/WAVE file at 44100 Hz. Samples are clipped to
// full scale and rounded to the nearest step. False when the file cannot be written.
bool writeWav24 (const std::string& path, const Stereo& audio);
}
