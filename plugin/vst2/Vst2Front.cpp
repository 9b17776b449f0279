// What VST 2.4 hosts see of Quillon. JUCE's VST wrapper is compiled against fst, a free VST2 header
// that gives the opcodes it has not identified placeholder numbers no host ever sends (effSetBypass
// and effGetTailSize among them), so the wrapper alone would never hear a host's bypass or tail-size
// request, and its own calls to the host for those opcodes would reach no host either. Our entry
// point therefore creates JUCE's effect through a host callback of ours and puts a dispatcher of ours
// in front of the wrapper's: both speak the VST 2.4 opcode numbers to the host and the placeholders to
// the wrapper. The dispatcher also answers where the product answers differently from the wrapper
// (canDo, speaker arrangements, vendor version, the pins' names and flags), host parameter changes go
// to the processor directly (see frontSetParameter), and the entry point sets the AEffect fields the
// wrapper fills differently (flags, version).

// fst marks the opcodes it has not identified as deprecated; we name them only to translate them.
#define FST_DONT_DEPRECATE_UNKNOWN 1
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcpp" // fst's notes to its own authors
#endif
#include <aeffectx.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

#include "VovadarIzadAudioProcessor.h"

#include <atomic>
#include <cstring>

#if defined(_WIN32)
#define QUILLON_VST_EXPORT extern "C" __declspec(dllexport)
#else
#define QUILLON_VST_EXPORT extern "C" __attribute__ ((visibility ("default")))
#endif

// JUCE's entry point, renamed at compile time so that ours can take its exported name.
#undef VSTPluginMain
extern "C" AEffect* quillonJuceVstPluginMain (audioMasterCallback audioMaster);

namespace
{
// Opcode numbers of the VST 2.4 interface, as hosts send and receive them.
namespace vst24
{
enum EffectOpcode
{
    effClose = 1,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetVendorVersion = 49,
    effCanDo = 51,
    effGetTailSize = 52,
    effKeysRequired = 57,
    effGetNumMidiInputChannels = 78,
    effGetNumMidiOutputChannels = 79
};

// Flags of a pin (fst names them but leaves them 0).
enum PinFlags
{
    kVstPinIsActive = 1 << 0,
    kVstPinIsStereo = 1 << 1,
    kVstPinUseSpeaker = 1 << 2
};

enum HostOpcode
{
    audioMasterIOChanged = 13,
    audioMasterVendorSpecific = 35,
    audioMasterUpdateDisplay = 42
};
} // namespace vst24

struct OpcodePair
{
    int vst24;
    int fst;
};

// Host -> plug-in: opcodes the wrapper answers correctly once it receives fst's number for them.
constexpr OpcodePair effectOpcodes[] = {
    {vst24::effSetBypass, effSetBypass},
    {vst24::effGetTailSize, effGetTailSize},
    {vst24::effKeysRequired, effKeysRequired},
    {vst24::effGetNumMidiInputChannels, effGetNumMidiInputChannels},
    {vst24::effGetNumMidiOutputChannels, effGetNumMidiOutputChannels},
};

// Plug-in -> host: what the wrapper sends under fst's numbers.
constexpr OpcodePair hostOpcodes[] = {
    {vst24::audioMasterIOChanged, audioMasterIOChanged},
    {vst24::audioMasterVendorSpecific, audioMasterVendorSpecific},
    {vst24::audioMasterUpdateDisplay, audioMasterUpdateDisplay},
};

// fst's numbers agree with VST 2.4 wherever fst has identified an opcode; these are the ones the
// front relies on without translating.
static_assert (effGetChunk == 23 && effSetChunk == 24 && effGetPlugCategory == 35 && effGetEffectName == 45 &&
                   effGetVendorString == 47 && effGetProductString == 48 && effGetVendorVersion == 49 &&
                   effCanDo == 51 && effGetVstVersion == 58 && effSetSpeakerArrangement == 42 &&
                   audioMasterVersion == 1 && audioMasterGetTime == 7 && audioMasterAutomate == 0 &&
                   audioMasterBeginEdit == 43 && audioMasterEndEdit == 44,
               "fst no longer numbers these opcodes as VST 2.4 does");

//==============================================================================
// canDo answers, for exactly these texts; any other text answers 0.
struct CanDoAnswer
{
    const char* text;
    VstIntPtr answer;
};

constexpr VstIntPtr midiInAnswer = JucePlugin_WantsMidiInput ? 1 : -1;
constexpr VstIntPtr midiOutAnswer = JucePlugin_ProducesMidiOutput ? 1 : -1;

constexpr CanDoAnswer canDoAnswers[] = {
    {"receiveVstEvents", midiInAnswer},
    {"receiveVstMidiEvent", midiInAnswer},
    {"receiveVstMidiEvents", midiInAnswer},
    {"sendVstEvents", midiOutAnswer},
    {"sendVstMidiEvent", midiOutAnswer},
    {"sendVstMidiEvents", midiOutAnswer},
    {"receiveVstTimeInfo", 1},
    {"conformsToWindowRules", 1},
    {"bypass", 1},
    // Asks hosts to open and close the plug-in on their user-interface thread.
    {"openCloseAnyThread", -1},
};

VstIntPtr canDo (const char* text)
{
    if (text == nullptr)
        return 0;

    for (const auto& row : canDoAnswers)
        if (std::strcmp (text, row.text) == 0)
            return row.answer;

    return 0;
}

//==============================================================================
// The channel configurations (inputs, outputs) the product accepts: only the counts are compared.
constexpr short channelConfigurations[][2] = {JucePlugin_PreferredChannelConfigurations};

bool isAcceptedLayout (int inputs, int outputs)
{
    for (const auto& config : channelConfigurations)
        if (config[0] == inputs && config[1] == outputs)
            return true;

    return false;
}

// An arrangement the wrapper reads as exactly `numChannels` mono or stereo channels, whatever type a
// host put in its own.
struct PlainArrangement
{
    explicit PlainArrangement (int numChannels)
    {
        std::memset (storage, 0, sizeof (storage));
        auto& arrangement = get();
        arrangement.type = numChannels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
        arrangement.numChannels = numChannels;
    }

