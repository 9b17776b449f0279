#pragma once

// Drawing helpers shared by the artwork painters: the per-pixel shaders, the knob's surface, text as
// paths, noise for the painted metal, screws and recesses.

#include "Artwork.h"
#include "EditorLayout.h"

#include <array>
#include <cmath>

namespace Artwork::drawing
{
using juce::Colour;
using juce::Image;
using juce::Path;
using juce::Rectangle;

constexpr float pi = 3.14159265358979f;

inline float smoothStep (float edge0, float edge1, float x)
{
    const auto t = juce::jlimit (0.0f, 1.0f, (x - edge0) / (edge1 - edge0));
    return t * t * (3.0f - 2.0f * t);
}

inline float mix (float a, float b, float t)
{
    return a + (b - a) * t;
}

// A colour in linear-ish float RGB with straight alpha, for the per-pixel shaders.
struct Rgbaf
{
    float r = 0, g = 0, b = 0, a = 0;

    static Rgbaf of (std::uint32_t argb, float alpha = 1.0f)
    {
        return {(float)((argb >> 16) & 0xff) / 255.0f, (float)((argb >> 8) & 0xff) / 255.0f,
                (float)(argb & 0xff) / 255.0f, alpha};
    }

    Rgbaf scaled (float k) const { return {r * k, g * k, b * k, a}; }
    Rgbaf lerp (const Rgbaf& o, float t) const
    {
        return {mix (r, o.r, t), mix (g, o.g, t), mix (b, o.b, t), mix (a, o.a, t)};
    }
    Rgbaf plus (float k) const { return {r + k, g + k, b + k, a}; }
};

// "Over" of straight-alpha colours.
inline Rgbaf over (const Rgbaf& top, const Rgbaf& bottom)
{
    const auto a = top.a + bottom.a * (1.0f - top.a);
    if (a <= 0.0f)
        return {};

    const auto w = bottom.a * (1.0f - top.a);
    return {(top.r * top.a + bottom.r * w) / a, (top.g * top.a + bottom.g * w) / a, (top.b * top.a + bottom.b * w) / a,
            a};
}

// Renders a shader with 4 x 4 supersampling into a region of an ARGB image.
template <typename Shader> void shadeRegion (Image& image, Rectangle<int> area, Shader&& shader)
{
    Image::BitmapData bitmap (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                              Image::BitmapData::writeOnly);
    constexpr int n = 4;

    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            float r = 0, g = 0, b = 0, a = 0; // premultiplied sums
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx)
                {
                    const auto c = shader ((float)x + ((float)sx + 0.5f) / n, (float)y + ((float)sy + 0.5f) / n);
                    r += juce::jlimit (0.0f, 1.0f, c.r) * c.a;
                    g += juce::jlimit (0.0f, 1.0f, c.g) * c.a;
                    b += juce::jlimit (0.0f, 1.0f, c.b) * c.a;
                    a += c.a;
                }

            constexpr float count = n * n;
            const auto alpha = a / count;
            const auto colour = alpha > 0.0f ? Colour::fromFloatRGBA (r / a, g / a, b / a, alpha) : Colour();
            bitmap.setPixelColour (x, y, colour);
        }
}

// Lighting of a surface whose normal leans outwards by `slope` at polar angle `phi` (clockwise from up);
// light comes from the upper left.
inline float rimLight (float phi, float slope)
{
    const auto towardsLight = std::cos (phi + pi * 0.25f); // 1 at upper left, -1 at lower right
    return slope * towardsLight;
}

inline float distanceToSegment (float px, float py, float ax, float ay, float bx, float by)
{
    const auto vx = bx - ax, vy = by - ay;
    const auto t = juce::jlimit (0.0f, 1.0f, ((px - ax) * vx + (py - ay) * vy) / (vx * vx + vy * vy));
    const auto dx = px - (ax + t * vx), dy = py - (ay + t * vy);
    return std::sqrt (dx * dx + dy * dy);
}

//==============================================================================
// Knob: silver bezel, a coloured knurled collar, a dark spun-metal cap and a coloured pointer.
struct KnobLook
{
    std::uint32_t body, pointer;
};

inline KnobLook lookOf (KnobColour colour)
{
    if (colour == KnobColour::crimson)
        return {0xffb0102c, 0xffff3a5c};

    return {0xff14505f, 0xff39c9dd};
}

