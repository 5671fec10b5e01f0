#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The small kit every engine preset drawer draws and acts with: the glass
// save / rename / overwrite dialog, the favourite star, the folder glyph and
// the row menu. Message thread only.

// The rectangles the dialog painter hands back: where the host shows the typed
// name (empty while asking to overwrite), the confirm and the CANCEL button.
struct GlassDialogRects
{
    juce::Rectangle<int> nameBox, confirm, cancel;
};

// Paints the 320 × 172 glass dialog with its top-left corner at the top-left of
// `area`. `overwrite` paints the red "already exists" question about
// `existingName` in place of the name box.
GlassDialogRects drawGlassPresetDialog (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour accent,
                                        const juce::String& engineLabel, const juce::String& modeLabel,
                                        const juce::String& confirmLabel, bool overwrite,
                                        const juce::String& existingName);

// A five-pointed star centred on (cx, cy), filled or outlined; returns the
// top-left corner of its 16 × 16 click square.
juce::Point<int> lmDrawFavStar (juce::Graphics& g, int cx, int cy, juce::Colour colour, bool filled);

// The reveal-folder glyph ending at `right`, starting at `top`; returns the
// top-left corner of its 21 × 20 click area.
juce::Point<int> lmDrawFolderGlyph (juce::Graphics& g, int right, int top, juce::Colour colour);

// Opens the right-click menu of a preset row (asynchronously, through
// lm::showMenu): the favourite toggle, and for a user preset "Rename..." and
// "Delete". An empty name opens nothing.
void lmShowEnginePresetRowMenu (const char* tag, const juce::String& name, bool isUser,
                                juce::Rectangle<int> rowScreenArea, std::function<void()> onChanged,
                                std::function<void()> onRename, std::function<void()> onDelete);

namespace lm
{
// The state colour of the dialog: the accent, red while asking to overwrite.
juce::Colour glassDialogStateColour (juce::Colour accent, bool overwrite) noexcept;

// The rectangles the dialog painter returns for a panel at `area`, without painting.
GlassDialogRects glassDialogRects (juce::Rectangle<int> area, bool overwrite) noexcept;

// A colour moved toward white: each channel becomes 255 - (255 - c) * num / den.
juce::Colour towardWhite (juce::Colour c, int num, int den) noexcept;

// The dialog's title line: ">" + ENGINE + " // " + MODE.
juce::String glassDialogTitle (const juce::String& engineLabel, const juce::String& modeLabel);

// Row menu item ids.
enum RowMenuItem
{
    rowMenuFavourite = 1,
    rowMenuRename = 2,
    rowMenuDelete = 3
};

// The row menu as it is offered (header, favourite item, and for user presets
// a separator, "Rename..." and "Delete").
juce::PopupMenu buildEnginePresetRowMenu (const char* tag, const juce::String& name, bool isUser);

// What a chosen row menu item does: 1 toggles the favourite then calls
// onChanged, 2 onRename, 3 onDelete; anything else nothing.
void runEnginePresetRowMenuResult (int result, const juce::String& tag, const juce::String& name,
                                   const std::function<void()>& onChanged, const std::function<void()>& onRename,
                                   const std::function<void()>& onDelete);

// A result message that holds the tip bar for a few seconds, so the hover help
// of the next mouse move does not wipe it at once.
struct HeldTip
{
    juce::String title, body;
    double untilMs = 0.0;

    static constexpr double holdMs = 4000.0;

    void hold (const juce::String& t, const juce::String& b, double nowMs)
    {
        title = t;
        body = b;
        untilMs = nowMs + holdMs;
    }
    bool isHeld (double nowMs) const noexcept { return title.isNotEmpty() && nowMs < untilMs; }
    void clear() { title.clear(); body.clear(); untilMs = 0.0; }
};
}
