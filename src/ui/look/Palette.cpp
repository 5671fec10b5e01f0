/*
 * Maps an engine index to its identity colour, with a fallback for indexes out of range.
 */
#include "ui/look/Palette.h"

#include <array>

namespace Zida
{
juce::Colour engineColour (int engineId) noexcept
{
    static const std::array<juce::Colour, 5> colours { engDelay, engDiffusion, engTexture, engHarmonic, engMood };
    return (engineId >= 0 && engineId < (int) colours.size()) ? colours[(size_t) engineId] : engDelay;
}
}
