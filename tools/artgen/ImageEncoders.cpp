/*
 * Turns images into PNG and JPEG bytes in memory, using libpng and libjpeg. Each encoder first
 * flattens its image into straight RGBA pixels; the two PNG encoders then pack rows for writePng,
 * while the JPEG encoder feeds libjpeg row by row. No state survives a call. PNG failures and
 * unsuitable palette images are reported as std::runtime_error. cstdio has to come before
 * jpeglib.h, which uses FILE without declaring it.
 */
#include "Artwork.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <jpeglib.h>
#include <map>
#include <stdexcept>

namespace Artwork
{
namespace
{

struct Rgba
{
    std::uint8_t r, g, b, a;

    // Alpha takes the top byte, so sorting by key sorts by alpha first: r 1, g 2, b 3, a 128 gives
    // 0x80010203, ahead of any opaque colour. encodePalettePng depends on this.
    std::uint32_t key() const
    {
        return ((std::uint32_t)a << 24) | ((std::uint32_t)r << 16) | ((std::uint32_t)g << 8) | b;
    }
};

// Straight (not premultiplied) RGBA rows of an image.
std::vector<Rgba> straightPixels (const juce::Image& image)
{
    const juce::Image::BitmapData bitmap (image, juce::Image::BitmapData::readOnly);
    std::vector<Rgba> pixels;
    pixels.reserve ((size_t)(image.getWidth() * image.getHeight()));

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            const auto c = bitmap.getPixelColour (x, y);
            pixels.push_back ({c.getRed(), c.getGreen(), c.getBlue(), c.getAlpha()});
        }

