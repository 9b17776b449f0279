// The embedded artwork and font: formats, sizes, film-strip layout, and that the committed files are
// exactly what the artwork generator draws today.
#include "AboutArt.h"
#include "Art2x.h"
#include "Artwork.h"
#include "EditorArt.h"
#include "EmbeddedResources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// A view of one embedded file. The pointers are borrowed, so the bytes and the name must outlive
// it. The size is in bytes and has to travel with the data, because PNG and JPEG bytes may contain
// zeros.
struct Resource
{
    const char* fileName;
    const char* data;
    int size;
};

enum class Format
{
    rgbaPng,
    palettePng,
    baselineJpeg
};

// One expected picture. The width and height are what the decoder and the raw file header must
// both report.
struct ImageCase
{
    Resource resource;
    Format format;
    int width, height;
};

// Builds a Resource from a generated pair of symbols: the id bouton_Time_png in EmbeddedResources
// gives the data EmbeddedResources::bouton_Time_png and the size
// EmbeddedResources::bouton_Time_pngSize.
#define QUILLON_RESOURCE(ns, file, id)                                                                                 \
    Resource                                                                                                           \
    {                                                                                                                  \
        file, ns::id, ns::id##Size                                                                                     \
    }

// The list drives the EmbeddedImage tests, the ModeButtons tests and the comparison with the
// generator. That comparison also checks the count, so a picture added to Artwork::generateAll
// needs a row here. The knob strips are 127 frames of 70 rows, hence 8890.
const ImageCase imageCases[] = {
    {QUILLON_RESOURCE (EmbeddedResources, "bouton_Time.png", bouton_Time_png), Format::rgbaPng, 70, 8890},
    {QUILLON_RESOURCE (EmbeddedResources, "bouton_Fdback.png", bouton_Fdback_png), Format::rgbaPng, 70, 8890},
    {QUILLON_RESOURCE (EmbeddedResources, "Bouton_slider.png", Bouton_slider_png), Format::rgbaPng, 27, 27},
    {QUILLON_RESOURCE (EmbeddedResources, "Fond_InterfaceQuillon_epuree.jpg", Fond_InterfaceQuillon_epuree_jpg),
     Format::baselineJpeg, 620, 305},
    {QUILLON_RESOURCE (EmbeddedResources, "Short_off.png", Short_off_png), Format::palettePng, 53, 18},
    {QUILLON_RESOURCE (EmbeddedResources, "Short_on.png", Short_on_png), Format::palettePng, 53, 18},
    {QUILLON_RESOURCE (EmbeddedResources, "Mid_off.png", Mid_off_png), Format::palettePng, 53, 18},
    {QUILLON_RESOURCE (EmbeddedResources, "Mid_on.png", Mid_on_png), Format::palettePng, 53, 18},
    {QUILLON_RESOURCE (EmbeddedResources, "Long_off.png", Long_off_png), Format::palettePng, 53, 18},
    {QUILLON_RESOURCE (EmbeddedResources, "Long_on.png", Long_on_png), Format::palettePng, 53, 18},
    {QUILLON_RESOURCE (EmbeddedResources, "Sync_off.png", Sync_off_png), Format::palettePng, 53, 18},
    {QUILLON_RESOURCE (EmbeddedResources, "Sync_on.png", Sync_on_png), Format::palettePng, 53, 18},
    {QUILLON_RESOURCE (EditorArt, "backgroundPhoto.jpg", backgroundPhoto_jpg), Format::baselineJpeg, 620, 305},
    {QUILLON_RESOURCE (EditorArt, "gearIcon.png", gearIcon_png), Format::rgbaPng, 22, 22},
    {QUILLON_RESOURCE (AboutArt, "aboutCard.png", aboutCard_png), Format::rgbaPng, 220, 280},
};

// Readable test names instead of byte dumps.
void PrintTo (const ImageCase& c, std::ostream* os)
{
    *os << c.resource.fileName;
}

// Header bytes are compared as unsigned values. Read through a signed char, the byte 0xff would be
// -1 and never equal 0xff.
const auto* bytesOf (const Resource& r)
{
    return reinterpret_cast<const std::uint8_t*> (r.data);
}

// The cache knows a picture by the address of its data, so the tests can call this repeatedly for
// the same strip without decoding 8890 rows each time while the entry is held.
juce::Image decode (const Resource& r)
{
    return juce::ImageCache::getFromMemory (r.data, r.size);
}

// PNG stores its numbers with the high byte first: 00 00 22 ba is 0x22ba, or 8890. Each byte is
// widened to unsigned before the shift, since a top byte of 0x80 or more shifted by 24 would not
// fit a signed int.
std::uint32_t bigEndian32 (const std::uint8_t* p)
{
    return ((std::uint32_t)p[0] << 24) | ((std::uint32_t)p[1] << 16) | ((std::uint32_t)p[2] << 8) | p[3];
}

