#include "ui/editor/PluginEditor.h"
#include "core/PluginProcessor.h"
#include "ui/drawers/EngineDrawerConfigs.h"
#include "ui/pages/diffusion/DiffusionFonts.h"

// The engine preset drawers the editor hosts over its pages: each is its
// engine's configuration over its preset store, and the page's header arrows
// and name box drive it.

void LarkmoorAudioProcessorEditor::buildEngineDrawers()
{
    // TEXTURE: the drawer lies over the whole page, its box under the header.
    {
        auto cfg = lm::textureDrawerConfig();
        lm::bindStore (cfg, processor.texturePresetStore);
        cfg.applyFactory = [this] (int index)
        {
            texturePage.texGestureClearAll();
            processor.applyTexturePreset (index);
            binding.param ("texMix").setValue (100.0f);
            return true;
        };
        cfg.applyUser = [this] (const juce::String& name)
        {
            if (! processor.texturePresetStore.load (name))
                return false;   // unreadable: nothing changed
            texturePage.texGestureClearAll();
            return true;
        };
        textureDrawer = std::make_unique<lm::EnginePresetDrawer> (cfg);
        textureDrawer->onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&texturePage, t, b); };
        textureDrawer->onApplied = [this] (const juce::String& name, bool)
        {
            processor.texPresetName = name;
            texturePage.syncPresetSelectionFromProcessor();
            texturePage.repaint();
        };
        textureDrawer->onChanged = [this] { texturePage.refreshTexUserPresets(); texturePage.repaint(); };
        textureDrawer->selectByName (processor.texPresetName, true);
        texturePage.addAndMakeVisible (*textureDrawer);
        textureDrawer->setBounds (texturePage.getLocalBounds());
        textureDrawer->setOrigin (lm::TextureTerminalPanel::drawerAreaFor (1.0f).getTopLeft());
        texturePage.onPresetDrawerToggle = [this] { textureDrawer->toggle(); };
        texturePage.onPresetPrev = [this] { textureDrawer->prev(); };
        texturePage.onPresetNext = [this] { textureDrawer->next(); };
    }

    // DELAY: the box hangs under the preset box; its user presets carry the
    // editor's gesture lanes.
    {
        auto cfg = lm::delayDrawerConfig();
        lm::bindStore (cfg, processor.delayPresetStore);
        cfg.saveUser = [this] (const juce::String& name)
        {
            serializeDelayGestures();
            return processor.delayPresetStore.save (name);
        };
        cfg.applyFactory = [this] (int index)
        {
            gestureClearAll (lm::groupDelay);
            processor.applyDelayPreset (index);
            return true;
        };
        cfg.applyUser = [this] (const juce::String& name)
        {
            if (! processor.delayPresetStore.load (name))
                return false;   // unreadable: nothing changed, name and lanes included
            deserializeDelayGestures();
            return true;
        };
        delayDrawer = std::make_unique<lm::EnginePresetDrawer> (cfg);
        delayDrawer->onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&delayPage, t, b); };
        delayDrawer->onApplied = [this] (const juce::String& name, bool isUser)
        {
            delayPresetName = name;
            delayUserActive = isUser;
            processor.delayPresetName = name;
            processor.apvts.state.setProperty ("delayPresetName", name, nullptr);
            processor.apvts.state.setProperty ("delayUserActive", isUser, nullptr);
            delayPage.repaint();
        };
        delayDrawer->onChanged = [this]
        {
            delayPage.drawerOpen = delayDrawer->isOpen();
            delayPage.repaint();
        };
        delayDrawer->selectByName (delayPresetName, delayUserActive);
        delayPage.addAndMakeVisible (*delayDrawer);
        // The preset box scales with the page, which has no size yet while the
        // editor is being built: the drawer is placed under it again on every
        // opening, so it never covers the box it hangs from.
        const auto placeUnderPresetBox = [this]
        {
            const auto box = delayPage.presetDrawerArea();
            delayDrawer->setOrigin ({ box.getX(), box.getBottom() });
        };
        placeUnderPresetBox();
        delayPage.onPresetDrawerChanged = [this, placeUnderPresetBox] (bool open)
        {
            if (open)
            {
                placeUnderPresetBox();
                delayDrawer->open();
            }
            else
                delayDrawer->close();
        };
        delayPage.delayPresetPrev = [this] { delayDrawer->prev(); };
        delayPage.delayPresetNext = [this] { delayDrawer->next(); };
        delayPage.delayPresetCategoryLabel = [this] { return delayDrawer->currentCategoryLabel(); };
    }

    // HARMONIC: the box hangs below the header's name box.
    {
        auto cfg = lm::harmonicDrawerConfig();
        lm::bindStore (cfg, processor.harmonicPresetStore);
        cfg.applyFactory = [this] (int index)
        {
            harmonicPage.harmGestureClearAll();
            processor.applyHarmonicPreset (index);
            return true;
        };
        cfg.applyUser = [this] (const juce::String& name)
        {
            if (! processor.harmonicPresetStore.load (name))
                return false;
            harmonicPage.harmGestureClearAll();
            return true;
        };
        harmonicDrawer = std::make_unique<lm::EnginePresetDrawer> (cfg);
        harmonicDrawer->onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&harmonicPage, t, b); };
        harmonicDrawer->onApplied = [this] (const juce::String& name, bool)
        {
            processor.harmPresetName = name;
            harmonicPage.refreshHarmUserPresets();
            harmonicPage.harmPresetIndex = juce::jmax (0, harmonicDrawer->currentIndex());
            harmonicPage.repaint();
        };
        harmonicDrawer->onChanged = [this]
        {
            harmonicPage.harmDrawerOpen = harmonicDrawer->isOpen();
            harmonicPage.refreshHarmUserPresets();
            harmonicPage.repaint();
        };
        harmonicDrawer->selectByName (processor.harmPresetName, true);
        harmonicPage.addAndMakeVisible (*harmonicDrawer);
        harmonicPage.drawerHosted = true;
        harmonicDrawer->setOrigin (harmonicPage.presetDrawerArea().getTopLeft());
        harmonicPage.onPresetDrawerToggle = [this]
        {
            harmonicDrawer->setOrigin (harmonicPage.presetDrawerArea().getTopLeft());
            harmonicDrawer->toggle();
        };
        harmonicPage.onPresetPrev = [this] { harmonicDrawer->prev(); };
        harmonicPage.onPresetNext = [this] { harmonicDrawer->next(); };
    }

    // DIFFUSION: over the page's own bank of 64 slots; its box hangs below the
    // preset bar and takes the page's mode colour.
    if (auto* bank = diffusionPage.presetBank())
    {
        auto cfg = lm::diffusionDrawerConfig();
        lm::bindDiffusionBank (cfg, *bank);
        cfg.nameFieldFont = lm::diffpage::monoFont (13.0f, false);
        cfg.nameFieldLook = &diffusionPage.diffMenuLaf;
        diffusionDrawer = std::make_unique<lm::EnginePresetDrawer> (cfg);
        diffusionDrawer->onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&diffusionPage, t, b); };
        diffusionDrawer->onApplied = [this] (const juce::String&, bool) { diffusionPage.repaint(); };
        diffusionDrawer->onChanged = [this]
        {
            diffusionPage.drawerOpen = diffusionDrawer->isOpen();
            diffusionPage.repaint();
        };
        diffusionDrawer->keepsForPage = [this] (juce::Point<int> p, bool dialogShows)
        {
            return diffusionPage.keepsPressUnderDrawer (p, dialogShows);
        };
        diffusionPage.addAndMakeVisible (*diffusionDrawer);
        diffusionDrawer->setOrigin (diffusionPage.presetDrawerArea().getTopLeft());
        diffusionPage.onPresetDrawerToggle = [this]
        {
            diffusionDrawer->setOrigin (diffusionPage.presetDrawerArea().getTopLeft());
            if (diffusionPage.drawerOpen)
                diffusionDrawer->open();
            else
                diffusionDrawer->close();
        };
        diffusionPage.onPresetChanged = [this] { syncDiffusionDrawer(); };
        diffusionPage.onAccentChanged = [this] (juce::Colour accent)
        {
            diffusionDrawer->restyle ([accent] (lm::EngineDrawerConfig& c) { lm::diffusionDrawerColours (c, accent); });
        };
        // The restored name selects its preset now rather than at the first paint.
        bank->syncSelectionFromName();
        diffusionPage.presetNameMatched = true;
        syncDiffusionDrawer();
    }

    // MOOD and CHOP: one drawer that serves the bank of the mode, over the
    // editor, its box below the preset bar's name row.
    {
        const bool chop = rawParam ("moodMode") > 0.5f;
        moodDrawer = std::make_unique<lm::EnginePresetDrawer> (moodDrawerConfig (chop));
        moodDrawerChop = chop;
        moodDrawer->onHoverTip = [this] (const juce::String& t, const juce::String& b) { onHoverTip (&moodPresetBar, t, b); };
        moodDrawer->onApplied = [this] (const juce::String& name, bool)
        {
            (moodDrawerChop ? processor.chopPresetName : processor.moodPresetName) = name;
            moodPresetIndex[moodDrawerChop ? 1 : 0] = moodDrawer->currentIndex();
            showMoodDrawerState();
        };
        moodDrawer->onChanged = [this] { showMoodDrawerState(); };
        moodDrawer->selectByName (chop ? processor.chopPresetName : processor.moodPresetName, true);
        moodPresetIndex[chop ? 1 : 0] = moodDrawer->currentIndex();
        // Over the MOOD widgets, under the frame's overlays and the tip bar.
        addChildComponent (*moodDrawer, getIndexOfChildComponent (&chopPatternBar) + 1);
        moodWidgets.stackUnder = moodDrawer.get();   // the page's layout keeps its widgets under it
        moodPresetBar.onPresetDrawerToggle = [this] { moodDrawer->toggle(); };
        moodPresetBar.onPresetPrev = [this] { moodDrawer->prev(); };
        moodPresetBar.onPresetNext = [this] { moodDrawer->next(); };
        showMoodDrawerState();
    }
}

