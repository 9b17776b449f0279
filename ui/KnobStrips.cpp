#include "KnobStrips.h"

#include "EmbeddedResources.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <functional>
#include <system_error>
#include <vector>

namespace
{
// libpng's side of the decoding. libpng reports errors by longjmp, so the functions that call it
// hold nothing that needs destroying.
struct PngSource
{
    const unsigned char* data;
    size_t size;
    size_t position;
};

void readFromMemory (png_structp png, png_bytep out, png_size_t length)
{
    auto& source = *static_cast<PngSource*> (png_get_io_ptr (png));
    if (length > source.size - source.position)
        png_error (png, "truncated");
    std::memcpy (out, source.data + source.position, length);
    source.position += length;
}

void stopOnError (png_structp png, png_const_charp)
{
    png_longjmp (png, 1);
}

void ignoreWarning (png_structp, png_const_charp) {}

// True for an 8-bit RGBA, non-interlaced image, the strips' format; anything else is left to JUCE.
bool readRgbaHeader (png_structp png, png_infop info, png_uint_32& width, png_uint_32& height)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    png_read_info (png, info);
    int bitDepth = 0, colourType = 0, interlace = 0;
    png_get_IHDR (png, info, &width, &height, &bitDepth, &colourType, &interlace, nullptr, nullptr);
    return bitDepth == 8 && colourType == PNG_COLOR_TYPE_RGB_ALPHA && interlace == PNG_INTERLACE_NONE && width > 0 &&
           height > 0 && width <= 65536 && height <= 65536;
}

// Each row straight from libpng into the image, converted as JUCE's own PNG loader converts it,
// without the whole-image buffer that loader fills first.
bool readRgbaRows (png_structp png, png_infop info, png_bytep row, juce::Image::BitmapData& pixels)
{
    if (setjmp (png_jmpbuf (png)) != 0)
        return false;

    for (int y = 0; y < pixels.height; ++y)
    {
        png_read_row (png, row, nullptr);
        auto* out = pixels.getLinePointer (y);
        const auto* in = row;
        for (int x = 0; x < pixels.width; ++x, out += pixels.pixelStride, in += 4)
        {
            auto* pixel = reinterpret_cast<juce::PixelARGB*> (out);
            pixel->setARGB (in[3], in[0], in[1], in[2]);
            pixel->premultiply();
        }
    }

    png_read_end (png, info);
    return true;
}

} // namespace

juce::Image KnobStrips::decodeRgbaPng (const void* data, int size)
{
    if (data == nullptr || size <= 0)
        return {};

    auto* png = png_create_read_struct (PNG_LIBPNG_VER_STRING, nullptr, stopOnError, ignoreWarning);
    if (png == nullptr)
        return {};
    auto* info = png_create_info_struct (png);

    juce::Image image;
    PngSource source{static_cast<const unsigned char*> (data), static_cast<size_t> (size), 0};
    png_uint_32 width = 0, height = 0;

    if (info != nullptr)
    {
        png_set_read_fn (png, &source, readFromMemory);
        if (readRgbaHeader (png, info, width, height))
        {
            // Every pixel is written below: no need to clear the image first.
            juce::Image decoded (juce::Image::ARGB, static_cast<int> (width), static_cast<int> (height), false);
            decoded.getProperties()->set ("originalImageHadAlpha", true); // as JUCE's loader marks it
            std::vector<png_byte> row (static_cast<size_t> (width) * 4);
            bool complete = false;
            {
                juce::Image::BitmapData pixels (decoded, juce::Image::BitmapData::writeOnly);
                complete = readRgbaRows (png, info, row.data(), pixels);
            }
            if (complete)
                image = decoded;
        }
    }

    png_destroy_read_struct (&png, info != nullptr ? &info : nullptr, nullptr);
    return image;
}

KnobStrips::KnobStrips()
    : strips{{
          {EmbeddedResources::bouton_Time_png, EmbeddedResources::bouton_Time_pngSize, {}, {}},
          {EmbeddedResources::bouton_Fdback_png, EmbeddedResources::bouton_Fdback_pngSize, {}, {}},
      }}
{
    try
    {
        decoder = std::thread (
            [this]
            {
                for (auto& strip : strips)
                    std::call_once (strip.decoded, decode, std::ref (strip));
            });
    }
    catch (const std::system_error&)
    {
        // No thread to be had: makeReady decodes both when a window needs them.
    }
}

KnobStrips::~KnobStrips()
{
    if (decoder.joinable())
        decoder.join();
}

void KnobStrips::makeReady()
{
    // From the other end than the background thread, so that the two share the work instead of
    // queueing for the same strip.
    for (auto strip = strips.rbegin(); strip != strips.rend(); ++strip)
        std::call_once (strip->decoded, decode, std::ref (*strip));

    for (auto& strip : strips)
    {
        const auto key = cacheKey (strip.data);
        if (auto cached = juce::ImageCache::getFromHashCode (key); cached.isValid())
            strip.image = cached; // a knob's paint decoded it meanwhile: keep that one
        else
            juce::ImageCache::addImageToCache (strip.image, key);
    }
}

juce::int64 KnobStrips::cacheKey (const void* data) noexcept
{
    return static_cast<juce::int64> (reinterpret_cast<juce::pointer_sized_int> (data));
}

void KnobStrips::decode (Strip& strip)
{
    // A strip still in the cache (a window closed a moment ago) is taken as it is.
    if (auto cached = juce::ImageCache::getFromHashCode (cacheKey (strip.data)); cached.isValid())
    {
        strip.image = cached;
        return;
    }

    strip.image = decodeRgbaPng (strip.data, strip.size);
    if (!strip.image.isValid())
        strip.image = juce::ImageFileFormat::loadFrom (strip.data, static_cast<size_t> (strip.size));
}
