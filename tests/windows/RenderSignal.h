// The short programme that the Linux and the Windows renders both feed in, and the raw file format
// they write, so that the two outputs can be compared sample for sample.
#pragma once

#include <cstdint>
#include <cstdio>
#include <vector>

namespace quillon::render
{
constexpr int frames = 48000;    // one second at 48 kHz
constexpr int blockSize = 512;

// Noise bursts (50 ms on, 150 ms off) from an integer generator: every sample is an exact float,
// the same on every platform and compiler.
inline std::vector<float> makeInput (uint32_t seed)
{
    std::vector<float> samples (frames);
    uint32_t state = seed;

    for (int i = 0; i < frames; ++i)
    {
        state = state * 1664525u + 1013904223u;
        const auto centred = static_cast<int32_t> (state >> 8) - 8388608;
        samples[(size_t) i] = (i / 2400) % 4 == 0 ? static_cast<float> (centred) / 16777216.0f : 0.0f;
    }

    return samples;
}

// Channels one after the other, 32-bit floats in the machine's (little-endian) order.
inline bool writeChannels (const char* path, const std::vector<std::vector<float>>& channels)
{
    auto* file = std::fopen (path, "wb");
    if (file == nullptr)
        return false;

    bool ok = true;
    for (const auto& channel : channels)
        ok = ok && std::fwrite (channel.data(), sizeof (float), channel.size(), file) == channel.size();

    return std::fclose (file) == 0 && ok;
}
} // namespace quillon::render