lm::EngineDrawerConfig LarkmoorAudioProcessorEditor::moodDrawerConfig (bool chop)
{
    auto cfg = lm::moodChopDrawerConfig (chop);
    auto& store = chop ? processor.chopPresetStore : processor.moodPresetStore;
    lm::bindStore (cfg, store);
    cfg.applyFactory = [this, chop] (int index)
    {
        gestureClearAll (chop ? lm::groupChop : lm::groupMood);
        if (chop)
            processor.applyChopPreset (index);
        else
            processor.applyMoodPreset (index);
        return true;
    };
    cfg.applyUser = [this, chop] (const juce::String& name)
    {
        if (! (chop ? processor.chopPresetStore : processor.moodPresetStore).load (name))
            return false;   // unreadable: nothing changed, its name included
        gestureClearAll (chop ? lm::groupChop : lm::groupMood);
        return true;
    };
    return cfg;
}

// The bar shows what the drawer holds; the drawer follows the bar on screen.
void LarkmoorAudioProcessorEditor::showMoodDrawerState()
{
    if (moodDrawer == nullptr)
        return;
    moodPresetBar.presetName = moodDrawer->currentName();
    moodPresetBar.presetPosition = moodDrawer->currentIndex();
    moodPresetBar.presetTotal = moodDrawer->totalCount();
    moodPresetBar.drawerOpen = moodDrawer->isOpen();
    moodPresetBar.repaint();
}