// PNG chunk types in file order.
std::vector<std::string> pngChunks (const Resource& r)
{
    std::vector<std::string> chunks;
    // Chunks start after the 8-byte signature. The loop condition keeps the length and type
    // fields, 8 bytes together, inside the file.
    for (int pos = 8; pos + 8 <= r.size;)
    {
        const auto length = (int)bigEndian32 (bytesOf (r) + pos);
        chunks.emplace_back (r.data + pos + 4, 4);
        // A chunk is 4 bytes of length, 4 of type, the data and 4 of checksum, and the length
        // counts the data alone. IHDR has 13 data bytes, so the walk goes from 8 to 8 + 12 + 13 =
        // 33.
        pos += 12 + length;
    }
    return chunks;
}

// The fields of a JPEG frame header that the format test needs. A sofMarker still at -1 means that
// no frame header was found.
struct JpegFrame
{
    int sofMarker = -1; // 0xc0 baseline, 0xc2 progressive, ...
    int components = 0;
    int width = 0, height = 0;
};

// Walks the marker segments from the start of the file to the first frame header, without decoding
// the picture.
JpegFrame jpegFrame (const Resource& r)
{
    const auto* p = bytesOf (r);
    // Starts at 2 to step over the start-of-image marker, which has no length field.
    for (int pos = 2; pos + 4 <= r.size;)
    {
        // Each segment must begin with 0xff. Anything else means the walk has lost its place, and
        // the result is the empty frame.
        if (p[pos] != 0xff)
            break;
        const int marker = p[pos + 1];
        const int length = (p[pos + 2] << 8) | p[pos + 3];
        // Frame headers use the markers 0xc0 to 0xcf except three: 0xc4 is a Huffman table, 0xc8
        // is reserved and 0xcc is arithmetic-coding conditioning. After marker and length come one
        // byte of precision, two of height, two of width and the component count, so height is
        // read before width in the file. A width of 620 is stored as 02 6c: 2 * 256 + 108.
        if (marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc)
            return {marker, p[pos + 9], (p[pos + 7] << 8) | p[pos + 8], (p[pos + 5] << 8) | p[pos + 6]};
        // The stored length includes its own two bytes but not the two marker bytes, hence 2 +
        // length rather than 4 + length.
        pos += 2 + length;
    }
    return {};
}

// Starts JUCE once before the first test and shuts it down after the last, since the tests use its
// images, fonts and graphics.
class JuceEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { juce::initialiseJuce_GUI(); }
    void TearDown() override { juce::shutdownJuce_GUI(); }
};

//==============================================================================
TEST (ResourceTable, ListsThirteenNamesInOrder)
{
    // The position counts as well as the name: entry i of the table is compared with entry i here.
    // The order is not alphabetical.
    const std::vector<std::string> expected{"Bouton_slider_png", "Fond_InterfaceQuillon_epuree_jpg",
                                            "bouton_Fdback_png", "bouton_Time_png",
                                            "RobotoRegular_ttf", "Long_off_png",
                                            "Long_on_png",       "Mid_off_png",
                                            "Mid_on_png",        "Short_off_png",
                                            "Short_on_png",      "Sync_off_png",
                                            "Sync_on_png"};
    // Asserted rather than expected, so a table of another length stops the test before the loop
    // indexes it.
    ASSERT_EQ (EmbeddedResources::namedResourceListSize, 13);
    for (int i = 0; i < 13; ++i)
    {
        EXPECT_EQ (EmbeddedResources::namedResourceList[i], expected[(size_t)i]) << "entry " << i;

        int size = 0;
        EXPECT_NE (EmbeddedResources::getNamedResource (expected[(size_t)i].c_str(), size), nullptr);
        EXPECT_GT (size, 0);
    }
}

// These three pictures live in the EditorArt and AboutArt namespaces. The shared lookup must
// answer null for their names.
TEST (ResourceTable, ClassOwnedImagesStayOutOfTheSharedTable)
{
    int size = 0;
    for (const auto* name : {"backgroundPhoto_jpg", "gearIcon_png", "aboutCard_png"})
        EXPECT_EQ (EmbeddedResources::getNamedResource (name, size), nullptr) << name;
}

//==============================================================================
class EmbeddedImage : public ::testing::TestWithParam<ImageCase>
{
};

TEST_P (EmbeddedImage, DecodesThroughTheImageCacheAtItsSize)
{
    const auto& c = GetParam();
    const auto image = decode (c.resource);
    // Stops here on a failed decode, as the size and pixel checks below mean nothing for an
    // invalid image.
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), c.width);
    EXPECT_EQ (image.getHeight(), c.height);

    // A second request is served from the cache: the same shared picture.
    EXPECT_EQ (decode (c.resource).getPixelData(), image.getPixelData());
}