    VstSpeakerArrangement& get() { return *reinterpret_cast<VstSpeakerArrangement*> (storage); }

    alignas (VstSpeakerArrangement) unsigned char storage[sizeof (VstSpeakerArrangement) +
                                                          2 * sizeof (VstSpeakerProperties)];
};

//==============================================================================
// The wrapper's dispatcher, the same function for every instance.
std::atomic<AEffectDispatcherProc> wrapperDispatcher{nullptr};

VstIntPtr VSTCALLBACK frontDispatcher (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt);

// Which host callback belongs to which effect, for translating the wrapper's calls to its host. Read
// on the audio thread (the wrapper asks the host for the time every block), so a fixed table of
// atomics; registration and removal happen on the host's main thread.
struct HostSlot
{
    std::atomic<AEffect*> effect{nullptr};
    std::atomic<audioMasterCallback> host{nullptr};
    std::atomic<VovadarIzadAudioProcessor*> processor{nullptr};
};

// An instance's slot is the first free one when it is created, so a lookup only walks as many slots
// as instances have been alive at once; the size only bounds how many can exist in one process.
constexpr int maxInstances = 4096;
HostSlot hostSlots[maxInstances];

// The host of the effect being created: the wrapper asks it for its version before the effect exists.
thread_local audioMasterCallback hostBeingCreated = nullptr;

audioMasterCallback hostFor (AEffect* effect)
{
    if (effect != nullptr)
        for (auto& slot : hostSlots)
            if (slot.effect.load (std::memory_order_acquire) == effect)
                return slot.host.load (std::memory_order_acquire);

    return hostBeingCreated;
}

VovadarIzadAudioProcessor* processorFor (AEffect* effect)
{
    if (effect != nullptr)
        for (auto& slot : hostSlots)
            if (slot.effect.load (std::memory_order_acquire) == effect)
                return slot.processor.load (std::memory_order_acquire);

    return nullptr;
}

bool registerHost (AEffect* effect, audioMasterCallback host, VovadarIzadAudioProcessor* processor)
{
    // Until the host is stored, only this thread (still inside VSTPluginMain) can ask for it.
    for (auto& slot : hostSlots)
    {
        AEffect* expected = nullptr;

        if (slot.effect.compare_exchange_strong (expected, effect, std::memory_order_acq_rel))
        {
            slot.processor.store (processor, std::memory_order_release);
            slot.host.store (host, std::memory_order_release);
            return true;
        }
    }

    return false;
}

void forgetHost (AEffect* effect)
{
    for (auto& slot : hostSlots)
    {
        AEffect* expected = effect;
        slot.effect.compare_exchange_strong (expected, nullptr, std::memory_order_acq_rel);
    }
}

VstIntPtr VSTCALLBACK hostTrampoline (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    auto host = hostFor (effect);

    if (host == nullptr)
        return 0;

    for (const auto& pair : hostOpcodes)
        if (opcode == pair.fst)
            return host (effect, pair.vst24, index, value, ptr, opt);

    return host (effect, opcode, index, value, ptr, opt);
}

// The wrapper's setParameter, the same function for every instance.
std::atomic<AEffectSetParameterProc> wrapperSetParameter{nullptr};

// A host's parameter change goes to the processor directly. Through the wrapper, the change would be
// sent back to the host as automation of the same parameter, and the notification the processor
// itself sends while applying it (Mode re-applies DelayTime and reports parameter 0) would be the one
// the wrapper swallows as that echo: the host would never hear of DelayTime.
void VSTCALLBACK frontSetParameter (AEffect* effect, int index, float value)
{
    auto* processor = processorFor (effect);

    if (processor != nullptr && index >= 0 && index < processor->getNumParameters())
    {
        processor->setParameter (index, value);
        return;
    }

    if (const auto wrapper = wrapperSetParameter.load (std::memory_order_acquire))
        wrapper (effect, index, value);
}

VstIntPtr VSTCALLBACK frontDispatcher (AEffect* effect, int opcode, int index, VstIntPtr value, void* ptr, float opt)
{
    const auto wrapper = wrapperDispatcher.load (std::memory_order_acquire);

    switch (opcode)
    {
    case vst24::effCanDo:
        return canDo (static_cast<const char*> (ptr));

    case vst24::effGetVendorVersion:
        return JucePlugin_VSTChunkStructureVersion;

    case vst24::effSetSpeakerArrangement:
    {
        const auto* in = reinterpret_cast<const VstSpeakerArrangement*> (value);
        const auto* out = static_cast<const VstSpeakerArrangement*> (ptr);

        if (in == nullptr || out == nullptr || !isAcceptedLayout (in->numChannels, out->numChannels))
            return 0;

        PlainArrangement plainIn (in->numChannels), plainOut (out->numChannels);
        return wrapper (effect, effSetSpeakerArrangement, index, reinterpret_cast<VstIntPtr> (&plainIn.get()),
                        &plainOut.get(), opt);
    }

    case vst24::effGetInputProperties:
    case vst24::effGetOutputProperties:
    {
        // The wrapper says which pins exist and fills in the bus's arrangement; the names and the
        // stereo-pair flag are the processor's ("1", "2", every pin part of a pair), where the
        // wrapper would name them "Input 0" and flag only even pins (and under fst, no flag at all).
        const auto result = wrapper (effect, opcode, index, value, ptr, opt);
        auto* processor = processorFor (effect);

        if (result != 0 && ptr != nullptr && processor != nullptr)
        {
            const bool input = opcode == vst24::effGetInputProperties;
            auto& pin = *static_cast<VstPinProperties*> (ptr);
            const auto name = input ? processor->getInputChannelName (index) : processor->getOutputChannelName (index);
            const bool pair = input ? processor->isInputChannelStereoPair (index)
                                    : processor->isOutputChannelStereoPair (index);
            name.copyToUTF8 (pin.label, sizeof (pin.label));
            name.copyToUTF8 (pin.shortLabel, sizeof (pin.shortLabel));
            pin.flags = vst24::kVstPinIsActive | vst24::kVstPinUseSpeaker | (pair ? vst24::kVstPinIsStereo : 0);
        }

        return result;
    }

    case vst24::effClose:
    {
        // The wrapper deletes itself (and the AEffect) here.
        const auto result = wrapper (effect, opcode, index, value, ptr, opt);
        forgetHost (effect);
        return result;
    }

    default:
        break;
    }

    for (const auto& pair : effectOpcodes)
        if (opcode == pair.vst24)
            return wrapper (effect, pair.fst, index, value, ptr, opt);

    return wrapper (effect, opcode, index, value, ptr, opt);
}
} // namespace

