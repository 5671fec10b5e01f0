/*
 * Gives preset tests a known folder of preset files and a processor that has indexed them. SetUp
 * empties the presets root, creates the processor, saves files from its state and builds the index
 * after the last write. Menu requests and folder launches end up in members that a test reads
 * back, and TearDown unhooks the presenter before the folder goes.
 */
#pragma once

#include "support/ProcessorFixture.h"
#include "presets/LibraryPaths.h"
#include "presets/PresetDocument.h"
#include "ui/look/MenuPresenter.h"
#include "support/FakePlatform.h"

// A small library in the test HOME: two categories, user presets (dated and
// not), a pack, a dot folder and an engine folder named in other letter case.
namespace lmtest
{
struct ScratchLibrary : ::testing::Test
{
    juce::File root;
    std::unique_ptr<LarkmoorAudioProcessor> processor;
    // Menus and the folder launcher are recorded instead of shown.
    juce::StringArray menuItems;
    std::function<void (int)> menuAnswer;
    std::unique_ptr<FakePlatform> desktop;   // records the folders it is asked to show
    const std::vector<juce::StringArray>& opened() const { return desktop->launches; }

    void SetUp() override
    {
        root = lm::presetsRoot();
        root.deleteRecursively();
        // A failure here leaves SetUp early. GoogleTest then skips the test body but still runs
        // TearDown, whose resets accept null pointers.
        ASSERT_TRUE (lm::writeFileAtomically (root.getChildFile (".factoryVersion"), juce::String ("2")));
        processor = std::make_unique<LarkmoorAudioProcessor>();

        write ("Lark Moor Presets/Echo", "Big Echo", { { "presetAuthor", "Lark Moor" }, { "engineOrder", "4,3,2,1,0" } });
        write ("Lark Moor Presets/Echo", "Slap", {});
        write ("Lark Moor Presets/Reverb", "Hall", { { "presetDescription", "A wide hall." } });
        write ("User Presets", "Older", {});
        write ("User Presets", "Mine", { { "presetDate", "1700000000000" }, { "presetAuthor", "Ann" }, { "presetFavorite", "1" } });
        write ("Dust", "d1", {});
        write (".hidden", "secret", {});
        write ("chop", "cut", {});
        processor->presetManager.buildIndex();

        lm::setMenuPresenter ([this] (juce::PopupMenu& menu, const juce::PopupMenu::Options&, std::function<void (int)> done)
        {
            menuItems.clear();
            // The iterator stays on the top level, so a submenu gives one entry. An item with ID 3
            // and text "Open" is recorded as "3 Open".
            for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
                if (! it.getItem().isSeparator)
                    menuItems.add (juce::String (it.getItem().itemID) + " " + it.getItem().text);
            // Kept rather than called, so the test itself picks the answer and its moment.
            menuAnswer = std::move (done);
        });
        desktop = std::make_unique<FakePlatform>();
    }

    void TearDown() override
    {
        // The presenter captures this fixture, so it must be gone before the fixture is.
        lm::setMenuPresenter ({});
        desktop.reset();
        processor.reset();
        root.deleteRecursively();
    }

    juce::File write (const juce::String& folder, const juce::String& name,
                      std::initializer_list<std::pair<const char*, juce::String>> attributes)
    {
        auto tree = processor->apvts.copyState();
        processor->writeExtraState (tree);
        auto xml = tree.createXml();
        // Set before the caller's attributes so that they can replace it: "Big Echo" ends up with
        // "4,3,2,1,0".
        xml->setAttribute ("engineOrder", "0,1,2,3,4");
        for (auto& [key, value] : attributes)
            xml->setAttribute (key, value);
        const auto file = root.getChildFile (folder).getChildFile (name + ".lmpreset");
        EXPECT_TRUE (lm::writeFileAtomically (file, lm::toDocumentText (*xml)));
        return file;
    }

    // Every file below the root with its bytes, to prove nothing changed.
    std::map<juce::String, juce::MemoryBlock> snapshot() const
    {
        std::map<juce::String, juce::MemoryBlock> files;
        for (const auto& entry : juce::RangedDirectoryIterator (root, true, "*", juce::File::findFiles))
        {
            juce::MemoryBlock bytes;
            entry.getFile().loadFileAsData (bytes);
            // Keyed by relative path, so comparing two snapshots also reveals added, removed and
            // renamed files.
            files[entry.getFile().getRelativePathFrom (root)] = bytes;
        }
        return files;
    }
};
}