// Reads the raw bytes, because a decoded image no longer tells whether it came from a palette, a
// progressive JPEG or an interlaced PNG.
TEST_P (EmbeddedImage, FileHeaderHasTheShippingFormat)
{
    const auto& c = GetParam();
    const auto* p = bytesOf (c.resource);

    if (c.format == Format::baselineJpeg)
    {
        ASSERT_GE (c.resource.size, 4);
        // 0xff 0xd8 is the JPEG start-of-image marker.
        EXPECT_EQ (p[0], 0xff);
        EXPECT_EQ (p[1], 0xd8);
        // If no frame header is found, sofMarker is -1 and the next check fails, so a broken file
        // cannot pass unnoticed.
        const auto frame = jpegFrame (c.resource);
        EXPECT_EQ (frame.sofMarker, 0xc0) << "not a baseline frame";
        EXPECT_EQ (frame.components, 3);
        EXPECT_EQ (frame.width, c.width);
        EXPECT_EQ (frame.height, c.height);
        return;
    }

    const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // 33 bytes are the 8-byte signature plus the whole IHDR chunk of 25. With that asserted, the
    // fixed offsets below, up to 28, lie inside the data.
    ASSERT_GE (c.resource.size, 33);
    ASSERT_EQ (std::memcmp (p, signature, 8), 0);
    ASSERT_EQ (std::string (c.resource.data + 12, 4), "IHDR");
    // The IHDR data begins at 16: width at 16, height at 20, bit depth at 24, colour type at 25
    // and the interlace method at 28.
    EXPECT_EQ ((int)bigEndian32 (p + 16), c.width);
    EXPECT_EQ ((int)bigEndian32 (p + 20), c.height);
    EXPECT_EQ (p[24], 8) << "bit depth";
    // In PNG, colour type 3 is an indexed palette and 6 is RGB with alpha.
    EXPECT_EQ (p[25], c.format == Format::palettePng ? 3 : 6) << "colour type";
    EXPECT_EQ (p[28], 0) << "interlaced";

    const auto chunks = pngChunks (c.resource);
    // The chunk types are std::string, so find compares the text and not the pointers.
    const auto has = [&] (const char* type) { return std::find (chunks.begin(), chunks.end(), type) != chunks.end(); };
    // Checked both ways: a palette picture must have a PLTE chunk and an RGBA picture must not
    // carry one.
    EXPECT_EQ (has ("PLTE"), c.format == Format::palettePng);
    // Ending on IEND also shows that the chunk lengths led the walk through the file to its
    // closing chunk.
    EXPECT_EQ (chunks.back(), "IEND");
}

INSTANTIATE_TEST_SUITE_P (AllImages, EmbeddedImage, ::testing::ValuesIn (imageCases),
                          [] (const auto& testInfo)
                          {
                              return juce::File::createLegalFileName (testInfo.param.resource.fileName)
                                  .replaceCharacter ('.', '_')
                                  .toStdString();
                          });

//==============================================================================
TEST (ModeButtons, SomeCarryAPaletteTransparencyTableAndSomeDoNot)
{
    int withTable = 0, without = 0;
    for (const auto& c : imageCases)
        if (c.format == Format::palettePng)
        {
            // The conditional expression below picks one of the two counters itself, not a copy,
            // so the increment lands in the chosen variable.
            const auto chunks = pngChunks (c.resource);
            (std::find (chunks.begin(), chunks.end(), "tRNS") != chunks.end() ? withTable : without)++;
        }

    // Four buttons, each with an off and an on picture. The total guards against a row of
    // imageCases being given another format by mistake.
    EXPECT_EQ (withTable + without, 8);
    EXPECT_GE (withTable, 1);
    EXPECT_GE (without, 1);
}

TEST (ModeButtons, LitFieldsAreRedAndDarkFieldsAreDark)
{
    for (const auto& c : imageCases)
    {
        if (c.format != Format::palettePng)
            continue;

        const auto image = decode (c.resource);
        // The underscore matters: Long_off.png contains "on" but not "_on", so it counts as dark.
        const bool on = juce::String (c.resource.fileName).contains ("_on");
        // Left of the centred word, inside the border.
        const auto field = image.getPixelAt (3, 9);
        if (on)
        {
            EXPECT_GT (field.getRed(), 150) << c.resource.fileName;
            EXPECT_LT (field.getGreen(), 80) << c.resource.fileName;
        }
        else
        {
            EXPECT_LT (field.getBrightness(), 0.25f) << c.resource.fileName;
        }

        // White lettering in the middle: some pixel of the centre row is near white.
        float brightest = 0.0f;
        // The window covers x 15 to 37 and y 5 to 12, around the middle of the 53 by 18 button.
        // One bright pixel anywhere in it is enough, so the test does not depend on the shape of
        // the letters.
        for (int x = 15; x < 38; ++x)
            for (int y = 5; y < 13; ++y)
                brightest = std::max (brightest, image.getPixelAt (x, y).getPerceivedBrightness());
        EXPECT_GT (brightest, 0.9f) << c.resource.fileName;
    }
}

//==============================================================================
struct StripCase
{
    Resource resource;
    juce::Colour pointer; // colour of the pointer line
};

void PrintTo (const StripCase& c, std::ostream* os)
{
    *os << c.resource.fileName;
}

// Runs each test once per knob strip. Frames are stacked downwards, so row y of frame n is row n *
// 70 + y of the strip.
class FilmStrip : public ::testing::TestWithParam<StripCase>
{
protected:
    static constexpr int frameCount = 127, frameSize = 70;

