#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

// Paints components and drawing code into images without a window, with a
// fixed clock for the animated drawing, and writes the pictures as PNG files
// under the build folder (renders/, or $LARKMOOR_RENDER_DIR).
namespace lmtest
{
    // Puts a settable clock (milliseconds) in place of the real counter while alive.
    class ScopedUiClock
    {
    public:
        explicit ScopedUiClock (double milliseconds = 1000000.0);
        ~ScopedUiClock();
        ScopedUiClock (const ScopedUiClock&) = delete;
        ScopedUiClock& operator= (const ScopedUiClock&) = delete;

        void set (double milliseconds) { *now = milliseconds; }
        void advance (double milliseconds) { *now += milliseconds; }
        double milliseconds() const { return *now; }
        double seconds() const { return *now / 1000.0; }

    private:
        std::shared_ptr<double> now;
    };

    // Paints `component` (given the size width × height) into a new ARGB image
    // of (width × scale) × (height × scale) pixels over `background`.
    juce::Image renderComponent (juce::Component& component, int width, int height, float scale = 1.0f,
                                 juce::Colour background = juce::Colours::transparentBlack);

    // Runs `draw` on a width × height canvas at `scale` over `background`.
    juce::Image renderDrawing (int width, int height, float scale, juce::Colour background,
                               const std::function<void (juce::Graphics&)>& draw);

    // Places images side by side in rows of `columns`, `gap` pixels apart, over `background`.
    juce::Image contactSheet (const std::vector<juce::Image>& images, int columns, int gap, juce::Colour background);

    // The folder the renders go to (made when missing).
    juce::File renderFolder();

    // Writes `image` as `name`.png into the render folder and returns the file.
    juce::File writePng (const juce::Image& image, const juce::String& name);

    // The unpremultiplied colour of a pixel; transparent outside the image.
    juce::Colour pixel (const juce::Image& image, int x, int y);

    // Number of pixels inside `area` for which `test` holds.
    int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test);

    // Pixels with any alpha at all inside `area`.
    int inkPixels (const juce::Image& image, juce::Rectangle<int> area);

    // Number of pixels whose ARGB values differ (images of different sizes differ everywhere).
    int differingPixels (const juce::Image& a, const juce::Image& b);

    // True when a display is there to open windows on (under Xvfb in the tests).
    bool hasDisplay();

    // Dispatches pending messages for about `milliseconds` (timers, async callbacks).
    void pumpMessages (int milliseconds);

    // A synthetic mouse event on `component` at (x, y).
    juce::MouseEvent mouseEvent (juce::Component& component, float x, float y,
                                 juce::ModifierKeys modifiers = {}, int clicks = 1,
                                 juce::Point<float> downPosition = { -1.0f, -1.0f });
}
