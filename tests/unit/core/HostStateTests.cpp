/*
 * Checks how the processor's state is saved to and restored from the host's binary blob: four
 * magic bytes, a little-endian length, XML text and a closing zero. Good blobs come from
 * saveState, while frame builds ones with hand-written XML or a false length, and restore hands a
 * blob to a processor. The tests then look at parameter values, tree properties and a second saved
 * blob. stateLoadCounter tells an accepted blob, which raises it to 1, from a refused one, which
 * leaves it at 0.
 */
#include "support/ProcessorFixture.h"
#include "core/StateBlob.h"

using lmtest::blobText;
using lmtest::realValue;
using lmtest::saveState;
using lmtest::setReal;

namespace
{
// Frames text as a host blob. The length counts the UTF-8 bytes without the closing zero, so a
// blob is 9 bytes longer than its text. A lengthOverride of 0 or more replaces the true length, so
// 0 can be claimed for real text; a negative one means no override.
juce::MemoryBlock frame (const juce::String& xml, int lengthOverride = -1)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out (block, false);
    out.write ("VC2!", 4);
    out.writeInt (lengthOverride >= 0 ? lengthOverride : (int) xml.getNumBytesAsUTF8());
    out << xml;
    out.writeByte (0);
    // The block may be larger than what was written until the flush trims it, and restore passes
    // on the block's size.
    out.flush();
    return block;
}

void restore (LarkmoorAudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), (int) block.getSize());
}
}

TEST (HostState, FreshBlobHasTheStoredForm)
{
    LarkmoorAudioProcessor p;
    const auto blob = saveState (p);
    // Nine bytes are the framing alone (4 + 4 + 1). Stopping here also keeps the unsigned
    // subtractions below from wrapping.
    ASSERT_GT (blob.getSize(), 9u);

    auto* bytes = static_cast<const juce::uint8*> (blob.getData());
    EXPECT_EQ (juce::String::fromUTF8 ((const char*) bytes, 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) (blob.getSize() - 9));
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);

    const auto text = blobText (blob);
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<PARAMETERS "));
    EXPECT_TRUE (text.endsWith ("</PARAMETERS>\r\n"));
    // With the CRLF pairs taken out, a newline that remains would be a bare one.
    EXPECT_FALSE (text.replace ("\r\n", "").containsChar ('\n'));
    EXPECT_EQ ((int) text.getNumBytesAsUTF8(), (int) blob.getSize() - 9);

    // Attribute lists wrap onto indented lines.
    EXPECT_TRUE (text.contains ("\r\n            "));
    EXPECT_TRUE (text.contains ("<PARAM id=\"delayTime\" value=\"350.0\"/>"));
    EXPECT_TRUE (text.contains ("engineOrder=\"3,2,4,0,1\""));
    EXPECT_TRUE (text.contains ("delayChainOrder=\"0,2,3,5,1,4\""));
    EXPECT_TRUE (text.contains ("lastOpenEngine=\"-1\""));
    EXPECT_TRUE (text.contains ("uiScale=\"1.0\""));

    auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumChildElements(), 116);
    int i = 0;
    for (auto* child : xml->getChildIterator())
    {
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_TRUE (child->hasAttribute ("id"));
        EXPECT_TRUE (child->hasAttribute ("value"));
        ++i;
    }
}

TEST (HostState, SavingIsRepeatableAndRestoresByteForByte)
{
    LarkmoorAudioProcessor p;
    setReal (p, "feedback", 72.3f);
    setReal (p, "delayTime", 512.4f);
    setReal (p, "diffMode", 1.0f);
    p.engineOrder.store ({ 0, 1, 2, 3, 4 });
    p.texPresetName = "Dusk Swell";

    const auto first = saveState (p);
    EXPECT_EQ (saveState (p), first);

    LarkmoorAudioProcessor other;
    restore (other, first);
    EXPECT_EQ (other.stateLoadCounter.load(), 1);
    // Equal bytes mean that number text survives a load and a save unchanged, and that the load
    // counter, now 1 here and 0 in the first instance, is not part of the blob.
    EXPECT_EQ (saveState (other), first);
    EXPECT_FLOAT_EQ (realValue (other, "feedback"), 72.3f);
    EXPECT_FLOAT_EQ (realValue (other, "delayTime"), 512.4f);
    EXPECT_FLOAT_EQ (realValue (other, "diffMode"), 1.0f);
    EXPECT_EQ (other.texPresetName, "Dusk Swell");
    EXPECT_EQ (other.engineOrder.load(), (std::array<int, 5> { 0, 1, 2, 3, 4 }));
}

TEST (HostState, FreshStateIntoFreshInstanceChangesNothing)
{
    LarkmoorAudioProcessor a, b;
    const auto blob = saveState (a);
    restore (b, blob);
    EXPECT_EQ (b.stateLoadCounter.load(), 1);
    EXPECT_EQ (saveState (b), blob);
}

TEST (HostState, EditorPropertiesTravelWithTheTree)
{
    LarkmoorAudioProcessor p;
    // These are properties of the root tree, not PARAM children, so they cover state that
    // parameter values do not carry.
    p.apvts.state.setProperty ("gestureDelay", "0:2:0.1000,0.2000|", nullptr);
    p.apvts.state.setProperty ("delayUserActive", true, nullptr);
    const auto blob = saveState (p);

    LarkmoorAudioProcessor other;
    other.apvts.state.setProperty ("gestureTexture", "1:1:0.5000|", nullptr);
    restore (other, blob);
    EXPECT_EQ (other.apvts.state["gestureDelay"].toString(), "0:2:0.1000,0.2000|");
    EXPECT_TRUE ((bool) other.apvts.state["delayUserActive"]);
    EXPECT_FALSE (other.apvts.state.hasProperty ("gestureTexture"));   // the whole tree is replaced
}

