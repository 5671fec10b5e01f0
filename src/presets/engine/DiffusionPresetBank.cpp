/*
 * Keeps the diffusion engine's factory presets and user slots behind one combined index and moves
 * their values between host parameters, memory and preset files. Loading a preset sends its values
 * to the host as gestures and then gives the host its name, from which the selection can later be
 * found again. Edits change the slots in memory first and then rewrite the user bank on disk. The
 * list of known files limits what a save may overwrite or delete, so the bank should be loaded
 * before it is edited. When loading fills no slot, presets kept in the preferences are moved to
 * files.
 */
#include "presets/engine/DiffusionPresetBank.h"
#include "presets/LibraryPaths.h"
#include "presets/engine/EngineFactoryPresets.h"
#include "presets/engine/EnginePrefs.h"
#include "presets/engine/EnginePresetFiles.h"

#include <algorithm>
#include <cmath>

namespace
{
const char* const kTag = "DIFFUSION";
const char* const kRoot = "DiffusionPreset";
const char* const kFileSuffix = " [DIFFUSION].lmpreset";
// Bounds a stored value before it is narrowed to float. One value beyond it rejects the whole
// file; smaller ones outside 0..1 are accepted and clamped only when sent to the host.
constexpr double kMaxStoredMagnitude = 1000000.0;

bool gCaseFixOnce = false;   // the favourite key fix ran in this process

// The 17 stored values of a slot, in file order.
struct SlotField
{
    const char* name;
    float DiffUserSlot::*member;
};

// The names are both the XML attributes and the last part of the old preference keys, such as
// "diffUsr_3_shape", so renaming one cuts off values already stored. The mode is an integer and is
// handled beside this table. The array size must match the entries, since a surplus element would
// hold null pointers.
const std::array<SlotField, 17> kSlotFields { {
    { "shape", &DiffUserSlot::shape }, { "size", &DiffUserSlot::size }, { "pre", &DiffUserSlot::pre },
    { "decay", &DiffUserSlot::decay }, { "damp", &DiffUserSlot::damp }, { "mix", &DiffUserSlot::mix },
    { "density", &DiffUserSlot::density }, { "drift", &DiffUserSlot::drift }, { "hold", &DiffUserSlot::hold },
    { "release", &DiffUserSlot::release }, { "drive", &DiffUserSlot::drive }, { "surge", &DiffUserSlot::surge },
    { "sense", &DiffUserSlot::sense }, { "dark", &DiffUserSlot::dark }, { "field", &DiffUserSlot::field },
    { "rain", &DiffUserSlot::rain }, { "lofi", &DiffUserSlot::lofi },
} };

// Favourites were once stored under "Wide open" for "Wide Open": move them to the exact name.
void fixFactoryFavouriteCase()
{
    auto* prefs = lmPrefs();
    if (prefs->getBoolValue ("favDiffCaseFix_v1"))
        return;

    for (auto* factoryName : lm::kDiffFactoryNames)
    {
        const juce::String name (factoryName);
        // Rebuilds the old spelling: "Wide Open" gives "Wide open", which differs and is looked
        // up, while "Default" gives itself and is skipped.
        const auto old = name.substring (0, 1).toUpperCase() + name.substring (1).toLowerCase();
        if (old == name)
            continue;
        const auto oldKey = lmFavKey (kTag, old);
        if (prefs->getBoolValue (oldKey))
        {
            prefs->setValue (lmFavKey (kTag, name), true);
            prefs->removeValue (oldKey);
        }
    }
    // Set only after the whole pass, so a run cut short before this point is repeated; moving a
    // key twice does no harm.
    prefs->setValue ("favDiffCaseFix_v1", true);
    prefs->saveIfNeeded();
}

// A preset's value reaches the host as one change gesture of its own, as a
// click on the control would, so hosts recording automation take it in.
void writeDiffusionGesture (juce::AudioProcessorValueTreeState& apvts, const char* id, float normalised)
{
    // An id the parameter tree does not have is skipped silently.
    if (auto* p = apvts.getParameter (id))
    {
        p->beginChangeGesture();
        // User files may hold numbers outside the normalised range, so the clamp is needed here: a
        // stored 3.5 reaches the host as 1.0.
        p->setValueNotifyingHost (juce::jlimit (0.0f, 1.0f, normalised));
        p->endChangeGesture();
    }
}

// Takes the plain mode index and converts it through the parameter's own range, because the
// gesture expects a normalised value.
void setMode (juce::AudioProcessorValueTreeState& apvts, int mode)
{
    if (auto* p = apvts.getParameter ("diffMode"))
        writeDiffusionGesture (apvts, "diffMode", p->convertTo0to1 ((float) mode));
}

// The name a file stands for: its `presetName`, or its own name without a
// trailing tag when that is empty or cannot be a file name. Empty when neither can.
juce::String slotNameOfFile (const juce::XmlElement& e, const juce::File& f)
{
    auto name = e.getStringAttribute ("presetName").trim();
    if (! lm::isSafePresetName (name))
        name = {};
    if (name.isEmpty())
        name = lmStripTag (f.getFileNameWithoutExtension().trim()).trim();
    return lm::isSafePresetName (name) ? name : juce::String();
}
}

