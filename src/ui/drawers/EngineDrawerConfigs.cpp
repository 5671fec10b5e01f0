#include "ui/drawers/EngineDrawerConfigs.h"
#include "ui/look/Palette.h"

namespace lm
{
EngineDrawerConfig textureDrawerConfig()
{
    EngineDrawerConfig c;
    c.tag = "TEXTURE";
    c.rootElement = "TexturePreset";
    c.tabs = kTextureDrawerTabs;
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

    c.animRate = 0.18f;
    c.animEases = false;

    c.arrowsStayInGroup = false;
    c.deleteMovesBack = true;
    c.saveShowsUserTab = true;
    c.jumpToCurrentOnOpen = false;
    c.blankNameCloses = false;
    c.saveStartsWithUserName = true;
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

    c.animRate = 0.33f;
    c.animEases = true;
    c.animSnap = 0.01f;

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
    c.factoryNames = chop ? &kChopFactoryNames : &kMoodFactoryNames;
    c.factoryCategories = chop ? &kChopFactoryCategories : &kMoodFactoryCategories;
    // The bar's own colours, all of its accent's hue (bright, muted, pale).
    const juce::Colour bright (0xff5fe1ff), muted (0xffa8e3f0);
    c.geometry = DrawerGeometry::compact();
    c.accent = bright;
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

juce::Point<int> harmonicDrawerOrigin (int nameBoxX, int pageWidth)
{
    int x = nameBoxX;
    if (x + 320 > pageWidth - 8)
        x = pageWidth - 328;
    return { juce::jmax (8, x), 43 };
}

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
