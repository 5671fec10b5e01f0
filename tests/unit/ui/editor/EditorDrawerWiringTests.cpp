#include <gtest/gtest.h>

#include "presets/LibraryPaths.h"
#include "presets/engine/EngineFactoryPresets.h"
#include "support/EditorFixture.h"
#include "ui/drawers/EnginePresetDrawer.h"

// The pages' preset headers drive their engine drawers: the arrows load the
// next entry into the engine and the processor keeps its name; each drawer
// lies over its page.

namespace
{
template <typename T>
T* findChild (juce::Component& parent)
{
    for (auto* c : parent.getChildren())
        if (auto* t = dynamic_cast<T*> (c))
            return t;
    return nullptr;
}

// The editor's child a click at `at` reaches first (the top-most visible one
// that takes it).
juce::Component* topChildAt (juce::Component& parent, juce::Point<int> at)
{
    for (int i = parent.getNumChildComponents(); --i >= 0;)
    {
        auto* c = parent.getChildComponent (i);
        if (c->isVisible() && c->getBounds().contains (at) && c->hitTest (at.x - c->getX(), at.y - c->getY()))
            return c;
    }
    return nullptr;
}

void clearEngineFolders()
{
    for (auto* folder : { "Texture", "Delay", "Harmonic", "Mood", "Chop" })
        lm::presetsRoot().getChildFile (folder).deleteRecursively();
}
}

TEST (EditorDrawers, PageArrowsLoadThroughTheirDrawers)
{
    clearEngineFolders();
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);

    auto* texture = findChild<lm::TextureTerminalPanel> (*editor);
    auto* delay = findChild<lm::DelayTerminalUI> (*editor);
    auto* harmonic = findChild<lm::HarmonicPS2Panel> (*editor);
    ASSERT_TRUE (texture != nullptr && delay != nullptr && harmonic != nullptr);
    for (juce::Component* page : { (juce::Component*) texture, (juce::Component*) delay, (juce::Component*) harmonic })
    {
        auto* drawer = findChild<lm::EnginePresetDrawer> (*page);
        ASSERT_NE (drawer, nullptr);
        EXPECT_EQ (drawer->getBounds(), page->getLocalBounds());
        EXPECT_FALSE (drawer->isOpen());
    }

    texture->onPresetNext();
    EXPECT_EQ (processor.texPresetName, lm::kTextureFactoryNames[1]);
    texture->onPresetPrev();
    texture->onPresetPrev();   // wraps to the last entry
    EXPECT_EQ (processor.texPresetName, lm::kTextureFactoryNames[19]);

    harmonic->onPresetNext();
    EXPECT_EQ (processor.harmPresetName, lm::kHarmonicFactoryNames[1]);
    EXPECT_EQ (harmonic->harmPresetIndex, 1);

    delay->delayPresetNext();
    EXPECT_EQ (processor.delayPresetName, lm::kDelayFactoryNames[1]);
    EXPECT_EQ (processor.apvts.state.getProperty ("delayPresetName").toString(), lm::kDelayFactoryNames[1]);

    // A whole-plugin load points each drawer at the loaded name.
    processor.texPresetName = lm::kTextureFactoryNames[5];
    processor.harmPresetName = lm::kHarmonicFactoryNames[7];
    editor->refreshAfterPresetLoad();
    EXPECT_EQ (findChild<lm::EnginePresetDrawer> (*texture)->currentIndex(), 5);
    EXPECT_EQ (findChild<lm::EnginePresetDrawer> (*harmonic)->currentIndex(), 7);

    // The name box opens the drawer; leaving the page closes it at once.
    auto* textureDrawer = findChild<lm::EnginePresetDrawer> (*texture);
    texture->onPresetDrawerToggle();
    EXPECT_TRUE (textureDrawer->isOpen());
    editor->setEngineControlsVisible (2, false);
    EXPECT_FALSE (textureDrawer->isOpen());
    clearEngineFolders();
}

TEST (EditorDrawers, DelayDrawerHangsUnderThePresetBoxOfThePageAsShown)
{
    clearEngineFolders();
    LarkmoorAudioProcessor processor;
    auto editor = lmtest::openFocusedEditor (processor);
    editor->reopenLastEngine (0);
    editor->timerCallback();

    auto* delay = findChild<lm::DelayTerminalUI> (*editor);
    ASSERT_NE (delay, nullptr);
    auto* drawer = findChild<lm::EnginePresetDrawer> (*delay);
    ASSERT_NE (drawer, nullptr);
    ASSERT_EQ (delay->getWidth(), 620);   // the page at its open size, smaller than its design size

    // Built while the page had no size, the drawer is placed again when it opens.
    delay->onPresetDrawerChanged (true);
    EXPECT_TRUE (drawer->isOpen());
    const auto box = delay->presetDrawerArea();
    EXPECT_EQ (drawer->origin(), juce::Point<int> (box.getX(), box.getBottom()));
    EXPECT_GT (drawer->origin().y, 100);   // below the name box, not over the page's header
    delay->onPresetDrawerChanged (false);
    EXPECT_FALSE (drawer->isOpen());
    clearEngineFolders();
}

// The MOOD/CHOP drawer sits on the editor beside the page's widgets: its list
// and its dialog must take the clicks over them in both modes, also after the
// page was laid out again by a mode switch.
TEST (EditorDrawers, MoodDrawerAndItsDialogLieOverThePageWidgets)
{
    clearEngineFolders();
    LarkmoorAudioProcessor processor;
    lmtest::setReal (processor, "moodMode", 0.0f);
    auto editor = lmtest::openFocusedEditor (processor);
    editor->reopenLastEngine (4);
    for (int i = 0; i < 3; ++i)
        editor->timerCallback();
    auto* drawer = findChild<lm::EnginePresetDrawer> (*editor);
    ASSERT_NE (drawer, nullptr);

    for (float mode : { 0.0f, 1.0f, 0.0f })
    {
        lmtest::setReal (processor, "moodMode", mode);
        for (int i = 0; i < 3; ++i)
            editor->timerCallback();   // the page is laid out again for the mode
        drawer->open();
        drawer->setAnimation (1.0f);
        drawer->openSaveDialog();
        ASSERT_TRUE (drawer->isDialogOpen());

        // Every point of the dialog and its buttons belongs to the drawer.
        const auto box = drawer->dialogBox();
        ASSERT_FALSE (box.isEmpty());
        for (int y = box.getY() + 1; y < box.getBottom(); y += 6)
            for (int x = box.getX() + 1; x < box.getRight(); x += 6)
            {
                const auto at = drawer->getBoundsInParent().getTopLeft() + juce::Point<int> (x, y);
                auto* hit = topChildAt (*editor, at);
                ASSERT_TRUE (hit == drawer)
                    << "mode " << mode << " at " << at.toString() << ": " << (hit ? hit->getName() : juce::String ("nothing"))
                    << " " << (hit ? typeid (*hit).name() : "");
            }
        drawer->cancelDialog();
        drawer->close();
        drawer->setAnimation (0.0f);
    }
    clearEngineFolders();
}