juce::File lmDiffusionDir()
{
    return lm::enginePresetDir (lm::engineKinds::diffusion.folder);
}

namespace lm::detail
{
// Lets the next bank load call the favourite fix again in this process; the saved preference still
// ends that call early once the fix has been completed.
void resetDiffusionOnceFlag()
{
    gCaseFixOnce = false;
}
}

//==============================================================================
DiffusionPresetBank::DiffusionPresetBank (lm::PresetHost& h) : host (h) {}

// Gives unnamed slots a numbered label counted from one, so slot 4 becomes "USR 05". It does not
// check whether the slot is used, which lets the save dialog propose the label of an empty slot.
juce::String DiffusionPresetBank::getUserSlotDisplayName (int slot) const
{
    if (slot < 0 || slot >= numSlots)
        return {};
    const auto& s = slots[(size_t) slot];
    if (s.name.isNotEmpty())
        return s.name;
    return "USR " + juce::String (slot + 1).paddedLeft ('0', 2);
}

// Factory presets come first in the combined index, and user slot s sits at firstUserIndex + s,
// used or not. Anything outside both ranges gives an empty name.
juce::String DiffusionPresetBank::presetNameForCombined (int combined) const
{
    if (combined >= 0 && combined < firstUserIndex)
        return lm::kDiffFactoryNames[(size_t) combined];
    if (combined >= firstUserIndex && combined < firstUserIndex + numSlots)
        return getUserSlotDisplayName (combined - firstUserIndex);
    return {};
}

juce::String DiffusionPresetBank::presetCategoryFor (const juce::String& name)
{
    return lm::factoryCategoryOf (lm::kDiffFactoryNames, lm::kDiffFactoryCategories, name);
}

juce::Array<int> DiffusionPresetBank::filteredIndices (int tab) const
{
    // An out-of-range tab is clamped to the nearest end instead of reading past the table.
    const juce::String t (lm::kDiffDrawerTabs[(size_t) juce::jlimit (0, lm::kNumDrawerTabs - 1, tab)]);
    const bool all = t == "All", user = t == "User", favourite = t == "Favorite";
    juce::Array<int> out;

    for (int i = 0; i < firstUserIndex; ++i)
    {
        const juce::String name (lm::kDiffFactoryNames[(size_t) i]);
        // The Favorite tab ignores categories and asks only for the favourite mark; the User tab
        // drops the factory presets altogether.
        if (favourite ? lmIsEngineFav (kTag, name) : (! user && (all || presetCategoryFor (name) == t)))
            out.add (i);
    }

    // User slots have no category, so they appear only under All, User and Favorite, after the
    // factory presets.
    if (all || user || favourite)
        for (int s = 0; s < numSlots; ++s)
            if (slots[(size_t) s].used && (! favourite || lmIsEngineFav (kTag, getUserSlotDisplayName (s))))
                out.add (firstUserIndex + s);

    return out;
}

