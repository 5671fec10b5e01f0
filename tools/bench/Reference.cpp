/*
 * Looks the plug-in up once, at construction, and keeps its description; create() builds a new
 * prepared instance from it on each call, and a failure at either stage leaves its reason in
 * lastError.
 */
#include "Reference.h"

namespace bench
{
Reference::Reference()
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, kReferenceUri);
    if (types.isEmpty())
        lastError = juce::String ("the LV2 plug-in ") + kReferenceUri + " is not installed (Debian package calf-plugins)";
    else
    {
        description = *types.getFirst();
        found = true;
    }
}

Reference::~Reference() = default;

std::unique_ptr<juce::AudioPluginInstance> Reference::create (double rate, int block)
{
    // Returns without touching lastError, so error() still gives the reason the constructor
    // stored.
    if (! found)
        return nullptr;
    juce::String error;
    auto instance = format.createInstanceFromDescription (description, rate, block, error);
    if (instance == nullptr)
    {
        lastError = "could not load " + juce::String (kReferenceUri) + ": " + error;
        return nullptr;
    }
    instance->enableAllBuses();
    instance->setRateAndBufferSizeDetails (rate, block);
    instance->prepareToPlay (rate, block);
    return instance;
}
}
