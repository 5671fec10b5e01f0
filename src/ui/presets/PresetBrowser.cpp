/*
 * Runs the preset browser: a category column, a filtered list, and the actions to load, save,
 * rename, favourite and delete. The chosen category, search text and engine chips decide the
 * items, the items become rows, and clicks are tested against those rows. rowsDirty marks the
 * items as stale; layoutRows collects them again when it is set and otherwise just places
 * rectangles. After a change to the library, the categories are rebuilt and resized lays
 * everything out. Dialogs and menus may answer late, so their callbacks hold a SafePointer and
 * look the browser up again.
 */
#include "ui/presets/PresetBrowser.h"

#include "presets/LibraryPaths.h"
#include "presets/LibraryTables.h"
#include "presets/PresetDocument.h"
#include "presets/PresetManager.h"
#include "ui/look/Fonts.h"
#include "ui/look/GlassPopupLookAndFeel.h"
#include "ui/look/MenuPresenter.h"
#include "ui/platform/Platform.h"

namespace lm
{
using namespace presetui;

// The library's answers for the list, with the folder listings kept from the
// last rebuild so that typing in the search filters in memory.
struct PresetBrowser::ListingView : LibraryView
{
    // A view lives for one collectItems call, so a reference to the browser is enough. library
    // must be set before any of these methods runs; layoutRows tests it.
    const PresetBrowser& b;
    explicit ListingView (const PresetBrowser& browser) : b (browser) {}

    juce::StringArray presetsIn (const juce::String& folder) const override
    {
        // A folder is read from the library when it is first asked for, and the kept list answers
        // until invalidateListings clears it.
        auto it = b.listings.find (folder);
        if (it == b.listings.end())
            it = b.listings.emplace (folder, b.library->getPresetsInFolder (folder)).first;
        return it->second;
    }
    bool isFavorite (const juce::String& f, const juce::String& n) const override { return b.library->isFavorite (f, n); }
    juce::int64 dateOf (const juce::String& f, const juce::String& n) const override { return b.library->getPresetInfo (f, n).date; }
    std::array<bool, 5> enginesUsed (const juce::String& f, const juce::String& n) const override
    {
        const auto u = b.library->getPresetEngineUsage (f, n);
        return { u.delay, u.diffusion, u.texture, u.harmonic, u.mood };
    }
};

PresetBrowser::PresetBrowser()
{
    searchField.setTextToShowWhenEmpty ("search...", juce::Colours::white.withAlpha ((juce::uint8) 0x66));
    // Background and outlines are made clear so that whatever the browser paints behind the field
    // shows through.
    for (auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                     juce::TextEditor::focusedOutlineColourId })
        searchField.setColour (id, juce::Colours::transparentBlack);
    searchField.setColour (juce::TextEditor::textColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xeb));
    searchField.setColour (juce::TextEditor::highlightColourId, juce::Colours::white.withAlpha ((juce::uint8) 0x38));
    searchField.setColour (juce::TextEditor::highlightedTextColourId, juce::Colours::white);
    searchField.setColour (juce::CaretComponent::caretColourId, juce::Colours::white.withAlpha ((juce::uint8) 0xcc));
    searchField.setFont (interRaw (14.16f, false));
    searchField.setJustification (juce::Justification::centredLeft);
    searchField.setIndents (24, 4);
    searchField.setBorder ({});
    // Typing leaves the folder listings alone and marks just the items as stale. The scroll
    // returns to the top because the old offset may lie beyond the end of a shorter result.
    searchField.onTextChange = [this]
    {
        rowsDirty = true;
        rowScroll = 0.0f;
        resized();
        repaint();
    };
    searchField.onEscapeKey = [this] { setVisible (false); };
    addAndMakeVisible (searchField);
    setWantsKeyboardFocus (true);
    setVisible (false);
}

PresetBrowser::~PresetBrowser() = default;

// Emptying cats is enough to get the new library's categories, since resized and layoutCats both
// rebuild an empty list. A null manager is allowed: the code below tests library before it uses
// it.
void PresetBrowser::setLibrary (PresetManager* manager, PresetHost* processor) noexcept
{
    library = manager;
    host = processor;
    cats.clear();
    invalidateListings();
}

// Call this when files may have changed on disk; otherwise the list keeps showing the names it
// read earlier.
void PresetBrowser::invalidateListings()
{
    listings.clear();
    rowsDirty = true;
}

void PresetBrowser::notify (const juce::String& title, const juce::String& body)
{
    if (onNotify != nullptr)
        onNotify (title, body);
}