QUILLON_VST_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster);

QUILLON_VST_EXPORT AEffect* VSTPluginMain (audioMasterCallback audioMaster)
{
    if (audioMaster == nullptr)
        return nullptr;

    // The wrapper asks the host for its VST version first and creates no effect if the answer is 0.
    hostBeingCreated = audioMaster;
    auto* effect = quillonJuceVstPluginMain (hostTrampoline);
    hostBeingCreated = nullptr;

    if (effect == nullptr)
        return nullptr;

    // The wrapper has just constructed its processor on this thread.
    auto* processor = VovadarIzadAudioProcessor::lastConstructedOnThisThread();

    if (!registerHost (effect, audioMaster, processor))
    {
        // More instances than the table holds: this one cannot reach its host through the trampoline.
        effect->dispatcher (effect, effClose, 0, 0, nullptr, 0.0f);
        return nullptr;
    }

    wrapperDispatcher.store (effect->dispatcher, std::memory_order_release);
    effect->dispatcher = frontDispatcher;
    wrapperSetParameter.store (effect->setParameter, std::memory_order_release);
    effect->setParameter = frontSetParameter;

    // The wrapper adds "no sound in stop" for a zero tail and stores the hexadecimal version code.
    effect->flags = effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks;
    effect->version = JucePlugin_VSTChunkStructureVersion;
    return effect;
}
