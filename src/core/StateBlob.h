#pragma once

#include <juce_core/juce_core.h>

// The host state frame: "VC2!", a 32-bit little-endian length, the XML text
// (declaration, "\r\n" line ends, attributes wrapped at 60 columns) and a zero byte.
namespace lm::stateblob
{
    // Replaces the content of `dest` with the framed XML of `xml`.
    void write (const juce::XmlElement& xml, juce::MemoryBlock& dest);

    // The XML element of a frame, or nullptr when the frame is rejected.
    std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes);
}