juce::Point<int> PresetBrowser::hoverPosition() const
{
    if (mousePositionSource != nullptr)
        return mousePositionSource();
    return getMouseXYRelative();
}

//==============================================================================
void PresetBrowser::buildCatList()
{
    // Listings go together with the categories, so a rebuild after a save, rename or deletion
    // reads the folders afresh. selectedCat is an index into this list and is not adjusted here:
    // show clamps it, selectPreset searches for it and the pack actions reset it to 0.
    invalidateListings();
    cats = categoryList (library != nullptr ? packNames (library->getPresetsDir()) : juce::StringArray());
}

void PresetBrowser::layoutCats()
{
    if (cats.empty())
        buildCatList();
    auto l = layoutCategories (cats, layout.catColumn, catScroll);
    // catRects runs parallel to cats, which lets mouseDown use one index for both.
    catRects = std::move (l.rects);
    catContentHeight = l.contentHeight;
}

// The items are collected again when rowsDirty is set, while the rectangles are worked out on each
// call. Scrolling changes just the rectangles, so it can call this for every mouse event without
// going back to the library.
void PresetBrowser::layoutRows()
{
    if (rowsDirty)
    {
        items.clear();
        if (library != nullptr)
            items = collectItems (cats, selectedCat, ListingView (*this), searchField.getText(), engineFilter);
        rowsDirty = false;
    }
    const auto list = layout.list;
    rows.clear();
    rows.reserve (items.size());
    for (size_t i = 0; i < items.size(); ++i)
    {
        // Rows are placed with the scroll already taken off, so hit tests compare them with the
        // mouse directly. With a list top of 100 and a scroll of 50, row 2 starts at 100 - 50 + 34
        // + 68 = 152. A row is 30 high in a pitch of 34, which leaves a gap of 4.
        const int y = list.getY() - (int) rowScroll + 34 + rowPitch * (int) i;
        PresetRow r;
        r.bounds = { list.getX(), y, list.getWidth() - 10, 30 };
        // Star and menu button are 20 square, with 6 units between them.
        r.starRect = { list.getRight() - 40, y + 7, 20, 20 };
        r.menuRect = { list.getRight() - 66, y + 7, 20, 20 };
        r.folder = items[i].folder;
        r.name = items[i].name;
        r.editable = isEditableFolder (r.folder);
        rows.push_back (std::move (r));
    }
    rowsContentHeight = presetui::rowsContentHeight ((int) rows.size());
    // With nothing selected, the first row becomes the selection. Code that clears the selection
    // relies on this to land on a preset again. Nothing is loaded by it.
    if (selectedName.isEmpty() && ! rows.empty())
    {
        selectedFolder = rows.front().folder;
        selectedName = rows.front().name;
    }
}

// The order matters: cats must exist before items are collected from them, and both layout steps
// read the rectangles of browserLayout. Other methods call this directly after a change of state,
// not just when the size changes.
void PresetBrowser::resized()
{
    if (cats.empty())
        buildCatList();
    layout = browserLayout (getWidth(), getHeight());
    searchField.setBounds (layout.searchBox);
    layoutCats();
    layoutRows();
}

// Searches the rows as they are filtered now, so -1 can also mean that the preset is hidden by the
// category, the search or the chips. Folder and name are both compared because two folders can
// hold presets of the same name.
static int rowIndexOf (const std::vector<PresetBrowser::PresetRow>& rows, const juce::String& folder, const juce::String& name)
{
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].folder == folder && rows[i].name == name)
            return (int) i;
    return -1;
}

// Needs current rows, so callers run resized first. A selection that is filtered out leaves the
// scroll as it is. The call to resized at the end moves the rows to the new offset.
void PresetBrowser::scrollSelectionIntoView()
{
    if (selectedName.isEmpty())
        return;
    if (const int i = rowIndexOf (rows, selectedFolder, selectedName); i >= 0)
    {
        rowScroll = scrollForRow (i, (float) layout.list.getHeight(), rowsContentHeight);
        resized();
    }
}

// The categories are rebuilt first because the preset may just have been written or renamed. When
// no selectable category has this folder as its key, the chosen category stays as it was.
void PresetBrowser::selectPreset (const juce::String& folder, const juce::String& name)
{
    buildCatList();
    for (size_t i = 0; i < cats.size(); ++i)
        if (isSelectable (cats[i].kind) && cats[i].key == folder)
        {
            selectedCat = (int) i;
            break;
        }
    selectedFolder = folder;
    selectedName = name;
    rowScroll = 0.0f;
    // buildCatList marked the items as stale, so this collects the list for the category chosen
    // above. The two scroll steps that follow need the rectangles it lays out.
    resized();
    if (selectedCat >= 0 && selectedCat < (int) catRects.size())
    {
        const auto wanted = scrollToShowCategory (catRects[(size_t) selectedCat], layout.catColumn, catScroll);
        // The second layout pass is spared when the category is already in view.
        if (wanted != catScroll)
        {
            catScroll = wanted;
            resized();
        }
    }
    scrollSelectionIntoView();
    repaint();
}