    // Centre of the pointer-coloured pixels of one frame, relative to the frame's centre (y down).
    juce::Point<float> pointerOffset (int frame) const
    {
        const auto strip = decode (GetParam().resource);
        const auto target = GetParam().pointer;
        float sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < frameSize; ++y)
            for (int x = 0; x < frameSize; ++x)
            {
                const auto c = strip.getPixelAt (x, frame * frameSize + y);
                // The distance is the sum of the three channel differences. Against the Time
                // pointer (255, 58, 92), a pixel (250, 64, 100) scores 5 + 6 + 8 = 19 and counts,
                // while (240, 70, 92) scores 27 and does not.
                const auto d = std::abs (c.getRed() - target.getRed()) + std::abs (c.getGreen() - target.getGreen()) +
                               std::abs (c.getBlue() - target.getBlue());
                if (c.getAlpha() == 255 && d < 24)
                {
                    // Measured from the frame centre at 35, so a pixel at x = 20 adds -15. The
                    // average of these offsets tells which way the pointer leans.
                    sx += (float)x - frameSize * 0.5f;
                    sy += (float)y - frameSize * 0.5f;
                    ++n;
                }
            }

        // An EXPECT, because GoogleTest's ASSERT macros return without a value and cannot be used
        // in a function that returns one. The test therefore goes on, and the zero point below
        // avoids dividing by n = 0.
        EXPECT_GT (n, 20) << "no pointer found in frame " << frame;
        return n > 0 ? juce::Point<float> (sx / (float)n, sy / (float)n) : juce::Point<float>();
    }
};

TEST_P (FilmStrip, HoldsExactly127SquareFrames)
{
    const auto strip = decode (GetParam().resource);
    // Asserted first, since the other strip tests compute their rows from these two sizes.
    ASSERT_EQ (strip.getWidth(), frameSize);
    ASSERT_EQ (strip.getHeight(), frameCount * frameSize) << "rows past 8890, or a frame short";
}

TEST_P (FilmStrip, EveryFrameIsACompleteKnobOnATransparentGround)
{
    const auto strip = decode (GetParam().resource);
    for (int frame = 0; frame < frameCount; ++frame)
    {
        const auto top = frame * frameSize;
        // Opaque in the middle, transparent along all four edges of the frame (nothing bleeds across).
        EXPECT_EQ (strip.getPixelAt (frameSize / 2, top + frameSize / 2).getAlpha(), 255) << "frame " << frame;
        // One index serves all four edges: i runs along the top and bottom rows and down the left
        // and right columns.
        for (int i = 0; i < frameSize; ++i)
        {
            EXPECT_EQ (strip.getPixelAt (i, top).getAlpha(), 0) << "frame " << frame;
            EXPECT_EQ (strip.getPixelAt (i, top + frameSize - 1).getAlpha(), 0) << "frame " << frame;
            EXPECT_EQ (strip.getPixelAt (0, top + i).getAlpha(), 0) << "frame " << frame;
            EXPECT_EQ (strip.getPixelAt (frameSize - 1, top + i).getAlpha(), 0) << "frame " << frame;
        }
    }
}

TEST_P (FilmStrip, PointerTurnsFromLowerLeftThroughUpToLowerRight)
{
    // Offsets have y pointing down, so a negative x with a positive y is the lower left.
    const auto first = pointerOffset (0);
    EXPECT_LT (first.x, -3.0f);
    EXPECT_GT (first.y, 3.0f);

    // Frame 63 is the exact middle of 0 to 126, where the pointer should stand upright: x near
    // zero and y clearly negative.
    const auto middle = pointerOffset (63);
    EXPECT_NEAR (middle.x, 0.0f, 1.0f);
    EXPECT_LT (middle.y, -5.0f);

    const auto last = pointerOffset (126);
    EXPECT_GT (last.x, 3.0f);
    EXPECT_GT (last.y, 3.0f);

    // Mirror images of each other.
    EXPECT_NEAR (first.x, -last.x, 1.0f);
    // The mirror is left to right, so x changes sign between the two end frames and y keeps its
    // value.
    EXPECT_NEAR (first.y, last.y, 1.0f);
}

// The strips are decoded whole when a window first needs them; rows stored unfiltered (filter type 0)
// decode about a third faster than libpng's per-row choice.
TEST_P (FilmStrip, RowsAreStoredUnfiltered)
{
    const auto& r = GetParam().resource;
    // A PNG may split its pixel data over several IDAT chunks, but they form one zlib stream. They
    // have to be joined in file order before inflating.
    juce::MemoryBlock compressed;
    for (int pos = 8; pos + 12 <= r.size;)
    {
        const auto length = (int)bigEndian32 (bytesOf (r) + pos);
        if (std::string (r.data + pos + 4, 4) == "IDAT")
            compressed.append (r.data + pos + 8, (size_t)length);
        pos += 12 + length;
    }

    // Both false flags avoid a handover: the stream reads compressed in place and the inflater
    // does not delete the stream. The declaration order keeps each source alive longer than its
    // reader.
    juce::MemoryInputStream in (compressed, false);
    juce::GZIPDecompressorInputStream inflater (&in, false, juce::GZIPDecompressorInputStream::zlibFormat);
    juce::MemoryBlock rows;
    inflater.readIntoMemoryBlock (rows);

    // Each stored row is one filter byte followed by 70 RGBA pixels, 281 bytes in all, so a strip
    // inflates to 281 * 8890 = 2498090 bytes. This relies on 8-bit RGBA without interlacing, which
    // FileHeaderHasTheShippingFormat checks.
    constexpr size_t rowBytes = 1 + frameSize * 4;
    ASSERT_EQ (rows.getSize(), rowBytes * (size_t)(frameCount * frameSize));
    int filtered = 0;
    // The filter type is the first byte of a row, at row * 281. Zero means the row was stored as
    // it is.
    for (size_t row = 0; row < (size_t)(frameCount * frameSize); ++row)
        filtered += static_cast<const std::uint8_t*> (rows.getData())[row * rowBytes] != 0 ? 1 : 0;
    EXPECT_EQ (filtered, 0) << "rows with a filter";
}

