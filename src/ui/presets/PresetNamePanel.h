#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lm
{
// The in-editor dialog that asks for a preset's name, author and notes before
// a save or a rename (of a preset or a pack): a dimmed backdrop over the
// editor with a glowing card of three fields and two buttons. It writes no
// files: it hands the trimmed texts to `onSave`. A name that cannot be one
// file or folder name is refused here, with the reason on the card.
class PresetNamePanel : public juce::Component
{
public:
    PresetNamePanel();
    ~PresetNamePanel() override;

    juce::TextEditor nameField, authorField, descriptionField;
    juce::String confirmText { "OK" };
    std::function<void (const juce::String&, const juce::String&, const juce::String&)> onSave;

    // Opens the panel; the caller stores `onSave` first.
    void openSave (const juce::String& title, const juce::String& name, const juce::String& author,
                   const juce::String& description, const juce::String& confirmLabel);
    // The same, storing `done` as `onSave`; showDetails false asks for the name only.
    void openSave (const juce::String& title, const juce::String& name, const juce::String& author,
                   const juce::String& description, const juce::String& confirmLabel, bool showDetails,
                   std::function<void (const juce::String&, const juce::String&, const juce::String&)> done);

    // Trims the name; a blank one keeps the panel open, an illegal one shows
    // why; else hides the panel and hands the three trimmed texts on.
    void confirm();

    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& problem() const noexcept { return problemText; }
    juce::Rectangle<int> cardBounds() const noexcept { return cardRect; }
    juce::Rectangle<int> confirmBounds() const noexcept { return confirmRect; }
    juce::Rectangle<int> cancelBounds() const noexcept { return cancelRect; }

    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;

private:
    juce::String title, problemText;
    juce::Rectangle<int> cardRect, confirmRect, cancelRect;
};
}
