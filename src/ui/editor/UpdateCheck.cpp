/*
 * Asks for a small JSON answer on a background thread, turns it into version and url text, and
 * hands that to a callback on the message thread. start() stores the callback and the request
 * before the thread begins, run() works with them, and the destructor cancels the request and
 * joins the thread. The alive flag is shared with the posted lambda, so an answer still queued
 * when the object dies is dropped. A failed fetch still delivers an answer, with both strings
 * empty.
 */
#include "ui/editor/UpdateCheck.h"
#include "ui/platform/Platform.h"

namespace lm
{
UpdateAnswer parseUpdateAnswer (const juce::String& text)
{
    UpdateAnswer answer;
    juce::var parsed;
    if (text.isEmpty() || juce::JSON::parse (text, parsed).failed())
        return answer;
    if (auto* object = parsed.getDynamicObject())
    {
        if (object->hasProperty ("version"))
            answer.version = object->getProperty ("version").toString();
        if (object->hasProperty ("url"))
            answer.url = object->getProperty ("url").toString();
    }
    return answer;
}

namespace
{
    // C's decimal conversion: blanks, an optional sign, digits up to the first non-digit.
    long long leadingInteger (const juce::String& piece)
    {
        auto p = piece.getCharPointer();
        while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\f' || *p == '\v')
            ++p;
        bool negative = false;
        if (*p == '+' || *p == '-')
            negative = *p++ == '-';
        long long value = 0;
        // The bound stops reading after at most 13 digits, so the value stays below 10^13 and
        // cannot overflow.
        while (*p >= '0' && *p <= '9' && value < 1000000000000LL)
            value = value * 10 + (long long) (*p++ - '0');
        return negative ? -value : value;
    }
}

bool isNewerVersion (const juce::String& remote, const juce::String& local)
{
    const auto r = juce::StringArray::fromTokens (remote, ".", "");
    const auto l = juce::StringArray::fromTokens (local, ".", "");
    const int n = juce::jmax (r.size(), l.size());
    for (int i = 0; i < n; ++i)
    {
        const auto a = i < r.size() ? leadingInteger (r[i]) : 0;
        const auto b = i < l.size() ? leadingInteger (l[i]) : 0;
        // The first differing piece decides: 1.10 beats 1.9 because 10 > 9, while 1.2 against
        // 1.2.0 runs out equal and gives false.
        if (a != b)
            return a > b;
    }
    return false;
}

bool isOpenableWebLink (const juce::String& url, const juce::String& makerHost)
{
    const auto trimmed = url.trim();
    if (! trimmed.startsWithIgnoreCase ("https://") || trimmed.containsAnyOf (" \"'`<>\\\n\r\t"))
        return false;
    const juce::URL parsed (trimmed);
    if (! parsed.isWellFormed())
        return false;
    const auto host = parsed.getDomain().toLowerCase();
    const auto maker = makerHost.toLowerCase();
    // The added dot makes the suffix match whole labels: for example.com, a.example.com passes and
    // notexample.com does not.
    return host == maker || host.endsWith ("." + maker);
}

bool openInBrowser (const juce::String& url)
{
    return platform().openWebPage (url);
}

UpdateCheck::UpdateCheck() : juce::Thread ("Lark Moor update check") {}

UpdateCheck::~UpdateCheck()
{
    // Cleared before the join, so an answer run() posts in the meantime does nothing.
    alive->store (false);
    signalThreadShouldExit();
    {
        const juce::ScopedLock lock (requestLock);
        if (request != nullptr)
            request->cancel();
    }
    // Waits a second longer than the 5000 ms connect limit in run(); JUCE kills a thread that
    // outlasts the wait.
    stopThread (6000);
}

void UpdateCheck::start (const juce::String& where, std::function<void (UpdateAnswer)> callback)
{
    // A call during a running check is ignored and its callback is dropped.
    if (isThreadRunning())
        return;
    onAnswer = std::move (callback);
    {
        // The request is made here, on the message thread, so the thread only uses it.
        const juce::ScopedLock lock (requestLock);
        request = platform().makeRequest (where);
    }
    startThread();
}

void UpdateCheck::run()
{
    juce::String text;
    if (request != nullptr && ! threadShouldExit() && request->connect (5000) && request->statusCode() == 200)
    {
        juce::MemoryOutputStream body;
        char buffer[4096];
        while (! threadShouldExit() && body.getDataSize() < 65536)
        {
            // Asks for no more than the room left under the cap: with 65000 bytes held, at most
            // 536.
            const int n = request->read (buffer, (int) juce::jmin ((size_t) sizeof (buffer), 65536 - body.getDataSize()));
            if (n <= 0)
                break;
            body.write (buffer, (size_t) n);
        }
        text = body.toString();
    }

    if (threadShouldExit())
        return;
    auto answer = parseUpdateAnswer (text);
    // The lambda copies the flag, callback and answer and never touches this object, which may be
    // gone when it runs.
    if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->hasStopMessageBeenSent())
        juce::MessageManager::callAsync ([alive = alive, callback = onAnswer, answer]
        {
            if (alive->load() && callback)
                callback (answer);
        });
}
}