// Names follow the position in the list: index 0 is Time and any other is Feedback. Reordering the
// values would mislabel the tests, and a third strip would need its own name.
INSTANTIATE_TEST_SUITE_P (
    Knobs, FilmStrip,
    ::testing::Values (StripCase{QUILLON_RESOURCE (EmbeddedResources, "bouton_Time.png", bouton_Time_png),
                                 juce::Colour (0xffff3a5c)},
                       StripCase{QUILLON_RESOURCE (EmbeddedResources, "bouton_Fdback.png", bouton_Fdback_png),
                                 juce::Colour (0xff39c9dd)}),
    [] (const auto& testInfo) { return testInfo.index == 0 ? std::string ("Time") : std::string ("Feedback"); });

//==============================================================================
TEST (SliderThumb, IsADarkRingOnATransparentGround)
{
    const auto thumb = decode (QUILLON_RESOURCE (EmbeddedResources, "Bouton_slider.png", Bouton_slider_png));
    EXPECT_EQ (thumb.getPixelAt (13, 13).getAlpha(), 0) << "the hole";
    EXPECT_EQ (thumb.getPixelAt (0, 0).getAlpha(), 0) << "the ground";
    // Four points, each 10 pixels from the centre (13, 13) of the 27 by 27 picture: above, left,
    // right and below.
    for (const auto& p :
         {juce::Point<int> (13, 3), juce::Point<int> (3, 13), juce::Point<int> (23, 13), juce::Point<int> (13, 23)})
    {
        const auto c = thumb.getPixelAt (p.x, p.y);
        EXPECT_EQ (c.getAlpha(), 255) << p.toString();
        EXPECT_LT (c.getBrightness(), 0.35f) << p.toString();
    }
}

TEST (GearIcon, IsWhiteOnATransparentGround)
{
    const auto gear = decode (QUILLON_RESOURCE (EditorArt, "gearIcon.png", gearIcon_png));
    EXPECT_EQ (gear.getPixelAt (11, 11).getAlpha(), 0) << "the axle hole";
    EXPECT_EQ (gear.getPixelAt (0, 0).getAlpha(), 0);
    int opaque = 0;
    for (int y = 0; y < gear.getHeight(); ++y)
        for (int x = 0; x < gear.getWidth(); ++x)
        {
            const auto c = gear.getPixelAt (x, y);
            // Only fully opaque pixels must be exactly white. Partly transparent ones, as at soft
            // edges, are passed over.
            if (c.getAlpha() == 255)
            {
                ++opaque;
                EXPECT_EQ (c.getARGB(), 0xffffffffu) << x << ", " << y;
            }
        }
    // Without this count, an empty picture would pass the loop above, which checks nothing when no
    // pixel is opaque.
    EXPECT_GT (opaque, 100);
}

TEST (AboutCard, IsAColouredFieldInAWhiteFrame)
{
    const auto card = decode (QUILLON_RESOURCE (AboutArt, "aboutCard.png", aboutCard_png));
    EXPECT_EQ (card.getPixelAt (110, 3).getARGB(), 0xffffffffu) << "white frame";
    EXPECT_EQ (card.getPixelAt (110, 250).getARGB(), 0xffffffffu) << "white under the link";
    const auto field = card.getPixelAt (20, 150);
    EXPECT_EQ (field.getAlpha(), 255);
    // White and grey have a saturation of 0, so this tells the field from the frame.
    EXPECT_GT (field.getSaturation(), 0.3f) << "coloured field";
}

//==============================================================================
TEST (Font, LoadsAsATypefaceAndDrawsText)
{
    const auto typeface = juce::Typeface::createSystemTypefaceFor (EmbeddedResources::RobotoRegular_ttf,
                                                                   (size_t)EmbeddedResources::RobotoRegular_ttfSize);
    ASSERT_NE (typeface, nullptr);
    EXPECT_EQ (typeface->getName(), "Roboto");

    juce::Font font (typeface);
    font.setHeight (13.0f);
    EXPECT_GT (font.getStringWidthFloat ("100 ms"), 20.0f);

    // Cleared to transparent at the start, so any alpha found later was put there by the text. The
    // software image type keeps the pixels in ordinary memory for reading back.
    juce::Image image (juce::Image::ARGB, 60, 20, true, juce::SoftwareImageType());
    {
        // The inner block ends the Graphics object, and with it the drawing, before the pixels are
        // read.
        juce::Graphics g (image);
        g.setFont (font);
        g.setColour (juce::Colours::white);
        g.drawText ("100 ms", image.getBounds(), juce::Justification::centred, false);
    }
    int inked = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            inked += image.getPixelAt (x, y).getAlpha() > 128 ? 1 : 0;
    EXPECT_GT (inked, 30);
}

