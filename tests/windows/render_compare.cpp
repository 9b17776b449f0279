// Compares two renders sample for sample (bit patterns, so -0 and 0 or two NaNs count as different)
// and reports where and by how much they differ.
//
// Usage: quillon_render_compare <expected file> <actual file>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// Appends to samples and returns false only when the file cannot be opened. The last block may be
// short: 144000 floats arrive as 35 blocks of 4096 and one of 640, so count, not the buffer size,
// bounds the insert.
bool readFloats (const char* path, std::vector<float>& samples)
{
    auto* file = std::fopen (path, "rb");
    if (file == nullptr)
        return false;

    float buffer[4096];
    size_t count = 0;
    while ((count = std::fread (buffer, sizeof (float), 4096, file)) > 0)
        samples.insert (samples.end(), buffer, buffer + count);

    std::fclose (file);
    return true;
}

// Copying the bytes is the defined way to see a float's bits. 0 gives 0x00000000 and -0 gives
// 0x80000000, although == calls them equal.
uint32_t bitsOf (float x)
{
    uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    return bits;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <expected file> <actual file>\n", argv[0]);
        return 2;
    }

    std::vector<float> expected, actual;
    if (! readFloats (argv[1], expected) || ! readFloats (argv[2], actual))
    {
        std::fprintf (stderr, "cannot read %s or %s\n", argv[1], argv[2]);
        return 1;
    }

    // Two empty files must not pass as identical, and equal sizes let one index serve both vectors
    // below.
    if (expected.empty() || expected.size() != actual.size())
    {
        std::fprintf (stderr, "sizes differ or are empty: %zu and %zu samples\n", expected.size(), actual.size());
        return 1;
    }

    size_t differing = 0, first = 0;
    double largest = 0.0;
    for (size_t i = 0; i < expected.size(); ++i)
    {
        if (bitsOf (expected[i]) == bitsOf (actual[i]))
            continue;

        // The old count is zero only at the first mismatch, so first keeps the lowest differing
        // index.
        if (differing++ == 0)
            first = i;

        // fmax drops a NaN operand, and -0 against 0 differs by 0, so largest can stay 0 while
        // samples differ. The verdict therefore rests on the count.
        largest = std::fmax (largest, std::fabs ((double) expected[i] - (double) actual[i]));
    }

    if (differing != 0)
    {
        std::printf ("%zu of %zu samples differ; first at %zu (%.9g, expected %.9g); largest difference %.9g\n",
                     differing, expected.size(), first, (double) actual[first], (double) expected[first], largest);
        return 1;
    }

    std::printf ("%zu samples identical\n", expected.size());
    return 0;
}