namespace
{
    // True when no pixel lets more than a rounding step (of the scaled paint's
    // edges) through.
    bool isOpaqueImage (const juce::Image& image)
    {
        if (! image.isValid())
            return false;
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        // Alpha values from 252 to 255 count as opaque; the first pixel below that ends the scan.
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                if (data.getPixelColour (x, y).getAlpha() < 0xfc)
                    return false;
        return true;
    }
}

// Opens with an empty search and the loaded preset selected. The engine chips keep their last
// setting, so that preset may be filtered out, in which case the list stays at its top.
void PresetBrowser::show()
{
    setVisible (true);
    toFront (true);
    if (isShowing())
        grabKeyboardFocus();
    searchField.onEscapeKey = [this] { setVisible (false); };
    // No change message is sent, so onTextChange does not run. The lines below reset the scroll
    // and mark the items as stale in its place.
    searchField.setText ({}, false);   // also empties the field's undo history
    rowScroll = 0.0f;

    buildCatList();
    if (library != nullptr)
    {
        selectedFolder = library->currentFolder;
        selectedName = library->currentName;
    }
    // Packs may have gone since the last opening. An old index of 32 with 30 entries left becomes
    // 29, and if that entry cannot be selected the first one is taken. The inner max keeps the
    // upper limit at 0 for an empty list.
    selectedCat = juce::jlimit (0, std::max ((int) cats.size() - 1, 0), selectedCat);
    if (! cats.empty() && ! isSelectable (cats[(size_t) selectedCat].kind))
        selectedCat = 0;
    resized();
    scrollSelectionIntoView();

    // A quarter-size blurred picture of the editor behind the browser.
    backdrop = {};
    if (auto* parent = getParentComponent())
    {
        // The browser hides while its parent is painted, or the picture would contain the browser
        // itself instead of what lies behind it.
        setVisible (false);
        // The picture keeps at least one pixel each way, even for a browser less than 4 units wide
        // or high.
        const int w = std::max (1, getWidth() / 4), h = std::max (1, getHeight() / 4);
        juce::Image shot (juce::Image::ARGB, w, h, true);
        {
            juce::Graphics g (shot);
            // Shrinks the parent to a quarter and moves the browser's top left corner to the
            // picture's origin. For a browser at x = 80 the shift is -20, so the parent's column
            // 80 falls on column 0.
            g.addTransform (juce::AffineTransform::scale (0.25f).translated ((float) -getX() * 0.25f, (float) -getY() * 0.25f));
            parent->paintEntireComponent (g, true);
        }
        setVisible (true);
        juce::ImageConvolutionKernel kernel (5);
        kernel.createGaussianBlur (2.2f);
        juce::Image blurred (juce::Image::ARGB, w, h, true);
        kernel.applyToImage (blurred, shot, shot.getBounds());
        if (isOpaqueImage (shot))
        {
            // The blur fades out at the picture's edges: laid over the sharp
            // shot, the backdrop stays opaque and so does the browser.
            backdrop = juce::Image (juce::Image::RGB, w, h, false);
            juce::Graphics g (backdrop);
            g.drawImageAt (shot, 0, 0);
            g.drawImageAt (blurred, 0, 0);
        }
        else
        {
            backdrop = blurred;
        }
    }
    shadedBackdrop = {};
    // An opaque component must fill its whole area when it paints, because JUCE then skips what
    // lies behind it. The RGB backdrop has no alpha channel and allows this; an ARGB one, or none,
    // does not.
    setOpaque (backdrop.isValid() && ! backdrop.hasAlphaChannel());
    repaint();
}

// Compares the mouse and the current preset with those of the last tick to choose between a full
// repaint and a few small areas, which keeps an idle browser cheap.
void PresetBrowser::animationTick()
{
    const auto mouse = hoverPosition();
    const juce::String folder = library != nullptr ? library->currentFolder : juce::String();
    const juce::String name = library != nullptr ? library->currentName : juce::String();
    if (mouse != tickMouse || folder != tickFolder || name != tickName)
    {
        // Hover cues and the loaded preset's marker follow these.
        tickMouse = mouse;
        tickFolder = folder;
        tickName = name;
        repaint();
        return;
    }
    // Only these follow the clock: the header's line, the loaded row's marker
    // and the signal chain's lit chips.
    repaint (headerLineArea);
    repaint (chainArea);
    if (const int i = rowIndexOf (rows, folder, name); i >= 0)
    {
        const auto b = rows[(size_t) i].bounds;
        // The strip is 13 wide, so a marker drawn wider than that would leave stale pixels beside
        // it.
        repaint (b.getX(), b.getY(), 13, b.getHeight());
    }
}

