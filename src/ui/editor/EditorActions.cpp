/*
 * Rewrites the sound as a whole, by chance or back to its defaults, and serves the layers that are
 * painted over the pages. Parameter writes go through the binding, while the tables outside the
 * parameter tree are stored on the processor directly. The settings panel is state and painting,
 * not a child component: opening it sets a flag and raises the click shield, the paint reads the
 * flag, and clicks are routed by position. The update answer arrives later through a callback and
 * changes what the panel shows. The probes run on request, each started by its own trigger.
 */
#include "ui/editor/PluginEditor.h"
#include "core/EngineTypes.h"
#include "core/PluginProcessor.h"
#include "ui/editor/DeveloperProbes.h"
#include "ui/editor/DropOverlay.h"
#include "ui/editor/MakerLinks.h"
#include "ui/editor/UpdateCheck.h"

#include <sys/stat.h>

// The frame's own actions: RANDOM and RESET for the whole plug-in, the
// settings panel with its update check, the overlay layer and the developer
// probes.

namespace
{
    // A real value written to a parameter, as one host change gesture.
    void setReal (lm::ProcessorBinding& binding, const char* id, float value)
    {
        // An id without a parameter is passed over, so the write does nothing.
        auto ref = binding.param (id);
        if (auto* parameter = ref.getParameter())
            ref.setNorm (parameter->convertTo0to1 (value));
    }
}

// Each control draws from a range of its own, narrower than a free draw where the minimum is
// raised: feedback, for one, lands between 12 and 68. The pages with their own randomisers follow
// at the end.
void LarkmoorAudioProcessorEditor::onGlobalRandom()
{
    auto& r = juce::Random::getSystemRandom();
    auto u = [&r] { return r.nextFloat(); };

    setReal (binding, "delayTime", 1.0f + 349.0f * u());
    setReal (binding, "feedback", 12.0f + 56.0f * u());
    setReal (binding, "mix", 30.0f + 54.0f * u());
    setReal (binding, "saturation", 64.0f * u());
    setReal (binding, "ducking", 76.0f * u());
    setReal (binding, "delayMode", (float) r.nextInt (4));
    setReal (binding, "noteDivision", (float) r.nextInt (14));
    // Already a normalised on or off, so it skips the conversion in setReal; it comes up on in
    // about 42 of 100 draws.
    binding.param ("pingPong").setNorm (u() < 0.42f ? 1.0f : 0.0f);

    setReal (binding, "diffShape", 78.0f * u());
    setReal (binding, "diffSize", 92.0f * u());
    setReal (binding, "diffDecay", 90.0f * u());
    setReal (binding, "diffDamp", 54.0f * u());
    setReal (binding, "diffMix", 12.0f + 68.0f * u());
    setReal (binding, "diffPreDelay", 32.0f * u());
    setReal (binding, "diffDrive", 70.0f * u());
    // A weighted choice over 0 to 187: 132 values give mode 0 (about 70%), 15 give mode 1 (about
    // 8%) and 41 give mode 2 (about 22%). A k of 140 fails the first test, passes the second and
    // gives 1.
    const int k = r.nextInt (188);
    setReal (binding, "diffMode", k < 132 ? 0.0f : k < 147 ? 1.0f : 2.0f);

    textureRandomizeAll();
    harmRandomizeAll();
    moodRandomizeAll();
    repaint();
}

void LarkmoorAudioProcessorEditor::onGlobalReset()
{
    static const juce::StringArray engineBypasses (lm::kEngineBypassIds, lm::kNumFrameEngines);
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
        {
            // An engine whose bypass is on by default keeps its present switch, so RESET does not
            // turn off one the user has turned on. Bypasses that default to off are written like
            // the rest.
            if (engineBypasses.contains (ranged->getParameterID()) && ranged->getDefaultValue() > 0.5f)
                continue;
            // The default is normalised already and needs no conversion.
            binding.param (ranged->getParameterID()).setNorm (ranged->getDefaultValue());
        }

    // The gestures of the current MOOD page group and of the pages with their
    // own recorders go too; the DELAY lanes stay.
    gestureClearAll (moodPageGroup());
    texturePage.texGestureClearAll();
    harmonicPage.harmGestureClearAll();
    diffusionPage.diffGestureClearAll();

    writeEngineOrder ({ 3, 2, 4, 0, 1 });
    processor.feedbackEqBands.store (lm::defaultFeedbackEqBands());
    // Raised after the bands are stored, so that a reader who sees the new count finds the new
    // bands.
    processor.feedbackEqSerial.fetch_add (1);
    // The construction order: the one the DELAY page's tiles are laid out for.
    processor.delayChainOrder.store (lm::kDefaultDelayChainOrder);
    std::array<int, lm::kNumChopSteps> none {};
    // The braces alone would leave 0 in each step; both chop tables need -1 there.
    none.fill (-1);
    processor.chopSweeps.store (none);
    processor.chopGrains.store (none);
    processor.chopUserSeed.store (0);
    processor.thermaeSettings.floats[0] = 0.5f;
    processor.thermaeSettings.floats[1] = 1.0f;
    processor.thermaeSettings.floats[2] = 0.7f;
    // Counted up last, once the three values are in place.
    processor.thermaeSerial.fetch_add (1);
    repaint();
}