int DiffusionPresetBank::currentCombined() const
{
    // Both conditions are needed: deleting the current slot clears currentSlot but may leave
    // userActive set, and the index then comes from currentFactory.
    if (userActive && currentSlot >= 0)
        return firstUserIndex + currentSlot;
    return currentFactory;
}

//==============================================================================
void DiffusionPresetBank::loadCombinedPreset (int combined)
{
    auto& apvts = host.parameterTree();

    if (combined >= 0 && combined < firstUserIndex)
    {
        // The selection changes before the first parameter write, so code called back during the
        // gestures already sees the new preset as current.
        userActive = false;
        currentFactory = combined;
        currentSlot = -1;

        const auto& v = lm::kDiffFactoryValues[(size_t) combined];
        writeDiffusionGesture (apvts, "diffShape", v.shape);
        writeDiffusionGesture (apvts, "diffSize", v.size);
        writeDiffusionGesture (apvts, "diffDecay", v.decay);
        writeDiffusionGesture (apvts, "diffDamp", v.damp);
        writeDiffusionGesture (apvts, "diffHold", v.hold);
        writeDiffusionGesture (apvts, "diffMix", v.mix);
        writeDiffusionGesture (apvts, "diffRelease", v.release);
        writeDiffusionGesture (apvts, "diffPreDelay", v.pre);
        writeDiffusionGesture (apvts, "diffDrive", v.drive);
        writeDiffusionGesture (apvts, "diffSurge", v.surge);
        writeDiffusionGesture (apvts, "diffSense", v.sense);
        writeDiffusionGesture (apvts, "diffDark", v.dark);
        // Field, rain and lofi are written as constants equal to what each factory row holds.
        // Freeze is part of neither preset kind, so both branches switch it off.
        writeDiffusionGesture (apvts, "diffFieldMix", 1.0f);
        writeDiffusionGesture (apvts, "diffRain", 0.0f);
        writeDiffusionGesture (apvts, "diffLofi", 0.0f);
        writeDiffusionGesture (apvts, "diffFreeze", 0.0f);
        setMode (apvts, v.mode);
        host.setDiffusionPresetName (lm::kDiffFactoryNames[(size_t) combined]);
        return;
    }

    const int s = combined - firstUserIndex;
    // A negative index, one past the bank or an unused slot ends here, before the selection or a
    // parameter has been touched.
    if (s < 0 || s >= numSlots || ! slots[(size_t) s].used)
        return;

    userActive = true;
    currentSlot = s;
    currentFactory = -1;

    // The slot's density and drift are stored in its file but are not sent to the host, and the
    // capture fills them with fixed values.
    const auto& v = slots[(size_t) s];
    writeDiffusionGesture (apvts, "diffShape", v.shape);
    writeDiffusionGesture (apvts, "diffSize", v.size);
    writeDiffusionGesture (apvts, "diffPreDelay", v.pre);
    writeDiffusionGesture (apvts, "diffDecay", v.decay);
    writeDiffusionGesture (apvts, "diffDamp", v.damp);
    writeDiffusionGesture (apvts, "diffMix", v.mix);
    writeDiffusionGesture (apvts, "diffHold", v.hold);
    writeDiffusionGesture (apvts, "diffRelease", v.release);
    writeDiffusionGesture (apvts, "diffDrive", v.drive);
    writeDiffusionGesture (apvts, "diffSurge", v.surge);
    writeDiffusionGesture (apvts, "diffSense", v.sense);
    writeDiffusionGesture (apvts, "diffDark", v.dark);
    writeDiffusionGesture (apvts, "diffFieldMix", v.field);
    writeDiffusionGesture (apvts, "diffRain", v.rain);
    writeDiffusionGesture (apvts, "diffLofi", v.lofi);
    writeDiffusionGesture (apvts, "diffFreeze", 0.0f);
    setMode (apvts, v.mode);
    host.setDiffusionPresetName (getUserSlotDisplayName (s));
}

