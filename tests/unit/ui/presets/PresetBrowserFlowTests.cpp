#include "ScratchLibrary.h"
#include "support/RenderHarness.h"
#include "ui/presets/PresetBar.h"
#include "ui/presets/PresetBrowser.h"

using lmtest::ScratchLibrary;
using lmtest::setReal;
using lmtest::realValue;

namespace
{
struct BrowserFlow : ScratchLibrary
{
    lm::PresetBrowser browser;
    int loads = 0;
    juce::StringArray notes;
    // The last question: title, body, buttons, and its answer.
    juce::String askedTitle, askedBody;
    juce::StringArray askedButtons;
    std::function<void (int)> answer;
    // The last name request and its answer.
    juce::String askTitle, askName, askAuthor;
    lm::PresetBrowser::NamesCallback namesAnswer;

    void SetUp() override
    {
        ScratchLibrary::SetUp();
        browser.setLibrary (&processor->presetManager, processor.get());
        browser.setBounds (0, 0, 900, 750);
        browser.mousePositionSource = [] { return juce::Point<int> (-100, -100); };
        browser.onPresetLoaded = [this] { ++loads; };
        browser.onNotify = [this] (const juce::String& t, const juce::String& b) { notes.add (t + ": " + b); };
        browser.onShowModal = [this] (const juce::String& t, const juce::String& b, const juce::StringArray& buttons, std::function<void (int)> cb)
        {
            askedTitle = t;
            askedBody = b;
            askedButtons = buttons;
            answer = std::move (cb);
        };
        browser.onAskSave = [this] (const juce::String& t, const juce::String& n, lm::PresetBrowser::NamesCallback cb)
        {
            askTitle = t;
            askName = n;
            namesAnswer = std::move (cb);
        };
        browser.onAskEdit = [this] (const juce::String& t, const juce::String& n, const juce::String& a, const juce::String&,
                                    lm::PresetBrowser::NamesCallback cb)
        {
            askTitle = t;
            askName = n;
            askAuthor = a;
            namesAnswer = std::move (cb);
        };
        browser.show();
        browser.paint (*std::make_unique<juce::Graphics> (image));   // lays out LOAD and the heart
    }

    juce::Image image { juce::Image::ARGB, 900, 750, true };

    void click (juce::Point<int> p, int clicks = 1, bool right = false)
    {
        const juce::ModifierKeys mods (right ? juce::ModifierKeys::rightButtonModifier : juce::ModifierKeys::leftButtonModifier);
        auto e = lmtest::mouseEvent (browser, (float) p.x, (float) p.y, mods, clicks);
        if (clicks == 2)
            browser.mouseDoubleClick (e);
        else
            browser.mouseDown (e);
    }

    int catIndex (const juce::String& label) const
    {
        for (size_t i = 0; i < browser.cats.size(); ++i)
            if (browser.cats[i].label == label)
                return (int) i;
        return -1;
    }
    // Scrolls the column to the entry, as a user would, then clicks it.
    void clickCategory (const juce::String& label, bool right = false)
    {
        const auto i = (size_t) catIndex (label);
        browser.catScroll = lm::presetui::scrollToShowCategory (browser.catRects[i], browser.layout.catColumn, browser.catScroll);
        browser.layoutCats();
        click (browser.catRects[i].getCentre(), 1, right);
    }
    void typeSearch (const juce::String& text)
    {
        browser.searchField.setText (text, false);
        browser.searchField.onTextChange();
    }
    const lm::PresetBrowser::PresetRow* row (const juce::String& name) const
    {
        for (auto& r : browser.rows)
            if (r.name == name)
                return &r;
        return nullptr;
    }
    juce::StringArray rowNames() const
    {
        juce::StringArray s;
        for (auto& r : browser.rows)
            s.add (r.name);
        return s;
    }
    PresetManager& lib() { return processor->presetManager; }
};
}

