#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lm
{
// A help text split into its title and body: "TITLE - body", else a short
// "Name: body", else the first line and the rest, else the whole text.
struct HelpText
{
    juce::String title, body;
};
HelpText splitHelpText (const juce::String& text);

// The editor's only help: a glowing title, a body and an optional key-hint
// line in the lower left, faded in whenever the texts change.
class TipBar : public juce::Component
{
public:
    TipBar();
    void paint (juce::Graphics& g) override;

    // Stores new texts and restarts the fade; unchanged texts do nothing.
    void setTip (const juce::String& newTitle, const juce::String& newBody, const juce::String& newHint);
    // One tick of the fade-in.
    void stepFade();

    double phase = 0.0;
    std::function<void()> onFade;   // called instead of a repaint of the bar
    juce::String title { "LARK MOOR" }, body { "Hover any control for info." }, hint;
    float fade = 1.0f;

private:
    void changed();
};

// The home screen's card descriptions, by engine.
extern const juce::StringArray kEngineDescriptions;
}