// Steps through the factory presets and then the used slots, skipping empty ones and wrapping at
// both ends.
void DiffusionPresetBank::cyclePreset (int step)
{
    juce::Array<int> list;
    for (int i = 0; i < firstUserIndex; ++i)
        list.add (i);
    for (int s = 0; s < numSlots; ++s)
        if (slots[(size_t) s].used)
            list.add (firstUserIndex + s);

    const int count = list.size();
    const int position = list.indexOf (currentCombined());
    // The second modulo handles negative steps: with 22 entries, position 0 and step -1, the
    // remainder is -1, adding 22 gives 21, the last entry. From 21, step 1 wraps to 0. With no
    // current preset the first entry is loaded, whatever the step.
    const int next = position < 0 ? 0 : (((position + step) % count) + count) % count;
    loadCombinedPreset (list[next]);
}

// Finds the selection again from the name the host holds, without writing any parameter. The slots
// must already be loaded for a user preset to be found. The match is exact in letter case, a
// factory name wins over a user slot of the same name, and an empty or unknown name leaves the
// selection as it was.
void DiffusionPresetBank::syncSelectionFromName()
{
    selectionSynced = true;
    const auto name = host.diffusionPresetName();
    if (name.isEmpty())
        return;

    for (int i = 0; i < firstUserIndex; ++i)
    {
        if (name == lm::kDiffFactoryNames[(size_t) i])
        {
            currentFactory = i;
            currentSlot = -1;
            return;
        }
    }

    for (int s = 0; s < numSlots; ++s)
    {
        if (slots[(size_t) s].used && getUserSlotDisplayName (s) == name)
        {
            currentSlot = s;
            currentFactory = -1;
            userActive = true;
            return;
        }
    }
}

//==============================================================================
int DiffusionPresetBank::findSlotByDisplayName (const juce::String& name, int ignoringSlot) const
{
    // Ignoring letter case keeps "Hall" and "hall" from becoming two slots that would need the
    // same file on some disks. The ignored slot lets a preset be rewritten under its own name or
    // have only its letter case changed.
    for (int s = 0; s < numSlots; ++s)
        if (s != ignoringSlot && slots[(size_t) s].used && getUserSlotDisplayName (s).equalsIgnoreCase (name))
            return s;
    return -1;
}

int DiffusionPresetBank::firstEmptySlot() const
{
    for (int s = 0; s < numSlots; ++s)
        if (! slots[(size_t) s].used)
            return s;
    return -1;
}

// Proposes the slot being renamed, then the active user preset, then the label of the first empty
// slot; the fixed word remains for a full bank with no user preset active.
juce::String DiffusionPresetBank::initialDialogName (int renameSlot) const
{
    auto filled = [this] (int s) { return s >= 0 && s < numSlots && slots[(size_t) s].used; };

    if (filled (renameSlot))
        return getUserSlotDisplayName (renameSlot);
    if (userActive && filled (currentSlot))
        return getUserSlotDisplayName (currentSlot);
    if (const int empty = firstEmptySlot(); empty >= 0)
        return getUserSlotDisplayName (empty);
    return "PRESET";
}