TEST_F (BrowserFlow, ShowListsTheLibraryAndClicksLoad)
{
    // "Default" is in no folder: All lists everything, the first row selected.
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Big Echo", "Slap", "Hall", "d1", "Mine", "Older" }));
    EXPECT_EQ (catIndex ("DUST") > 0, true);
    EXPECT_EQ (catIndex ("CHOP"), -1);
    EXPECT_EQ (catIndex (".HIDDEN"), -1);

    // A single click loads and keeps the browser open; a double-click also closes it.
    setReal (*processor, "feedback", 12.0f);
    click (row ("Hall")->bounds.getCentre());
    EXPECT_EQ (lib().currentName, "Hall");
    EXPECT_EQ (lib().currentFolder, "Lark Moor Presets/Reverb");
    EXPECT_EQ (browser.selectedName, "Hall");
    EXPECT_EQ (loads, 1);
    EXPECT_TRUE (browser.isVisible());
    click (row ("Slap")->bounds.getCentre(), 2);
    EXPECT_EQ (lib().currentName, "Slap");
    EXPECT_EQ (loads, 2);
    EXPECT_FALSE (browser.isVisible());

    // A preset that cannot be read is no load: no new baseline, the user is told.
    browser.show();
    lib().getPresetFile ("Lark Moor Presets/Echo", "Big Echo").replaceWithText ("not xml");
    click (row ("Big Echo")->bounds.getCentre());
    EXPECT_EQ (loads, 2);
    EXPECT_EQ (lib().currentName, "Slap");
    EXPECT_TRUE (notes[0].startsWith ("PRESET NOT LOADED"));
}

TEST_F (BrowserFlow, CategoriesSelectionAndScroll)
{
    // A category that does not hold the current preset selects its first row.
    lib().loadPreset ("Lark Moor Presets/Reverb", "Hall");
    clickCategory ("USER");
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Mine", "Older" }));   // the dated one first
    EXPECT_EQ (browser.selectedName, "Mine");

    // The current preset stays selected in All even after another category.
    clickCategory ("ECHO");
    EXPECT_EQ (browser.selectedName, "Big Echo");
    clickCategory ("ALL");
    EXPECT_EQ (browser.selectedName, "Hall");

    // Chips: only presets that use a chip's engine.
    setReal (*processor, "bypassDelay", 1.0f);
    write ("User Presets", "NoDelay", {});
    browser.buildCatList();
    click (browser.layout.chips[0].getCentre());
    EXPECT_FALSE (rowNames().contains ("NoDelay"));
    EXPECT_TRUE (rowNames().contains ("Mine"));
    click (browser.layout.chips[0].getCentre());

    // Search: names only, any case, from the top of the list.
    browser.rowScroll = 20.0f;
    typeSearch ("  ECHO");
    EXPECT_EQ (rowNames(), juce::StringArray ({ "Big Echo" }));
    EXPECT_FLOAT_EQ (browser.rowScroll, 0.0f);

    // The wheel: a notch is one row over the list, the column scrolls alone.
    typeSearch ({});
    for (int i = 0; i < 40; ++i)
        write ("User Presets", "Many " + juce::String (i), {});
    browser.buildCatList();
    clickCategory ("USER");
    juce::MouseWheelDetails notch {};
    notch.deltaY = -0.2f;
    browser.rowScroll = 0.0f;
    browser.layoutRows();
    browser.mouseWheelMove (lmtest::mouseEvent (browser, 400, 300), notch);
    EXPECT_FLOAT_EQ (browser.rowScroll, 34.0f);
    browser.catScroll = 0.0f;
    browser.mouseWheelMove (lmtest::mouseEvent (browser, 100, 300), notch);
    EXPECT_FLOAT_EQ (browser.rowScroll, 34.0f);
    EXPECT_FLOAT_EQ (browser.catScroll, 34.0f);
    // Down to the last row and no further.
    for (int i = 0; i < 100; ++i)
        browser.mouseWheelMove (lmtest::mouseEvent (browser, 400, 300), notch);
    EXPECT_FLOAT_EQ (browser.rowScroll, lm::presetui::maxRowScroll (browser.rowsContentHeight, 578.0f));

    // Escape closes.
    EXPECT_TRUE (browser.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey)));
    EXPECT_FALSE (browser.isVisible());
}

