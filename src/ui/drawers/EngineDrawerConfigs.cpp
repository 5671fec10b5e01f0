/*
 * Builds the settings that turn the one drawer class into the TEXTURE, DELAY, HARMONIC, MOOD/CHOP
 * or DIFFUSION drawer, and connects them to their preset storage. A builder fills in look and
 * behaviour first; bindStore or bindDiffusionBank then adds the callbacks through which the drawer
 * lists, saves, renames and deletes. Those callbacks keep a bare pointer, so the store or bank
 * must outlive the config and its copies. DIFFUSION numbers its presets in two ways, by list
 * position and by slot, and two functions here convert between them.
 */
#include "ui/drawers/EngineDrawerConfigs.h"
#include "ui/look/Palette.h"

namespace lm
{
// Also the base that the harmonic, mood/chop and diffusion builders copy, so a value changed here
// reaches each of them that does not set it again. DELAY starts from a plain EngineDrawerConfig
// and is not affected.
EngineDrawerConfig textureDrawerConfig()
{
    EngineDrawerConfig c;
    c.tag = "TEXTURE";
    c.rootElement = "TexturePreset";
    c.tabs = kTextureDrawerTabs;
    // The config holds the address of the name table, not a copy. Names and categories are indexed
    // by the same entry number, so the two tables must stay in the same order.
    c.factoryNames = &kTextureFactoryNames;
    c.factoryCategories = &kTextureFactoryCategories;

    c.look = DrawerLook::texture;
    c.accent = juce::Colour (0xffff5fa0);
    c.tabText = juce::Colour (0xccff7fc8);
    c.rowText = juce::Colour (0xd9ff7fc8);
    c.currentText = juce::Colour (0xffffe6f2);
    c.deleteColour = juce::Colour (0xffff6a6a);
    c.pencilColour = juce::Colour (0xffff7fc8);
    c.dialogAccent = Zida::engTexture;
    c.caretColour = Zida::engTexture;
    c.importColour = c.accent;

    // Without easing this is a fixed step per tick: five ticks reach 0.90 and the sixth is clamped
    // to 1.
    c.animRate = 0.18f;
    c.animEases = false;

    // The arrows wrap round the factory and user presets as one list, and deleting the current
    // preset loads the entry before it.
    c.arrowsStayInGroup = false;
    c.deleteMovesBack = true;
    c.saveShowsUserTab = true;
    c.jumpToCurrentOnOpen = false;
    c.blankNameCloses = false;
    c.saveStartsWithUserName = true;
    // Zero means no limit, both for setTypedName and for the text field.
    c.maxNameLength = 0;
    return c;
}

EngineDrawerConfig delayDrawerConfig()
{
    EngineDrawerConfig c;
    c.tag = "DELAY";
    c.rootElement = "DelayPreset";
    c.tabs = kDelayDrawerTabs;
    c.factoryNames = &kDelayFactoryNames;
    c.factoryCategories = &kDelayFactoryCategories;

    c.look = DrawerLook::delay;
    c.accent = juce::Colour (0xffff8c3a);
    c.tabText = juce::Colour (0xccff9b53);
    c.rowText = juce::Colour (0xd9ff9b53);
    c.currentText = juce::Colours::white;
    c.deleteColour = juce::Colour (0xffff6a6a);
    c.pencilColour = juce::Colour (0xffff9b53);
    c.dialogAccent = juce::Colour (0xffff8c3a);
    c.caretColour = juce::Colour (0xffff9f5a);
    c.importColour = juce::Colour (0xffff9b53).withAlpha (115.0f / 255.0f);
    c.smallImportLabel = true;

    // With easing this is the share of the remaining distance covered per tick: 0.33, then 0.55,
    // then 0.70. Less than 0.01 is left after 12 ticks, and the slide then snaps to its end.
    c.animRate = 0.33f;
    c.animEases = true;
    c.animSnap = 0.01f;

    // The arrows wrap inside the group of the current preset, so from the last factory preset
    // "next" goes to the first factory preset and not to a user one.
    c.arrowsStayInGroup = true;
    c.deleteMovesBack = false;
    c.saveShowsUserTab = false;
    c.jumpToCurrentOnOpen = true;
    c.blankNameCloses = true;
    c.saveStartsWithUserName = false;
    c.selectNameOnOpen = false;
    c.maxNameLength = 28;
    return c;
}

EngineDrawerConfig harmonicDrawerConfig()
{
    // What is not set again below, such as the arrow, delete and save behaviour, is the texture
    // drawer's.
    auto c = textureDrawerConfig();
    c.tag = "HARMONIC";
    c.rootElement = "HarmonicPreset";
    c.tabs = kHarmonicDrawerTabs;
    c.factoryNames = &kHarmonicFactoryNames;
    c.factoryCategories = &kHarmonicFactoryCategories;
    c.accent = Zida::engHarmonic;
    c.tabText = juce::Colour (0xccb0a0ff);
    c.rowText = juce::Colour (0xd9b0a0ff);
    c.currentText = juce::Colour (0xffe6e6ff);
    c.pencilColour = juce::Colour (0xffb0a0ff);
    c.dialogAccent = Zida::engHarmonic;
    c.caretColour = Zida::engHarmonic;
    c.importColour = Zida::engHarmonic.withAlpha (0.65f);
    c.listHelpBody = "Harmonic presets. Click one to load it; click anywhere outside the list to close it.";
    c.animRate = 0.28f;
    c.animEases = true;
    c.animSnap = 0.001f;
    return c;
}

EngineDrawerConfig moodChopDrawerConfig (bool chop)
{
    auto c = textureDrawerConfig();
    c.tag = chop ? "CHOP" : "MOOD";
    c.rootElement = chop ? "ChopPreset" : "MoodPreset";
    c.tabs = kMoodChopDrawerTabs;
    // Names and categories must switch together, since both are read with the same entry number.
    c.factoryNames = chop ? &kChopFactoryNames : &kMoodFactoryNames;
    c.factoryCategories = chop ? &kChopFactoryCategories : &kMoodFactoryCategories;
    // The bar's own colours, all of its accent's hue (bright, muted, pale).
    const juce::Colour bright (0xff5fe1ff), muted (0xffa8e3f0);
    c.geometry = DrawerGeometry::compact();
    c.accent = bright;
    // The cast picks the 0 to 255 overload of withAlpha; a plain int would be ambiguous between
    // that one and the float one, which takes 0 to 1.
    c.tabText = muted.withAlpha ((juce::uint8) 0xcc);
    c.rowText = muted.withAlpha ((juce::uint8) 0xd9);
    c.currentText = juce::Colour (0xffeaf6ff);
    c.pencilColour = muted;
    c.importColour = muted.withAlpha (0.45f);
    c.smallImportLabel = true;
    c.dialogCaption = "MOOD";   // both banks
    c.animRate = 0.28f;
    c.animEases = true;
    c.animSnap = 0.001f;
    c.dialogAccent = Zida::engMood;
    c.caretColour = Zida::engMood;
    return c;
}

EngineDrawerConfig diffusionDrawerConfig()
{
    auto c = textureDrawerConfig();
    c.tag = "DIFFUSION";
    c.rootElement = "DiffusionPreset";
    c.tabs = kDiffDrawerTabs;
    c.factoryNames = &kDiffFactoryNames;
    c.factoryCategories = &kDiffFactoryCategories;

    // The list sits a little further left, its names a little wider.
    auto& g = c.geometry;
    // The columns depend on each other: the list runs from 102 to 316, its rows from 104 to 312,
    // and a name from 110 to 280, which ends just before starX at 282. Moving one value means
    // checking its neighbours.
    g.tabWidth = 96; g.labelX = 8; g.labelWidth = 88;
    g.listX = 102; g.listWidth = 214;
    g.rowX = 104; g.rowWidth = 208; g.nameX = 110; g.nameWidth = 170;
    g.starX = 282; g.dotX = 303;
    g.nameEndUser = g.nameEndFactory = 294;   // IMPORT's left edge less 14

    c.smallImportLabel = true;
    c.importBoxInFooterFont = true;
    c.dimFactoryName = false;
    c.currentText = juce::Colour (0xfff5e0f2);
    c.folderColour = juce::Colour (0xfff5e0f2);
    c.caretColour = kAccent;
    c.nameFieldHighlight = kAccent.withAlpha ((juce::uint8) 0x59);
    c.nameFieldText = juce::Colour (0xffedeef6);
    c.nameField = true;
    // Replaces the accent, tab, row, import, pencil and dialog colours copied from the texture
    // config. The page can call the same function again later without touching the colours set
    // above.
    diffusionDrawerColours (c, Zida::engDiffusion);

    c.listHelpBody = "Diffusion presets. Click one to load it; right-click for its menu; click outside the list to close it.";
    c.animRate = 0.28f;   // of the distance left, per 16 ms tick of the page
    c.animEases = true;
    c.animSnap = 0.001f;
    c.animTickMs = 16;

    c.arrowsStayInGroup = false;
    c.deleteMovesBack = false;
    // deleteCurrent tests this before deleteMovesBack, so after a delete no preset is current and
    // none is loaded in its place.
    c.deleteLeavesNoCurrent = true;
    c.saveShowsUserTab = false;
    c.jumpToCurrentOnOpen = true;
    c.blankNameCloses = true;
    c.selectNameOnOpen = true;
    c.maxNameLength = DiffusionPresetBank::maxNameLength;
    c.hasRenameArea = false;   // renaming goes through the row menu
    c.renameTitledAsSave = true;
    return c;
}

void diffusionDrawerColours (EngineDrawerConfig& c, juce::Colour accent)
{
    // The accent is used directly for two of the colours, so an alpha carried in by the caller
    // would show through there.
    accent = accent.withAlpha (1.0f);
    // A channel of 45 becomes 255 - 210 * 5 / 7 = 105; one of 255 stays 255.
    const auto tint = towardWhite (accent, 5, 7);   // 0.714 accent + 0.286 white
    c.accent = accent;
    c.tabText = tint.withAlpha ((juce::uint8) 0xcc);
    c.rowText = tint.withAlpha ((juce::uint8) 0xd9);
    c.importColour = tint.withAlpha (115.0f / 255.0f);
    c.pencilColour = tint;
    c.dialogAccent = accent;
}

juce::Point<int> diffusionDrawerOrigin (juce::Rectangle<float> presetBar, int pageWidth)
{
    // The drawer is 320 wide. On a page 1000 wide, a bar at x 700 would put its right edge at
    // 1020, past 970, so x becomes 650.
    int x = juce::roundToInt (presetBar.getX());
    if (x + 320 > pageWidth - 30)
        x = pageWidth - 350;
    // The left limit is applied last and so wins on a narrow page: at width 340 the line above
    // gives -10, and the result is 8. Top and height are rounded separately, so 10.4 and 20.4 give
    // 30, not 31.
    return { juce::jmax (8, x), juce::roundToInt (presetBar.getY()) + juce::roundToInt (presetBar.getHeight()) };
}

// Turns a slot-based index into a list position by counting the filled slots before it. With slots
// 0, 2 and 5 filled, combined 25 is slot 5, has two filled slots before it and becomes entry 22.
// Factory numbers are the same in both.
int diffusionEntryOf (const DiffusionPresetBank& bank, int combined)
{
    if (combined >= 0 && combined < DiffusionPresetBank::firstUserIndex)
        return combined;
    const int slot = combined - DiffusionPresetBank::firstUserIndex;
    if (slot < 0 || slot >= DiffusionPresetBank::numSlots || ! bank.slots[(size_t) slot].used)
        return -1;
    int position = 0;
    for (int s = 0; s < slot; ++s)
        position += bank.slots[(size_t) s].used ? 1 : 0;
    return DiffusionPresetBank::firstUserIndex + position;
}

// The reverse of diffusionEntryOf: with slots 0, 2 and 5 filled, entry 22 asks for the filled slot
// at position 2, which is slot 5, and gives 25.
int diffusionCombinedOf (const DiffusionPresetBank& bank, int entry)
{
    if (entry >= 0 && entry < DiffusionPresetBank::firstUserIndex)
        return entry;
    int position = entry - DiffusionPresetBank::firstUserIndex;
    if (position < 0)
        return -1;
    // The count goes down on filled slots alone, because && skips the decrement for an empty one.
    for (int s = 0; s < DiffusionPresetBank::numSlots; ++s)
        if (bank.slots[(size_t) s].used && position-- == 0)
            return DiffusionPresetBank::firstUserIndex + s;
    return -1;
}

void bindDiffusionBank (EngineDrawerConfig& config, DiffusionPresetBank& bank)
{
    auto* b = &bank;
    // A slot by its display name (names are unique ignoring case), or -1.
    auto slotNamed = [b] (const juce::String& name)
    {
        for (int s = 0; s < DiffusionPresetBank::numSlots; ++s)
            if (b->slots[(size_t) s].used && b->getUserSlotDisplayName (s) == name)
                return s;
        return -1;
    };

    config.folder = [] { return lmDiffusionDir(); };
    // The names come in slot order with the empty slots left out. diffusionEntryOf counts the same
    // way, so the two must change together or list positions would point at other presets.
    config.userNames = [b]
    {
        juce::StringArray names;
        for (int s = 0; s < DiffusionPresetBank::numSlots; ++s)
            if (b->slots[(size_t) s].used)
                names.add (b->getUserSlotDisplayName (s));
        return names;
    };
    config.userExists = [b] (const juce::String& name) { return b->findSlotByDisplayName (name) >= 0; };
    config.renameClash = [b, slotNamed] (const juce::String& from, const juce::String& to)
    {
        return b->findSlotByDisplayName (to, slotNamed (from)) >= 0;
    };
    // Refuses on a full bank alone; title and body are written just in that case. The drawer asks
    // this for a save under a name that does not exist yet, so replacing a preset still works when
    // the bank is full.
    config.refuseNewName = [b] (const juce::String& name, juce::String& title, juce::String& body)
    {
        int slot = -1;
        if (b->checkSave (name, slot) != DiffusionPresetBank::SaveCheck::bankFull)
            return false;
        title = "BANK FULL";
        body = "All 64 user slots are taken. Save under the name of a user preset to replace it, or delete one first.";
        return true;
    };
    config.initialSaveName = [b] { return b->initialDialogName (-1); };
    config.saveUser = [b] (const juce::String& name)
    {
        // Onto the slot that shows the name (the confirmed overwrite), else the first empty one.
        int slot = b->findSlotByDisplayName (name.trim());
        if (slot < 0)
            slot = b->firstEmptySlot();
        // With no slot of that name and no empty one, slot is negative and nothing is written; the
        // drawer then reports a failed save.
        return slot >= 0 && b->writeSlot (slot, name, b->captureCurrentValues());
    };
    config.renameUser = [b, slotNamed] (const juce::String& from, const juce::String& to)
    {
        // Asked first when another slot shows the name: confirmed here, that slot gives way.
        const auto result = b->renameSlot (slotNamed (from), to, true);
        // An unchanged name counts as success, otherwise the drawer would tell the user that the
        // rename failed.
        return result == DiffusionPresetBank::RenameResult::renamed || result == DiffusionPresetBank::RenameResult::unchanged;
    };
    config.removeUser = [b, slotNamed] (const juce::String& name)
    {
        const int slot = slotNamed (name);
        if (slot < 0)
            return false;
        if (b->userActive && b->currentSlot == slot)
            b->deleteCurrentUserPreset();
        else
            b->deleteUserPreset (slot);
        return true;
    };
    config.applyFactory = [b] (int index)
    {
        // Factory entries need no conversion, as the list and the bank number them alike.
        b->loadCombinedPreset (index);
        return true;
    };
    config.applyUser = [b, slotNamed] (const juce::String& name)
    {
        const int slot = slotNamed (name);
        if (slot < 0)
            return false;
        // Built from the slot number and not from the list entry: slot 5 is always 25 here, though
        // it may be listed as entry 22.
        b->loadCombinedPreset (DiffusionPresetBank::firstUserIndex + slot);
        return true;
    };
    config.reloadStore = [b]
    {
        // Files may come before the current one in path order: it is found again by its name.
        b->loadUserBankFromDisk();
        if (b->userActive)
            b->syncSelectionFromName();
    };
}

juce::Point<int> harmonicDrawerOrigin (int nameBoxX, int pageWidth)
{
    // The same fit as the diffusion drawer with a margin of 8: on a page 1000 wide, a box at 800
    // gives 672, so the right edge lands on 992.
    int x = nameBoxX;
    if (x + 320 > pageWidth - 8)
        x = pageWidth - 328;
    return { juce::jmax (8, x), 43 };
}

// Leaves renameClash and reloadStore alone. Without a renameClash the drawer uses userExists to
// detect a taken name, and without a reloadStore an import just lists the names again.
void bindStore (EngineDrawerConfig& config, EnginePresetStore& store)
{
    auto* s = &store;
    config.folder = [s] { return s->getDir(); };
    config.userNames = [s] { return s->getUserPresetNames(); };
    config.userExists = [s] (const juce::String& name) { return s->exists (name); };
    config.saveUser = [s] (const juce::String& name) { return s->save (name); };
    config.removeUser = [s] (const juce::String& name) { return s->remove (name); };
    config.renameUser = [s] (const juce::String& from, const juce::String& to) { return s->rename (from, to); };
}
}