// Fills only the values; writeSlot adds the name and marks the slot as used.
DiffUserSlot DiffusionPresetBank::captureCurrentValues() const
{
    // What the page shows: a playing gesture's value, else the parameter's, normalised.
    auto norm = [this] (const char* id)
    {
        auto* p = host.parameterTree().getParameter (id);
        if (p == nullptr)
            return 0.0f;
        // The shown value is in the parameter's own units, so it is normalised here to match what
        // a slot stores.
        return juce::jlimit (0.0f, 1.0f, p->convertTo0to1 (host.shownValue (id)));
    };

    DiffUserSlot s;
    s.shape = norm ("diffShape");
    s.size = norm ("diffSize");
    s.pre = norm ("diffPreDelay");
    s.decay = norm ("diffDecay");
    s.damp = norm ("diffDamp");
    s.mix = norm ("diffMix");
    s.density = fixedDensity;
    s.drift = fixedDrift;
    // Mode is kept as a plain index, not normalised; rounding absorbs float error from the
    // conversion, so 1.9999 is stored as 2.
    if (auto* mode = host.parameterTree().getParameter ("diffMode"))
        s.mode = juce::roundToInt (mode->convertFrom0to1 (mode->getValue()));
    s.hold = norm ("diffHold");
    s.release = norm ("diffRelease");
    s.drive = norm ("diffDrive");
    s.surge = norm ("diffSurge");
    s.sense = norm ("diffSense");
    s.dark = norm ("diffDark");
    s.field = norm ("diffFieldMix");
    s.rain = norm ("diffRain");
    s.lofi = norm ("diffLofi");
    return s;
}

// Decides what a save under this name would do without changing the bank. The slot output is the
// target for writeSlot when overwriting or writing new, and -1 when refused or full.
DiffusionPresetBank::SaveCheck DiffusionPresetBank::checkSave (const juce::String& name, int& slot) const
{
    slot = -1;
    const auto n = name.trim();
    if (! lm::isSafePresetName (n))
        return SaveCheck::refused;

    // The name is searched before an empty slot, so a full bank can still overwrite a preset it
    // already holds.
    if ((slot = findSlotByDisplayName (n)) >= 0)
        return SaveCheck::askOverwrite;
    if ((slot = firstEmptySlot()) >= 0)
        return SaveCheck::writeNew;
    return SaveCheck::bankFull;
}

bool DiffusionPresetBank::writeSlot (int slot, const juce::String& name, const DiffUserSlot& values)
{
    const auto n = name.trim();
    // A name held by another slot is refused, which keeps display names unique; overwriting
    // therefore means passing the very slot that holds the name.
    if (slot < 0 || slot >= numSlots || ! lm::isSafePresetName (n) || findSlotByDisplayName (n, slot) >= 0)
        return false;

    auto& s = slots[(size_t) slot];
    // The copy replaces the whole slot, so the used flag and the name must be set after it.
    s = values;
    s.used = true;
    s.name = n;

    userActive = true;
    currentSlot = slot;
    currentFactory = -1;
    host.setDiffusionPresetName (getUserSlotDisplayName (slot));
    saveUserBankToDisk();
    return true;
}

DiffusionPresetBank::RenameResult DiffusionPresetBank::renameSlot (int slot, const juce::String& name,
                                                                   bool replaceOther)
{
    const auto n = name.trim();
    if (slot < 0 || slot >= numSlots || ! slots[(size_t) slot].used || ! lm::isSafePresetName (n))
        return RenameResult::refused;

    const auto oldName = getUserSlotDisplayName (slot);
    // The comparison is exact, so changing "hall" to "Hall" continues as a real rename.
    if (n == oldName)
        return RenameResult::unchanged;

    const int other = findSlotByDisplayName (n, slot);
    if (other >= 0)
    {
        if (! replaceOther)
            return RenameResult::clash;
        // The replaced slot is emptied before the name is taken over, so the save below never sees
        // two slots wanting one file.
        resetSlot (other);
        if (currentSlot == other)
        {
            currentSlot = -1;
            userActive = false;
        }
    }

    slots[(size_t) slot].name = n;
    saveUserBankToDisk();
    // Favourites are keyed by name, so the mark has to follow the rename; this needs the old name
    // read before the slot was changed.
    lmMoveEngineFav (kTag, oldName, n);
    if (currentSlot == slot)
        host.setDiffusionPresetName (n);
    return RenameResult::renamed;
}

