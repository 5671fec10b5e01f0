// The editor's side of the whole-plugin preset library: it connects the preset
// bar, the browser and the name panel, keeps the engine pages in step after a
// whole-plugin load, and files dropped preset files and folders.
#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "presets/engine/EngineFactoryPresets.h"
#include "ui/presets/PresetImport.h"

// A whole-plugin load reaches the editor from the bar, the browser or a single dropped preset, and
// each route ends in refreshAfterPresetLoad, which copies the processor's preset names into the
// pages and drawers. The browser and the drop go through browserPresetLoaded first, because the
// bar took no part in those loads. A drop passes from filesDropped to performPresetImport, at once
// or after the user answers a question about name clashes.
void LarkmoorAudioProcessorEditor::buildPresetLibrary()
{
    auto& library = processor.presetManager;

    presetBar.setLibrary (&library);
    presetBar.isWindowInactive = [this] { return frame.windowInactive; };
    presetBar.onOpenBrowser = [this] { presetBrowser.show(); };
    presetBar.onPresetChanged = [this] { refreshAfterPresetLoad(); };
    presetBar.onLoadFailed = [this] (const juce::String& name)
    {
        showTipReport ("PRESET NOT LOADED", "\"" + name + "\" could not be read. The current sound is unchanged.");
    };

    presetBrowser.setLibrary (&library, &processor);
    presetBrowser.onPresetLoaded = [this] { browserPresetLoaded(); };
    presetBrowser.onNotify = [this] (const juce::String& title, const juce::String& body) { showTipReport (title, body); };
    presetBrowser.onAskSave = [this] (const juce::String& title, const juce::String& name, lm::PresetBrowser::NamesCallback done)
    {
        // Saving and renaming share one panel, so each opening replaces the previous callback
        // before the panel appears.
        presetNamePanel.onSave = std::move (done);
        presetNamePanel.openSave (title, name, processor.presetManager.lastAuthor, {}, "SAVE");
    };
    presetBrowser.onAskEdit = [this] (const juce::String& title, const juce::String& name, const juce::String& author,
                                      const juce::String& description, lm::PresetBrowser::NamesCallback done)
    {
        presetNamePanel.onSave = std::move (done);
        presetNamePanel.openSave (title, name, author, description, "RENAME");
    };
}

void LarkmoorAudioProcessorEditor::browserPresetLoaded()
{
    presetBar.captureBaseline();
    presetBar.repaint();
    refreshAfterPresetLoad();
}

void LarkmoorAudioProcessorEditor::refreshAfterPresetLoad()
{
    // TEXTURE and the MOOD bar re-read their names.
    texturePage.syncPresetSelectionFromProcessor();

    // Reread first, because the size of the user list bounds the search below: with 3 user
    // presets, i runs from 0 to 22. The first match wins, and the index stays 0 if nothing
    // matches.
    harmonicPage.refreshHarmUserPresets();
    harmonicPage.harmPresetIndex = 0;
    for (int i = 0; i < 20 + harmonicPage.harmUserPresets.size(); ++i)
        if (harmonicPage.harmPresetNameAt (i) == processor.harmPresetName)
        {
            harmonicPage.harmPresetIndex = i;
            break;
        }

    moodPresetBar.refresh();

    // DELAY: the name and the user flag come with the preset; the factory
    // position follows a factory name and stays for a user one.
    delayPresetName = processor.delayPresetName;
    // A state without this property counts as not being a user preset.
    delayUserActive = (bool) processor.apvts.state.getProperty ("delayUserActive", false);
    for (int i = 0; i < (int) lm::kDelayFactoryNames.size(); ++i)
        if (delayPresetName.isNotEmpty() && delayPresetName == lm::kDelayFactoryNames[(size_t) i])
        {
            delayFactoryIndex = i;
            // A factory name overrides the stored flag. This has to be settled before the delay
            // drawer is given the flag further down.
            delayUserActive = false;
            break;
        }

    // DIFFUSION: the bank's selection follows the loaded name at once (no
    // load), and its drawer with it.
    if (auto* bank = diffusionPage.presetBank())
    {
        bank->syncSelectionFromName();
        diffusionPage.presetNameMatched = true;
        syncDiffusionDrawer();
        diffusionPage.repaint();
    }

    // The engine drawers point at the loaded names (they apply nothing).
    if (textureDrawer != nullptr)
        textureDrawer->selectByName (processor.texPresetName, true);
    if (harmonicDrawer != nullptr)
        harmonicDrawer->selectByName (processor.harmPresetName, true);
    if (delayDrawer != nullptr)
        delayDrawer->selectByName (delayPresetName, delayUserActive);
    if (moodDrawer != nullptr)
    {
        // One drawer serves two preset names, and moodDrawerChop picks the one to point at.
        moodDrawer->selectByName (moodDrawerChop ? processor.chopPresetName : processor.moodPresetName, true);
        showMoodDrawerState();
    }

    frame.homeCacheValid = false;
    presetBar.repaint();
    // With the home screen at rest, the tick repaints only the moving parts, so a full repaint is
    // requested here.
    repaint();
}