TEST_F (BrowserFlow, SaveNewAndOverAnExistingOne)
{
    setReal (*processor, "feedback", 33.0f);
    click (browser.layout.saveButton.getCentre());
    EXPECT_EQ (askTitle, "Save Preset");
    EXPECT_EQ (askName, "Default");
    namesAnswer ("  Fresh ", "Bo", "notes");
    EXPECT_TRUE (lib().getPresetFile ("User Presets", "Fresh").existsAsFile());
    EXPECT_EQ (lib().currentName, "Fresh");
    EXPECT_EQ (lib().lastAuthor, "Bo");
    EXPECT_EQ (browser.selectedName, "Fresh");
    EXPECT_EQ (loads, 1);
    EXPECT_EQ (rowNames()[0], "Fresh");   // USER is selected, the newest on top

    // Over the favourite "Mine": asked first; Cancel leaves everything.
    const auto before = snapshot();
    click (browser.layout.saveButton.getCentre());
    namesAnswer ("Mine", "Bo", "");
    EXPECT_EQ (askedTitle, "Preset already exists");
    EXPECT_EQ (askedBody, "\"Mine\" is already in USER.\nReplace it?");
    EXPECT_EQ (askedButtons, juce::StringArray ({ "Replace", "Cancel" }));
    answer (1);
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (lib().currentName, "Fresh");

    // Replace keeps the favourite flag.
    click (browser.layout.saveButton.getCentre());
    namesAnswer ("Mine", "Bo", "");
    answer (0);
    EXPECT_EQ (lib().currentName, "Mine");
    lib().buildIndex();
    EXPECT_TRUE (lib().isFavorite ("User Presets", "Mine"));
    EXPECT_EQ (lib().getPresetInfo ("User Presets", "Mine").author, "Bo");
}

TEST_F (BrowserFlow, AFailedSaveChangesNothingAndSaysSo)
{
    // Root ignores file modes: a file where the folder should be makes the write fail.
    auto user = root.getChildFile ("User Presets");
    user.deleteRecursively();
    ASSERT_TRUE (user.replaceWithText ("in the way"));
    const auto before = snapshot();
    const auto current = lib().currentName;
    click (browser.layout.saveButton.getCentre());
    namesAnswer ("Brand New", "Bo", "");
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (lib().currentName, current);
    EXPECT_EQ (loads, 0);
    ASSERT_EQ (notes.size(), 1);
    EXPECT_TRUE (notes[0].startsWith ("PRESET NOT SAVED"));

    // A name that is no single file name is refused before anything is written.
    notes.clear();
    click (browser.layout.saveButton.getCentre());
    namesAnswer ("../escape", "", "");
    EXPECT_EQ (snapshot(), before);
    EXPECT_EQ (notes.size(), 1);
}

TEST_F (BrowserFlow, RenameDeleteAndStars)
{
    clickCategory ("USER");
    const auto* older = row ("Older");
    ASSERT_NE (older, nullptr);
    EXPECT_TRUE (older->editable);
    click (older->menuRect.getCentre());
    EXPECT_EQ (menuItems, juce::StringArray ({ "1 Rename...", "2 Delete" }));
    menuAnswer (1);
    EXPECT_EQ (askTitle, "Rename Preset");
    EXPECT_EQ (askName, "Older");
    namesAnswer ("Renamed", "Cy", "n");
    EXPECT_FALSE (lib().getPresetFile ("User Presets", "Older").exists());
    EXPECT_TRUE (lib().getPresetFile ("User Presets", "Renamed").existsAsFile());
    EXPECT_EQ (browser.selectedName, "Renamed");
    EXPECT_EQ (loads, 1);

    // Onto an existing name: asked; Cancel keeps both, Replace replaces.
    const auto mineBytes = lib().getPresetFile ("User Presets", "Mine").loadFileAsString();
    click (row ("Renamed")->menuRect.getCentre());
    menuAnswer (1);
    namesAnswer ("Mine", "Cy", "n");
    EXPECT_EQ (askedTitle, "Preset already exists");
    EXPECT_EQ (askedBody, "\"Mine\" is already in USER.\nReplace it?");
    answer (1);
    EXPECT_TRUE (lib().getPresetFile ("User Presets", "Renamed").existsAsFile());
    EXPECT_EQ (lib().getPresetFile ("User Presets", "Mine").loadFileAsString(), mineBytes);
    click (row ("Renamed")->menuRect.getCentre());
    menuAnswer (1);
    namesAnswer ("Mine", "Cy", "n");
    answer (0);
    EXPECT_FALSE (lib().getPresetFile ("User Presets", "Renamed").exists());
    EXPECT_NE (lib().getPresetFile ("User Presets", "Mine").loadFileAsString(), mineBytes);
    EXPECT_EQ (lib().getPresetInfo ("User Presets", "Mine").author, "Cy");

    // Factory rows have no menu; stars toggle the file's flag, the heart too.
    clickCategory ("ECHO");
    EXPECT_FALSE (row ("Slap")->editable);
    click (row ("Slap")->starRect.getCentre());
    EXPECT_TRUE (lib().isFavorite ("Lark Moor Presets/Echo", "Slap"));
    browser.selectedFolder = "Lark Moor Presets/Echo";
    browser.selectedName = "Slap";
    browser.paint (*std::make_unique<juce::Graphics> (image));
    click (browser.heartRect.getCentre());
    EXPECT_FALSE (lib().isFavorite ("Lark Moor Presets/Echo", "Slap"));

    // Delete goes at once; the selection moves to the first row.
    clickCategory ("USER");
    browser.selectedName = "Mine";
    click (row ("Mine")->menuRect.getCentre());
    menuAnswer (2);
    EXPECT_FALSE (lib().getPresetFile ("User Presets", "Mine").exists());
    EXPECT_EQ (browser.selectedName, browser.rows.empty() ? juce::String() : browser.rows[0].name);
}