void PresetBrowser::loadRow (const juce::String& folder, const juce::String& name)
{
    if (library == nullptr)
        return;
    // Only a load that happened makes the editor take a new unmodified state.
    if (library->loadPreset (folder, name))
    {
        if (onPresetLoaded != nullptr)
            onPresetLoaded();
    }
    else
    {
        notify ("PRESET NOT LOADED", "\"" + name + "\" could not be read. The current sound is unchanged.");
    }
}

// Hides the browser whether or not the load worked; loadRow has already reported a failure through
// notify.
void PresetBrowser::loadAndClose (const juce::String& folder, const juce::String& name)
{
    loadRow (folder, name);
    setVisible (false);
}

//==============================================================================
void PresetBrowser::startSave()
{
    if (onAskSave == nullptr || library == nullptr)
        return;
    // The dialog may answer after the browser is gone or its library was taken away. The
    // SafePointer turns null in the first case, and the callback tests for both before it goes on.
    juce::Component::SafePointer<PresetBrowser> self (this);
    onAskSave ("Save Preset", library->currentName, [self] (const juce::String& typed, const juce::String& author,
                                                             const juce::String& description)
    {
        auto* b = self.getComponent();
        if (b == nullptr || b->library == nullptr)
            return;
        // Trimmed before the tests, so a name of blanks counts as empty and ends the save without
        // a message.
        const auto name = typed.trim();
        if (name.isEmpty())
            return;
        if (nameProblem (name).isNotEmpty())
        {
            b->notify ("PRESET NOT SAVED", nameProblem (name));
            return;
        }
        const auto file = b->library->getPresetFile (kUserFolder, name);
        if (file.existsAsFile() && b->onShowModal != nullptr)
        {
            // saveNow runs later, from the modal's answer. Button 0 is Replace; any other index
            // leaves the file as it is.
            b->onShowModal ("Preset already exists", saveClashBody (name), { "Replace", "Cancel" },
                            [self, name, author, description] (int button)
                            {
                                if (auto* bb = self.getComponent(); bb != nullptr && button == 0)
                                    bb->saveNow (name, author, description);
                            });
            return;
        }
        b->saveNow (name, author, description);
    });
}

// Writes a USER preset, then moves all that follows from it: the library's current preset, its
// index, the browser's selection and, through onPresetLoaded, the editor's state. A failed write
// is reported and returns false; without a library or host it returns false silently.
bool PresetBrowser::saveNow (const juce::String& name, const juce::String& author, const juce::String& description)
{
    if (library == nullptr || host == nullptr)
        return false;
    const auto file = library->getPresetFile (kUserFolder, name);
    PresetAttributes a;
    a.name = name;
    a.folder = kUserFolder;
    // Looked up under the same name, so that replacing a favourite keeps its flag.
    a.favourite = library->isFavorite (kUserFolder, name);
    a.author = author;
    a.description = description;
    a.date = juce::Time::currentTimeMillis();
    // The document may be null. The condition below runs left to right, so the write comes last
    // and xml is not dereferenced when it is null.
    auto xml = buildPresetDocument (*host, a);
    // Only a written file moves the current preset, the baseline and the selection.
    if (file == juce::File() || xml == nullptr || file.isDirectory()
        || ! writeFileAtomically (file, toDocumentText (*xml)))
    {
        notify ("PRESET NOT SAVED", "\"" + name + "\" could not be written to your USER presets. Nothing was changed.");
        return false;
    }
    library->lastAuthor = author;
    library->currentFolder = kUserFolder;
    library->currentName = name;
    library->buildIndex();
    selectPreset (kUserFolder, name);
    if (onPresetLoaded != nullptr)
        onPresetLoaded();
    return true;
}