//==============================================================================
bool LarkmoorAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    return lm::presetui::isInterestingDrop (files);
}

void LarkmoorAudioProcessorEditor::fileDragEnter (const juce::StringArray& files, int, int)
{
    dropLabel = lm::presetui::dropOverlayText (files);
    // Besides showing the label, this flag takes the home screen out of its rest state, so ticks
    // repaint the whole editor during a drag.
    fileDragOver = true;
    repaint();
}

void LarkmoorAudioProcessorEditor::fileDragExit (const juce::StringArray&)
{
    fileDragOver = false;
    repaint();
}

void LarkmoorAudioProcessorEditor::filesDropped (const juce::StringArray& files, int, int)
{
    // The drop itself ends the drag, so the flag is cleared here and not left to fileDragExit.
    fileDragOver = false;
    repaint();
    const auto root = processor.presetManager.getPresetsDir();
    const auto clashes = lm::presetui::findClashes (files, root);
    if (clashes.names.isEmpty())
    {
        performPresetImport (files, (int) lm::presetui::ImportMode::alongside);
        return;
    }
    // The answer can come after the editor has been closed, so the callback holds a SafePointer
    // and its own copy of the file list. Button 0 replaces, 1 keeps both, and any other result
    // imports nothing.
    juce::Component::SafePointer<LarkmoorAudioProcessorEditor> self (this);
    showModal ("Preset already exists", lm::presetui::clashBody (clashes), { "Replace", "Keep Both", "Cancel" },
               [self, files] (int button)
               {
                   if (auto* editor = self.getComponent(); editor != nullptr && (button == 0 || button == 1))
                       editor->performPresetImport (files, button == 0 ? (int) lm::presetui::ImportMode::replace
                                                                       : (int) lm::presetui::ImportMode::alongside);
               });
}

void LarkmoorAudioProcessorEditor::performPresetImport (const juce::StringArray& files, int mode)
{
    using namespace lm::presetui;
    auto& library = processor.presetManager;
    // Any mode value other than replace is treated as alongside.
    const auto result = importPaths (files, mode == (int) ImportMode::replace ? ImportMode::replace : ImportMode::alongside,
                                     library.getPresetsDir());
    // With nothing imported, the index and the browser are left as they were, and a tip appears
    // only if the report has a title.
    if (result.count == 0)
    {
        if (const auto report = importReport (result, false); report.title.isNotEmpty())
            showTipReport (report.title, report.body);
        repaint();
        return;
    }

    // The index is rebuilt once the import has run and before the new preset is loaded by name
    // below.
    library.buildIndex();
    auto& b = presetBrowser;
    b.buildCatList();
    if (result.packName.isNotEmpty())
        for (size_t i = 0; i < b.cats.size(); ++i)
            if (b.cats[i].key == result.packName)
            {
                b.selectedCat = (int) i;
                // The folder and name belonged to the previous category, so they are dropped with
                // it.
                b.selectedFolder.clear();
                b.selectedName.clear();
                break;
            }
    b.rowScroll = 0.0f;
    // Layout runs twice: this pass refreshes the category rectangles from which the scroll
    // position is worked out, and the second applies that position.
    b.resized();
    if (b.selectedCat >= 0 && b.selectedCat < (int) b.catRects.size())
    {
        b.catScroll = scrollToShowCategory (b.catRects[(size_t) b.selectedCat], b.layout.catColumn, b.catScroll);
        b.resized();
    }
    b.repaint();

    bool loaded = false;
    // Only a lone user preset is loaded straight away; two imported presets give a count of 2 and
    // leave the current sound alone. A failed load leaves loaded false, which the report below
    // receives.
    if (result.count == 1 && result.userName.isNotEmpty() && library.loadPreset ("User Presets", result.userName))
    {
        loaded = true;
        // The engine pages follow this load as they follow the browser's.
        browserPresetLoaded();
    }
    const auto report = importReport (result, loaded);
    showTipReport (report.title, report.body);
    repaint();
}
