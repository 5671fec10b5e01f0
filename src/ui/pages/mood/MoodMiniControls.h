#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/pages/mood/MoodDraw.h"
#include "ui/pages/mood/MoodPageContext.h"

namespace lm
{
// The colour every MOOD widget is built with before the first tint arrives.
inline const juce::Colour kMoodStartAccent { 0xffaef0ff };

// A small hologram value control: caption on top, an animated picture of the
// value, the value text below, an optional chip in the top-right corner.
// Drag (right or up raises), wheel, double-click to default. A drag is one
// host gesture on the parameter it started on.
class MoodMiniCtl : public juce::Component, public juce::SettableTooltipClient, public juce::Timer
{
public:
    MoodMiniCtl (juce::String parameterId, juce::String captionText, juce::Colour accentColour);
    ~MoodMiniCtl() override;

    void setContext (MoodPageContext* c) { ctx = c; }

    const juce::String pid;
    const juce::String caption;
    juce::Colour accent;          // the page tint, written by the editor

    float dragStart = 0.0f;
    bool chipPressed = false;

    virtual juce::String valueText() const = 0;
    virtual juce::String capText() const { return caption; }
    virtual juce::String livePid() const { return pid; }
    virtual void nudge (float step);
    virtual bool chipVisible() const { return false; }
    virtual bool chipOn() const { return false; }
    virtual void chipToggle() {}
    virtual juce::String chipText() const { return "SYNC"; }

    // The shown value of the live parameter (a playing gesture's value while one plays).
    float shownValue() const { return live().shown(); }

    void mouseEnter (const juce::MouseEvent&) override { repaint(); }
    void mouseExit (const juce::MouseEvent&) override { repaint(); }
    void mouseDown (const juce::MouseEvent& e) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    void mouseUp (const juce::MouseEvent& e) override;
    void mouseDoubleClick (const juce::MouseEvent& e) override;
    void mouseWheelMove (const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;

protected:
    virtual void drawBody (juce::Graphics& g, juce::Rectangle<float> area) = 0;
    ParamRef live() const { return moodctx::param (ctx, livePid()); }
    // Writes a real value (clamped to 0..100) to the parameter being dragged, or the live one.
    void writeValue (float value);
    float animT() const;   // 0.3 × seconds

    MoodPageContext* ctx = nullptr;
    ParamRef dragRef;      // the parameter the current drag holds

private:
    std::array<KeptRoundedStroke, 2> autoOutline;
    void timerCallback() override;
    void endDrag();
};

class MoodShapeCtl : public MoodMiniCtl
{
public:
    using MoodMiniCtl::MoodMiniCtl;
    juce::String valueText() const override;

protected:
    void drawBody (juce::Graphics& g, juce::Rectangle<float> area) override;
};

class MoodSpreadCtl : public MoodMiniCtl
{
public:
    using MoodMiniCtl::MoodMiniCtl;
    juce::String valueText() const override;

protected:
    void drawBody (juce::Graphics& g, juce::Rectangle<float> area) override;
};

class MoodDirCtl : public MoodMiniCtl
{
public:
    using MoodMiniCtl::MoodMiniCtl;
    juce::String valueText() const override;

protected:
    void drawBody (juce::Graphics& g, juce::Rectangle<float> area) override;
};

// MODIFY: whole semitones, one per wheel notch.
class MoodPitchCtl : public MoodMiniCtl
{
public:
    using MoodMiniCtl::MoodMiniCtl;
    juce::String valueText() const override;
    void nudge (float step) override;
    void mouseDrag (const juce::MouseEvent& e) override;

protected:
    void drawBody (juce::Graphics& g, juce::Rectangle<float> area) override;
};

// The tail's time and amount: parameter, caption, text, picture and help
// follow the engine mode and its wet mode on every call.
class MoodTailTimeCtl : public MoodMiniCtl
{
public:
    using MoodMiniCtl::MoodMiniCtl;
    juce::String valueText() const override;
    juce::String capText() const override;
    juce::String livePid() const override;
    bool chipVisible() const override;
    bool chipOn() const override;
    void chipToggle() override;
    juce::String getTooltip() override;

protected:
    void drawBody (juce::Graphics& g, juce::Rectangle<float> area) override;
};

class MoodTailAmtCtl : public MoodMiniCtl
{
public:
    using MoodMiniCtl::MoodMiniCtl;
    juce::String valueText() const override;
    juce::String capText() const override;
    juce::String livePid() const override;
    void nudge (float step) override;
    void mouseDrag (const juce::MouseEvent& e) override;
    juce::String getTooltip() override;

protected:
    void drawBody (juce::Graphics& g, juce::Rectangle<float> area) override;
};
}
