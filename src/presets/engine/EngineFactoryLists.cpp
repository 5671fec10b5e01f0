/*
 * Matches preset names against the fixed factory tables and turns a drawer tab into combined list
 * indices, factory entries ahead of the user's, reading favourites from the shared preferences.
 */
#include "presets/engine/EngineFactoryPresets.h"
#include "presets/engine/EnginePrefs.h"

namespace lm
{
juce::String factoryCategoryOf (const FactoryNames& names, const FactoryNames& categories, const juce::String& name)
{
    for (size_t i = 0; i < names.size(); ++i)
        if (name == names[i])
            return categories[i];
    return {};
}

juce::String moodChopCategoryOf (const juce::String& name)
{
    // MOOD is asked first, so its category wins for a name both banks hold; CHOP answers only when
    // that is empty.
    auto category = factoryCategoryOf (kMoodFactoryNames, kMoodFactoryCategories, name);
    if (category.isEmpty())
        category = factoryCategoryOf (kChopFactoryNames, kChopFactoryCategories, name);
    return category;
}

juce::StringArray toStringArray (const FactoryNames& names)
{
    juce::StringArray out;
    for (auto* n : names)
        out.add (n);
    return out;
}

juce::Array<int> filterDrawerEntries (const juce::String& tab, const char* favTag, const FactoryNames& names,
                                      const FactoryNames& categories, const juce::StringArray& userNames)
{
    const bool all = tab == "All", user = tab == "User", favourite = tab == "Favorite";
    juce::Array<int> entries;

    for (int i = 0; i < kNumFactoryPresets; ++i)
    {
        const juce::String name (names[(size_t) i]);
        if (all || (favourite && lmIsEngineFav (favTag, name))
            || (! user && ! favourite && tab == categories[(size_t) i]))
            entries.add (i);
    }

    // User entries keep their position in userNames as the offset: the third name, j = 2, becomes
    // entry 22. Categories are not tested here.
    for (int j = 0; j < userNames.size(); ++j)
        if (all || user || (favourite && lmIsEngineFav (favTag, userNames[j])))
            entries.add (kNumFactoryPresets + j);

    return entries;
}
}
