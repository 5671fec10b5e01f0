#pragma once

#include "ui/draw/DirectBlit.h"

#include <juce_graphics/juce_graphics.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

// Graphics::drawText (text, box, justification, false) for a page that draws
// the same lines of text frame after frame: the renderer lays each glyph as
// its cached edge table, copied, moved to the glyph's place, its levels
// raised for a bright colour and cut to the clip, then walked. Here the
// glyphs' moved and raised tables are kept per line of text (keyed by what
// makes them: text, font, box, justification, the colour's red, green and
// blue (its brightness raises the levels; its alpha only weights the blend,
// so a line whose alpha pulses keeps its tables) and the Graphics'
// transform) and, where the clip holds them whole (so cutting would leave
// them as they are), walked with the renderer's own solid-colour filler,
// glyph after glyph in the same order: the same pixels, without the
// per-glyph look-up, copy and clip. Where the clip meets none of them nothing
// is drawn (the renderer would cut every glyph away). Anywhere else the
// Graphics draws the text.
namespace lm
{
class CachedText : public DirectBlit
{
public:
    using DirectBlit::DirectBlit;

    // Draws as g.drawText (text, box, justification, useEllipses) would. A
    // line too wide for its box is kept only without ellipses (with them the
    // Graphics draws it).
    static void draw (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification,
                      bool useEllipses = false)
    {
        if (text.isEmpty() || ! g.clipRegionIntersects (box.getSmallestIntegerContainer()))
            return;
        CachedText cached (g);
        if (! cached.drawLine (text, box, justification, useEllipses))
            g.drawText (text, box, justification, useEllipses);
    }

private:
    struct Line
    {
        juce::String text;
        juce::Font font;
        juce::Rectangle<float> box;
        int justification = 0;
        juce::uint32 colour = 0;   // opaque: the alpha changes nothing kept
        bool ellipses = false;
        juce::AffineTransform transform;
        juce::Point<int> offset;
        bool onlyTranslated = true;
        std::vector<juce::EdgeTable> glyphs;   // in drawing order, in device pixels
        juce::Rectangle<int> bounds;           // of all of them
        std::uint64_t lastUse = 0;
        bool usable = true;   // false: left to the Graphics
    };

    struct Lines
    {
        std::vector<Line> lines;
        std::uint64_t clock = 0;
    };

    static Lines& lines()
    {
        static thread_local Lines kept;
        return kept;
    }

    static constexpr size_t kMaxLines = 96;

    // A glyph's table at the origin, made as the renderer's glyph cache makes
    // it (kept here for good: the page's few fonts and characters).
    struct GlyphShape
    {
        juce::Font font;
        int glyph = 0;
        bool snapToIntegerCoordinate = false;
        std::shared_ptr<juce::EdgeTable> table;
    };

    static const GlyphShape& glyphShape (const juce::Font& font, int glyph)
    {
        static thread_local std::vector<GlyphShape> shapes;
        for (const auto& s : shapes)
            if (s.glyph == glyph && s.font == font)
                return s;
        if (shapes.size() >= 1024)
            shapes.clear();
        auto& s = shapes.emplace_back();
        s.font = font;
        s.glyph = glyph;
        const auto typeface = font.getTypefacePtr();
        s.snapToIntegerCoordinate = typeface->isHinted();
        const auto fontHeight = font.getHeight();
        s.table.reset (typeface->getEdgeTableForGlyph (glyph, juce::AffineTransform::scale (fontHeight * font.getHorizontalScale(),
                                                                                            fontHeight),
                                                       fontHeight));
        // Its rows hold only as many edges as they use (the copies made of it
        // for each line keep that size; the pixels are the same).
        if (s.table != nullptr)
            s.table->optimiseTable();
        return s;
    }

    static juce::uint32 keyColour (juce::Colour c) noexcept { return c.getARGB() | 0xff000000u; }