//==============================================================================
void LarkmoorAudioProcessorEditor::onSettingsButton()
{
    settingsOpen = true;
    if (! updateCheckStarted)
    {
        // Set before the request goes out, so reopening the panel while it is pending starts no
        // second one.
        updateCheckStarted = true;
        // The answer can come after the editor is gone; the weak reference then yields null and
        // the answer is dropped.
        juce::WeakReference<LarkmoorAudioProcessorEditor> weak (this);
        updateCheck.start (juce::String (lm::maker::updateServer) + "/version", [weak] (lm::UpdateAnswer answer)
        {
            if (auto* editor = weak.get())
                editor->onUpdateAnswer (answer.version, answer.url);
        });
    }
    if (! clickShield.isVisible())
        clickShield.setVisible (true);
    // The panel is only painted over the children, which would still lie under the mouse without
    // the shield in front. False leaves the keyboard focus where it is.
    clickShield.toFront (false);
    repaint();
}

void LarkmoorAudioProcessorEditor::onUpdateAnswer (const juce::String& version, const juce::String& url)
{
    // An empty version brings no news: what an earlier answer set stays.
    if (version.isEmpty())
        return;
    updateVersion = version;
    updateUrl = url;
    updateAvailable = lm::isNewerVersion (version, lm::maker::version);
    repaint();
}

void LarkmoorAudioProcessorEditor::closeSettings()
{
    settingsOpen = false;
    settingsPanel.releaseImages();
    clickShieldUpkeep();
    repaint();
}

// False means the panel is closed and the click is still free for others. While it is open the
// click counts as handled, even where it hits nothing.
bool LarkmoorAudioProcessorEditor::settingsHandleClick (juce::Point<float> position)
{
    if (! settingsOpen)
        return false;

    using Action = lm::SettingsPanel::Action;
    const auto click = settingsPanel.clickAt (position);
    switch (click.action)
    {
        case Action::close:
            closeSettings();
            break;
        case Action::setScale:
            applyScale (lm::SettingsPanel::scales[(size_t) click.scaleIndex]);
            repaint();
            break;
        case Action::openUpdate:
            // Only a web address from the answer is opened; anything else goes to the download page.
            lm::openInBrowser (lm::isOpenableWebLink (updateUrl, lm::maker::host) ? updateUrl.trim() : juce::String (lm::maker::downloadPage));
            break;
        case Action::openDownloads:
            lm::openInBrowser (lm::maker::downloadPage);
            break;
        // The panel stays open beneath this message, since the modal is painted after it.
        case Action::copySupport:
            lm::platform().copyToClipboard (lm::maker::supportAddress);
            showBrandedModal ("BRIN-WALD|LARK MOOR", "Email support",
                              juce::String (lm::maker::supportAddress) + "\n\nCopied to your clipboard.", { "OK" },
                              juce::Colour (0xff7fc0f0), [] (int) {});
            break;
        case Action::none:
            break;
    }
    return true;
}

//==============================================================================
void LarkmoorAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    // The order below is the stacking: panel, then modal, then the drop invitation on top.
    const auto mouse = getMouseXYRelative();
    if (settingsOpen)
        settingsPanel.paint (g, getWidth(), getHeight(), mouse, frame.editorScale, updateAvailable, updateVersion);
    if (modal.isOpen)
        modal.paint (g, getWidth(), getHeight(), mouse);
    if (fileDragOver)
        lm::drawDropOverlay (g, getWidth(), getHeight(), dropLabel);
}

//==============================================================================
void LarkmoorAudioProcessorEditor::runDeveloperProbes()
{
    if (! probesEnabled)
        return;
    if (! probeFolder.isDirectory())
    {
        // The chmod comes last and settles the mode: octal 0700 lets the owner alone read, write
        // and enter the folder.
        probeFolder.createDirectory();
        probeFolder.setExecutePermission (true);
        ::chmod (probeFolder.getFullPathName().toRawUTF8(), 0700);
    }
    const auto files = lm::ProbeFiles::inFolder (probeFolder);
    auto& chain = processor.engines;

    if (lm::takeTrigger (files.arm))
    {
        // Cleared before the probe is switched on, so sums from an earlier run do not enter the
        // new one.
        chain.resetGainProbe();
        chain.gainProbeActive.store (true);
    }

    if (lm::takeTrigger (files.report))
    {
        // Switched off before the sums are read; in and out energies are then gathered per engine
        // for the report.
        chain.gainProbeActive.store (false);
        std::array<double, 5> in {}, out {};
        for (size_t e = 0; e < in.size(); ++e)
        {
            in[e] = chain.gainProbeInEnergy[e].load (std::memory_order_relaxed);
            out[e] = chain.gainProbeOutEnergy[e].load (std::memory_order_relaxed);
        }
        lm::writeProbeText (files.reportOut, lm::gainReportText (chain.gainProbeSamples.load (std::memory_order_relaxed), in, out));
    }

    if (lm::takeTrigger (files.dump))
    {
        // One line per ranged parameter, in real units with four decimals, such as "mix =
        // 57.0000"; parameters of other kinds are left out.
        juce::String text;
        for (auto* parameter : processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                text << ranged->getParameterID() << " = " << juce::String (ranged->convertFrom0to1 (ranged->getValue()), 4) << "\n";
        lm::writeProbeText (files.dumpOut, text);
    }
}
