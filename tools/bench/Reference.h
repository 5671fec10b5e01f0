// The reference the benchmark measures every case against: a plain stereo
// reverb from Debian (calf-plugins), hosted through the framework's LV2 host
// in the same process, so that both see the same machine at the same time.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace bench
{
constexpr const char* kReferenceUri = "http://calf.sourceforge.net/plugins/Reverb";
constexpr const char* kReferenceName = "Calf Reverb (reference)";

class Reference
{
public:
    Reference();
    ~Reference();

    // A fresh instance, prepared, at its default parameters; nullptr (and a
    // reason in error()) when the reverb is not installed.
    std::unique_ptr<juce::AudioPluginInstance> create (double rate, int block);
    const juce::String& error() const noexcept { return lastError; }

private:
    juce::LV2PluginFormat format;
    juce::PluginDescription description;
    bool found = false;
    juce::String lastError;
};
}
