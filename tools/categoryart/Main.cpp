// Draws the preset browser's category pictures at build time.
//
//   larkmoor_categoryart <output folder>
//
// Writes one 1200 x 678 PNG per category, named so that the resource table
// calls it <Category>_png ("Tape Echo" -> Tape_Echo.png -> Tape_Echo_png).
// A picture whose bytes would not change is left untouched.

#include "CategoryArt.h"

#include <cstdio>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: larkmoor_categoryart <output folder>\n");
        return 2;
    }

    const juce::File output (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));
    if (! output.createDirectory())
        return 1;

    for (auto& name : lmart::pictureNames())
    {
        const auto picture = lmart::drawPicture (name).convertedToFormat (juce::Image::RGB);
        juce::MemoryBlock png;
        {
            juce::MemoryOutputStream out (png, false);
            juce::PNGImageFormat format;
            if (! format.writeImageToStream (picture, out))
                return 1;
        }

        const auto file = output.getChildFile (name.replaceCharacter (' ', '_') + ".png");
        juce::MemoryBlock existing;
        if (file.existsAsFile() && file.loadFileAsData (existing) && existing == png)
            continue;
        if (! file.replaceWithData (png.getData(), png.getSize()))
        {
            std::fprintf (stderr, "category art: cannot write %s\n", file.getFullPathName().toRawUTF8());
            return 1;
        }
    }
    return 0;
}
