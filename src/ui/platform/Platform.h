#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace lm
{
// One web request: connect, then read the body. `cancel` may be called from
// another thread to make a pending connect or read return at once.
class FetchRequest
{
public:
    virtual ~FetchRequest() = default;
    // Connects within `timeoutMs`, following no redirects; false when it fails.
    virtual bool connect (int timeoutMs) = 0;
    virtual int statusCode() = 0;
    // Reads up to `maxBytes`; 0 or less at the end or on failure.
    virtual int read (void* destination, int maxBytes) = 0;
    virtual void cancel() = 0;
};

// What the editor asks of the desktop it runs on: a browser, a file manager,
// the clipboard, the network and the mouse. The editor and its pages reach the
// desktop only through this, so tests put a recording fake in its place.
class Platform
{
public:
    virtual ~Platform() = default;

    // Opens a web page in the desktop's browser; the address reaches the
    // opener as one argument, never through a shell.
    virtual bool openWebPage (const juce::String& url) = 0;

    // Shows a folder in the desktop's file manager, the same way.
    virtual bool revealFolder (const juce::File& folder) = 0;

    virtual void copyToClipboard (const juce::String& text) = 0;

    virtual std::unique_ptr<FetchRequest> makeRequest (const juce::String& url) = 0;

    // The component under the main mouse pointer, or null, and where the pointer is on screen.
    virtual juce::Component* componentUnderMouse() = 0;
    virtual juce::Point<float> mouseScreenPosition() = 0;
};

// The platform in effect: the desktop's own, or the one a test installed.
Platform& platform();

// Puts another platform in effect for its lifetime (tests). Message thread only;
// the update check's thread takes its request before it starts.
class ScopedPlatform
{
public:
    explicit ScopedPlatform (Platform& replacement);
    ~ScopedPlatform();

    ScopedPlatform (const ScopedPlatform&) = delete;
    ScopedPlatform& operator= (const ScopedPlatform&) = delete;

private:
    Platform* previous = nullptr;
};
}
