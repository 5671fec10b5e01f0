/*
 * Checks what the processor puts in its eight texture slots: a built-in loop, or a WAV that the
 * user has placed under a fixed name in a documents folder. The fixture clears that folder, loads
 * once and keeps copies of the built-in audio; a test then writes a file for one slot, loads again
 * directly or through prepareToPlay, and compares. The folder is the real one of the account that
 * runs the tests and is deleted before and after each test, so two runs at once would disturb each
 * other.
 */
#include "support/ProcessorFixture.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <filesystem>
#include <functional>

namespace
{
// The position is the slot number: a file named kFiles[5] is expected to replace slot 5, so the
// order must match the processor's.
constexpr const char* kFiles[] = { "Solar_Wind.wav", "Dead_Signal.wav", "Cavern.wav", "Broken_Signal.wav",
                                   "Fallout.wav",    "Rain.wav",        "Thunder.wav", "Artifact.wav" };
constexpr size_t kRain = 5;

juce::File textureFolder()
{
    return juce::File::getSpecialLocation (juce::File::userDocumentsDirectory)
        .getChildFile ("Lark Moor")
        .getChildFile ("Textures");
}

// A mono 16-bit file written by the framework's own WAV writer.
void writeMonoWav (const juce::File& file, double rate, const std::vector<float>& samples)
{
    // createOutputStream appends to an existing file, so old bytes would stand before the new
    // header.
    file.deleteFile();
    std::unique_ptr<juce::OutputStream> stream (file.createOutputStream().release());
    // A failed ASSERT here returns from this helper alone; the calling test goes on.
    ASSERT_NE (stream, nullptr);
    juce::WavAudioFormat format;
    // On failure this returns null and leaves the stream with the caller, so `stream` keeps
    // ownership until the check below has passed.
    std::unique_ptr<juce::AudioFormatWriter> writer (format.createWriterFor (stream.get(), rate, 1, 16, {}, 0));
    ASSERT_NE (writer, nullptr);
    stream.release();   // the writer owns it now
    const float* channels[] = { samples.data() };
    ASSERT_TRUE (writer->writeFromFloatArrays (channels, 1, (int) samples.size()));
}

// A small valid WAV (mono, 16-bit, 48 kHz, four frames) grown to `totalBytes`
// by a trailing chunk that is left sparse on disk.
void writePaddedWav (const juce::File& file, juce::int64 totalBytes)
{
    juce::MemoryOutputStream m;
    auto id = [&] (const char* s) { m.write (s, 4); };
    id ("RIFF");
    // The RIFF size stays 0; the exact-64-MB test expects its four frames from such a header all
    // the same.
    m.writeInt (0);
    id ("WAVE");
    id ("fmt ");
    m.writeInt (16);
    m.writeShort (1);
    m.writeShort (1);
    m.writeInt (48000);
    m.writeInt (96000);
    m.writeShort (2);
    m.writeShort (16);
    id ("data");
    m.writeInt (8);
    for (short v : { 1000, 2000, 3000, 4000 })
        m.writeShort (v);
    id ("JUNK");
    // The chunk covers what follows this 4-byte field. 56 bytes are written by now, so for
    // 67108864 bytes in total the size is 67108864 - 56 - 4 = 67108804.
    m.writeInt ((int) (totalBytes - (juce::int64) m.getDataSize() - 4));

    file.deleteFile();
    ASSERT_TRUE (file.replaceWithData (m.getData(), m.getDataSize()));
    std::filesystem::resize_file (file.getFullPathName().toStdString(), (std::uintmax_t) totalBytes);
    ASSERT_EQ (file.getSize(), totalBytes);
}

class TextureSamples : public ::testing::Test
{
protected:
    // Loads once with no overrides and keeps what the built-in resources give.
    void SetUp() override
    {
        textureFolder().deleteRecursively();
        p.loadTextureSamples();
        // Deep copies, because a later load refills the processor's buffers and a reference would
        // compare a buffer with itself.
        for (size_t k = 0; k < 8; ++k)
            builtIn[k].makeCopyOf (p.textureSamples.textureSamples[k]);
    }

    void TearDown() override { textureFolder().deleteRecursively(); }

    static juce::File overrideFile (size_t k) { return textureFolder().getChildFile (kFiles[k]); }

    static bool sameAudio (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        // Equal shapes come first, so that std::equal cannot read past the end of b.
        if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
            return false;
        for (int ch = 0; ch < a.getNumChannels(); ++ch)
            if (! std::equal (a.getReadPointer (ch), a.getReadPointer (ch) + a.getNumSamples(), b.getReadPointer (ch)))
                return false;
        return true;
    }

    LarkmoorAudioProcessor p;
    std::array<juce::AudioBuffer<float>, 8> builtIn;
};
}