TEST_F (BrowserFlow, PackMenu)
{
    // Right-clicks on factory categories, All or USER do nothing.
    clickCategory ("ECHO", true);
    clickCategory ("USER", true);
    EXPECT_TRUE (menuItems.isEmpty());
    const int selected = browser.selectedCat;
    clickCategory ("DUST", true);
    EXPECT_EQ (menuItems, juce::StringArray ({ "1 Rename Pack...", "2 Reveal in Finder", "3 Delete Pack" }));
    EXPECT_EQ (browser.selectedCat, selected);

    menuAnswer (2);
    ASSERT_EQ (opened().size(), 1u);
    EXPECT_EQ (opened()[0], juce::StringArray ("xdg-open", root.getChildFile ("Dust").getFullPathName()));
    click (browser.layout.folderButton.getCentre());
    EXPECT_EQ (opened()[1], juce::StringArray ("xdg-open", root.getFullPathName()));

    // Reserved names and names that are no folder name are refused.
    for (auto refused : { "reverb", "User Presets", "CHOP", "a/b", ".." })
    {
        browser.packMenuResult ("Dust", 1);
        EXPECT_EQ (askTitle, "Rename Pack");
        namesAnswer (refused, "", "");
        EXPECT_TRUE (root.getChildFile ("Dust").isDirectory()) << refused;
    }
    browser.packMenuResult ("Dust", 1);
    namesAnswer ("Grit", "", "");
    EXPECT_FALSE (root.getChildFile ("Dust").exists());
    EXPECT_TRUE (root.getChildFile ("Grit/d1.lmpreset").existsAsFile());
    EXPECT_GE (catIndex ("GRIT"), 0);

    // Delete names the real count, sub-folders included.
    write ("Grit", "d2", {});
    write ("Grit/Sub", "d3", {});
    browser.packMenuResult ("Grit", 3);
    EXPECT_EQ (askedTitle, "Delete pack");
    EXPECT_EQ (askedBody, "Delete \"Grit\" and the 3 presets inside it? It also holds 1 other file or folder.\nThis cannot be undone.");
    answer (1);
    EXPECT_TRUE (root.getChildFile ("Grit").isDirectory());
    browser.packMenuResult ("Grit", 3);
    answer (0);
    EXPECT_FALSE (root.getChildFile ("Grit").exists());
    EXPECT_EQ (browser.selectedCat, 0);

    // A linked pack loses the link, never what it points to.
    const auto outside = root.getSiblingFile ("outside-pack");
    outside.getChildFile ("keep.lmpreset").create();
    ASSERT_TRUE (outside.createSymbolicLink (root.getChildFile ("Linked"), true));
    browser.deletePack ("Linked");
    EXPECT_FALSE (root.getChildFile ("Linked").exists());
    EXPECT_TRUE (outside.getChildFile ("keep.lmpreset").existsAsFile());
    outside.deleteRecursively();

    // Nothing outside the root's direct, unreserved children is deleted.
    browser.deletePack ("User Presets");
    browser.deletePack ("Lark Moor Presets/Echo");
    EXPECT_TRUE (lib().getPresetFile ("User Presets", "Mine").existsAsFile());
    EXPECT_TRUE (lib().getPresetFile ("Lark Moor Presets/Echo", "Slap").existsAsFile());
}

