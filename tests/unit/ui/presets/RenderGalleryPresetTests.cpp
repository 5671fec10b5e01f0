/*
 * Renders the preset bar, browser, name panel and clash question in chosen states and writes the
 * pictures as PNG files for viewing. A state is set through public members or handlers, and the
 * component is then drawn off screen at several scales. A few expectations check that a picture
 * really shows its state, and one limits the memory of the category picture cache. Bar, browser
 * and panel are built without an editor, with the scratch library's processor behind the first
 * two.
 */
#include "ScratchLibrary.h"
#include "support/RenderHarness.h"
#include "ui/editor/EditorModal.h"
#include "ui/look/LookState.h"
#include "ui/presets/BrowserLogic.h"
#include "ui/presets/CategoryArt.h"
#include "ui/presets/PresetBar.h"
#include "ui/presets/PresetBrowser.h"
#include "ui/presets/PresetImport.h"

using lmtest::ScratchLibrary;

namespace
{
const juce::Colour kEditorBack { 0xff0b1426 };
constexpr float kScales[] = { 0.6f, 1.0f, 1.5f };

// Holds the bar like an editor does, with a look state to bypass.
struct BarHost : juce::Component, lm::LookStateSource
{
    lm::LookState look;
    const lm::LookState& getLookState() const noexcept override { return look; }
};

// Turns a scale into the number used in file names: 0.6 gives "60", 1.5 gives "150". Rounding
// matters because 0.6 has no exact float value.
juce::String scaleName (float s)
{
    return juce::String (juce::roundToInt (s * 100));
}

struct RenderGalleryPresets : ScratchLibrary
{
    void SetUp() override
    {
        ScratchLibrary::SetUp();
        // The picture cache outlives a single browser, so it is emptied here; otherwise the byte
        // limit checked below would include pictures from earlier tests.
        lm::releaseCategoryArt();
    }
};
}

TEST_F (RenderGalleryPresets, BarStates)
{
    lmtest::ScopedUiClock clock;
    for (const char* state : { "plain", "hovered", "modified", "bypassed" })
    {
        BarHost host;
        lm::PresetBar bar;
        host.setSize (340, 48);
        host.addAndMakeVisible (bar);
        bar.setBounds (0, 0, 340, 48);
        bar.setLibrary (&processor->presetManager);
        processor->presetManager.loadPreset ("Lark Moor Presets/Echo", "Big Echo");
        float value = 0.2f;
        // Stands in for the plugin's parameters. The lambda reads value by reference, so assigning
        // value later looks to the bar like a turned knob.
        bar.parameterValues = [&value] { return std::vector<float> { value }; };
        // Fixes 0.2 as the unchanged state, so it must come after parameterValues is set and
        // before value becomes 0.7.
        bar.captureBaseline();
        const juce::String s (state);
        if (s == "hovered")
            bar.mouseMove (lmtest::mouseEvent (bar, 180, 35));
        // The bypassed picture is modified as well, so it shows the dimming over a marked preset.
        if (s == "modified" || s == "bypassed")
            value = 0.7f;
        host.look.bypassed = s == "bypassed";
        juce::Image scratch (juce::Image::ARGB, 340, 48, true);
        for (int i = 0; i < 40; ++i)   // let the hover and the dimming settle
        {
            juce::Graphics g (scratch);
            bar.paint (g);
        }
        std::vector<juce::Image> shots;
        for (float sc : kScales)
            shots.push_back (lmtest::renderComponent (bar, 340, 48, sc, kEditorBack));
        lmtest::writePng (lmtest::contactSheet (shots, 3, 8, juce::Colours::black), "presets_bar_" + s);
        if (s == "modified")
        {
            EXPECT_TRUE (bar.modifiedMark);
        }
        if (s == "bypassed")
        {
            // The bar has to be dimmed almost completely after the paints above; with fewer of
            // them it could still be on its way down.
            EXPECT_LT (bar.brightness(), 0.05f);
        }
    }
}

