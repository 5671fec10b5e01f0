#pragma once

#include "ui/platform/Platform.h"

#include <atomic>
#include <vector>

namespace lmtest
{
// A desktop that records what the editor asks of it: launched openers (as
// {"xdg-open", argument}), the clipboard, web requests answered from a canned
// body, and a pointer position and component chosen by the test. Installed for
// its lifetime.
class FakePlatform final : public lm::Platform
{
public:
    FakePlatform() : scope (*this) {}

    std::vector<juce::StringArray> launches;
    juce::String clipboard;
    juce::Component* under = nullptr;
    juce::Point<float> mouse;
    bool openerStarts = true;   // false: the opener fails to start

    // The web's answer: status and body; `hangUntilCancelled` makes connect
    // wait until the request is cancelled (a server that never answers).
    int answerStatus = 200;
    juce::String answerBody;
    bool hangUntilCancelled = false;
    std::atomic<int> requestsMade { 0 };
    std::atomic<int> requestsCancelled { 0 };
    juce::StringArray requestedUrls;

    bool openWebPage (const juce::String& url) override
    {
        launches.push_back ({ "xdg-open", url.trim() });
        return true;
    }
    // Like the desktop's: nothing starts for what is not a folder.
    bool revealFolder (const juce::File& folder) override
    {
        if (! folder.isDirectory())
            return false;
        launches.push_back ({ "xdg-open", folder.getFullPathName() });
        return openerStarts;
    }
    void copyToClipboard (const juce::String& text) override { clipboard = text; }
    juce::Component* componentUnderMouse() override { return under; }
    juce::Point<float> mouseScreenPosition() override { return mouse; }

    std::unique_ptr<lm::FetchRequest> makeRequest (const juce::String& url) override
    {
        ++requestsMade;
        requestedUrls.add (url);
        return std::make_unique<Request> (*this);
    }

private:
    class Request final : public lm::FetchRequest
    {
    public:
        explicit Request (FakePlatform& o) : owner (o), body (o.answerBody.toStdString()) {}
        bool connect (int) override
        {
            while (owner.hangUntilCancelled && ! cancelled.load())
                juce::Thread::sleep (1);
            return ! cancelled.load();
        }
        int statusCode() override { return owner.answerStatus; }
        int read (void* destination, int maxBytes) override
        {
            const int n = (int) std::min ((size_t) maxBytes, body.size() - offset);
            std::memcpy (destination, body.data() + offset, (size_t) n);
            offset += (size_t) n;
            return n;
        }
        void cancel() override
        {
            if (! cancelled.exchange (true))
                ++owner.requestsCancelled;
        }

    private:
        FakePlatform& owner;
        std::string body;
        size_t offset = 0;
        std::atomic<bool> cancelled { false };
    };

    lm::ScopedPlatform scope;
};
}