//==============================================================================
TEST (Generator, CommittedArtworkIsWhatTheGeneratorDrawsToday)
{
    const juce::MemoryBlock font (EmbeddedResources::RobotoRegular_ttf,
                                  (size_t)EmbeddedResources::RobotoRegular_ttfSize);
    const auto files = Artwork::generateAll (font);
    // An equal count together with a match for each listed name means that the generator makes no
    // picture missing from imageCases.
    ASSERT_EQ (files.size(), std::size (imageCases));

    for (const auto& c : imageCases)
    {
        const auto match = std::find_if (files.begin(), files.end(),
                                         [&] (const auto& f) { return f.fileName == c.resource.fileName; });
        ASSERT_NE (match, files.end()) << c.resource.fileName << " is not generated";
        // Compares whole files byte for byte, so a change in encoding or compression fails here
        // even when the pixels stay the same.
        EXPECT_TRUE (match->data == juce::MemoryBlock (c.resource.data, (size_t)c.resource.size))
            << c.resource.fileName << " differs from the generator's output: run the quillon_regenerate_artwork target";
    }
}

//==============================================================================
// The 2x set: each picture twice its 1x counterpart's size, drawn by the same painters (halved, it is
// the 1x picture within a little), with real detail (more energy near the Nyquist frequency than the
// 1x picture enlarged), and committed exactly as the generator draws it today.

struct TwiceCase
{
    Resource twice;
    Resource once;
    int onceTop, onceRows; // the rows of the 1x picture the 2x one covers (a knob part covers some frames)
};

// The pictures that have one 2x file each. The names carry the 2x/ folder because the generator's
// output is looked up by that same name.
const TwiceCase fixedTwiceCases[] = {
    {QUILLON_RESOURCE (Art2x, "2x/Bouton_slider_2x.png", Bouton_slider_2x_png),
     QUILLON_RESOURCE (EmbeddedResources, "Bouton_slider.png", Bouton_slider_png), 0, 27},
    {QUILLON_RESOURCE (Art2x, "2x/Fond_InterfaceQuillon_epuree_2x.jpg", Fond_InterfaceQuillon_epuree_2x_jpg),
     QUILLON_RESOURCE (EmbeddedResources, "Fond_InterfaceQuillon_epuree.jpg", Fond_InterfaceQuillon_epuree_jpg), 0, 305},
    {QUILLON_RESOURCE (Art2x, "2x/Short_off_2x.png", Short_off_2x_png),
     QUILLON_RESOURCE (EmbeddedResources, "Short_off.png", Short_off_png), 0, 18},
    {QUILLON_RESOURCE (Art2x, "2x/Short_on_2x.png", Short_on_2x_png),
     QUILLON_RESOURCE (EmbeddedResources, "Short_on.png", Short_on_png), 0, 18},
    {QUILLON_RESOURCE (Art2x, "2x/Mid_off_2x.png", Mid_off_2x_png),
     QUILLON_RESOURCE (EmbeddedResources, "Mid_off.png", Mid_off_png), 0, 18},
    {QUILLON_RESOURCE (Art2x, "2x/Mid_on_2x.png", Mid_on_2x_png),
     QUILLON_RESOURCE (EmbeddedResources, "Mid_on.png", Mid_on_png), 0, 18},
    {QUILLON_RESOURCE (Art2x, "2x/Long_off_2x.png", Long_off_2x_png),
     QUILLON_RESOURCE (EmbeddedResources, "Long_off.png", Long_off_png), 0, 18},
    {QUILLON_RESOURCE (Art2x, "2x/Long_on_2x.png", Long_on_2x_png),
     QUILLON_RESOURCE (EmbeddedResources, "Long_on.png", Long_on_png), 0, 18},
    {QUILLON_RESOURCE (Art2x, "2x/Sync_off_2x.png", Sync_off_2x_png),
     QUILLON_RESOURCE (EmbeddedResources, "Sync_off.png", Sync_off_png), 0, 18},
    {QUILLON_RESOURCE (Art2x, "2x/Sync_on_2x.png", Sync_on_2x_png),
     QUILLON_RESOURCE (EmbeddedResources, "Sync_on.png", Sync_on_png), 0, 18},
    {QUILLON_RESOURCE (Art2x, "2x/backgroundPhoto_2x.jpg", backgroundPhoto_2x_jpg),
     QUILLON_RESOURCE (EditorArt, "backgroundPhoto.jpg", backgroundPhoto_jpg), 0, 305},
    {QUILLON_RESOURCE (Art2x, "2x/gearIcon_2x.png", gearIcon_2x_png),
     QUILLON_RESOURCE (EditorArt, "gearIcon.png", gearIcon_png), 0, 22},
    {QUILLON_RESOURCE (Art2x, "2x/aboutCard_2x.png", aboutCard_2x_png),
     QUILLON_RESOURCE (AboutArt, "aboutCard.png", aboutCard_png), 0, 280},
};

