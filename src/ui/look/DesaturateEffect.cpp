/*
 * Greys an image in place by its brightest channel, then draws it at the opacity the caller
 * passes.
 */
#include "ui/look/DesaturateEffect.h"

namespace lm
{
void DesaturateEffect::desaturate (juce::Image& image)
{
    if (! image.isValid())
        return;
    const juce::Image::BitmapData data (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < data.height; ++y)
        for (int x = 0; x < data.width; ++x)
        {
            // Premultiplied channels: the largest one is the premultiplied grey.
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (data.getPixelPointer (x, y));
            // For example alpha 128 with red 128, green 0, blue 0 becomes grey 128 at alpha 128,
            // so no channel exceeds the alpha.
            const auto grey = juce::jmax (pixel->getRed(), pixel->getGreen(), pixel->getBlue());
            pixel->setARGB (pixel->getAlpha(), grey, grey, grey);
        }
}

void DesaturateEffect::applyEffect (juce::Image& image, juce::Graphics& g, float, float alpha)
{
    desaturate (image);
    g.setOpacity (alpha);
    g.drawImageAt (image, 0, 0);
}
}
