#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <vector>

// The whole-plugin preset bar's and browser's plain rules: rectangles, the
// category column, the list's collection, filter and sort, scroll maths, the
// engine order of a file, picture names and the texts they show. Nothing here
// draws or owns a component, so tests check every rule as a table.
namespace lm::presetui
{
    using Rect = juce::Rectangle<int>;

    //==============================================================================
    // The preset bar: the name over two arrows that sit centred under it.
    struct BarLayout
    {
        Rect name, prevArrow, nextArrow;
    };
    BarLayout barLayout (int width, int height) noexcept;

    // Which part of the bar lies under a point: 0 previous, 1 next, 2 name, -1 none.
    int barPartAt (const BarLayout& layout, juce::Point<int> p) noexcept;

    // The entry an arrow steps to from `current` (-1 when the current preset is
    // not in the index) in an index of `count` entries; -1 for an empty index.
    int steppedIndex (int current, int count, int direction) noexcept;

    //==============================================================================
    // The browser's fixed rectangles for a browser of width × height.
    struct BrowserLayout
    {
        Rect bounds, header, folderButton, search, searchBox, closeButton, saveButton, catColumn, catScrollBar, list,
            listScrollBar, detail;
        std::array<Rect, 5> chips;
    };
    BrowserLayout browserLayout (int width, int height) noexcept;

    //==============================================================================
    enum class CatKind
    {
        all = 0,
        favorites = 1,
        folder = 2,
        user = 3,
        header = 4,
        dropHint = 5
    };

    struct CatEntry
    {
        juce::String label, key;
        CatKind kind = CatKind::all;
        bool operator== (const CatEntry& o) const { return label == o.label && key == o.key && kind == o.kind; }
    };

    inline bool isSelectable (CatKind k) noexcept { return k != CatKind::header && k != CatKind::dropHint; }

    // True for the 23 names a pack may not take: the fifteen categories, the six
    // engine folders, the factory folder and "User Presets", ignoring case.
    bool isReservedLibraryName (const juce::String& name);

    // True for a file name ending in ".lmpreset" in any letter case.
    bool hasPresetExtension (const juce::String& fileName);

    // The regular ".lmpreset" files directly inside `folder`, in listing order;
    // links are not followed and at most `limit` are returned.
    juce::Array<juce::File> topLevelPresetFiles (const juce::File& folder, int limit = 1000);

    // The packs of a library root: its folders that are not reserved, do not
    // start with a dot, hold a top-level preset file; sorted ignoring case.
    juce::StringArray packNames (const juce::File& root);

    // The category column for a given list of packs.
    std::vector<CatEntry> categoryList (const juce::StringArray& packs);

    // The entries' rectangles in the column at a scroll offset, and the content height.
    struct CatLayout
    {
        std::vector<Rect> rects;
        float contentHeight = 0.0f;
    };
    CatLayout layoutCategories (const std::vector<CatEntry>& cats, Rect column, float scroll);

    //==============================================================================
    // What the list needs to know of the library. The browser hands the
    // preset manager's cached answers through it.
    struct LibraryView
    {
        virtual ~LibraryView() = default;
        virtual juce::StringArray presetsIn (const juce::String& folder) const = 0;
        virtual bool isFavorite (const juce::String& folder, const juce::String& name) const = 0;
        virtual juce::int64 dateOf (const juce::String& folder, const juce::String& name) const = 0;
        virtual std::array<bool, 5> enginesUsed (const juce::String& folder, const juce::String& name) const = 0;
    };

    struct Item
    {
        juce::String folder, name;
        bool operator== (const Item& o) const { return folder == o.folder && name == o.name; }
    };

    // The presets of the selected category after search and engine chips, in list order.
    std::vector<Item> collectItems (const std::vector<CatEntry>& cats, int selectedCat, const LibraryView& library,
                                    const juce::String& searchText, const std::array<bool, 5>& engineFilter);

    // True for presets of "User Presets" and of packs: they have a row menu.
    bool isEditableFolder (const juce::String& folder);
    // True for a pack's folder (not empty, not factory, not "User Presets").
    bool isPackFolder (const juce::String& folder);

    //==============================================================================
    // Scroll maths. Rows are 34 apart; the list keeps 40 units of slack at its end.
    constexpr int rowPitch = 34;
    float rowsContentHeight (int rowCount) noexcept;
    float maxRowScroll (float contentHeight, float listHeight) noexcept;
    float maxCatScroll (float contentHeight, float columnHeight) noexcept;
    // The scroll that puts row i at 40 % of the list's height, clamped.
    float scrollForRow (int row, float listHeight, float contentHeight) noexcept;
    // The scroll that shows a category rectangle with a 6-unit margin.
    float scrollToShowCategory (Rect entry, Rect column, float scroll) noexcept;

    // A scroll bar's thumb: y and height, for content c, visible v, offset s, top t.
    struct Thumb
    {
        int y = 0, height = 0;
    };
    Thumb scrollThumb (float content, float visible, float scroll, int top) noexcept;

    // Pixels per notch or smooth delta of the wheel.
    float wheelAmount (float deltaY, bool smooth) noexcept;

    //==============================================================================
    // The engine order an `engineOrder` attribute names, or 0..4 when it is
    // not five distinct values in 0..4.
    std::array<int, 5> parseEngineOrder (const juce::String& attribute);

    // The same for a preset file; remembered per file, size and time.
    std::array<int, 5> engineOrderOfFile (const juce::File& file);

    //==============================================================================
    // The detail panel's tag and picture key of a preset's folder.
    juce::String categoryTag (const juce::String& folder);
    juce::String categoryArtKey (const juce::String& folder);
    // "TAPE ECHO" -> "Tape Echo"; then the user fall-backs.
    juce::String artBaseName (const juce::String& key);
    juce::StringArray artCandidates (const juce::String& key);
    // The resource name of a candidate and extension: blanks and dots to "_".
    juce::String artResourceName (const juce::String& candidate, const juce::String& extension);

    //==============================================================================
    // Texts.
    juce::String presetCountLine (int count);
    juce::String metaLine (const juce::String& author, juce::int64 dateMs);
    // The pack question names what really goes: the presets anywhere below the
    // pack, and the other files and folders beside them.
    juce::String deletePackBody (const juce::String& pack, int presets, int otherEntries);
    juce::String saveClashBody (const juce::String& name);
    juce::String renameClashBody (const juce::String& name, const juce::String& folderLabel);

    // The label a folder takes in questions: "USER" for "User Presets", else
    // the last part of the folder.
    juce::String folderLabel (const juce::String& folder);

    // What a pack deletion removes: preset files anywhere below the folder,
    // and every other entry (files, folders, links counted once, not followed).
    struct FolderCount
    {
        int presets = 0, others = 0;
    };
    FolderCount countEntriesBelow (const juce::File& folder);

    // Why a typed name cannot be a preset or pack name; empty when it can.
    juce::String nameProblem (const juce::String& name);
}
