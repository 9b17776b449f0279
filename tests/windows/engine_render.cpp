// Renders the delay engine over the shared test programme and writes the result, so that the Linux
// and the Windows builds of the same sources can be compared sample for sample.
//
// Usage: quillon_engine_render <output file>

#include "RenderSignal.h"

#include <StereoDelayLine.h>

#include <cstdio>
#include <memory>

namespace
{
// Moves the settings half-way through so that the delay glide, the interpolation and the
// coefficient smoothing all run.
void configure (StereoDelayLine& line, bool secondHalf)
{
    line.setDelay (secondHalf ? 3000.25f : 1234.5f);
    line.setFeedback (secondHalf ? 0.9f : 0.6f);
    line.setCross (secondHalf ? 0.0f : 0.3f);
    line.setMix (0.5f);
    line.setLowPassFrequency (secondHalf ? 0.05f : 0.2f);
    line.setHighPassFrequency (secondHalf ? 0.01f : 0.002f);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf (stderr, "usage: %s <output file>\n", argv[0]);
        return 2;
    }

    namespace render = quillon::render;
    const auto left = render::makeInput (0x2545F491u);
    const auto right = render::makeInput (0x9E3779B9u);

    // Stereo path, then the mono path on a second line.
    auto stereo = std::make_unique<StereoDelayLine>();
    auto mono = std::make_unique<StereoDelayLine>();
    std::vector<std::vector<float>> out (3, std::vector<float> (render::frames));

    for (int start = 0; start < render::frames; start += render::blockSize)
    {
        const bool secondHalf = start >= render::frames / 2;
        configure (*stereo, secondHalf);
        configure (*mono, secondHalf);

        const int n = std::min (render::blockSize, render::frames - start);
        const float* const inputs[2] = { left.data() + start, right.data() + start };
        float* const outputs[2] = { out[0].data() + start, out[1].data() + start };
        stereo->processStereo (inputs, outputs, n);
        mono->processMono (left.data() + start, out[2].data() + start, n);
    }

    if (! render::writeChannels (argv[1], out))
    {
        std::fprintf (stderr, "cannot write %s\n", argv[1]);
        return 1;
    }

    return 0;
}