TEST_F (RenderGalleryPresets, BrowserStates)
{
    lmtest::ScopedUiClock clock;
    write ("Lark Moor Presets/Echo", "Tape Wobble With A Very Long Name That Wraps", { { "presetAuthor", "Lark Moor" },
           { "presetDescription", "Warm repeats that wander. A slow drift on the tape and a soft top end." },
           { "presetDate", "1700000000000" } });
    // The preset was written straight to disk, so the index is rebuilt before a browser lists it.
    processor->presetManager.buildIndex();

    // The name goes into the file name, and setUp changes a browser that is already showing.
    struct State { const char* name; std::function<void (lm::PresetBrowser&)> setUp; };
    const State states[] = {
        { "empty", [] (lm::PresetBrowser& b) {
              b.selectedCat = 1;   // FAVORITES after every favourite was taken back
              // A toggle, not a setter: it relies on "Mine" being a favourite at this point. The
              // change is made in the library that the later states share, so it lasts beyond this
              // one.
              b.getLibrary()->toggleFavorite ("User Presets", "Mine");
              // The favourite was changed behind the browser's back, so the list is marked for
              // rebuilding by hand before the layout runs.
              b.rowsDirty = true;
              b.selectedFolder.clear();
              b.selectedName.clear();
              b.resized(); } },
        { "factory", [] (lm::PresetBrowser& b) {
              // Picks the category by a preset in it, then the two fields below move the selection
              // to the long name.
              b.selectPreset ("Lark Moor Presets/Echo", "Big Echo");
              b.selectedFolder = "Lark Moor Presets/Echo";
              b.selectedName = "Tape Wobble With A Very Long Name That Wraps"; } },
        { "pack", [] (lm::PresetBrowser& b) { b.selectPreset ("Dust", "d1"); } },
        { "search_chips", [] (lm::PresetBrowser& b) {
              b.engineFilter[0] = true;
              b.engineFilter[4] = true;
              b.searchField.setText ("e", false);
              // The text was set without a notification, so the handler is called by hand and the
              // filter takes effect before the picture is drawn.
              b.searchField.onTextChange();
              b.selectedFolder = "User Presets";
              b.selectedName = "Mine"; } },
        { "folder_tooltip", [] (lm::PresetBrowser& b) {
              b.mousePositionSource = [] { return juce::Point<int> (158, 43); }; } },
    };

    for (auto& state : states)
    {
        lm::PresetBrowser browser;
        browser.setLibrary (&processor->presetManager, processor.get());
        browser.setBounds (0, 0, 900, 750);
        // Keeps the real pointer from hovering anything. It is set before setUp runs, so the
        // tooltip state can put its own position in its place.
        browser.mousePositionSource = [] { return juce::Point<int> (-50, -50); };
        browser.show();
        state.setUp (browser);
        for (float sc : kScales)
        {
            const auto shot = lmtest::renderComponent (browser, 900, 750, sc, kEditorBack);
            lmtest::writePng (shot, "presets_browser_" + juce::String (state.name) + "_" + scaleName (sc));
        }
        if (juce::String (state.name) == "empty")
        {
            EXPECT_TRUE (browser.rows.empty());
            EXPECT_TRUE (browser.loadButtonRect.isEmpty());
        }
        if (juce::String (state.name) == "factory")
        {
            EXPECT_FALSE (browser.loadButtonRect.isEmpty());
        }
    }
    // Every category picture shown at 1.5 stays within a few megabytes in all.
    lm::PresetBrowser browser;
    browser.setLibrary (&processor->presetManager, processor.get());
    browser.setBounds (0, 0, 900, 750);
    browser.show();
    for (auto& c : browser.cats)
        if (c.kind == lm::presetui::CatKind::folder || c.kind == lm::presetui::CatKind::user)
        {
            browser.selectedFolder = c.key;
            // The name need not belong to a preset: the loop only wants the picture of the
            // category drawn at the largest scale.
            browser.selectedName = "x";
            lmtest::renderComponent (browser, 900, 750, 1.5f);
        }
    // The limit is 6 x 1024 x 1024 = 6291456 bytes for everything cached since SetUp, including
    // the pictures drawn for the states above.
    EXPECT_LE (lm::categoryArtCacheBytes(), (size_t) 6 * 1024 * 1024);
}

TEST_F (RenderGalleryPresets, NamePanelAndClashQuestion)
{
    lmtest::ScopedUiClock clock;
    lm::PresetNamePanel panel;
    panel.setBounds (0, 0, 900, 750);
    panel.openSave ("Save Preset", "Night Drive", "Ann", "Warm and wide.", "SAVE");
    for (float sc : kScales)
        lmtest::writePng (lmtest::renderComponent (panel, 900, 750, sc, kEditorBack), "presets_namepanel_" + scaleName (sc));

    panel.nameField.setText ("a/b", false);
    // Confirming a name with a slash leaves the panel open with its message, which is what the
    // next picture shows.
    panel.confirm();
    lmtest::writePng (lmtest::renderComponent (panel, 900, 750, 1.0f, kEditorBack), "presets_namepanel_refused_100");

    lm::EditorModal modal;
    lm::presetui::Clashes clashes { { "Night" }, "USER" };
    modal.open ({}, juce::Colour (0xfff072d2), "Preset already exists", lm::presetui::clashBody (clashes),
                { "Replace", "Keep Both", "Cancel" }, [] (int) {});
    // The modal is drawn by a plain paint call with the pointer at (-1, -1), outside the area, so
    // no button appears hovered.
    for (float sc : kScales)
        lmtest::writePng (lmtest::renderDrawing (900, 750, sc, kEditorBack, [&] (juce::Graphics& g) { modal.paint (g, 900, 750, { -1, -1 }); }),
                          "presets_clash_" + scaleName (sc));
}
