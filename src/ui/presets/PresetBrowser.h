#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/presets/BrowserLogic.h"
#include "ui/presets/PresetNamePanel.h"

#include <array>
#include <functional>
#include <map>
#include <vector>

class PresetManager;
namespace lm { class PresetHost; }

namespace lm
{
// The full-window whole-plugin preset browser: a category column (all,
// favourites, the factory categories, the user's presets and the packs), a
// list filtered by search text and engine chips, and a detail panel with the
// selected preset's notes, signal chain and picture. It owns no files: every
// disk operation goes through the library; questions go through callbacks
// the editor installs.
class PresetBrowser : public juce::Component
{
public:
    using CatEntry = presetui::CatEntry;
    using CatKind = presetui::CatKind;

    struct PresetRow
    {
        juce::Rectangle<int> bounds, starRect, menuRect;
        juce::String folder, name;
        bool editable = false;
    };

    PresetBrowser();
    ~PresetBrowser() override;

    // The library and the processor whose live state a save writes.
    void setLibrary (PresetManager* manager, PresetHost* host) noexcept;

    juce::TextEditor searchField;

    // --- callbacks the editor installs ------------------------------------------
    std::function<bool (juce::Point<int>)> onModalClick;
    std::function<void (const juce::String&, const juce::String&, const juce::StringArray&, std::function<void (int)>)> onShowModal;
    // After every load, save, rename and delete that changed what plays or what is stored.
    std::function<void()> onPresetLoaded;
    using NamesCallback = std::function<void (const juce::String&, const juce::String&, const juce::String&)>;
    // Save: title, suggested name, and what to do with (name, author, notes).
    std::function<void (const juce::String&, const juce::String&, NamesCallback)> onAskSave;
    // Edit: title, name, author, notes, and what to do with the answer.
    std::function<void (const juce::String&, const juce::String&, const juce::String&, const juce::String&, NamesCallback)> onAskEdit;
    // Tells the user what went wrong (title, body): a write that failed, a name refused.
    std::function<void (const juce::String&, const juce::String&)> onNotify;

    // The animation clock, written with the editor's clock while the browser shows.
    float phase = 0.0f;

    // --- state ---------------------------------------------------------------------
    std::vector<CatEntry> cats;
    std::vector<juce::Rectangle<int>> catRects;
    int selectedCat = 0;
    float catScroll = 0.0f, catContentHeight = 0.0f;
    juce::String selectedFolder, selectedName;
    std::vector<presetui::Item> items;
    bool rowsDirty = true;
    std::vector<PresetRow> rows;
    float rowScroll = 0.0f, rowsContentHeight = 0.0f;
    std::array<bool, 5> engineFilter {};
    bool catDragging = false, rowDragging = false;
    int catDragStartY = 0, rowDragStartY = 0;
    float catDragStartScroll = 0.0f, rowDragStartScroll = 0.0f;
    juce::Image backdrop;   // opaque when it could be made so; the browser is then opaque too
    presetui::BrowserLayout layout;
    juce::Rectangle<int> loadButtonRect, heartRect;   // written by paint

    // --- operations ------------------------------------------------------------------
    void show();
    void buildCatList();
    void layoutCats();
    void layoutRows();
    void selectPreset (const juce::String& folder, const juce::String& name);
    void scrollSelectionIntoView();
    void loadAndClose (const juce::String& folder, const juce::String& name);

    void showRowMenu (const PresetRow& row);
    void showPackMenu (const juce::String& pack);
    // The row and pack menus' results (0 does nothing).
    void rowMenuResult (const PresetRow& row, int result);
    void packMenuResult (const juce::String& pack, int result);

    // The save flow of "+  SAVE CURRENT".
    void startSave();
    // Writes the live state as ("User Presets", name); false (nothing changed) when the write failed.
    bool saveNow (const juce::String& name, const juce::String& author, const juce::String& description);
    // Renames a preset, asking first when another preset has the name.
    void renamePreset (const juce::String& folder, const juce::String& oldName, const juce::String& newName,
                       const juce::String& author, const juce::String& description);
    void renamePack (const juce::String& pack, const juce::String& newName);
    void deletePack (const juce::String& pack);
    void toggleFavourite (const juce::String& folder, const juce::String& name);

    PresetManager* getLibrary() const noexcept { return library; }

    // The editor's tick while the browser shows: asks for what pulses with the
    // clock, and for the whole browser when the mouse or the loaded preset moved.
    void animationTick();

    // --- component ---------------------------------------------------------------------
    void paint (juce::Graphics& g) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed (const juce::KeyPress& key) override;

    // The mouse position used for hover cues; tests set it.
    std::function<juce::Point<int>()> mousePositionSource;

private:
    struct ListingView;
    void loadRow (const juce::String& folder, const juce::String& name);
    void notify (const juce::String& title, const juce::String& body);
    void invalidateListings();
    juce::Point<int> hoverPosition() const;
    void paintDetail (juce::Graphics& g, float pulse, juce::Point<int> mouse);
    void paintBackdrop (juce::Graphics& g);

    // The backdrop with the shade over it, at the size it is drawn in physical pixels.
    juce::Image shadedBackdrop;
    // The signal chain's chips and the header's line (they pulse), written by paint.
    juce::Rectangle<int> chainArea, headerLineArea;
    // What the last tick saw: a change asks for the whole browser.
    juce::Point<int> tickMouse { -1000000, -1000000 };
    juce::String tickFolder, tickName;

    PresetManager* library = nullptr;
    PresetHost* host = nullptr;
    // The folders' listings from the last rebuild: typing filters these in memory.
    mutable std::map<juce::String, juce::StringArray> listings;

    JUCE_DECLARE_WEAK_REFERENCEABLE (PresetBrowser)
};
}
