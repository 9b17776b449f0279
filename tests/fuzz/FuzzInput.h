#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Reads a fuzz input as a stream of choices; past the end every read gives 0, so every input, however
// short, is a complete scenario.
class FuzzInput
{
public:
    FuzzInput (const uint8_t* d, size_t s) : data (d), size (s) {}

    uint8_t byte() { return position < size ? data[position++] : 0; }

    uint32_t u32()
    {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t> (byte()) << (8 * i);
        return v;
    }

    // Any float, NaN and infinities included.
    float anyFloat()
    {
        const uint32_t bits = u32();
        float f;
        std::memcpy (&f, &bits, sizeof (f));
        return f;
    }

    // 0..1 in 1/255 steps, the usual normalised values.
    float unit() { return static_cast<float> (byte()) / 255.0f; }

    size_t remaining() const { return position < size ? size - position : 0; }
    const uint8_t* rest() const { return data + (position < size ? position : size); }

private:
    const uint8_t* data;
    size_t size;
    size_t position = 0;
};