inline Rgbaf shadeKnob (const KnobLook& look, float angle, float x, float y)
{
    const auto c = knobFrameSize * 0.5f;
    const auto dx = x - c, dy = y - c;
    const auto r = std::sqrt (dx * dx + dy * dy);
    const auto phi = std::atan2 (dx, -dy);

    constexpr float bezelOuter = 28.0f, collarOuter = 26.6f, capOuter = 17.5f;

    // Soft contact shadow, slightly below.
    const auto sdy = dy - 2.5f;
    const auto rs = std::sqrt (dx * dx + sdy * sdy);
    Rgbaf result{0, 0, 0, 0.55f * (1.0f - smoothStep (25.0f, 32.0f, rs))};

    if (r > bezelOuter + 0.5f)
        return result;

    Rgbaf surface;
    if (r > collarOuter)
    {
        // Polished bezel: bright towards the light, with a thin dark lip outside.
        const auto t = (r - collarOuter) / (bezelOuter - collarOuter);
        const auto light = 0.55f + 0.32f * rimLight (phi, 1.0f) + 0.1f * std::sin (t * pi);
        surface = Rgbaf::of (0xffc8ccd2).scaled (light);
    }
    else if (r > capOuter)
    {
        // Collar: the knob's colour, fine knurls turning with it, a bevel towards the bezel.
        const auto base = Rgbaf::of (look.body);
        const auto knurl = 0.5f + 0.5f * std::cos (48.0f * (phi - angle));
        const auto bevel = smoothStep (22.5f, collarOuter, r);
        const auto innerLip = 1.0f - smoothStep (capOuter, capOuter + 1.5f, r);
        auto light = 0.86f + 0.16f * (knurl - 0.5f) * (1.0f - innerLip);
        light += rimLight (phi, 0.18f + 0.22f * bevel);
        light -= 0.45f * innerLip;
        surface = base.scaled (light);
    }
    else
    {
        // Cap: dark spun metal; the conic sheen stays put while the knob turns.
        const auto sheen = std::pow (std::abs (std::cos (phi + pi * 0.25f)), 6.0f);
        const auto rings = 0.012f * std::sin (r * 5.3f);
        auto grey = 0.13f + 0.08f * sheen + rings;
        // Chamfer: lit on the upper left, dark on the lower right.
        const auto chamfer = smoothStep (15.5f, capOuter, r);
        grey += chamfer * rimLight (phi, 0.22f);
        surface = {grey, grey * 1.02f, grey * 1.05f, 1.0f};

        const auto px = std::sin (angle), py = -std::cos (angle);
        const auto d = distanceToSegment (dx, dy, px * 5.0f, py * 5.0f, px * 14.5f, py * 14.5f);
        if (d < 1.45f)
            surface = Rgbaf::of (look.pointer);
        else if (d < 2.3f)
            surface = surface.scaled (0.55f); // the pointer's engraved groove
    }

    surface.a = 1.0f - smoothStep (bezelOuter - 0.25f, bezelOuter + 0.25f, r);
    return over (surface, result);
}

//==============================================================================
// Shared drawing helpers for the panel art.

inline juce::Font fontOf (const juce::Typeface::Ptr& typeface, float height, float kerning = 0.0f)
{
    juce::Font font (typeface);
    font.setHeight (height);
    font.setExtraKerningFactor (kerning);
    return font;
}

// Outline path of a text, so it can be embossed, stroked or filled with a gradient.
inline Path textPath (const juce::Font& font, const juce::String& text, Rectangle<float> area, juce::Justification just)
{
    juce::GlyphArrangement glyphs;
    glyphs.addFittedText (font, text, area.getX(), area.getY(), area.getWidth(), area.getHeight(), just, 1, 1.0f);
    Path p;
    glyphs.createPath (p);
    return p;
}

inline void drawCaption (juce::Graphics& g, const juce::Typeface::Ptr& tf, const juce::String& text,
                         Rectangle<float> area, juce::Justification just, Colour colour, float height, float kerning,
                         bool engraved)
{
    const auto path = textPath (fontOf (tf, height, kerning), text, area, just);
    if (engraved)
    {
        g.setColour (juce::Colours::black.withAlpha (0.55f));
        g.fillPath (path, juce::AffineTransform::translation (0.0f, 1.0f));
    }
    g.setColour (colour);
    g.fillPath (path);
}