// Per tick: the bank follows the mode (each bank keeps its position), the
// drawer keeps to the bar, and it closes when the bar is hidden.
void LarkmoorAudioProcessorEditor::moodDrawerUpkeep()
{
    if (moodDrawer == nullptr)
        return;
    const bool chop = rawParam ("moodMode") > 0.5f;
    if (chop != moodDrawerChop)
    {
        moodPresetIndex[moodDrawerChop ? 1 : 0] = moodDrawer->currentIndex();
        moodDrawerChop = chop;
        moodDrawer->setConfig (moodDrawerConfig (chop), moodPresetIndex[chop ? 1 : 0]);
        showMoodDrawerState();
    }
    const bool show = moodPresetBar.isVisible();
    if (! show && moodDrawer->isVisible())
        moodDrawer->closeFromOutside();
    if (show != moodDrawer->isVisible())
        moodDrawer->setVisible (show);
    if (show)
    {
        if (moodDrawer->getBounds() != getLocalBounds())
            moodDrawer->setBounds (getLocalBounds());
        const auto origin = moodPresetBar.getBounds().getTopLeft() + moodPresetBar.drawerArea().getTopLeft();
        if (moodDrawer->origin() != origin)
            moodDrawer->setOrigin (origin);
    }
}

void LarkmoorAudioProcessorEditor::syncDiffusionDrawer()
{
    auto* bank = diffusionPage.presetBank();
    if (diffusionDrawer == nullptr || bank == nullptr)
        return;
    diffusionDrawer->reloadUserNames();
    diffusionDrawer->setCurrentEntry (lm::diffusionEntryOf (*bank, bank->currentCombined()));
}

void LarkmoorAudioProcessorEditor::closeEngineDrawers()
{
    for (auto* drawer : { textureDrawer.get(), delayDrawer.get(), harmonicDrawer.get(), moodDrawer.get(), diffusionDrawer.get() })
        if (drawer != nullptr)
            drawer->closeFromOutside();
}
