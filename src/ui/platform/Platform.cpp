/*
 * Backs the Platform interface with the real desktop through JUCE, and holds the process-wide
 * pointer to the platform in effect. Callers go through platform(), which follows `current`; a
 * ScopedPlatform swaps that pointer and puts it back.
 */
#include "ui/platform/Platform.h"

namespace lm
{
namespace
{
    // Starts a desktop opener with its argument as one list entry: no shell
    // reads it, so no address or folder name can become a command.
    bool launchOpener (const juce::String& argument)
    {
        if (argument.isEmpty())
            return false;
        juce::ChildProcess opener;
        // True only means that the process was started. It keeps running after `opener` is
        // destroyed, since ChildProcess does not kill its child.
        return opener.start (juce::StringArray { "xdg-open", argument }, 0);
    }

    class WebRequest final : public FetchRequest
    {
    public:
        explicit WebRequest (const juce::String& url) : stream (juce::URL (url), false) {}

        bool connect (int timeoutMs) override
        {
            // Has to precede connect to take effect; with no redirects followed, a 3xx answer
            // shows in statusCode.
            stream.withConnectionTimeout (timeoutMs).withNumRedirectsToFollow (0);
            return stream.connect (nullptr);
        }
        int statusCode() override { return stream.getStatusCode(); }
        int read (void* destination, int maxBytes) override
        {
            return stream.isExhausted() ? 0 : stream.read (destination, maxBytes);
        }
        void cancel() override { stream.cancel(); }

    private:
        juce::WebInputStream stream;
    };

    class DesktopPlatform final : public Platform
    {
    public:
        bool openWebPage (const juce::String& url) override { return launchOpener (url.trim()); }
        bool revealFolder (const juce::File& folder) override
        {
            // Checked first, so a plain file or a missing path does not reach the opener.
            return folder.isDirectory() && launchOpener (folder.getFullPathName());
        }
        void copyToClipboard (const juce::String& text) override { juce::SystemClipboard::copyTextToClipboard (text); }
        std::unique_ptr<FetchRequest> makeRequest (const juce::String& url) override
        {
            return std::make_unique<WebRequest> (url);
        }
        juce::Component* componentUnderMouse() override
        {
            return juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse();
        }
        juce::Point<float> mouseScreenPosition() override
        {
            return juce::Desktop::getInstance().getMainMouseSource().getScreenPosition();
        }
    };

    DesktopPlatform desktop;
    Platform* current = &desktop;
}

Platform& platform()
{
    return *current;
}

// Keeps only the address, so `replacement` must outlive this object. Nested scopes have to end in
// reverse order, as each restores the pointer it found.
ScopedPlatform::ScopedPlatform (Platform& replacement) : previous (current)
{
    current = &replacement;
}

ScopedPlatform::~ScopedPlatform()
{
    current = previous;
}
}