// Deterministic noise for the painted metal.
struct Noise
{
    std::uint32_t state;

    explicit Noise (std::uint32_t seed) : state (seed) {}

    float next() // 0..1
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return (float)(state & 0xffffff) / (float)0xffffff;
    }
};

// Smooth value noise on a lattice, for the mottled hammer finish.
struct ValueNoise
{
    static constexpr int size = 64;
    std::array<float, size * size> lattice{};

    explicit ValueNoise (std::uint32_t seed)
    {
        Noise n (seed);
        for (auto& v : lattice)
            v = n.next();
    }

    float at (float x, float y) const
    {
        const auto x0 = (int)std::floor (x), y0 = (int)std::floor (y);
        const auto fx = smoothStep (0.0f, 1.0f, x - (float)x0), fy = smoothStep (0.0f, 1.0f, y - (float)y0);
        auto v = [this] (int i, int j)
        { return lattice[(size_t)(((j % size + size) % size) * size + ((i % size + size) % size))]; };
        return mix (mix (v (x0, y0), v (x0 + 1, y0), fx), mix (v (x0, y0 + 1), v (x0 + 1, y0 + 1), fx), fy);
    }
};

inline void drawScrew (juce::Graphics& g, float cx, float cy, float slotAngle)
{
    const auto r = 4.2f;
    g.setColour (juce::Colours::black.withAlpha (0.5f));
    g.fillEllipse (cx - r - 0.5f, cy - r + 0.5f, 2 * r + 1.5f, 2 * r + 1.5f);
    juce::ColourGradient head (Colour (0xffe2e4e6), cx - r, cy - r, Colour (0xff5a5e63), cx + r, cy + r, false);
    g.setGradientFill (head);
    g.fillEllipse (cx - r, cy - r, 2 * r, 2 * r);
    g.setColour (Colour (0xff2a2d30));
    g.drawEllipse (cx - r, cy - r, 2 * r, 2 * r, 0.6f);
    const auto sx = std::cos (slotAngle) * (r - 0.8f), sy = std::sin (slotAngle) * (r - 0.8f);
    g.setColour (Colour (0xff1d1f22));
    g.drawLine (cx - sx, cy - sy, cx + sx, cy + sy, 1.3f);
    g.setColour (juce::Colours::white.withAlpha (0.25f));
    g.drawLine (cx - sx + 0.5f, cy - sy + 0.8f, cx + sx + 0.5f, cy + sy + 0.8f, 0.5f);
}

// A recessed rectangle: dark inside, shadowed top edge, lit bottom edge.
inline void drawRecess (juce::Graphics& g, Rectangle<float> r, float corner, Colour inside, bool flat, Colour line)
{
    if (flat)
    {
        g.setColour (inside);
        g.fillRoundedRectangle (r, corner);
        g.setColour (line);
        g.drawRoundedRectangle (r.reduced (0.5f), corner, 1.0f);
        return;
    }

    g.setColour (juce::Colours::white.withAlpha (0.10f));
    g.fillRoundedRectangle (r.translated (0.0f, 1.0f).expanded (0.5f), corner + 0.5f);
    g.setColour (juce::Colours::black.withAlpha (0.65f));
    g.fillRoundedRectangle (r.translated (0.0f, -0.5f).expanded (0.5f), corner + 0.5f);
    g.setColour (inside);
    g.fillRoundedRectangle (r, corner);
    juce::ColourGradient shade (juce::Colours::black.withAlpha (0.45f), 0.0f, r.getY(), juce::Colours::transparentBlack,
                                0.0f, r.getY() + juce::jmin (6.0f, r.getHeight() * 0.5f), false);
    g.setGradientFill (shade);
    g.fillRoundedRectangle (r, corner);
}

// A Graphics on an image painted at `scale` times its size, drawing in the size's own coordinates.
// At scale 1 no transform is added at all, so the shipping images stay exactly as they were.
inline void drawAtScale (juce::Graphics& g, int scale)
{
    if (scale != 1)
        g.addTransform (juce::AffineTransform::scale ((float)scale));
}

inline Colour colourOf (std::uint32_t argb)
{
    return Colour (argb);
}
} // namespace Artwork::drawing