    return pixels;
}

void appendToBlock (png_structp png, png_bytep data, png_size_t length)
{
    // The io pointer is the MemoryBlock that writePng registered with png_set_write_fn.
    static_cast<juce::MemoryBlock*> (png_get_io_ptr (png))->append (data, length);
}

// Given no flush function, libpng would use its default, which takes the io pointer for a FILE.
void flushNothing (png_structp) {}

void pngError (png_structp, png_const_charp message)
{
    // libpng requires that its error handler does not return.
    throw std::runtime_error (message);
}

void pngWarning (png_structp, png_const_charp) {}

juce::MemoryBlock writePng (int width, int height, int colourType, const std::vector<std::uint8_t>& rows,
                            const std::vector<png_color>& palette, const std::vector<png_byte>& alphas,
                            PngFilters filters = PngFilters::chosenPerRow)
{
    juce::MemoryBlock out;
    auto* png = png_create_write_struct (PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    auto* info = png_create_info_struct (png);

    try
    {
        png_set_write_fn (png, &out, appendToBlock, flushNothing);
        png_set_compression_level (png, 9);
        // When no filter is set, libpng tries its filters on each RGBA row but leaves palette rows
        // unfiltered.
        if (filters == PngFilters::none)
            png_set_filter (png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
        png_set_IHDR (png, info, (png_uint_32)width, (png_uint_32)height, 8, colourType, PNG_INTERLACE_NONE,
                      PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);

        if (colourType == PNG_COLOR_TYPE_PALETTE)
        {
            png_set_PLTE (png, info, palette.data(), (int)palette.size());

            // The table holds alphas for the first palette entries only; entries beyond its end
            // count as opaque.
            if (!alphas.empty())
                png_set_tRNS (png, info, alphas.data(), (int)alphas.size(), nullptr);
        }

        png_write_info (png, info);
        // Rows are tightly packed, so the same division gives 4 bytes per pixel for RGBA and 1 for
        // palette indices.
        const auto stride = rows.size() / (size_t)height;

        for (int y = 0; y < height; ++y)
            png_write_row (png, rows.data() + stride * (size_t)y);

        png_write_end (png, info);
    }
    catch (...)
    {
        png_destroy_write_struct (&png, &info);
        throw;
    }

    png_destroy_write_struct (&png, &info);
    return out;
}

} // namespace

juce::MemoryBlock encodeRgbaPng (const juce::Image& image, PngFilters filters)
{
    std::vector<std::uint8_t> rows;
    for (const auto& p : straightPixels (image))
        rows.insert (rows.end(), {p.r, p.g, p.b, p.a});

    return writePng (image.getWidth(), image.getHeight(), PNG_COLOR_TYPE_RGB_ALPHA, rows, {}, {}, filters);
}

juce::MemoryBlock encodePalettePng (const juce::Image& image, bool withTransparency)
{
    const auto pixels = straightPixels (image);

    // Palette: every distinct colour, translucent ones first so the transparency table stays short.
    std::vector<Rgba> colours;
    {
        // The map removes duplicates and also sorts, so the palette does not depend on where
        // colours occur in the image.
        std::map<std::uint32_t, Rgba> distinct;
        for (auto p : pixels)
        {
            if (!withTransparency)
                p.a = 255;
            distinct.emplace (p.key(), p);
        }

        for (const auto& entry : distinct)
            colours.push_back (entry.second);
    }

    // Indices are single bytes, so this check must come before the cast below; with 256 colours
    // the last index is 255.
    if (colours.size() > 256)
        throw std::runtime_error ("palette image has more than 256 colours");

    std::map<std::uint32_t, std::uint8_t> indexOf;
    std::vector<png_color> palette;
    std::vector<png_byte> alphas;

    for (size_t i = 0; i < colours.size(); ++i)
    {
        indexOf[colours[i].key()] = (std::uint8_t)i;
        palette.push_back ({colours[i].r, colours[i].g, colours[i].b});

        // Because translucent colours sort first, position in this list equals palette index:
        // alphas 0, 128, 255, 255 give a table of just 0, 128.
        if (withTransparency && colours[i].a < 255)
            alphas.push_back (colours[i].a);
    }

    if (withTransparency && alphas.empty())
        throw std::runtime_error ("image meant to carry transparency is opaque");

    std::vector<std::uint8_t> rows;
    for (auto p : pixels)
    {
        // Alpha must be forced exactly as it was while collecting colours, or the lookup would
        // throw on an unknown key.
        if (!withTransparency)
            p.a = 255;
        rows.push_back (indexOf.at (p.key()));
    }

    return writePng (image.getWidth(), image.getHeight(), PNG_COLOR_TYPE_PALETTE, rows, palette, alphas);
}

juce::MemoryBlock encodeJpeg (const juce::Image& image, int quality)
{
    jpeg_compress_struct cinfo{};
    jpeg_error_mgr jerr{};
    cinfo.err = jpeg_std_error (&jerr);
    jpeg_create_compress (&cinfo);

    // Starting from null and 0 makes libjpeg allocate and grow the buffer itself; freeing it is
    // left to the caller.
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest (&cinfo, &buffer, &size);

    cinfo.image_width = (JDIMENSION)image.getWidth();
    cinfo.image_height = (JDIMENSION)image.getHeight();
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // The defaults are derived from the input colour space, so that is set before this call and
    // the overrides follow it.
    jpeg_set_defaults (&cinfo);
    jpeg_set_quality (&cinfo, quality, TRUE);
    cinfo.dct_method = JDCT_ISLOW;
    cinfo.optimize_coding = TRUE;
    cinfo.write_JFIF_header = TRUE;

    // No chroma subsampling: the coloured captions stay sharp.
    for (int c = 0; c < 3; ++c)
    {
        cinfo.comp_info[c].h_samp_factor = 1;
        cinfo.comp_info[c].v_samp_factor = 1;
    }

    jpeg_start_compress (&cinfo, TRUE);

    const auto pixels = straightPixels (image);
    std::vector<std::uint8_t> row ((size_t)image.getWidth() * 3);

    // jpeg_write_scanlines advances next_scanline, which ends the loop. Alpha is dropped here.
    while (cinfo.next_scanline < cinfo.image_height)
    {
        const auto* p = pixels.data() + (size_t)cinfo.next_scanline * (size_t)image.getWidth();
        for (size_t x = 0; x < (size_t)image.getWidth(); ++x)
        {
            row[3 * x] = p[x].r;
            row[3 * x + 1] = p[x].g;
            row[3 * x + 2] = p[x].b;
        }

        auto* rowPointer = row.data();
        jpeg_write_scanlines (&cinfo, &rowPointer, 1);
    }

    jpeg_finish_compress (&cinfo);
    jpeg_destroy_compress (&cinfo);

    // buffer and size are final only after jpeg_finish_compress, and destroying the compressor
    // does not free the buffer.
    juce::MemoryBlock out (buffer, size);
    std::free (buffer);
    return out;
}

} // namespace Artwork
