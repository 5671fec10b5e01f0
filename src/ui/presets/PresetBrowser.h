#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace lm
{
// The whole-plugin preset browser as the frame sees it until the library's
// editor side is built: hidden, full-window, with the members the editor
// wires.
class PresetBrowser : public juce::Component
{
public:
    PresetBrowser();

    juce::TextEditor searchField;

    std::function<void()> onPresetLoaded;
    // Save: two texts (suggested name, author) and what to do with the answer (name, author).
    std::function<void (const juce::String&, const juce::String&,
                        std::function<void (const juce::String&, const juce::String&)>)> onAskSave;
    // Edit: four texts (name, author, description, what is being renamed) and
    // what to do with the answer (name, author, description).
    std::function<void (const juce::String&, const juce::String&, const juce::String&, const juce::String&,
                        std::function<void (const juce::String&, const juce::String&, const juce::String&)>)> onAskEdit;
    std::function<void (const juce::String&, const juce::String&, const juce::StringArray&, std::function<void (int)>)> onShowModal;
    std::function<bool (juce::Point<int>)> onModalClick;

    // The animation clock, written with the editor's clock while the browser shows.
    float phase = 0.0f;

    // Rebuilds the category list (nothing to list until the library exists).
    void buildCatList() {}

    void paint (juce::Graphics& g) override;
    void resized() override;
};

// The name dialog shared by the bar and the browser: name, author and
// description fields, and a confirm label.
class PresetNamePanel : public juce::Component
{
public:
    PresetNamePanel();

    juce::TextEditor nameField, authorField, descriptionField;
    juce::String confirmText { "OK" };

    // Opens the panel for a save or an edit; `done` receives the trimmed name,
    // the author and the description. showDetails false asks for the name only.
    void openSave (const juce::String& title, const juce::String& name, const juce::String& author,
                   const juce::String& description, const juce::String& confirmLabel, bool showDetails,
                   std::function<void (const juce::String&, const juce::String&, const juce::String&)> done);

    // Trims the name, ignores an empty one, else hands the three texts on and hides the panel.
    void confirm();

    void paint (juce::Graphics& g) override;
    void resized() override;
    void visibilityChanged() override;

private:
    juce::String title;
    std::function<void (const juce::String&, const juce::String&, const juce::String&)> callback;
};
}