//==============================================================================
namespace
{
struct BarFlow : ScratchLibrary
{
    lm::PresetBar bar;
    int changed = 0;
    juce::StringArray failures;
    juce::Image image { juce::Image::ARGB, 340, 48, true };

    void SetUp() override
    {
        ScratchLibrary::SetUp();
        bar.setLibrary (&processor->presetManager);
        bar.setBounds (280, 60, 340, 48);
        bar.parameterValues = [this]
        {
            std::vector<float> v;
            for (auto* p : processor->getParameters())
                if (auto* r = dynamic_cast<juce::RangedAudioParameter*> (p))
                    v.push_back (r->getValue());
            return v;
        };
        bar.onPresetChanged = [this] { ++changed; };
        bar.onLoadFailed = [this] (const juce::String& n) { failures.add (n); };
        bar.captureBaseline();
    }
    void clickAt (int x, int y) { bar.mouseDown (lmtest::mouseEvent (bar, (float) x, (float) y)); }
    void paintTimes (int n)
    {
        for (int i = 0; i < n; ++i)
        {
            juce::Graphics g (image);
            bar.paint (g);
        }
    }
};
}

TEST_F (BarFlow, ArrowsStepThroughTheLibrary)
{
    auto& m = processor->presetManager;
    const int n = (int) m.index.size();
    ASSERT_EQ (n, 6);   // the dot folder and the engine folder are not in it
    // From a preset that is not in the index: next is entry 0, previous entry n - 2.
    clickAt (180, 30);
    EXPECT_EQ (m.currentName, "Big Echo");
    EXPECT_EQ (changed, 1);
    m.currentName = "Default";
    clickAt (150, 30);
    EXPECT_EQ (m.currentName, m.index[(size_t) n - 2].name);
    // Wrapping at both ends; packs follow the sorted order the browser shows.
    clickAt (180, 30);
    clickAt (180, 30);
    EXPECT_EQ (m.currentIndex, 0);
    clickAt (150, 30);
    EXPECT_EQ (m.currentIndex, n - 1);
    EXPECT_EQ (m.index[3].folder, "User Presets");
    EXPECT_EQ (m.index[5].folder, "Dust");
}

TEST_F (BarFlow, TheDotFollowsTheSoundAndFailedLoadsKeepIt)
{
    paintTimes (1);
    EXPECT_FALSE (bar.modifiedMark);
    auto& fb = lmtest::param (*processor, "feedback");
    const float start = fb.getValue();
    fb.setValueNotifyingHost (start > 0.5f ? 0.1f : 0.9f);
    paintTimes (6);
    EXPECT_TRUE (bar.modifiedMark);
    fb.setValueNotifyingHost (start);
    paintTimes (6);
    EXPECT_FALSE (bar.modifiedMark);

    // A load that fails keeps the preset, the baseline and the dot.
    fb.setValueNotifyingHost (start > 0.5f ? 0.1f : 0.9f);
    paintTimes (6);
    const auto baseline = bar.baselineHash;
    processor->presetManager.getPresetFile ("Lark Moor Presets/Echo", "Big Echo").replaceWithText ("broken");
    clickAt (180, 30);
    EXPECT_EQ (failures, juce::StringArray ({ "Big Echo" }));
    EXPECT_EQ (changed, 0);
    EXPECT_EQ (bar.baselineHash, baseline);
    EXPECT_TRUE (bar.modifiedMark);

    // A click between the arrows opens the browser.
    int opens = 0;
    bar.onOpenBrowser = [&] { ++opens; };
    clickAt (170, 30);
    EXPECT_EQ (opens, 1);
}