// Every 2x picture: the knob strips' parts (Artwork::knobFramesPerPart2x frames each, the last part
// what is left of the 127), then the other pictures.
std::vector<TwiceCase> makeTwiceCases()
{
    // Static, so the strings outlive this function. The cases keep c_str() pointers into them.
    static std::vector<std::string> names; // the cases point at these
    // Room for both strips is reserved up front. If the vector grew, its strings would move, and
    // pointers to short names held inside the string objects would dangle. A second call would
    // append beyond this room, so the function must run just once.
    names.reserve (2 * Artwork::knobParts2x);
    std::vector<TwiceCase> cases;
    const std::pair<const char*, Resource> strips[] = {
        {"bouton_Time", QUILLON_RESOURCE (EmbeddedResources, "bouton_Time.png", bouton_Time_png)},
        {"bouton_Fdback", QUILLON_RESOURCE (EmbeddedResources, "bouton_Fdback.png", bouton_Fdback_png)}};
    for (const auto& [strip, once] : strips)
        for (int part = 0; part < Artwork::knobParts2x; ++part)
        {
            // The table is asked for bouton_Time_2x_tile0_png, while the file is called
            // 2x/bouton_Time_2x_tile0.png.
            const auto id = std::string (strip) + "_2x_tile" + std::to_string (part) + "_png";
            int size = 0;
            // An unknown name gives null here, which IsTwiceTheSizeOfItsOneTimesPicture reports as
            // not embedded.
            const auto* data = Art2x::getNamedResource (id.c_str(), size);
            names.push_back ("2x/" + std::string (strip) + "_2x_tile" + std::to_string (part) + ".png");
            const auto first = part * Artwork::knobFramesPerPart2x;
            // The last part may be shorter. If a part held 32 frames and there were four, the last
            // would start at frame 96 and hold 127 - 96 = 31, covering 2170 rows from row 6720 and
            // ending at 8890.
            const auto frames = std::min (Artwork::knobFramesPerPart2x, Artwork::knobFrameCount - first);
            cases.push_back ({{names.back().c_str(), data, size}, once, first * 70, frames * 70});
        }
    cases.insert (cases.end(), std::begin (fixedTwiceCases), std::end (fixedTwiceCases));
    return cases;
}

// Built before main. Objects in one source file are initialised in order of definition, so this
// must stay below fixedTwiceCases, which it copies.
const std::vector<TwiceCase> twiceCases = makeTwiceCases();

void PrintTo (const TwiceCase& c, std::ostream* os)
{
    *os << c.twice.fileName;
}

// Premultiplied channels, as drawn over black: what a window shows of the picture's colour and cover.
std::array<float, 4> channelsAt (const juce::Image& image, int x, int y)
{
    const auto c = image.getPixelAt (x, y);
    const auto a = c.getFloatAlpha();
    // A fully transparent pixel gives four zeros whatever colour it stores, so hidden colour
    // cannot count as a difference. White at half alpha gives about 0.5 in all four.
    return {c.getFloatRed() * a, c.getFloatGreen() * a, c.getFloatBlue() * a, a};
}

// Measures fine detail as the mean square of four times a pixel minus its four neighbours, added
// over the channels. Flat areas and even ramps give 0; a lone pixel of 1 among zeros gives 4 * 4 =
// 16 in that channel.
double laplacianEnergy (const juce::Image& image)
{
    double sum = 0.0;
    // The outermost pixels are left out because they lack a neighbour on one side.
    for (int y = 1; y < image.getHeight() - 1; ++y)
        for (int x = 1; x < image.getWidth() - 1; ++x)
            for (size_t k = 0; k < 4; ++k)
            {
                const auto l = 4.0f * channelsAt (image, x, y)[k] - channelsAt (image, x - 1, y)[k] -
                               channelsAt (image, x + 1, y)[k] - channelsAt (image, x, y - 1)[k] -
                               channelsAt (image, x, y + 1)[k];
                sum += (double)(l * l);
            }
    // Divided by the number of inner pixels, so pictures of different sizes can be compared. The
    // picture must be more than 2 pixels wide and high, or this divides by zero.
    return sum / (double)((image.getWidth() - 2) * (image.getHeight() - 2));
}

class TwiceSize : public ::testing::TestWithParam<TwiceCase>
{
protected:
    // Decodes anew on each call, without the cache, so the tests keep the result in a local
    // variable.
    juce::Image twice() const { return juce::ImageFileFormat::loadFrom (GetParam().twice.data, (size_t)GetParam().twice.size); }
    juce::Image once() const
    {
        const auto& c = GetParam();
        const auto whole = juce::ImageFileFormat::loadFrom (c.once.data, (size_t)c.once.size);
        // Clipping gives a view into the whole strip; the copy turns it into a picture of its own
        // holding just these rows.
        return whole.getClippedImage ({0, c.onceTop, whole.getWidth(), c.onceRows}).createCopy();
    }
};