// Also serves edits that keep the name and change just the author or description: newName then
// equals oldName, which is no clash. An empty name ends silently, an unusable one with the reason.
void PresetBrowser::renamePreset (const juce::String& folder, const juce::String& oldName, const juce::String& typed,
                                  const juce::String& author, const juce::String& description)
{
    if (library == nullptr)
        return;
    const auto newName = typed.trim();
    if (newName.isEmpty())
        return;
    if (const auto why = nameProblem (newName); why.isNotEmpty())
    {
        notify ("PRESET NOT RENAMED", why);
        return;
    }

    juce::Component::SafePointer<PresetBrowser> self (this);
    // Both ways to the rewrite share this: at once with replace false, or from the modal's Replace
    // button with true. It captures copies, since the references passed in may be gone when the
    // dialog answers.
    auto apply = [self, folder, oldName, newName, author, description] (bool replace)
    {
        auto* b = self.getComponent();
        if (b == nullptr || b->library == nullptr)
            return;
        if (! b->library->editPreset (folder, oldName, newName, author, description, replace))
        {
            b->notify ("PRESET NOT RENAMED", "\"" + oldName + "\" could not be rewritten. Nothing was changed.");
            // Read again after a failure as well, so that the rows show what is on disk now.
            b->buildCatList();
            b->resized();
            b->repaint();
            return;
        }
        b->library->buildIndex();
        b->selectPreset (folder, newName);
        if (b->onPresetLoaded != nullptr)
            b->onPresetLoaded();
    };

    const auto target = library->getPresetFile (folder, newName);
    const auto old = library->getPresetFile (folder, oldName);
    // A clash is a different file under the new name. Where the file system ignores case, renaming
    // "Pad" to "pad" finds the old file itself; the identifiers match and nothing is asked. Where
    // case counts, a separate "pad" has its own identifier and the question appears.
    const bool clash = newName != oldName && target.existsAsFile()
                       && ! (newName.equalsIgnoreCase (oldName) && target.getFileIdentifier() == old.getFileIdentifier());
    if (clash)
    {
        if (onShowModal == nullptr)
            return;
        onShowModal ("Preset already exists", renameClashBody (newName, folderLabel (folder)), { "Replace", "Cancel" },
                     [apply] (int button)
                     {
                         if (button == 0)
                             apply (true);
                     });
        return;
    }
    apply (false);
}

void PresetBrowser::toggleFavourite (const juce::String& folder, const juce::String& name)
{
    if (library == nullptr)
        return;
    if (! library->toggleFavorite (folder, name))
        notify ("FAVOURITE NOT SAVED", "\"" + name + "\" could not be rewritten. Nothing was changed.");
    // A changed flag can bring a preset into the favourites or take it out, so the items are
    // collected again. The folder listings stay, since no preset was added or removed.
    rowsDirty = true;
    layoutRows();
    repaint();
}

//==============================================================================
void PresetBrowser::showRowMenu (const PresetRow& row)
{
    if (! row.editable)
        return;
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lmGlassLnF());
    menu.addItem (1, "Rename...");
    menu.addItem (2, "Delete");
    juce::Component::SafePointer<PresetBrowser> self (this);
    // The row is captured by value because rows may be rebuilt while the menu is open.
    showMenu (menu, juce::PopupMenu::Options().withMousePosition(), [self, row] (int result)
    {
        if (auto* b = self.getComponent())
            b->rowMenuResult (row, result);
    });
}

// The ids are those given in showRowMenu. A dismissed menu gives 0, which matches neither branch.
void PresetBrowser::rowMenuResult (const PresetRow& row, int result)
{
    if (library == nullptr)
        return;
    if (result == 2)
    {
        const bool wasSelected = row.folder == selectedFolder && row.name == selectedName;
        library->deletePreset (row.folder, row.name);
        invalidateListings();
        if (wasSelected)
        {
            // An empty name makes layoutRows fall back to the first remaining row instead of
            // pointing at the preset just deleted.
            selectedFolder.clear();
            selectedName.clear();
            buildCatList();
            resized();
        }
        resized();
        repaint();
        if (onPresetLoaded != nullptr)
            onPresetLoaded();
    }
    else if (result == 1 && onAskEdit != nullptr)
    {
        // The present author and description prefill the dialog, so confirming without touching
        // them hands the same texts back.
        const auto info = library->getPresetInfo (row.folder, row.name);
        juce::Component::SafePointer<PresetBrowser> self (this);
        onAskEdit ("Rename Preset", row.name, info.author, info.description,
                   [self, row] (const juce::String& name, const juce::String& author, const juce::String& description)
                   {
                       if (auto* b = self.getComponent())
                           b->renamePreset (row.folder, row.name, name, author, description);
                   });
    }
}

