// Loads the VST2 module as a host does (dlopen on Linux, LoadLibrary on Windows through the
// dlfcn shim), plays the shared test programme through it with fixed parameter moves and writes
// the output, so that the Linux and the Windows plug-ins can be compared sample for sample.
//
// Usage: quillon_vst2_render <module> <output file>

#include "RenderSignal.h"

#include <dlfcn.h>
#include <fst/aeffectx.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace
{
t_fstPtrInt hostCallback (AEffect*, int opcode, int, t_fstPtrInt, void*, float)
{
    return opcode == audioMasterVersion ? 2400 : 0;
}

using PluginMain = AEffect* (*) (audioMasterCallback);

// Normalised parameter values: 0 DelayTime, 1 DelayFeedback, 2 Mode, 3 Balance, 4 PingPong,
// 5 HighCut, 6 LowCut, 7 DryWet, 8 Gain. The second half moves the delay, feedback and filters.
constexpr float firstHalf[9] = { 0.3f, 0.6f, 1.0f / 3.0f, 0.5f, 1.0f, 0.7f, 0.2f, 0.5f, 0.8f };
constexpr float secondHalf[9] = { 0.7f, 0.85f, 1.0f / 3.0f, 0.4f, 0.0f, 0.4f, 0.35f, 0.6f, 0.7f };
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <module> <output file>\n", argv[0]);
        return 2;
    }

    auto* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }

    auto main = reinterpret_cast<PluginMain> (dlsym (module, "VSTPluginMain"));
    auto* effect = main != nullptr ? main (hostCallback) : nullptr;
    if (effect == nullptr || effect->numInputs != 2 || effect->numOutputs != 2)
    {
        std::fprintf (stderr, "no stereo effect from VSTPluginMain\n");
        return 1;
    }

    namespace render = quillon::render;
    effect->dispatcher (effect, effOpen, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, effSetSampleRate, 0, 0, nullptr, 48000.0f);
    effect->dispatcher (effect, effSetBlockSize, 0, render::blockSize, nullptr, 0.0f);
    for (int i = 0; i < 9; ++i)
        effect->setParameter (effect, i, firstHalf[i]);
    effect->dispatcher (effect, effMainsChanged, 0, 1, nullptr, 0.0f);

    const auto left = render::makeInput (0x2545F491u);
    const auto right = render::makeInput (0x9E3779B9u);
    std::vector<std::vector<float>> out (2, std::vector<float> (render::frames));
    std::vector<float> inLeft (render::blockSize), inRight (render::blockSize);

    for (int start = 0; start < render::frames; start += render::blockSize)
    {
        if (start == render::frames / 2 - render::frames / 2 % render::blockSize)
            for (int i = 0; i < 9; ++i)
                effect->setParameter (effect, i, secondHalf[i]);

        const int n = std::min (render::blockSize, render::frames - start);
        std::copy_n (left.begin() + start, n, inLeft.begin());
        std::copy_n (right.begin() + start, n, inRight.begin());
        float* inputs[2] = { inLeft.data(), inRight.data() };
        float* outputs[2] = { out[0].data() + start, out[1].data() + start };
        effect->processReplacing (effect, inputs, outputs, n);
    }

    effect->dispatcher (effect, effMainsChanged, 0, 0, nullptr, 0.0f);
    effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
    dlclose (module);

    if (! render::writeChannels (argv[2], out))
    {
        std::fprintf (stderr, "cannot write %s\n", argv[2]);
        return 1;
    }

    return 0;
}