TEST (HostState, RejectedBlobsChangeNothing)
{
    LarkmoorAudioProcessor source;
    setReal (source, "feedback", 10.0f);
    const auto valid = saveState (source);
    const auto validXml = blobText (valid);

    juce::MemoryBlock eightBytes (valid.getData(), 8);
    juce::MemoryBlock badMagic (valid);
    static_cast<char*> (badMagic.getData())[3] = '?';
    const auto zeroLength = frame (validXml, 0);
    auto negativeLength = frame (validXml);
    // Byte 7 is the top byte of the little-endian length, so 0x80 sets the sign bit and a signed
    // read gives a negative number.
    static_cast<juce::uint8*> (negativeLength.getData())[7] = 0x80;
    const auto emptyText = frame ("");
    const auto garbage = frame ("this is not xml at all");
    // Both the opening and the closing tag change, so the XML stays well formed and the root name
    // alone is wrong.
    const auto wrongRoot = frame (validXml.replace ("PARAMETERS", "SETTINGS"));
    // Forty bytes hold the 38-character XML declaration and one CRLF, so the text ends before the
    // root element.
    const auto truncatedLength = frame (validXml, 40);

    const std::pair<const char*, const juce::MemoryBlock*> cases[] = {
        { "eight bytes", &eightBytes },      { "bad magic", &badMagic },   { "zero length", &zeroLength },
        { "negative length", &negativeLength }, { "empty text", &emptyText }, { "garbage", &garbage },
        { "wrong root", &wrongRoot },        { "length cuts the text", &truncatedLength },
    };

    for (auto& [name, blob] : cases)
    {
        LarkmoorAudioProcessor p;
        // These values differ from a fresh instance, so a partial load or a reset to defaults
        // would alter the saved bytes.
        p.apvts.state.setProperty ("gestureDelay", "keep", nullptr);
        p.engineOrder.store ({ 4, 3, 2, 1, 0 });
        const auto before = saveState (p);
        p.setStateInformation (blob->getData(), (int) blob->getSize());
        EXPECT_EQ (p.stateLoadCounter.load(), 0) << name;
        EXPECT_EQ (p.feedbackEqSerial.load(), 0) << name;
        EXPECT_EQ (saveState (p), before) << name;
    }

    LarkmoorAudioProcessor p;
    p.setStateInformation (nullptr, 0);
    p.setStateInformation (valid.getData(), -5);
    EXPECT_EQ (p.stateLoadCounter.load(), 0);
}

TEST (HostState, LengthLargerThanTheDataIsCutToTheData)
{
    LarkmoorAudioProcessor source;
    setReal (source, "feedback", 10.0f);
    const auto xml = blobText (saveState (source));
    // Claims 1073741824 bytes, which is still positive as an int, so unlike the negative length it
    // is cut down and the load goes ahead.
    const auto blob = frame (xml, 1 << 30);

    LarkmoorAudioProcessor p;
    restore (p, blob);
    EXPECT_EQ (p.stateLoadCounter.load(), 1);
    EXPECT_FLOAT_EQ (realValue (p, "feedback"), 10.0f);
}

TEST (HostState, RootTagIgnoresLetterCase)
{
    LarkmoorAudioProcessor p;
    restore (p, frame ("<?xml version=\"1.0\"?>\n<parameters><PARAM id=\"feedback\" value=\"12.5\"/></parameters>"));
    EXPECT_EQ (p.stateLoadCounter.load(), 1);
    EXPECT_FLOAT_EQ (realValue (p, "feedback"), 12.5f);

    // The live tree takes the proper name, so what is saved next loads anywhere.
    EXPECT_EQ (p.apvts.state.getType().toString(), "PARAMETERS");
    EXPECT_TRUE (blobText (saveState (p)).contains ("\r\n<PARAMETERS "));
    LarkmoorAudioProcessor other;
    restore (other, saveState (p));
    EXPECT_FLOAT_EQ (realValue (other, "feedback"), 12.5f);
}

TEST (HostState, MissingAndUnknownParamChildren)
{
    LarkmoorAudioProcessor p;
    // Moved off its default of 50, so that a reset can be told from a value left alone.
    setReal (p, "mix", 33.0f);
    setReal (p, "feedback", 80.0f);
    restore (p, frame ("<PARAMETERS>"
                       "<PARAM id=\"feedback\" value=\"12.5\"/>"
                       "<PARAM id=\"mix\"/>"
                       "<PARAM id=\"noSuchParameter\" value=\"3\"/>"
                       "<PARAM id=\"outputGain\" value=\"99\"/>"
                       "</PARAMETERS>"));
    EXPECT_EQ (p.stateLoadCounter.load(), 1);
    EXPECT_FLOAT_EQ (realValue (p, "feedback"), 12.5f);
    EXPECT_FLOAT_EQ (realValue (p, "mix"), 50.0f);          // child without a value: default
    EXPECT_FLOAT_EQ (realValue (p, "outputGain"), 6.0f);    // clamped by the parameter
    EXPECT_FLOAT_EQ (realValue (p, "delayTime"), 350.0f);   // no child: keeps its value

    // Set between the two loads and named in neither blob, so 44 can come from the live parameter
    // only.
    setReal (p, "saturation", 44.0f);
    restore (p, frame ("<PARAMETERS><PARAM id=\"feedback\" value=\"1\"/></PARAMETERS>"));
    EXPECT_FLOAT_EQ (realValue (p, "saturation"), 44.0f);
    // The blob had no child for saturation, yet the live tree has one after the load.
    EXPECT_TRUE (p.apvts.state.getChildWithProperty ("id", "saturation").isValid());
}
