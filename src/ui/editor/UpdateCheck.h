#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/platform/Platform.h"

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

// A link from the answer is opened only when it is https on `makerHost` (or
// one of its subdomains); anything else falls back to the built-in page.
bool isOpenableWebLink (const juce::String& url, const juce::String& makerHost);

// Opens a web page in the desktop's browser, the address passed as one
// argument (no shell ever reads it).
bool openInBrowser (const juce::String& url);

// One editor's update check: asks `address` on a thread the editor owns and
// hands the answer to `onAnswer` on the message thread. The request is
// bounded (5 s to connect, no redirects, status 200, at most 64 KiB); the
// destructor cancels it and waits for the thread, so nothing outlives the
// editor. The request comes from the platform layer, which tests replace.
class UpdateCheck : private juce::Thread
{
public:
    UpdateCheck();
    ~UpdateCheck() override;
    void start (const juce::String& address, std::function<void (UpdateAnswer)> onAnswer);

private:
    void run() override;
    std::function<void (UpdateAnswer)> onAnswer;
    std::shared_ptr<std::atomic<bool>> alive = std::make_shared<std::atomic<bool>> (true);
    std::unique_ptr<FetchRequest> request;
    juce::CriticalSection requestLock;
};
}