    bool drawLine (const juce::String& text, juce::Rectangle<float> box, juce::Justification justification, bool useEllipses)
    {
        if (state == nullptr || clipRectangles == nullptr || ! state->fillType.isColour() || state->transform.isRotated
            || state->font.isUnderlined())
            return false;
        const auto colour = state->fillType.colour;
        const auto& t = state->transform;
        auto& kept = lines();
        Line* line = nullptr;
        for (auto& l : kept.lines)
            if (l.box == box && l.justification == justification.getFlags() && l.colour == keyColour (colour)
                && l.ellipses == useEllipses && l.onlyTranslated == t.isOnlyTranslated && l.offset == t.offset
                && (t.isOnlyTranslated || l.transform == t.complexTransform) && l.text == text && l.font == state->font)
            {
                line = &l;
                break;
            }
        if (line == nullptr)
            line = &make (kept, text, box, justification, useEllipses);
        line->lastUse = ++kept.clock;
        if (! line->usable)
            return false;
        if (line->glyphs.empty() || ! state->clip->clipRegionIntersects (line->bounds))
            return true;
        // Cut to a clip that holds them whole, the tables stay as they are.
        if (! clipRectangles->containsRectangle (line->bounds))
            return false;
        if (! destData)
            destData.emplace (state->image, juce::Image::BitmapData::readWrite);
        const auto pixel = colour.getPixelARGB();
        for (auto& glyph : line->glyphs)
            juce::RenderingHelpers::EdgeTableFillers::renderSolidFill (glyph, *destData, pixel, false, (juce::PixelARGB*) nullptr);
        return true;
    }

    // The line's glyphs as the renderer's drawGlyph and fillEdgeTable make them.
    Line& make (Lines& kept, const juce::String& text, juce::Rectangle<float> box, juce::Justification justification,
                bool useEllipses)
    {
        if (kept.lines.size() >= kMaxLines)
        {
            size_t oldest = 0;
            for (size_t i = 1; i < kept.lines.size(); ++i)
                if (kept.lines[i].lastUse < kept.lines[oldest].lastUse)
                    oldest = i;
            kept.lines.erase (kept.lines.begin() + (long) oldest);
        }
        auto& line = kept.lines.emplace_back();
        const auto& t = state->transform;
        line.text = text;
        line.font = state->font;
        line.box = box;
        line.justification = justification.getFlags();
        line.colour = keyColour (state->fillType.colour);
        line.ellipses = useEllipses;
        line.transform = t.complexTransform;
        line.offset = t.offset;
        line.onlyTranslated = t.isOnlyTranslated;

        // As Graphics::drawText lays the line out.
        juce::GlyphArrangement arrangement;
        arrangement.addCurtailedLineOfText (state->font, text, 0.0f, 0.0f, box.getWidth(), false);
        arrangement.justifyGlyphs (0, arrangement.getNumGlyphs(), box.getX(), box.getY(), box.getWidth(), box.getHeight(),
                                   justification);

        // The arrangement's glyphs are the font's glyphs for the text, in order
        // (the line only cut short, never re-ordered).
        juce::Array<int> glyphNumbers;
        juce::Array<float> xOffsets;
        state->font.getGlyphPositions (text, glyphNumbers, xOffsets);
        if (glyphNumbers.size() < arrangement.getNumGlyphs())
        {
            line.usable = false;
            return line;
        }
        // With ellipses a line that does not fit ends in them (the arrangement
        // cuts a line where a glyph ends a pixel past the box).
        if (useEllipses)
            for (int i = 0; i < glyphNumbers.size(); ++i)
                if (xOffsets[i + 1] > box.getWidth() + 1.0f)
                {
                    line.usable = false;
                    return line;
                }

        const float brightness = state->fillType.colour.getBrightness() - 0.5f;
        for (int i = 0; i < arrangement.getNumGlyphs(); ++i)
        {
            const auto& pg = arrangement.getGlyph (i);
            if (pg.isWhitespace())
                continue;
            // As the renderer's drawGlyph places it and picks its font.
            juce::Point<float> pos (pg.getLeft(), pg.getBaselineY());
            juce::Font font (state->font);
            if (t.isOnlyTranslated)
            {
                pos += t.offset.toFloat();
            }
            else
            {
                pos = t.transformed (pos);
                const auto base = font;
                font.setHeight (base.getHeight() * t.complexTransform.mat11);
                const auto xScale = t.complexTransform.mat00 / t.complexTransform.mat11;
                if (std::abs (xScale - 1.0f) > 0.01f)
                    font.setHorizontalScale (xScale);
            }
            const auto& shape = glyphShape (font, glyphNumbers.getUnchecked (i));
            if (shape.table == nullptr)
                continue;
            if (shape.snapToIntegerCoordinate)
                pos.x = std::floor (pos.x + 0.5f);
            auto& table = line.glyphs.emplace_back (*shape.table);
            table.translate (pos.x, juce::roundToInt (pos.y));
            if (brightness > 0.0f)
                table.multiplyLevels (1.0f + 1.6f * brightness);
            line.bounds = line.glyphs.size() == 1 ? table.getMaximumBounds() : line.bounds.getUnion (table.getMaximumBounds());
        }
        return line;
    }
};
}
