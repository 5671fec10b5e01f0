#include "ui/editor/UpdateCheck.h"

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
        if (a != b)
            return a > b;
    }
    return false;
}

bool isOpenableWebLink (const juce::String& url)
{
    const auto lower = url.trim().toLowerCase();
    return (lower.startsWith ("https://") || lower.startsWith ("http://")) && juce::URL (url.trim()).isWellFormed();
}

void launchUpdateCheck (const juce::String& address, std::function<void (UpdateAnswer)> onAnswer)
{
    juce::Thread::launch ([address, onAnswer = std::move (onAnswer)]
    {
        juce::String text;
        const juce::URL url (address);
        if (url.isLocalFile())
            text = url.getLocalFile().loadFileAsString();
        else if (auto stream = url.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                          .withNumRedirectsToFollow (5)))
            text = stream->readEntireStreamAsString();

        auto answer = parseUpdateAnswer (text);
        if (auto* mm = juce::MessageManager::getInstanceWithoutCreating(); mm != nullptr && ! mm->hasStopMessageBeenSent())
            juce::MessageManager::callAsync ([onAnswer, answer] { onAnswer (answer); });
    });
}
}
