#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lm
{
// What the update server answered: its "version" and "url" members as text
// (empty when missing, or when the answer is not a JSON object).
struct UpdateAnswer
{
    juce::String version, url;
};
UpdateAnswer parseUpdateAnswer (const juce::String& text);

// True when `remote` is a higher dotted version than `local`: piece by piece,
// each read as a leading integer (no digits count 0, missing pieces count 0).
bool isNewerVersion (const juce::String& remote, const juce::String& local);

// A link from the answer may be opened only when it is a web address.
bool isOpenableWebLink (const juce::String& url);

// Asks `address` on a background thread and hands the answer to `onAnswer` on
// the message thread (not at all when the message loop has stopped). The
// thread is never joined: it ends after its one request. A local-file address
// is read as a file.
void launchUpdateCheck (const juce::String& address, std::function<void (UpdateAnswer)> onAnswer);
}
