/*
 * Turns the processor's live state into a preset document and formats factory documents as text.
 * The state is copied, extended with the extra keys, stripped of session keys for a factory file,
 * converted to XML and only then given its preset attributes.
 */
#include "presets/PresetDocument.h"

namespace lm
{
namespace
{
    // Keys that describe one session rather than a sound; factory files leave them out.
    const char* const kSessionKeys[] = { "harmKeyConfirmed", "masterPresetName", "masterPresetFolder",
                                         "gestureDelay",     "gestureTexture",   "gestureHarmonic",
                                         "gestureDiffusion", "delayUserActive" };
}

// The favourite flag is stored as "1" or "0", the date as decimal text.
void setPresetAttributes (juce::XmlElement& root, const PresetAttributes& a)
{
    root.setAttribute ("presetName", a.name);
    root.setAttribute ("presetFolder", a.folder);
    root.setAttribute ("presetFavorite", a.favourite ? "1" : "0");
    root.setAttribute ("presetAuthor", a.author);
    root.setAttribute ("presetDescription", a.description);
    root.setAttribute ("presetDate", juce::String (a.date));
    root.setAttribute ("presetPack", a.pack);
}

std::unique_ptr<juce::XmlElement> buildPresetDocument (PresetHost& processor,
                                                       const PresetAttributes& attributes, PresetDocumentKind kind)
{
    // A deep copy: adding and removing keys below leaves the live parameter state as it is.
    auto tree = processor.parameterTree().copyState();
    processor.writeExtraState (tree);

    // Comes after writeExtraState, so session keys are removed whether they came from the tree or
    // were added by that call.
    if (kind == PresetDocumentKind::factory)
        for (auto* key : kSessionKeys)
            tree.removeProperty (key, nullptr);

    auto xml = tree.createXml();
    if (xml == nullptr)
        return nullptr;

    // Set last, so these values win over attributes of the same name that the state carried.
    setPresetAttributes (*xml, attributes);
    return xml;
}

juce::String factoryDocumentText (const juce::XmlElement& root)
{
    juce::XmlElement::TextFormat format;
    format.newLineChars = "\n";
    return root.toString (format);
}
}
