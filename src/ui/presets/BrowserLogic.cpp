/*
 * Holds the preset browser's rules as free functions: geometry, categories and their items, scroll
 * arithmetic, folder checks and the wording of dialogs. packNames finds the pack folders,
 * categoryList turns them into entries, layoutCategories places those, and collectItems lists the
 * presets of the selected one. Entry keys are folder paths below the library's root, the form the
 * folder tests compare against. Only engineOrderOfFile keeps data between calls.
 */
#include "ui/presets/BrowserLogic.h"

#include "presets/LibraryPaths.h"
#include "presets/LibraryTables.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

namespace lm::presetui
{
//==============================================================================
BarLayout barLayout (int w, int h) noexcept
{
    const int c = std::max (h - 4, 0);
    // For h = 44 this gives c = 40 and t = 23, leaving 17 px for the arrows below the name. The
    // clamps at zero keep a tiny bar from getting negative sizes.
    const int t = std::min (c, (int) ((float) c * 0.58f));
    const int e = std::max (w - 4, 0);
    return { { 2, 2, e, t }, { e / 2 - 22, t + 2, 22, c - t }, { e / 2 + 4, t + 2, 22, c - t } };
}

int barPartAt (const BarLayout& l, juce::Point<int> p) noexcept
{
    if (l.prevArrow.contains (p))
        return 0;
    if (l.nextArrow.contains (p))
        return 1;
    if (l.name.contains (p))
        return 2;
    return -1;
}

// Wraps at both ends: with five presets, next from 4 gives 0 and previous from 0 gives 4. A
// direction of zero counts as previous.
int steppedIndex (int current, int count, int direction) noexcept
{
    if (count <= 0)
        return -1;
    // The remainder of signed division, as the arrows always stepped: from -1
    // the previous arrow lands on count - 2.
    return direction > 0 ? (current + 1) % count : (current + count - 1) % count;
}

// Of the three columns only the list grows with the width. For w = 1000 it spans 254 to 656 and
// the detail panel 674 to 974, with the row scroll bar at 651, just inside the list's edge.
BrowserLayout browserLayout (int w, int h) noexcept
{
    BrowserLayout l;
    l.bounds = { 0, 0, w, h };
    l.header = { 26, 26, w - 52, 46 };
    l.folderButton = { 144, 29, 28, 28 };
    l.search = { w - 326, 34, 250, 30 };
    l.searchBox = { w - 324, 36, 246, 26 };
    l.closeButton = { w - 60, 34, 30, 30 };
    l.saveButton = { 26, h - 66, 150, 34 };
    l.catColumn = { 26, 90, 210, h - 172 };
    l.list = { 254, 90, w - 598, h - 172 };
    l.detail = { w - 326, 90, 300, h - 172 };
    l.listScrollBar = { w - 349, 90, 4, h - 172 };
    // Built from catColumn, as the chips are from list and header, so those must be set first.
    l.catScrollBar = { l.catColumn.getRight() - 5, l.catColumn.getY(), 4, l.catColumn.getHeight() };
    for (int i = 0; i < 5; ++i)
        l.chips[(size_t) i] = { l.list.getX() + 58 * i, l.header.getY() + 13, 52, 20 };
    return l;
}

//==============================================================================
bool isReservedLibraryName (const juce::String& name)
{
    const auto n = name.trim();
    for (auto* c : kEffectCategories)
        if (n.equalsIgnoreCase (c))
            return true;
    for (auto* c : kInstrumentCategories)
        if (n.equalsIgnoreCase (c))
            return true;
    for (auto* c : kEngineFolders)
        if (n.equalsIgnoreCase (c))
            return true;
    return n.equalsIgnoreCase (kFactoryFolder) || n.equalsIgnoreCase (kUserFolder);
}

// The extension has 9 characters, so the length test asks for at least one before it: "a.LMPRESET"
// passes, ".lmpreset" alone does not.
bool hasPresetExtension (const juce::String& fileName)
{
    // By hand: the framework's wildcards follow the file system's letter case.
    return fileName.length() > 9 && fileName.endsWithIgnoreCase (".lmpreset");
}

juce::Array<juce::File> topLevelPresetFiles (const juce::File& folder, int limit)
{
    juce::Array<juce::File> found;
    if (! folder.isDirectory())
        return found;
    auto children = folder.findChildFiles (juce::File::findFiles, false, "*", juce::File::FollowSymlinks::no);
    // Sorted before the limit is applied, so a limited call returns the first names and not
    // whichever the file system lists first.
    children.sort();
    for (auto& f : children)
    {
        if (found.size() >= limit)
            break;
        if (hasPresetExtension (f.getFileName()) && ! f.isSymbolicLink() && f.existsAsFile())
            found.add (f);
    }
    return found;
}

namespace
{
    bool isNeverAPack (const juce::String& name)
    {
        if (name.equalsIgnoreCase (kFactoryFolder) || name.equalsIgnoreCase (kUserFolder) || name.startsWithChar ('.'))
            return true;
        for (auto* e : kEngineFolders)
            if (name.equalsIgnoreCase (e))
                return true;
        return ! isLegalPresetName (name);
    }
}

juce::StringArray packNames (const juce::File& root)
{
    juce::StringArray packs;
    if (! root.isDirectory())
        return packs;
    // One preset directly inside is enough, so the search stops at the first; a folder with
    // presets only in its subfolders is no pack.
    for (auto& dir : root.findChildFiles (juce::File::findDirectories, false, "*", juce::File::FollowSymlinks::no))
        if (! isNeverAPack (dir.getFileName()) && ! topLevelPresetFiles (dir, 1).isEmpty())
            packs.add (dir.getFileName());
    packs.sort (true);
    return packs;
}

// The order here is the order on screen, and collectItems walks it for ALL. Keys keep the folder's
// own letter case while labels are upper case. Headers and the drop hint carry an empty key, so
// selecting one lists nothing.
std::vector<CatEntry> categoryList (const juce::StringArray& packs)
{
    std::vector<CatEntry> cats;
    cats.push_back ({ "ALL", {}, CatKind::all });
    cats.push_back ({ "FAVORITES", {}, CatKind::favorites });
    cats.push_back ({ "EFFECT", {}, CatKind::header });
    for (auto* c : kEffectCategories)
        cats.push_back ({ juce::String (c).toUpperCase(), juce::String (kFactoryFolder) + "/" + c, CatKind::folder });
    cats.push_back ({ "INSTRUMENT", {}, CatKind::header });
    for (auto* c : kInstrumentCategories)
        cats.push_back ({ juce::String (c).toUpperCase(), juce::String (kFactoryFolder) + "/" + c, CatKind::folder });
    cats.push_back ({ "YOURS", {}, CatKind::header });
    cats.push_back ({ "USER", kUserFolder, CatKind::user });
    cats.push_back ({ "PACKS", {}, CatKind::header });
    for (auto& p : packs)
        cats.push_back ({ p.toUpperCase(), p, CatKind::folder });
    if (packs.isEmpty())
        cats.push_back ({ "DRAG A FOLDER HERE", {}, CatKind::dropHint });
    return cats;
}

// Returns one rectangle per entry, in the same order and already shifted by the scroll. A header
// gets 22 px of air above unless it comes first. With the column at y 90 and no scroll, ALL lies
// at 96, FAVORITES at 129 and the EFFECT header at 184.
CatLayout layoutCategories (const std::vector<CatEntry>& cats, Rect column, float scroll)
{
    CatLayout l;
    const int catX = column.getX(), catY = column.getY(), catW = column.getWidth();
    int y = catY - (int) scroll + 6;
    for (size_t i = 0; i < cats.size(); ++i)
    {
        const auto kind = cats[i].kind;
        const bool slim = kind == CatKind::header || kind == CatKind::dropHint;
        if (i == 0)
        {
            l.rects.push_back ({ catX, y, catW, slim ? 26 : 32 });
            y += slim ? 26 : 33;
        }
        else if (kind == CatKind::dropHint)
        {
            l.rects.push_back ({ catX, y, catW, 26 });
            y += 26;
        }
        else if (kind == CatKind::header)
        {
            l.rects.push_back ({ catX, y + 22, catW, 26 });
            y += 48;
        }
        else
        {
            l.rects.push_back ({ catX, y, catW, 32 });
            y += 33;
        }
    }
    // Adds back the scroll that was taken off y at the start, truncated the same way, so the
    // height does not depend on the scroll position.
    l.contentHeight = (float) (y - catY + (int) scroll + 10);
    return l;
}

//==============================================================================
bool isPackFolder (const juce::String& folder)
{
    return folder.isNotEmpty() && ! folder.startsWith (juce::String (kFactoryFolder) + "/") && folder != kUserFolder;
}

bool isEditableFolder (const juce::String& folder)
{
    return folder == kUserFolder || isPackFolder (folder);
}

std::vector<Item> collectItems (const std::vector<CatEntry>& cats, int selectedCat, const LibraryView& library,
                                const juce::String& searchText, const std::array<bool, 5>& engineFilter)
{
    std::vector<Item> pairs;
    auto collect = [&] (const juce::String& folder, bool favouritesOnly)
    {
        for (auto& name : library.presetsIn (folder))
            if (! favouritesOnly || library.isFavorite (folder, name))
                pairs.push_back ({ folder, name });
    };

    const CatEntry none;
    // An index out of range is pulled to the nearest entry, and an empty list falls back to a
    // default entry.
    const auto& entry = cats.empty() ? none : cats[(size_t) juce::jlimit (0, (int) cats.size() - 1, selectedCat)];
    if (entry.kind == CatKind::all || entry.kind == CatKind::favorites)
    {
        const bool favs = entry.kind == CatKind::favorites;
        for (auto& c : cats)
            if (c.kind == CatKind::folder)
                collect (c.key, favs);
        collect (kUserFolder, favs);
    }
    else
    {
        if (entry.key.isNotEmpty())
            collect (entry.key, false);
        if (entry.kind == CatKind::user)
        {
            // Dates are fetched once per preset, not on each comparison. The newest comes first,
            // and the stable sort leaves equal dates in the library's order.
            std::vector<std::pair<juce::int64, Item>> dated;
            for (auto& p : pairs)
                dated.push_back ({ library.dateOf (p.folder, p.name), p });
            std::stable_sort (dated.begin(), dated.end(), [] (auto& a, auto& b) { return a.first > b.first; });
            pairs.clear();
            for (auto& d : dated)
                pairs.push_back (d.second);
        }
    }

    const auto s = searchText.trim().toLowerCase();
    const bool anyChip = std::any_of (engineFilter.begin(), engineFilter.end(), [] (bool b) { return b; });
    if (s.isEmpty() && ! anyChip)
        return pairs;

    std::vector<Item> kept;
    for (auto& p : pairs)
    {
        if (s.isNotEmpty() && ! p.name.toLowerCase().contains (s))
            continue;
        if (anyChip)
        {
            // Chips combine as OR among themselves and as AND with the search: with chips 0 and 2
            // on, a preset using only engine 2 stays and one using only engine 1 goes.
            const auto used = library.enginesUsed (p.folder, p.name);
            bool match = false;
            for (size_t e = 0; e < 5; ++e)
                match = match || (engineFilter[e] && used[e]);
            if (! match)
                continue;
        }
        kept.push_back (p);
    }
    return kept;
}

//==============================================================================
float rowsContentHeight (int rowCount) noexcept { return (float) (rowPitch * rowCount + 8); }
// Allows 40 px of scroll past the end: content of 500 in a list of 400 can scroll by 140.
float maxRowScroll (float content, float listH) noexcept { return std::max (content - listH + 40.0f, 0.0f); }
float maxCatScroll (float content, float columnH) noexcept { return std::max (content - columnH, 0.0f); }

// Aims to put the row's top 40% down the list: a row at 600 in a list of 500 asks for a scroll of
// 400, which is then limited to the valid range.
float scrollForRow (int row, float listH, float content) noexcept
{
    return juce::jlimit (0.0f, maxRowScroll (content, listH), (float) (rowPitch * row) - 0.4f * listH);
}

float scrollToShowCategory (Rect e, Rect column, float scroll) noexcept
{
    if (e.getWidth() <= 0 || e.getHeight() <= 0)
        return scroll;
    // The rectangle is already shifted by the scroll, so adding it gives the place in the content.
    // In an unscrolled 400 px column, a 32 px entry at 410 ends at 442 and yields 442 - 400 + 6 =
    // 48, leaving 6 px below it.
    const float top = (float) (e.getY() - column.getY()) + scroll;
    if (top + (float) e.getHeight() > scroll + (float) column.getHeight())
        return top + (float) e.getHeight() - (float) column.getHeight() + 6.0f;
    if (scroll > top)
        return std::max (top - 6.0f, 0.0f);
    return scroll;
}

// Content 1000, view 400 and scroll 250 put the thumb 100 px below `top` with a length of 160.
// Long content would shrink it to a sliver, hence the minimum of 30; the early return avoids
// dividing by zero.
Thumb scrollThumb (float c, float v, float s, int top) noexcept
{
    if (c <= 0.0f)
        return { top, (int) v };
    return { top + (int) (s * v / c), std::max (30, (int) (v * v / c)) };
}

// Smooth devices scroll in proportion, 0.5 giving 45; a stepped wheel moves 34 per event whatever
// the size of its delta.
float wheelAmount (float deltaY, bool smooth) noexcept
{
    if (deltaY == 0.0f)
        return 0.0f;
    if (smooth)
        return deltaY * 90.0f;
    return deltaY > 0.0f ? 34.0f : -34.0f;
}

//==============================================================================
std::array<int, 5> parseEngineOrder (const juce::String& attribute)
{
    const std::array<int, 5> fallback { 0, 1, 2, 3, 4 };
    if (attribute.isEmpty())
        return fallback;
    juce::StringArray pieces;
    pieces.addTokens (attribute, ",", {});
    if (pieces.size() != 5)
        return fallback;
    std::array<int, 5> order {};
    std::array<bool, 5> seen {};
    for (int i = 0; i < 5; ++i)
    {
        const int v = std::atoi (pieces[i].toRawUTF8());
        // Five values in 0 to 4 without a repeat are a full permutation, so "4,2,0,1,3" is taken
        // and "0,0,1,2,3" gives the default order.
        if (v < 0 || v > 4 || seen[(size_t) v])
            return fallback;
        seen[(size_t) v] = true;
        order[(size_t) i] = v;
    }
    return order;
}

std::array<int, 5> engineOrderOfFile (const juce::File& file)
{
    struct Entry
    {
        juce::int64 size = -1;
        juce::Time modified;
        std::array<int, 5> order {};
    };
    // Read again only when the file changed: the detail panel asks on every paint.
    static std::map<juce::String, Entry> cache;
    if (! file.existsAsFile())
        return { 0, 1, 2, 3, 4 };
    const auto key = file.getFullPathName();
    // Size and time are read before parsing, so a file changed meanwhile no longer matches its
    // entry and is read again. The map has no lock: calls must come from one thread.
    const auto size = file.getSize();
    const auto modified = file.getLastModificationTime();
    if (auto it = cache.find (key); it != cache.end() && it->second.size == size && it->second.modified == modified)
        return it->second.order;

    std::array<int, 5> order { 0, 1, 2, 3, 4 };
    // A file that does not parse keeps the default order, and that is cached too.
    if (auto xml = juce::parseXML (file))
        order = parseEngineOrder (xml->getStringAttribute ("engineOrder"));
    if (cache.size() > 4000)
        cache.clear();
    cache[key] = { size, modified, order };
    return order;
}

//==============================================================================
juce::String categoryTag (const juce::String& folder)
{
    if (folder == kUserFolder)
        return "USER PRESET";
    return folder.fromLastOccurrenceOf ("/", false, false).toUpperCase();
}

juce::String categoryArtKey (const juce::String& folder)
{
    return isPackFolder (folder) ? juce::String ("USER PRESET") : categoryTag (folder);
}

juce::String artBaseName (const juce::String& key)
{
    juce::StringArray words;
    words.addTokens (key.toLowerCase(), " ", {});
    words.removeEmptyStrings();
    for (auto& w : words)
        w = w.substring (0, 1).toUpperCase() + w.substring (1);
    return words.joinIntoString (" ");
}

// "USER PRESET" gives "User Preset", then "User", then "User Presets"; the base name comes first
// and is not repeated.
juce::StringArray artCandidates (const juce::String& key)
{
    juce::StringArray c;
    const auto base = artBaseName (key);
    c.add (base);
    if (base.startsWithIgnoreCase ("User"))
        for (auto* extra : { "User", "User Preset", "User Presets" })
            c.addIfNotAlreadyThere (extra);
    return c;
}

// Both spaces and dots become underscores: "User Preset" with "png" gives "User_Preset_png".
juce::String artResourceName (const juce::String& candidate, const juce::String& extension)
{
    return (candidate + "." + extension).replaceCharacter (' ', '_').replaceCharacter ('.', '_');
}

//==============================================================================
juce::String presetCountLine (int count)
{
    return juce::String (count) + (count == 1 ? " PRESET" : " PRESETS");
}

juce::String metaLine (const juce::String& author, juce::int64 dateMs)
{
    juce::String line;
    if (author.isNotEmpty())
        line = "by " + author;
    // Either part may be missing: the dash appears only between an author and a date, and a date
    // of 0 or less is left out.
    if (dateMs > 0)
    {
        const juce::Time t (dateMs);
        if (line.isNotEmpty())
            line << "   -   ";
        line << t.getDayOfMonth() << " " << juce::Time::getMonthName (t.getMonth(), true) << " " << t.getYear();
    }
    return line;
}

juce::String deletePackBody (const juce::String& pack, int presets, int otherEntries)
{
    juce::String body;
    body << "Delete \"" << pack << "\" and the " << presets << (presets == 1 ? " preset" : " presets") << " inside it?";
    if (otherEntries > 0)
        body << " It also holds " << otherEntries << (otherEntries == 1 ? " other file or folder." : " other files and folders.");
    body << "\nThis cannot be undone.";
    return body;
}

juce::String saveClashBody (const juce::String& name)
{
    return "\"" + name + "\" is already in USER.\nReplace it?";
}

juce::String renameClashBody (const juce::String& name, const juce::String& label)
{
    return "\"" + name + "\" is already in " + label + ".\nReplace it?";
}

juce::String folderLabel (const juce::String& folder)
{
    return folder == kUserFolder ? juce::String ("USER") : folder.fromLastOccurrenceOf ("/", false, false);
}

// A subfolder counts as one other entry besides its content: a preset next to a folder with one
// preset and one text file gives 2 presets and 2 others. Links count as others and are not
// entered, so a link loop cannot trap the recursion.
FolderCount countEntriesBelow (const juce::File& folder)
{
    FolderCount n;
    if (! folder.isDirectory())
        return n;
    for (auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*", juce::File::FollowSymlinks::no))
    {
        if (! f.isSymbolicLink() && f.isDirectory())
        {
            const auto below = countEntriesBelow (f);
            n.presets += below.presets;
            n.others += below.others + 1;
        }
        else if (! f.isSymbolicLink() && hasPresetExtension (f.getFileName()))
            ++n.presets;
        else
            ++n.others;
    }
    return n;
}

juce::String nameProblem (const juce::String& name)
{
    // A blank name gives no message either, so an empty result does not prove that the name can be
    // used.
    const auto n = name.trim();
    if (n.isEmpty())
        return {};
    if (n.length() > 120)
        return "That name is too long: keep it under 120 characters.";
    if (! isLegalPresetName (n))
        return "A name cannot start with a dot or hold \"/\" or control characters.";
    return {};
}
}
