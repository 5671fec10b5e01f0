/*
 * Packs an XML element into the byte frame kept by the host and unpacks it again. Writing leaves
 * the length blank and patches it once the text's size is known; reading checks size, marker and
 * length before parsing.
 */
#include "core/StateBlob.h"

namespace lm::stateblob
{
namespace
{
    constexpr juce::uint32 magic = 0x21324356; // "VC2!" read little-endian
    constexpr int headerSize = 8;
}

void write (const juce::XmlElement& xml, juce::MemoryBlock& dest)
{
    // The default text format is exactly the stored form: declaration, two
    // line ends, the element with 60-column wrapping, a final line end.
    const auto text = xml.toString();

    dest.reset();
    {
        juce::MemoryOutputStream out (dest, false);
        out.writeInt ((int) magic);   // little-endian
        out.writeInt (0);
        out << text;
        out.writeByte (0);
    }

    // The 9 bytes are the 8-byte header and the closing zero. A 300-byte text makes 309 bytes in
    // all, so 300 is stored as 2C 01 00 00.
    const auto length = (juce::uint32) (dest.getSize() - 9);
    auto* bytes = static_cast<juce::uint8*> (dest.getData()) + 4;
    bytes[0] = (juce::uint8) (length & 0xff);
    bytes[1] = (juce::uint8) ((length >> 8) & 0xff);
    bytes[2] = (juce::uint8) ((length >> 16) & 0xff);
    bytes[3] = (juce::uint8) ((length >> 24) & 0xff);
}

std::unique_ptr<juce::XmlElement> read (const void* data, int sizeInBytes)
{
    if (data == nullptr || sizeInBytes < headerSize + 1)
        return nullptr;

    auto* bytes = static_cast<const juce::uint8*> (data);
    if (juce::ByteOrder::littleEndianInt (bytes) != magic)
        return nullptr;

    const auto length = (juce::int32) juce::ByteOrder::littleEndianInt (bytes + 4);
    if (length <= 0)
        return nullptr;

    // A frame cut short is still tried: with 500 stated but only 100 bytes given, at most 92 are
    // scanned, up to the first zero.
    const auto available = juce::jmin ((size_t) length, (size_t) (sizeInBytes - headerSize));
    auto* text = reinterpret_cast<const char*> (bytes + headerSize);
    size_t textLength = 0;
    while (textLength < available && text[textLength] != 0)
        ++textLength;

    const auto xmlText = juce::String::fromUTF8 (text, (int) textLength);
    return juce::parseXML (xmlText);
}
}