void PresetBrowser::showPackMenu (const juce::String& pack)
{
    juce::PopupMenu menu;
    menu.setLookAndFeel (&lmGlassLnF());
    menu.addItem (1, "Rename Pack...");
    menu.addItem (2, "Reveal in Finder");
    menu.addSeparator();
    menu.addItem (3, "Delete Pack");
    juce::Component::SafePointer<PresetBrowser> self (this);
    showMenu (menu, juce::PopupMenu::Options().withMousePosition(), [self, pack] (int result)
    {
        if (auto* b = self.getComponent())
            b->packMenuResult (pack, result);
    });
}

namespace
{
    // A pack's folder: a direct child of the root that is no library folder.
    juce::File packFolder (const juce::File& root, const juce::String& pack)
    {
        // Gives an empty File for a name that is no pack, contains a slash or is reserved. The
        // parent test below makes sure that the folder lies directly in the root, which matters
        // because deletePack removes it with everything in it.
        if (! isPackFolder (pack) || pack.containsChar ('/') || isReservedLibraryName (pack))
            return {};
        const auto dir = literalChild (root, pack);
        return dir != juce::File() && dir.getParentDirectory() == root ? dir : juce::File();
    }
}

void PresetBrowser::packMenuResult (const juce::String& pack, int result)
{
    if (library == nullptr)
        return;
    const auto dir = packFolder (library->getPresetsDir(), pack);
    if (result == 2)
    {
        platform().revealFolder (dir);
    }
    else if (result == 3)
    {
        if (dir == juce::File() || onShowModal == nullptr)
            return;
        const auto n = countEntriesBelow (dir);
        juce::Component::SafePointer<PresetBrowser> self (this);
        onShowModal ("Delete pack", deletePackBody (pack, n.presets, n.others), { "Delete", "Cancel" },
                     [self, pack] (int button)
                     {
                         if (auto* b = self.getComponent(); b != nullptr && button == 0)
                             b->deletePack (pack);
                     });
    }
    else if (result == 1 && onAskEdit != nullptr)
    {
        juce::Component::SafePointer<PresetBrowser> self (this);
        // The dialog hands back three texts; a pack has just a name, so the other two are ignored.
        onAskEdit ("Rename Pack", pack, {}, {}, [self, pack] (const juce::String& name, const juce::String&, const juce::String&)
        {
            if (auto* b = self.getComponent())
                b->renamePack (pack, name);
        });
    }
}

void PresetBrowser::deletePack (const juce::String& pack)
{
    if (library == nullptr)
        return;
    // Worked out again rather than carried over from the menu, since the library may have changed
    // while the question was open.
    const auto dir = packFolder (library->getPresetsDir(), pack);
    if (dir == juce::File())
        return;
    // A linked pack loses its link, never what the link points to.
    const bool gone = dir.isSymbolicLink() ? dir.deleteFile() : dir.deleteRecursively (false);
    if (! gone)
        notify ("PACK NOT DELETED", "\"" + pack + "\" could not be removed completely.");
    // This also runs after a failure, because a recursive deletion that stops may already have
    // removed part of the contents.
    library->buildIndex();
    buildCatList();
    // The old index may now belong to another entry, so the choice goes back to the first.
    selectedCat = 0;
    selectedFolder.clear();
    selectedName.clear();
    resized();
    repaint();
    if (onPresetLoaded != nullptr)
        onPresetLoaded();
}

void PresetBrowser::renamePack (const juce::String& pack, const juce::String& typed)
{
    if (library == nullptr)
        return;
    const auto newName = typed.trim();
    if (newName.isEmpty() || newName == pack)
        return;
    if (const auto why = nameProblem (newName); why.isNotEmpty())
    {
        notify ("PACK NOT RENAMED", why);
        return;
    }
    if (isReservedLibraryName (newName))
    {
        notify ("PACK NOT RENAMED", "\"" + newName + "\" is a library folder's name. Pick another one.");
        return;
    }
    const auto root = library->getPresetsDir();
    const auto dir = packFolder (root, pack);
    const auto target = literalChild (root, newName);
    if (dir == juce::File() || target == juce::File())
        return;
    // Where the file system ignores case, renaming "pads" to "Pads" finds the pack's own folder as
    // the target. A change of case alone therefore does not count as a name already taken.
    const bool caseOnly = newName.equalsIgnoreCase (pack);
    if (target.exists() && ! caseOnly)
    {
        notify ("PACK NOT RENAMED", "A folder named \"" + newName + "\" is already in the library.");
        return;
    }
    if (! dir.moveFileTo (target))
        notify ("PACK NOT RENAMED", "\"" + pack + "\" could not be renamed. Nothing was changed.");
    library->buildIndex();
    buildCatList();
    selectedCat = 0;
    selectedFolder.clear();
    selectedName.clear();
    resized();
    repaint();
    if (onPresetLoaded != nullptr)
        onPresetLoaded();
}

