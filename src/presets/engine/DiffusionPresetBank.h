#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "presets/PresetHost.h"

#include <array>

// <documents>/"Lark Moor Presets"/"Diffusion", created when missing.
juce::File lmDiffusionDir();

// One DIFFUSION user slot: normalised parameter values (density and drift are
// stored, never applied) and the reverb mode index.
struct DiffUserSlot
{
    bool used = false;
    float shape = 0.5f, size = 0.5f, pre = 0.0f, decay = 0.5f, damp = 0.5f, mix = 0.5f;
    float density = 0.5f, drift = 0.2f;
    int mode = 0;
    float hold = 0.5f, release = 0.3f, drive = 0.0f, surge = 0.0f, sense = 0.5f, dark = 0.0f;
    float field = 0.0f, rain = 0.0f, lofi = 0.0f;
    juce::String name;
};

// The DIFFUSION page's preset model: 20 factory presets and 64 user slots kept
// in memory and mirrored, one file per filled slot, in lmDiffusionDir().
// Presets are addressed by a combined index: 0..19 factory, 20..83 slot 0..63.
// The page draws it and forwards clicks; everything runs on the message thread.
class DiffusionPresetBank
{
public:
    static constexpr int numSlots = 64;
    static constexpr int firstUserIndex = 20;
    static constexpr int maxNameLength = 14;        // the save field's limit
    static constexpr float fixedDensity = 0.54f;    // the page's density and drift have no parameters
    static constexpr float fixedDrift = 0.22f;

    explicit DiffusionPresetBank (lm::PresetHost& host);

    std::array<DiffUserSlot, numSlots> slots;
    bool userActive = false;     // the current preset is a user slot
    int currentSlot = -1;        // 0..63 or -1
    int currentFactory = 0;      // 0..19 or -1
    bool selectionSynced = false;

    //==============================================================================
    // Names and lists.

    // The slot's name, or "USR 01".."USR 64" when unnamed; "" outside 0..63.
    juce::String getUserSlotDisplayName (int slot) const;
    juce::String presetNameForCombined (int combined) const;
    static juce::String presetCategoryFor (const juce::String& name);

    // The combined indices a drawer tab (0..6) lists.
    juce::Array<int> filteredIndices (int tab) const;

    // The current entry: 20 + slot while a user slot is current, else the factory entry (-1 for none).
    int currentCombined() const;

    //==============================================================================
    // Loading and stepping.

    // A factory row or a filled slot into the parameters; sets the selection
    // and the processor's `diffPresetName`. Anything else does nothing.
    void loadCombinedPreset (int combined);

    // Previous (-1) / next (+1) through the factory rows and the filled slots.
    void cyclePreset (int step);

    // Points the selection at the processor's `diffPresetName` (no loading).
    void syncSelectionFromName();

    //==============================================================================
    // Save, rename and delete (the save dialog's steps).

    // Lowest filled slot whose display name equals `name` ignoring case, or -1.
    int findSlotByDisplayName (const juce::String& name, int ignoringSlot = -1) const;
    int firstEmptySlot() const;

    // The name the save dialog starts with for `renameSlot` (-1 when saving).
    juce::String initialDialogName (int renameSlot) const;

    // The current sound as a slot: gesture-aware normalised values, the fixed density and drift.
    DiffUserSlot captureCurrentValues() const;

    enum class SaveCheck
    {
        writeNew,       // `slot` is the first empty slot
        askOverwrite,   // a filled slot already shows the name: `slot` is the one to replace
        bankFull,       // no empty slot: nothing can be saved under a new name
        refused         // the name is empty or cannot be a file name
    };

    // What saving under `name` would do; the dialog asks before an overwrite.
    SaveCheck checkSave (const juce::String& name, int& slot) const;

    // Fills `slot` with `values` under `name` (trimmed), makes it current,
    // sets `diffPresetName` and writes the bank. False for a refused name or slot.
    bool writeSlot (int slot, const juce::String& name, const DiffUserSlot& values);

    enum class RenameResult
    {
        renamed,
        unchanged,   // the same name (case-sensitive)
        clash,       // another filled slot shows that name (ignoring case); nothing changed
        refused      // not a filled slot, or a name that cannot be a file name
    };

    // Gives a filled slot a new name. A name another slot shows is refused
    // unless `replaceOther` is set, which empties that other slot first (the
    // rename's own "OVERWRITE?"), so two slots never share one file.
    RenameResult renameSlot (int slot, const juce::String& name, bool replaceOther = false);

    // Empties a slot, clears the current slot when it was that one, writes the bank.
    void deleteUserPreset (int slot);

    // The drawer's DELETE: deletes the current user slot and leaves no current
    // preset; does nothing while a factory preset is current.
    void deleteCurrentUserPreset();

    //==============================================================================
    // Disk.

    // Writes every filled slot, then deletes the DIFFUSION files the bank had
    // loaded or written that no slot holds any more. Files it never read (past
    // 64 slots, unreadable, foreign) are left alone and never overwritten.
    void saveUserBankToDisk();

    // Refills the slots from the folder (sorted by path, at most 64), once per
    // process fixing old favourite keys; migrates the legacy bank when no file loads.
    void loadUserBankFromDisk();

private:
    void resetSlot (int slot);
    bool isKnownFile (const juce::File& f) const;
    juce::File fileForSlot (const juce::File& dir, int slot) const;
    void migrateLegacyBank();

    lm::PresetHost& host;
    juce::Array<juce::File> knownFiles;   // files this bank loaded or wrote

    JUCE_DECLARE_NON_COPYABLE (DiffusionPresetBank)
};

namespace lm::detail
{
// Forgets that this process already fixed the DIFFUSION favourite keys (tests only).
void resetDiffusionOnceFlag();
}