TEST_F (TextureSamples, BuiltInsAreEightDistinctStereoLoops)
{
    EXPECT_TRUE (textureFolder().isDirectory());   // made for the user to fill

    const auto& set = p.textureSamples;
    for (size_t k = 0; k < 8; ++k)
    {
        SCOPED_TRACE (kFiles[k]);
        const auto& audio = set.textureSamples[k];
        ASSERT_TRUE (set.textureSampleLoaded[k]);
        EXPECT_EQ (set.textureSampleRate[k], 44100.0);
        ASSERT_EQ (audio.getNumChannels(), 2);
        // 8 to 12 seconds, that is 352800 to 529200 frames.
        EXPECT_GE (audio.getNumSamples(), 8 * 44100);
        EXPECT_LE (audio.getNumSamples(), 12 * 44100);

        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_GT (audio.getRMSLevel (ch, 0, audio.getNumSamples()), 0.02f);
            EXPECT_LT (audio.getMagnitude (ch, 0, audio.getNumSamples()), 1.0f);
        }

        // Stereo, not two copies of one channel.
        EXPECT_FALSE (std::equal (audio.getReadPointer (0), audio.getReadPointer (0) + audio.getNumSamples(),
                                  audio.getReadPointer (1)));

        // Comparing with the lower slots covers each of the 28 pairs once.
        for (size_t other = 0; other < k; ++other)
            EXPECT_FALSE (sameAudio (audio, set.textureSamples[other])) << "same as " << kFiles[other];
    }
}

TEST_F (TextureSamples, OverrideInTheDocumentsFolderTakesPrecedence)
{
    ASSERT_TRUE (textureFolder().createDirectory());
    // Multiples of 1/8 fit 16 bits exactly, so the samples can be compared without a tolerance.
    const std::vector<float> content { 0.5f, -0.25f, 0.125f, 0.0f, -0.5f };
    writeMonoWav (overrideFile (kRain), 48000.0, content);

    p.prepareToPlay (44100.0, 512);   // preparation is what loads them

    const auto& set = p.textureSamples;
    ASSERT_TRUE (set.textureSampleLoaded[kRain]);
    // The file keeps its own rate and length although the processor runs at 44100 Hz, and its one
    // channel fills both sides.
    EXPECT_EQ (set.textureSampleRate[kRain], 48000.0);
    const auto& rain = set.textureSamples[kRain];
    ASSERT_EQ (rain.getNumChannels(), 2);
    ASSERT_EQ (rain.getNumSamples(), (int) content.size());
    for (int i = 0; i < rain.getNumSamples(); ++i)
    {
        EXPECT_EQ (rain.getSample (0, i), content[(size_t) i]);
        EXPECT_EQ (rain.getSample (1, i), content[(size_t) i]);
    }

    // The others still come from the built-in resources.
    for (size_t k = 0; k < 8; ++k)
        if (k != kRain)
        {
            EXPECT_TRUE (set.textureSampleLoaded[k]);
            EXPECT_EQ (set.textureSampleRate[k], 44100.0);
            EXPECT_TRUE (sameAudio (set.textureSamples[k], builtIn[k])) << kFiles[k];
        }

    // Removing the file takes effect at the next preparation.
    ASSERT_TRUE (overrideFile (kRain).deleteFile());
    p.prepareToPlay (48000.0, 256);
    EXPECT_EQ (set.textureSampleRate[kRain], 44100.0);
    EXPECT_TRUE (sameAudio (set.textureSamples[kRain], builtIn[kRain]));
}

TEST_F (TextureSamples, UnusableOverridesFallBackToTheBuiltIn)
{
    struct Case
    {
        const char* name;
        std::function<void (const juce::File&)> make;
    };

    // The last two are valid WAVs, refused for their length and their size: 67108865 bytes is one
    // more than the limit.
    const std::vector<Case> cases {
        { "a directory of that name", [] (const juce::File& f) { ASSERT_TRUE (f.createDirectory()); } },
        { "an empty file", [] (const juce::File& f) { ASSERT_TRUE (f.create()); } },
        { "not a WAV", [] (const juce::File& f) { ASSERT_TRUE (f.replaceWithText (juce::String::repeatedString ("rain ", 40))); } },
        { "a single frame", [] (const juce::File& f) { writeMonoWav (f, 48000.0, { 0.5f }); } },
        { "a WAV over 64 MB", [] (const juce::File& f) { writePaddedWav (f, 64 * 1024 * 1024 + 1); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Clears the previous case; its directory would otherwise block a file of the same name.
        textureFolder().deleteRecursively();
        ASSERT_TRUE (textureFolder().createDirectory());
        c.make (overrideFile (kRain));

        p.loadTextureSamples();
        EXPECT_TRUE (p.textureSamples.textureSampleLoaded[kRain]);
        // The WAVs made here are at 48000 Hz, so 44100 shows that the built-in was taken.
        EXPECT_EQ (p.textureSamples.textureSampleRate[kRain], 44100.0);
        EXPECT_TRUE (sameAudio (p.textureSamples.textureSamples[kRain], builtIn[kRain]));
    }
}

TEST_F (TextureSamples, AnOverrideOfExactly64MBIsStillRead)
{
    ASSERT_TRUE (textureFolder().createDirectory());
    writePaddedWav (overrideFile (kRain), 64 * 1024 * 1024);

    p.loadTextureSamples();
    ASSERT_TRUE (p.textureSamples.textureSampleLoaded[kRain]);
    EXPECT_EQ (p.textureSamples.textureSampleRate[kRain], 48000.0);
    // Four frames: the padding chunk is not decoded as audio. The last one, 4000 / 32768, must
    // also reach the right channel.
    ASSERT_EQ (p.textureSamples.textureSamples[kRain].getNumSamples(), 4);
    EXPECT_EQ (p.textureSamples.textureSamples[kRain].getSample (1, 3), 4000.0f / 32768.0f);
}
