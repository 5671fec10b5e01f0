/*
 * Implements the windowless painting, image comparison and message pumping used by the interface
 * tests. Component renders go through the same scaled canvas as free drawing code, and the
 * resulting images can be counted, compared, tiled or written out as PNG. The clock, the display
 * check and the message pump act on state of the whole process, so their effects reach beyond the
 * calling test object.
 */
#include "support/RenderHarness.h"
#include "ui/look/UiClock.h"

#include <cstdlib>

#if JUCE_LINUX
 #include <dlfcn.h>
#endif

namespace juce
{
    // The framework's own step of its message loop (declared in its sources).
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace lmtest
{
ScopedUiClock::ScopedUiClock (double milliseconds) : now (std::make_shared<double> (milliseconds))
{
    // The installed function holds its own share of the value, so the clock stays readable for as
    // long as the function is kept.
    auto shared = now;
    lm::setUiClock ([shared] { return *shared; });
}

ScopedUiClock::~ScopedUiClock()
{
    // This clears the clock instead of bringing back an earlier one, so two of these objects
    // should not overlap.
    lm::setUiClock ({});
}

juce::Image renderDrawing (int width, int height, float scale, juce::Colour background,
                           const std::function<void (juce::Graphics&)>& draw)
{
    // Rounded up so a fractional edge still has pixels: 101 wide at scale 1.5 is 151.5, giving
    // 152. The minimum of 1 keeps the image valid for an empty size.
    const int pw = juce::jmax (1, (int) std::ceil ((float) width * scale));
    const int ph = juce::jmax (1, (int) std::ceil ((float) height * scale));
    juce::Image image (juce::Image::ARGB, pw, ph, true);
    juce::Graphics g (image);
    if (! background.isTransparent())
        g.fillAll (background);
    // Added before draw runs, so the drawing code works in unscaled coordinates.
    g.addTransform (juce::AffineTransform::scale (scale));
    draw (g);
    return image;
}

juce::Image renderComponent (juce::Component& component, int width, int height, float scale, juce::Colour background)
{
    // The component keeps this size afterwards, and a change of size triggers its layout.
    component.setSize (width, height);
    return renderDrawing (width, height, scale, background, [&] (juce::Graphics& g)
    {
        // With false, the component's own alpha is applied to the picture.
        component.paintEntireComponent (g, false);
    });
}

juce::Image contactSheet (const std::vector<juce::Image>& images, int columns, int gap, juce::Colour background)
{
    // Zero or negative columns would break the divisions below.
    columns = juce::jmax (1, columns);
    int cellW = 1, cellH = 1;
    for (const auto& image : images)
    {
        cellW = juce::jmax (cellW, image.getWidth());
        cellH = juce::jmax (cellH, image.getHeight());
    }
    // Rounds up, so 7 images in 3 columns need (7 + 2) / 3 = 3 rows.
    const int rows = ((int) images.size() + columns - 1) / columns;
    // A gap goes before the first cell and after each one: 3 columns of 100 pixels with a gap of
    // 10 make 10 + 3 * 110 = 340. Cells take the largest image size, so smaller images leave
    // background showing.
    juce::Image sheet (juce::Image::ARGB, gap + columns * (cellW + gap), gap + juce::jmax (rows, 1) * (cellH + gap), true);
    juce::Graphics g (sheet);
    g.fillAll (background);
    for (size_t i = 0; i < images.size(); ++i)
        g.drawImageAt (images[i], gap + (int) (i % (size_t) columns) * (cellW + gap), gap + (int) (i / (size_t) columns) * (cellH + gap));
    return sheet;
}

juce::File renderFolder()
{
    juce::File folder;
    // The environment variable wins over the compiled-in folder. An empty value counts as unset,
    // and a relative path starts from the working directory.
    if (const char* overridden = std::getenv ("LARKMOOR_RENDER_DIR"); overridden != nullptr && *overridden != 0)
        folder = juce::File::getCurrentWorkingDirectory().getChildFile (overridden);
    else
       #ifdef LARKMOOR_RENDER_DIR
        folder = juce::File (LARKMOOR_RENDER_DIR);
       #else
        folder = juce::File::getCurrentWorkingDirectory().getChildFile ("renders");
       #endif
    folder.createDirectory();
    return folder;
}

juce::File writePng (const juce::Image& image, const juce::String& name)
{
    auto file = renderFolder().getChildFile (name + ".png");
    // The output stream opens an existing file at its end, so an old picture must go first or the
    // new one would be appended to it.
    file.deleteFile();
    juce::FileOutputStream out (file);
    if (out.openedOk())
    {
        juce::PNGImageFormat png;
        png.writeImageToStream (image, out);
    }
    // The file is returned even when it could not be opened, so a caller that depends on it must
    // check.
    return file;
}

juce::Colour pixel (const juce::Image& image, int x, int y)
{
    if (! image.isValid() || x < 0 || y < 0 || x >= image.getWidth() || y >= image.getHeight())
        return juce::Colours::transparentBlack;
    return image.getPixelAt (x, y);
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& test)
{
    // Clipping lets callers pass an area that reaches past the image; one wholly outside counts 0.
    area = area.getIntersection (image.getBounds());
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (test (image.getPixelAt (x, y)))
                ++count;
    return count;
}

int inkPixels (const juce::Image& image, juce::Rectangle<int> area)
{
    return countPixels (image, area, [] (juce::Colour c) { return c.getAlpha() > 0; });
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    // Returning the larger pixel count also avoids reading one image at the other's coordinates.
    if (a.getBounds() != b.getBounds())
        return juce::jmax (a.getWidth() * a.getHeight(), b.getWidth() * b.getHeight());
    int count = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                ++count;
    return count;
}

namespace
{
#if JUCE_LINUX
int ignoreXError (void*, void*) { return 0; }
#endif

// The framework installs its X error handlers in stand-alone applications only;
// in a plug-in the host does. The test binary is neither, and Xlib's default
// handler ends the process on the first error (a bare X server without a window
// manager lacks some of the atoms the framework sets): keep going instead.
void installLenientXErrorHandler()
{
   #if JUCE_LINUX
    static bool installed = false;
    if (installed)
        return;
    // Set before the attempt, so a failed load is not tried again.
    installed = true;

    // Asks first for the copy already in the process, so the handler lands in the Xlib in use. The
    // handle stays open because the handler remains installed.
    void* x11 = dlopen ("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
    if (x11 == nullptr)
        x11 = dlopen ("libX11.so.6", RTLD_NOW);
    if (x11 == nullptr)
        return;

    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);
    if (auto setHandler = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
        setHandler (ignoreXError);
   #endif
}
}

bool hasDisplay()
{
    // DISPLAY is checked first, so the desktop is not queried for its displays without one.
    const char* display = std::getenv ("DISPLAY");
    if (display == nullptr || *display == 0
        || juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
        return false;

    // A side effect of a successful check: call this before opening windows so that X errors do
    // not end the process.
    installLenientXErrorHandler();
    return true;
}

void pumpMessages (int milliseconds)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, milliseconds);
    // The queue is emptied at least once, even for 0 or negative times. Messages posted by a
    // callback are handled in the same inner loop, which can run past the end time.
    do
    {
        while (juce::dispatchNextMessageOnSystemQueue (true)) {}
        juce::Thread::sleep (2);
    }
    while (juce::Time::getMillisecondCounter() < end);
}

juce::MouseEvent mouseEvent (juce::Component& component, float x, float y, juce::ModifierKeys modifiers, int clicks,
                             juce::Point<float> downPosition)
{
    const auto now = juce::Time::getCurrentTime();
    const juce::Point<float> position { x, y };
    // A negative x stands for no separate press position. The press then equals the position, and
    // the event does not count as a drag.
    const auto down = downPosition.x < 0.0f ? position : downPosition;
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), position, modifiers,
                             juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                             juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                             juce::MouseInputSource::defaultTiltY, &component, &component, now, down, now, clicks,
                             down != position);
}
}
