#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/look/CachedLayer.h"

#include <functional>

namespace lm
{
// The editor's one dialog, painted inside the window over everything else:
// an optional brand line, a title, a body and a row of buttons. Its callback
// gets the pressed button's index, or -1 for Escape.
struct EditorModal
{
    bool isOpen = false;
    juce::String brandLine;
    juce::Colour accent { 0xfff072d2 };
    juce::String title, body;
    juce::StringArray buttons;
    std::function<void (int)> callback;
    juce::Array<juce::Rectangle<int>> buttonRects;   // from the last paint

    // Opens the modal with new contents; a replaced callback is dropped uncalled.
    void open (const juce::String& brand, juce::Colour colour, const juce::String& newTitle, const juce::String& newBody,
               const juce::StringArray& labels, std::function<void (int)> onResult);

    // Closes the modal and hands back its callback, for the caller to run
    // after the window has been tidied (so it may open the next modal).
    std::function<void (int)> close();

    // The index of the button at `p` in the last paint, or -1.
    int buttonAt (juce::Point<int> p) const;

    // Paints backdrop, card, texts and buttons over a width x height editor;
    // `mouse` (editor units, rounded) picks the hovered button.
    void paint (juce::Graphics& g, int width, int height, juce::Point<int> mouse);

    // The card and its texts as last painted; let go when the dialog closes.
    CachedLayer cardLayer;
};
}