void DiffusionPresetBank::deleteUserPreset (int slot)
{
    if (slot < 0 || slot >= numSlots)
        return;
    resetSlot (slot);
    if (currentSlot == slot)
        currentSlot = -1;
    // The file is not deleted directly: the save finds that no slot holds it any more and removes
    // it in its clean-up.
    saveUserBankToDisk();
}

void DiffusionPresetBank::deleteCurrentUserPreset()
{
    if (! userActive || currentSlot < 0)
        return;
    deleteUserPreset (currentSlot);
    currentSlot = -1;
    userActive = false;
}

void DiffusionPresetBank::resetSlot (int slot)
{
    // Emptying a slot relies on a default-constructed DiffUserSlot being unused.
    slots[(size_t) slot] = DiffUserSlot {};
}

//==============================================================================
bool DiffusionPresetBank::isKnownFile (const juce::File& f) const
{
    for (auto& k : knownFiles)
        if (k == f || lm::isSameFileOnDisk (k, f))
            return true;
    return false;
}

// Builds the slot's path from its display name. If "Hall [DIFFUSION].lmpreset" exists but is not
// known to the bank, it tries "Hall [DIFFUSION] (2).lmpreset" and so on up to (99). An empty File
// means that no name could be used, which the save counts as a failed write.
juce::File DiffusionPresetBank::fileForSlot (const juce::File& dir, int slot) const
{
    const auto name = getUserSlotDisplayName (slot);
    if (! lm::isSafePresetName (name))
        return {};

    // A file this bank never read keeps its place: the slot takes the next free name.
    auto candidate = juce::File (dir.getFullPathName() + juce::File::getSeparatorString() + name + kFileSuffix);
    for (int n = 2; candidate.exists() && ! isKnownFile (candidate); ++n)
    {
        if (n > 99)
            return {};
        candidate = juce::File (dir.getFullPathName() + juce::File::getSeparatorString() + name + " [" + kTag + "] ("
                                + juce::String (n) + ").lmpreset");
    }
    // Accepts only a file directly inside the bank's folder, so a name can never lead the save
    // elsewhere.
    return candidate.getParentDirectory() == dir ? candidate : juce::File();
}

// Writes each used slot first and only then deletes the bank's leftover files, so after a rename
// the new file exists before the old one goes.
void DiffusionPresetBank::saveUserBankToDisk()
{
    const auto dir = lmDiffusionDir();
    juce::Array<juce::File> written;
    bool allWritten = true;

    for (int s = 0; s < numSlots; ++s)
    {
        const auto& slot = slots[(size_t) s];
        if (! slot.used)
            continue;

        juce::XmlElement e (kRoot);
        // The label of an unnamed slot is stored as its name, so "USR 05" keeps that name even if
        // it is later loaded into another slot.
        e.setAttribute ("presetName", getUserSlotDisplayName (s));
        for (auto& field : kSlotFields)
            e.setAttribute (juce::Identifier (field.name), (double) (slot.*(field.member)));
        e.setAttribute ("mode", slot.mode);

        const auto file = fileForSlot (dir, s);
        if (file != juce::File() && lm::writePresetElement (e, file))
        {
            written.add (file);
            // Once written, the file belongs to the bank; otherwise the next save would treat it
            // as foreign and move on to a numbered name.
            if (! isKnownFile (file))
                knownFiles.add (file);
        }
        else
        {
            allWritten = false;
        }
    }

    // A slot that could not be written keeps every old file for the next attempt.
    if (! allWritten)
        return;

    for (auto& f : dir.findChildFiles (juce::File::findFiles, false, "*.lmpreset"))
    {
        if (! isKnownFile (f))
            continue;
        bool holdsSlot = false;
        for (auto& w : written)
            holdsSlot = holdsSlot || w == f || lm::isSameFileOnDisk (w, f);
        if (holdsSlot)
            continue;

        // The file is read again before deletion: one that can no longer be read, or now has
        // another root tag, is left in place.
        if (auto e = lm::readPresetElement (f); e != nullptr && e->hasTagName (kRoot))
        {
            f.deleteFile();
            knownFiles.removeFirstMatchingValue (f);
        }
    }
}