//==============================================================================
namespace
{
    bool inScrollBar (juce::Rectangle<int> bar, juce::Point<int> p)
    {
        // The hit area reaches 8 units past the bar on both sides to make a thin bar easier to
        // grab: a bar at x = 200 that is 4 wide takes clicks from 192 to 211. The lower limits
        // keep the area from turning inside out for a negative size.
        const int x0 = bar.getX() - 8, x1 = bar.getX() + std::max (bar.getWidth(), -16) + 8;
        const int y0 = bar.getY(), y1 = bar.getY() + std::max (bar.getHeight(), 0);
        return p.x >= x0 && p.x < x1 && p.y >= y0 && p.y < y1;
    }
}

// Areas are tested in a fixed order and the first that takes the click ends it: modal, scroll
// bars, header buttons, chips, categories, detail buttons, rows. A change of this order changes
// who wins where areas overlap.
void PresetBrowser::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (onModalClick != nullptr && onModalClick (p))
        return;
    rowDragging = catDragging = false;

    const auto col = layout.catColumn, list = layout.list;
    const float catH = (float) col.getHeight(), listH = (float) list.getHeight();

    if (catContentHeight > catH && inScrollBar (layout.catScrollBar, p))
    {
        // r is the visible share of the content, so a distance on the bar divided by r is a
        // distance in the content. A click outside the thumb centres it on the mouse: with 300 of
        // 1200 visible r is 0.25, and for a thumb 75 high a click 150 below the top scrolls to
        // (150 - 37.5) / 0.25 = 450.
        const float r = catH / catContentHeight;
        const auto t = scrollThumb (catContentHeight, catH, catScroll, col.getY());
        if (p.y < t.y || p.y > t.y + t.height)
            catScroll = juce::jlimit (0.0f, maxCatScroll (catContentHeight, catH), ((float) (p.y - col.getY()) - (float) t.height / 2.0f) / r);
        // The drag is measured from the scroll just set, so a press beside the thumb can go
        // straight on as a drag.
        catDragging = true;
        catDragStartY = p.y;
        catDragStartScroll = catScroll;
        layoutCats();
        repaint();
        return;
    }
    if (rowsContentHeight > listH && inScrollBar (layout.listScrollBar, p))
    {
        const float r = listH / rowsContentHeight;
        const auto t = scrollThumb (rowsContentHeight, listH, rowScroll, list.getY());
        if (p.y < t.y || p.y > t.y + t.height)
            rowScroll = juce::jlimit (0.0f, maxRowScroll (rowsContentHeight, listH), ((float) (p.y - list.getY()) - (float) t.height / 2.0f) / r);
        rowDragging = true;
        rowDragStartY = p.y;
        rowDragStartScroll = rowScroll;
        resized();
        repaint();
        return;
    }
    if (layout.folderButton.contains (p))
    {
        if (library != nullptr)
            platform().revealFolder (library->getPresetsDir());
        return;
    }
    if (layout.closeButton.contains (p))
    {
        setVisible (false);
        return;
    }
    if (layout.saveButton.contains (p))
    {
        startSave();
        return;
    }
    for (size_t i = 0; i < layout.chips.size(); ++i)
        if (layout.chips[i].contains (p))
        {
            // Chips toggle independently, so several can be on at once.
            engineFilter[i] = ! engineFilter[i];
            rowsDirty = true;
            rowScroll = 0.0f;
            resized();
            repaint();
            return;
        }
    for (size_t i = 0; i < cats.size() && i < catRects.size(); ++i)
    {
        const auto& c = cats[i];
        // The column is tested besides the entry's own rectangle because a scrolled entry can
        // reach beyond the column, where it must not take clicks.
        if (! isSelectable (c.kind) || catRects[i].isEmpty() || ! catRects[i].contains (p) || ! col.contains (p))
            continue;
        if (e.mods.isPopupMenu())
        {
            // A popup click leaves the selection alone, and categories other than packs have no
            // menu.
            if (isPackFolder (c.key))
                showPackMenu (c.key);
            return;
        }
        selectedCat = (int) i;
        rowsDirty = true;
        rowScroll = 0.0f;
        // The loaded preset stays selected when the new category can contain it. Otherwise the
        // selection is cleared, and layoutRows picks the first row.
        const bool keepCurrent = library != nullptr && library->currentName.isNotEmpty()
                                 && (c.kind == CatKind::all || c.kind == CatKind::favorites || c.key == library->currentFolder);
        if (keepCurrent)
        {
            selectedFolder = library->currentFolder;
            selectedName = library->currentName;
        }
        else
        {
            selectedFolder.clear();
            selectedName.clear();
        }
        resized();
        scrollSelectionIntoView();
        repaint();
        return;
    }
    // The heart and the load button act on the selected preset, which need not be the loaded one,
    // so they are skipped while nothing is selected.
    if (selectedName.isNotEmpty() && heartRect.contains (p))
    {
        toggleFavourite (selectedFolder, selectedName);
        return;
    }
    if (selectedName.isNotEmpty() && loadButtonRect.contains (p))
    {
        loadAndClose (selectedFolder, selectedName);
        return;
    }
    // Rows scrolled out of view keep their rectangles, so the click must lie in the list itself
    // before they are tried.
    if (list.contains (p))
        for (auto& row : rows)
        {
            // Star and menu button lie inside the row's bounds, so they have to be tested before
            // the row.
            if (row.starRect.contains (p))
            {
                // toggleFavourite refills rows, which destroys the element behind the loop
                // variable. The copy keeps both strings alive, and the loop is left right after
                // the call.
                const auto r = row;
                toggleFavourite (r.folder, r.name);
                return;
            }
            if (row.editable && row.menuRect.contains (p))
            {
                showRowMenu (row);
                return;
            }
            if (row.bounds.contains (p))
            {
                // The selection moves before the load, so the clicked preset stays selected even
                // when it cannot be read.
                selectedFolder = row.folder;
                selectedName = row.name;
                loadRow (row.folder, row.name);
                repaint();
                return;
            }
        }
}

