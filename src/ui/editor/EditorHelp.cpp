/*
 * Chooses the text of the tip bar and runs the editor's single modal. updateTipFromMouse tries its
 * sources in a fixed order, and the first one with a title wins: a timed report, a page's report,
 * a tooltip, the home screen's logo and cards, the corners, then a default. The modal keeps one
 * pending callback, which gets the index of the pressed button, or -1 when another modal takes its
 * place. While it is open, handleModalClick swallows presses so nothing beneath reacts.
 */
#include "ui/editor/PluginEditor.h"
#include "ui/editor/FrameLogic.h"
#include "ui/platform/Platform.h"

// The tip bar's routing and the in-editor modal.

void LarkmoorAudioProcessorEditor::updateTipFromMouse()
{
    juce::String title, body, hint;
    juce::Component* under = lm::platform().componentUnderMouse();

    // A fresh report stays readable for a while, wherever the mouse is.
    if (lm::uiMillis() < tipReportUntilMs)
    {
        tipBar.phase = frame.animPhase;
        tipBar.setTip (tipReportTitle, tipReportBody, {});
        tipBar.stepFade();
        return;
    }

    // A page's own report, while the mouse stays over that page.
    if (auto* source = hoverTipSource.getComponent())
        if (under == nullptr || ! (source == under || source->isParentOf (under)))
        {
            // Once the mouse is over nothing, or over a component outside the source, the report
            // is forgotten and does not return when the mouse comes back.
            hoverTipSource = nullptr;
            hoverTipTitle.clear();
            hoverTipBody.clear();
        }
    if (hoverTipTitle.isNotEmpty())
    {
        title = hoverTipTitle;
        body = hoverTipBody;
    }

    // A control's tooltip text, from the control up to the editor.
    if (title.isEmpty())
        for (auto* c = under; c != nullptr; c = c->getParentComponent())
        {
            if (auto* client = dynamic_cast<juce::TooltipClient*> (c))
            {
                // A client without a title does not end the climb, so a plain child can show the
                // help of the parent it sits in.
                const auto split = lm::splitHelpText (client->getTooltip());
                if (split.title.isNotEmpty())
                {
                    title = split.title;
                    body = split.body;
                    break;
                }
            }
            // The editor itself is still asked, but its parents, which belong to the host side,
            // are not.
            if (c == this)
                break;
        }

    // Converting from screen to local coordinates undoes the editor's scale, so the fixed
    // rectangles below fit at any window size.
    const auto p = getLocalPoint (nullptr, lm::platform().mouseScreenPosition()).roundToInt();
    if (title.isEmpty() && frame.zoomedEngine < 0)
    {
        if (frame.logoRect.contains (p))
        {
            title = "POWER";
            body = "Click the LARK MOOR logo to bypass or enable the whole plugin. Dark letters mean bypassed.";
        }
        else
            for (int i = 0; i < lm::kNumFrameEngines; ++i)
                if (frame.cardSlotRects[(size_t) i].contains (p))
                {
                    // A slot is a place on screen and cardOrder says which engine sits there: with
                    // cardOrder[0] at 3, the first card shows the texts of engine 3. The clamp
                    // keeps the index inside the name tables.
                    const int e = juce::jlimit (0, lm::kNumFrameEngines - 1, frame.cardOrder[(size_t) i]);
                    title = lm::kEngineNames[e];
                    body = lm::kEngineDescriptions[e];
                    hint = "DOUBLE-CLICK = OPEN     CTRL + CLICK = MUTE     RIGHT-CLICK = SOLO";
                    break;
                }
    }

    // Both axes must be near an edge, which leaves just the corner squares: (20, 20) counts, (20,
    // 300) does not. An open page does not rule this tip out.
    if (title.isEmpty() && juce::Rectangle<int> (0, 0, baseWidth, baseHeight).contains (p)
        && (p.x < 36 || p.x >= 865) && (p.y < 36 || p.y >= 715))
    {
        title = "RESIZE";
        body = "Drag any corner to scale the whole interface. The size is remembered between sessions.";
    }

    if (title.isEmpty())
    {
        title = "LARK MOOR";
        body = "Hover any control for info.";
    }

    tipBar.phase = frame.animPhase;
    tipBar.setTip (title, body, hint);
    tipBar.stepFade();
}

// Sets the bar at once and also stores the text with a deadline, since the next updateTipFromMouse
// would otherwise replace it. A second report overwrites the first and starts a new five seconds.
void LarkmoorAudioProcessorEditor::showTipReport (const juce::String& title, const juce::String& body)
{
    static constexpr double holdMs = 5000.0;
    tipReportTitle = title;
    tipReportBody = body;
    tipReportUntilMs = lm::uiMillis() + holdMs;
    tipBar.setTip (title, body, {});
    // Shown at full strength now: the fade-in only runs while the window has
    // the focus, and a drop can arrive while it has not.
    tipBar.fade = 1.0f;
    tipBar.repaint();
}

// Opens without a brand line and, unlike showBrandedModal, does not take the keyboard focus.
void LarkmoorAudioProcessorEditor::showModal (const juce::String& title, const juce::String& body,
                                              const juce::StringArray& buttons, std::function<void (int)> onResult)
{
    // A question replaced by another is answered -1 first, so none is lost.
    if (modal.isOpen)
        if (auto replaced = modal.close())
            replaced (-1);
    modal.open ({}, juce::Colour (0xfff072d2), title, body, buttons, std::move (onResult));
    clickShieldUpkeep();
    repaint();
}

void LarkmoorAudioProcessorEditor::showBrandedModal (const juce::String& brandLine, const juce::String& title,
                                                     const juce::String& body, const juce::StringArray& buttons,
                                                     juce::Colour accent, std::function<void (int)> onResult)
{
    if (modal.isOpen)
        if (auto replaced = modal.close())
            replaced (-1);
    modal.open (brandLine, accent, title, body, buttons, std::move (onResult));
    clickShieldUpkeep();
    setWantsKeyboardFocus (true);
    grabKeyboardFocus();
    repaint();
}

// Returns true when the press is used up, which includes a press beside the buttons; false means
// no modal is open and the caller may go on.
bool LarkmoorAudioProcessorEditor::handleModalClick (juce::Point<int> position)
{
    if (! modal.isOpen)
        return false;
    const int index = modal.buttonAt (position);
    if (index < 0)
        return true;
    // The modal is closed before its callback runs, so a callback that opens a follow-up question
    // does not have it closed again here.
    auto callback = modal.close();
    clickShieldUpkeep();
    repaint();
    if (callback)
        callback (index);
    return true;
}

// The modal comes first, so the settings see a press only when no modal is open.
void LarkmoorAudioProcessorEditor::onShieldClick (juce::Point<float> position)
{
    if (! handleModalClick ({ (int) position.x, (int) position.y }))
        settingsHandleClick (position);
}
