#include <gtest/gtest.h>
#include <juce_events/juce_events.h>
#include <juce_core/juce_core.h>

#include <cstdlib>
#include <string>

// Every test binary runs with HOME (and so the documents and settings folders)
// in a scratch folder of its own, and with the framework initialised on the
// main thread, which is then the message thread.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    std::string scratch = (std::getenv ("TMPDIR") != nullptr ? std::getenv ("TMPDIR") : "/tmp");
    scratch += "/larkmoor-test-home-XXXXXX";
    if (mkdtemp (scratch.data()) == nullptr)
        return 2;
    setenv ("HOME", scratch.c_str(), 1);
    unsetenv ("XDG_CONFIG_HOME");
    unsetenv ("XDG_DOCUMENTS_DIR");

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }
    juce::File (juce::String (scratch)).deleteRecursively();
    return result;
}
