// Loads the VST3 module's inner library as a VST3 host does (dlopen on Linux, LoadLibrary on
// Windows through the dlfcn shim), checks the factory's identity, and plays the shared test
// programme through the effect at its default settings, writing the output so that the Linux and
// the Windows plug-ins can be compared sample for sample.
//
// Usage: quillon_vst3_render <module library> <output file>

#include "RenderSignal.h"

#include <dlfcn.h>

// The interface identifiers are defined in this one file.
#define INIT_CLASS_IID
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace Steinberg;

namespace
{
// Counts failed checks over the whole run. The last line of main turns it into the exit status.
int failures = 0;

// Reports a failed check and carries on, so one run can show several mismatches. Where later calls
// would have nothing to work with, main returns 1 itself.
void expect (bool ok, const char* what)
{
    if (! ok)
    {
        std::printf ("FAILED: %s\n", what);
        ++failures;
    }
}

using GetFactory = IPluginFactory* (*) ();
using InitModule = bool (*) ();
using LinuxModuleEntry = bool (*) (void*);
} // namespace

int main (int argc, char** argv)
{
    if (argc != 3)
    {
        std::fprintf (stderr, "usage: %s <module library> <output file>\n", argv[0]);
        return 2;
    }

    auto* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::printf ("FAILED: cannot load %s: %s\n", argv[1], dlerror());
        return 1;
    }

#if defined(_WIN32)
    // The module's entry function runs before the factory is requested, so the module can set
    // itself up first. An absent export is skipped without counting as a failure.
    if (auto init = reinterpret_cast<InitModule> (dlsym (module, "InitDll")))
        expect (init(), "InitDll");
#else
    // The Linux entry takes the module handle, here the one dlopen returned. As with InitDll, only
    // an entry that exists and returns false counts as a failure.
    if (auto entry = reinterpret_cast<LinuxModuleEntry> (dlsym (module, "ModuleEntry")))
        expect (entry (module), "ModuleEntry");
#endif

    auto getFactory = reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory"));
    auto* factory = getFactory != nullptr ? getFactory() : nullptr;
    if (factory == nullptr)
    {
        std::printf ("FAILED: no plug-in factory\n");
        return 1;
    }

    // Zero-initialised, so the vendor comparison still reads a terminated string if getFactoryInfo
    // fails.
    PFactoryInfo factoryInfo {};
    expect (factory->getFactoryInfo (&factoryInfo) == kResultOk, "getFactoryInfo");
    expect (std::strcmp (factoryInfo.vendor, "Marrowfield") == 0, "factory vendor Marrowfield");

    // The audio effect class: named after the product.
    TUID effectClass {};
    bool found = false;
    // The loop does not stop at the first match. With several audio effect classes, each has its
    // name checked and the last one's ID is kept.
    for (int32 i = 0; i < factory->countClasses(); ++i)
    {
        PClassInfo info {};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            expect (std::strcmp (info.name, "Quillon") == 0, "effect class named Quillon");
            // TUID is an array, so it is copied by bytes, and it must be copied because info ends
            // with this pass of the loop.
            std::memcpy (effectClass, info.cid, sizeof (TUID));
            found = true;
        }
    }
    expect (found, "an audio effect class");

    Vst::IComponent* component = nullptr;
    if (! found || factory->createInstance (effectClass, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) != kResultOk
        || component == nullptr)
    {
        std::printf ("FAILED: cannot create the effect\n");
        return 1;
    }

    // The processor is obtained by querying the component, which gives a second reference that
    // needs its own release.
    Vst::IAudioProcessor* processor = nullptr;
    expect (component->initialize (nullptr) == kResultOk, "initialize");
    expect (component->queryInterface (Vst::IAudioProcessor::iid, reinterpret_cast<void**> (&processor)) == kResultOk
                && processor != nullptr,
            "IAudioProcessor");
    if (processor == nullptr)
        return 1;

    namespace render = quillon::render;
    Vst::SpeakerArrangement stereo = Vst::SpeakerArr::kStereo;
    // One variable serves as both one-element arrays. Bus layout and processing setup are settled
    // while the component is still inactive; activation and setProcessing follow.
    expect (processor->setBusArrangements (&stereo, 1, &stereo, 1) == kResultOk, "stereo in, stereo out");
    component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
    component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
    // blockSize is announced as the largest block, and the loop below keeps to it.
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, render::blockSize, 48000.0 };
    expect (processor->setupProcessing (setup) == kResultOk, "setupProcessing");
    expect (component->setActive (true) == kResultOk, "setActive");
    processor->setProcessing (true);

    // The same two arguments as in the VST2 renderer, in the same channel order.
    const auto left = render::makeInput (0x2545F491u);
    const auto right = render::makeInput (0x9E3779B9u);
    std::vector<std::vector<float>> out (2, std::vector<float> (render::frames));
    std::vector<float> inLeft (render::blockSize), inRight (render::blockSize);

    for (int start = 0; start < render::frames; start += render::blockSize)
    {
        // The last block may be short: 1000 frames in blocks of 256 would end with a block of 232.
        const int n = std::min (render::blockSize, render::frames - start);
        // The generated inputs are const, while the bus structure takes plain float pointers, so
        // each block passes through a scratch buffer.
        std::copy_n (left.begin() + start, n, inLeft.begin());
        std::copy_n (right.begin() + start, n, inRight.begin());
        float* inputs[2] = { inLeft.data(), inRight.data() };
        float* outputs[2] = { out[0].data() + start, out[1].data() + start };

        Vst::AudioBusBuffers inBus {}, outBus {};
        inBus.numChannels = 2;
        inBus.channelBuffers32 = inputs;
        outBus.numChannels = 2;
        outBus.channelBuffers32 = outputs;

        // No parameter changes are attached, which leaves the effect at its default settings.
        Vst::ProcessData data {};
        data.processMode = Vst::kRealtime;
        data.symbolicSampleSize = Vst::kSample32;
        data.numSamples = n;
        data.numInputs = 1;
        data.numOutputs = 1;
        data.inputs = &inBus;
        data.outputs = &outBus;
        expect (processor->process (data) == kResultOk, "process");
    }

    // Shutdown mirrors the start: processing stops, the component is deactivated, the processor
    // reference goes, and terminate comes before the component's final release.
    processor->setProcessing (false);
    component->setActive (false);
    processor->release();
    component->terminate();
    component->release();
    factory->release();

    if (! render::writeChannels (argv[2], out))
    {
        std::printf ("FAILED: cannot write %s\n", argv[2]);
        return 1;
    }

    // The output has been written even if checks failed, so a status of 1 can accompany a complete
    // file.
    return failures == 0 ? 0 : 1;
}