// The scroll is worked out from the position noted at the press, not from the previous event, so
// rounding does not add up and the thumb follows the mouse back. With r = 0.25, moving 30 down
// scrolls 120 further.
void PresetBrowser::mouseDrag (const juce::MouseEvent& e)
{
    const int y = e.getPosition().y;
    if (catDragging)
    {
        const float catH = (float) layout.catColumn.getHeight();
        // The fallback avoids a division by zero for empty content, and the test below does the
        // same for a column without height.
        const float r = catContentHeight > 0.0f ? catH / catContentHeight : 1.0f;
        if (r > 0.0f)
        {
            catScroll = juce::jlimit (0.0f, maxCatScroll (catContentHeight, catH), (float) (y - catDragStartY) / r + catDragStartScroll);
            layoutCats();
        }
    }
    else if (rowDragging)
    {
        const float listH = (float) layout.list.getHeight();
        const float r = rowsContentHeight > 0.0f ? listH / rowsContentHeight : 1.0f;
        if (r > 0.0f)
        {
            rowScroll = juce::jlimit (0.0f, maxRowScroll (rowsContentHeight, listH), (float) (y - rowDragStartY) / r + rowDragStartScroll);
            layoutRows();
        }
    }
    repaint();
}

void PresetBrowser::mouseUp (const juce::MouseEvent&)
{
    catDragging = rowDragging = false;
}

// The presses of a double click have already gone through mouseDown, so the row was loaded before;
// this loads it again and closes. Star and menu button are left out, so that clicking them twice
// quickly does not close the browser.
void PresetBrowser::mouseDoubleClick (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    if (! layout.list.contains (p))
        return;
    for (auto& row : rows)
        if (row.bounds.contains (p) && ! row.starRect.contains (p) && ! (row.editable && row.menuRect.contains (p)))
        {
            // Copied so that folder and name do not depend on rows while the load runs its
            // callbacks.
            const auto r = row;
            loadAndClose (r.folder, r.name);
            return;
        }
}

void PresetBrowser::mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel)
{
    const float amount = wheelAmount (wheel.deltaY, wheel.isSmooth);
    if (amount == 0.0f)
        return;
    // The amount is subtracted, so a positive one moves towards the top. Outside the category
    // column the wheel scrolls the list, even over the header or the detail panel.
    if (layout.catColumn.contains (e.getPosition()))
    {
        catScroll = juce::jlimit (0.0f, maxCatScroll (catContentHeight, (float) layout.catColumn.getHeight()), catScroll - amount);
        layoutCats();
    }
    else
    {
        rowScroll = juce::jlimit (0.0f, maxRowScroll (rowsContentHeight, (float) layout.list.getHeight()), rowScroll - amount);
        layoutRows();
    }
    repaint();
}

// Returning false for other keys lets JUCE offer them to the parent. While the search field has
// the focus, its own onEscapeKey does the closing.
bool PresetBrowser::keyPressed (const juce::KeyPress& key)
{
    if (key.getKeyCode() == juce::KeyPress::escapeKey)
    {
        setVisible (false);
        return true;
    }
    return false;
}
}