TEST_P (TwiceSize, IsTwiceTheSizeOfItsOneTimesPicture)
{
    // Comes before decoding, as the knob parts are looked up by name and their data may be null.
    ASSERT_NE (GetParam().twice.data, nullptr) << "not embedded";
    const auto two = twice(), one = once();
    ASSERT_TRUE (two.isValid());
    EXPECT_EQ (two.getWidth(), 2 * one.getWidth());
    EXPECT_EQ (two.getHeight(), 2 * one.getHeight());
}

TEST_P (TwiceSize, HalvedIsTheOneTimesPictureAndEnlargedItLacksTheDetail)
{
    const auto two = twice(), one = once();
    // The loops below run over the 1x size and read the 2x picture at doubled coordinates, so the
    // widths must agree first.
    ASSERT_EQ (two.getWidth(), 2 * one.getWidth());

    // Each 2 x 2 block averaged against the 1x pixel it stands for.
    double difference = 0.0;
    for (int y = 0; y < one.getHeight(); ++y)
        for (int x = 0; x < one.getWidth(); ++x)
        {
            const auto p = channelsAt (one, x, y);
            for (size_t k = 0; k < 4; ++k)
            {
                // The 1x pixel (3, 5) stands for columns 6 and 7 of rows 10 and 11. Averaging
                // works on premultiplied channels, so transparent pixels do not pull the colour.
                const auto mean = (channelsAt (two, 2 * x, 2 * y)[k] + channelsAt (two, 2 * x + 1, 2 * y)[k] +
                                   channelsAt (two, 2 * x, 2 * y + 1)[k] + channelsAt (two, 2 * x + 1, 2 * y + 1)[k]) /
                                  4.0f;
                difference += (double)std::abs (mean - p[k]);
            }
        }
    // The mean difference per channel on a scale of 0 to 1. The limit of 0.03 is a little under 8
    // steps of 255, which leaves room for JPEG loss and for edges drawn at the finer size.
    EXPECT_LT (difference / (4.0 * one.getWidth() * one.getHeight()), 0.03);

    // The 1x picture enlarged as a host stretches a window (bilinear) has none of the 2x picture's
    // own fine detail: its energy near the Nyquist frequency is well below the 2x picture's.
    juce::Image enlarged (juce::Image::ARGB, two.getWidth(), two.getHeight(), true, juce::SoftwareImageType());
    {
        // Scoped so that drawing has finished before laplacianEnergy reads the enlarged picture.
        juce::Graphics g (enlarged);
        g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
        g.drawImage (one, 0, 0, two.getWidth(), two.getHeight(), 0, 0, one.getWidth(), one.getHeight());
    }
    const auto detail = laplacianEnergy (two), stretched = laplacianEnergy (enlarged);
    // A 2x file made by merely stretching the 1x picture would score about the same as the
    // enlarged one and fail. Three times leaves a wide margin.
    EXPECT_GT (detail, stretched * 3.0) << "no more detail than the 1x picture enlarged: " << detail << " against "
                                        << stretched;
    // Printed on success too, so the log shows how far each picture stands from the limit.
    std::printf ("%s: %.4f against %.4f enlarged\n", GetParam().twice.fileName, detail, stretched);
}

INSTANTIATE_TEST_SUITE_P (AllPictures, TwiceSize, ::testing::ValuesIn (twiceCases),
                          [] (const ::testing::TestParamInfo<TwiceCase>& param)
                          {
                              // The slash is not legal in a file name and is dropped, then the dot
                              // is replaced: 2x/gearIcon_2x.png becomes 2xgearIcon_2x_png.
                              return juce::File::createLegalFileName (juce::String (param.param.twice.fileName))
                                  .replaceCharacters ("./-", "___")
                                  .toStdString();
                          });

TEST (Generator, CommittedTwoTimesArtworkIsWhatTheGeneratorDrawsToday)
{
    const juce::MemoryBlock font (EmbeddedResources::RobotoRegular_ttf,
                                  (size_t)EmbeddedResources::RobotoRegular_ttfSize);
    const auto files = Artwork::generateHighResolution (font);
    // Counts each knob part as a file of its own, so a change to Artwork::knobParts2x alters both
    // sides together.
    ASSERT_EQ (files.size(), twiceCases.size());

    for (const auto& c : twiceCases)
    {
        const auto match = std::find_if (files.begin(), files.end(),
                                         [&] (const auto& f) { return f.fileName == c.twice.fileName; });
        ASSERT_NE (match, files.end()) << c.twice.fileName << " is not generated";
        EXPECT_TRUE (match->data == juce::MemoryBlock (c.twice.data, (size_t)c.twice.size))
            << c.twice.fileName << " differs from the generator's output: run the quillon_regenerate_artwork target";
    }
}

} // namespace

// InitGoogleTest comes first and takes its own flags out of argv. GoogleTest owns the environment
// once it is added and deletes it, hence the plain new.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    // Runs JuceEnvironment's SetUp, the tests and its TearDown, and returns nonzero if a test
    // failed, which becomes the exit code.
    return RUN_ALL_TESTS();
}