void DiffusionPresetBank::loadUserBankFromDisk()
{
    if (! gCaseFixOnce)
    {
        gCaseFixOnce = true;
        fixFactoryFavouriteCase();
    }

    for (auto& s : slots)
    {
        s.used = false;
        s.name = {};
    }
    knownFiles.clear();

    auto files = lmDiffusionDir().findChildFiles (juce::File::findFiles, false, "*.lmpreset");
    // Directory order is not guaranteed, so sorting by path gives the same slots on each load.
    // Slots are filled without gaps, so a preset's slot number can change after a reload.
    std::stable_sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
                      { return a.getFullPathName().compareIgnoreCase (b.getFullPathName()) < 0; });

    int filled = 0;
    for (auto& f : files)
    {
        // Files beyond the bank's size are never added to knownFiles, so a later save neither
        // overwrites nor deletes them. The same holds for the files skipped below.
        if (filled >= numSlots)
            break;

        auto e = lm::readPresetElement (f);
        if (e == nullptr || ! e->hasTagName (kRoot))
            continue;

        const auto name = slotNameOfFile (*e, f);
        // Two slots never share one file name, whatever the disk's letter case rules.
        if (name.isEmpty() || findSlotByDisplayName (name) >= 0)
            continue;

        auto slot = slots[(size_t) filled];   // values the file leaves out stay as they were
        bool valid = true;
        for (auto& field : kSlotFields)
        {
            if (! e->hasAttribute (field.name))
                continue;
            const auto v = e->getDoubleAttribute (field.name);
            // One infinite, NaN or oversized number rejects the whole file. The work is done on a
            // copy, so the target slot is untouched and the next file can take it.
            if (! std::isfinite (v) || std::abs (v) > kMaxStoredMagnitude)
            {
                valid = false;
                break;
            }
            slot.*(field.member) = (float) v;
        }
        if (! valid)
            continue;

        slot.mode = e->getIntAttribute ("mode", 0);
        slot.name = name;
        slot.used = true;
        slots[(size_t) filled++] = slot;
        knownFiles.add (f);
    }

    // Runs only when no file filled a slot, since the migration writes to fixed slot numbers and
    // would replace loaded presets.
    if (filled == 0)
        migrateLegacyBank();
}

void DiffusionPresetBank::migrateLegacyBank()
{
    auto* prefs = lmPrefs();
    if (prefs->getBoolValue ("diffUsrMigratedToFiles"))
        return;

    bool any = false;
    for (int i = 0; i < 12; ++i)
    {
        auto key = [i] (const char* field) { return "diffUsr_" + juce::String (i) + "_" + field; };
        if (! prefs->getBoolValue (key ("filled")))
            continue;

        auto& slot = slots[(size_t) i];
        // Keys that are absent leave the slot's present value alone, as missing attributes do when
        // a file is read.
        for (auto& field : kSlotFields)
            if (prefs->containsKey (key (field.name)))
                slot.*(field.member) = (float) prefs->getDoubleValue (key (field.name));
        slot.mode = prefs->getIntValue (key ("mode"), 0);

        auto name = prefs->getValue (key ("name")).trim();
        // An unusable or duplicate name is dropped but the values are kept, so the slot shows its
        // numbered label. Slot i is not yet marked as used, so it cannot clash with itself.
        if (! lm::isSafePresetName (name) || findSlotByDisplayName (name) >= 0)
            name = {};
        slot.name = name;
        slot.used = true;
        any = true;
    }

    // Set even when nothing was found. Without it, a user who deletes all presets would get the
    // old ones back on the next load.
    prefs->setValue ("diffUsrMigratedToFiles", true);
    prefs->saveIfNeeded();
    if (any)
        saveUserBankToDisk();
}
