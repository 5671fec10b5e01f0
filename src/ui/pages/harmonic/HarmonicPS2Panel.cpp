#include "ui/pages/harmonic/HarmonicPS2Panel.h"

#include "presets/engine/EngineFactoryPresets.h"

namespace lm
{
HarmonicPS2Panel::HarmonicPS2Panel() : StandInPanel ("HARMONIC", Zida::engHarmonic)
{
    popupLookAndFeel.accentColour = Zida::engHarmonic;
}

juce::String HarmonicPS2Panel::harmPresetNameAt (int i) const
{
    if (i >= 0 && i < kNumFactoryPresets)
        return kHarmonicFactoryNames[(size_t) i];
    if (i >= kNumFactoryPresets && i - kNumFactoryPresets < harmUserPresets.size())
        return harmUserPresets[i - kNumFactoryPresets];
    return "Default";
}

void HarmonicPS2Panel::refreshHarmUserPresets()
{
    harmUserPresets = userPresetNames != nullptr ? userPresetNames() : juce::StringArray();
    harmUserNamesLoaded = true;
}
}
