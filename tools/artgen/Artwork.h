#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

// Quillon's artwork, drawn from code. Everything here is deterministic: the same font gives the same
// bytes, so the committed files under resources/ can be checked against a fresh run.
namespace Artwork
{

struct ArtFile
{
    juce::String fileName; // as committed under resources/
    juce::MemoryBlock data;
};

// Every image file of the plug-in, encoded in its shipping format.
std::vector<ArtFile> generateAll (const juce::MemoryBlock& robotoRegular);

// The same pictures drawn at twice the size (for windows shown at more than 100 %), by the same
// painters under a 2x scale, so the detail is drawn, not enlarged. File names are relative to
// resources/ ("2x/..."). The knob strips come in parts of knobFramesPerPart2x frames each, so that
// a window decodes only the parts of the frames it shows.
constexpr int knobFramesPerPart2x = 8;
constexpr int knobParts2x = 16; // 127 frames: fifteen parts of 8 and one of 7
std::vector<ArtFile> generateHighResolution (const juce::MemoryBlock& robotoRegular);

// One picture of all images, the two backgrounds with the control bounds outlined (for review).
juce::Image renderContactSheet (const juce::MemoryBlock& robotoRegular);

// Painters (ARGB images at their shipping size times `scale`; 1 for the shipping images, 2 for the
// high-resolution set).
constexpr int knobFrameCount = 127;
constexpr int knobFrameSize = 70;

enum class KnobColour
{
    crimson,
    darkTeal
};

juce::Image paintKnobStrip (KnobColour colour, int scale = 1);
juce::Image paintSliderThumb (int scale = 1);
juce::Image paintModeButton (juce::Typeface::Ptr typeface, const juce::String& word, bool on, int scale = 1);
juce::Image paintBackground (juce::Typeface::Ptr typeface, bool photographic, int scale = 1);
juce::Image paintGearIcon (int scale = 1);
juce::Image paintAboutCard (juce::Typeface::Ptr typeface, int scale = 1);

// Encoders. PNGs carry no time or text chunks; the JPEG is baseline, 3 components, 4:4:4.
enum class PngFilters
{
    chosenPerRow, // libpng's choice for each row: the smallest files
    none          // rows stored as they are: no unfiltering when decoded
};

juce::MemoryBlock encodeRgbaPng (const juce::Image& image, PngFilters filters = PngFilters::chosenPerRow);
juce::MemoryBlock encodePalettePng (const juce::Image& image, bool withTransparency);
juce::MemoryBlock encodeJpeg (const juce::Image& image, int quality);

} // namespace Artwork
