// The VST3 module in a small VST3 host whose audio callback is a real-time section under
// RealtimeSanitizer: the module is loaded through its own factory (ModuleEntry, GetPluginFactory),
// its component and edit controller are created, initialised and connected as hosts do, and the host's
// side here does nothing unsafe in the callback, so every report comes from the module. Three bus
// arrangements, block sizes 1 to 16384 and beyond the cap, a transport whose tempo and signature move
// (Sync follows them), automation of every parameter but Mode through the blocks' parameter changes
// (a gain ramp among them), MIDI controllers through the controller's MIDI mapping (bound or not),
// and states loaded from another thread while audio runs.
//
// JUCE's own locks (the wrapper's callback lock around every block, the parameter listeners' lock
// when a change is announced, the message manager's lock when the edit controller hears of a bound
// controller's change) and the wrapper's allocation on every block are let through by name and
// counted; anything else stops the run. With --notifying-midi the controllers are bound.
//
// Usage: vst3_rtsan_host <module library> [--notifying-midi]

#include "RealtimeSanitizer.h"

#include <dlfcn.h>
#include <unwind.h>

// The runtime's own malloc and free, behind the ones this host puts in front of them.
extern "C" void* ___interceptor_malloc (std::size_t);
extern "C" void ___interceptor_free (void*);

// The interface identifiers are defined in this one file.
#define INIT_CLASS_IID
#include <pluginterfaces/base/ibstream.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivstevents.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstmidicontrollers.h>
#include <pluginterfaces/vst/ivstparameterchanges.h>
#include <pluginterfaces/vst/ivstprocesscontext.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>
#include <vector>

using namespace Steinberg;

// The SDK's interfaces have no virtual destructor: objects here are never deleted through them.
#pragma GCC diagnostic ignored "-Wnon-virtual-dtor"

namespace
{
// Objects of the host's side live as long as the run: reference counting does nothing.
#define QUILLON_HOST_OBJECT(Interface)                                                                    \
    tresult PLUGIN_API queryInterface (const TUID wanted, void** obj) override                           \
    {                                                                                                     \
        if (FUnknownPrivate::iidEqual (wanted, FUnknown::iid) || FUnknownPrivate::iidEqual (wanted, Interface::iid)) \
        {                                                                                                 \
            *obj = this;                                                                                  \
            return kResultOk;                                                                             \
        }                                                                                                 \
        *obj = nullptr;                                                                                   \
        return kNoInterface;                                                                              \
    }                                                                                                     \
    uint32 PLUGIN_API addRef() override { return 1; }                                                     \
    uint32 PLUGIN_API release() override { return 1; }

// A state as a stream of bytes: written by getState, read by setState.
struct MemoryStream final : IBStream
{
    QUILLON_HOST_OBJECT (IBStream)

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto n = static_cast<int32> (std::min<size_t> (static_cast<size_t> (std::max (numBytes, 0)), bytes.size() - position));
        std::memcpy (buffer, bytes.data() + position, static_cast<size_t> (n));
        position += static_cast<size_t> (n);
        if (numBytesRead != nullptr)
            *numBytesRead = n;
        return kResultOk;
    }
    tresult PLUGIN_API write (void* buffer, int32 numBytes, int32* numBytesWritten) override
    {
        const auto* data = static_cast<const char*> (buffer);
        bytes.resize (std::max (bytes.size(), position + static_cast<size_t> (numBytes)));
        std::memcpy (bytes.data() + position, data, static_cast<size_t> (numBytes));
        position += static_cast<size_t> (numBytes);
        if (numBytesWritten != nullptr)
            *numBytesWritten = numBytes;
        return kResultOk;
    }
    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const int64 base = mode == kIBSeekSet ? 0 : (mode == kIBSeekCur ? static_cast<int64> (position) : static_cast<int64> (bytes.size()));
        position = static_cast<size_t> (std::clamp<int64> (base + pos, 0, static_cast<int64> (bytes.size())));
        if (result != nullptr)
            *result = static_cast<int64> (position);
        return kResultOk;
    }
    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos != nullptr)
            *pos = static_cast<int64> (position);
        return kResultOk;
    }

    std::vector<char> bytes;
    size_t position = 0;
};

// One parameter's changes within a block, in fixed storage.
struct ValueQueue final : Vst::IParamValueQueue
{
    QUILLON_HOST_OBJECT (Vst::IParamValueQueue)

    Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    int32 PLUGIN_API getPointCount() override { return count; }
    tresult PLUGIN_API getPoint (int32 index, int32& sampleOffset, Vst::ParamValue& value) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;
        sampleOffset = offsets[index];
        value = values[index];
        return kResultTrue;
    }
    tresult PLUGIN_API addPoint (int32, Vst::ParamValue, int32&) override { return kResultFalse; }

    Vst::ParamID id = 0;
    int32 count = 0;
    int32 offsets[4]{};
    Vst::ParamValue values[4]{};
};

struct ParameterChanges final : Vst::IParameterChanges
{
    QUILLON_HOST_OBJECT (Vst::IParameterChanges)

    int32 PLUGIN_API getParameterCount() override { return count; }
    Vst::IParamValueQueue* PLUGIN_API getParameterData (int32 index) override
    {
        return index >= 0 && index < count ? &queues[index] : nullptr;
    }
    Vst::IParamValueQueue* PLUGIN_API addParameterData (const Vst::ParamID&, int32&) override { return nullptr; }

    void add (Vst::ParamID id, int32 offset, double value)
    {
        for (int32 i = 0; i < count; ++i)
            if (queues[i].id == id && queues[i].count < 4)
            {
                queues[i].offsets[queues[i].count] = offset;
                queues[i].values[queues[i].count++] = value;
                return;
            }
        if (count == 32)
            return;
        auto& q = queues[count++];
        q.id = id;
        q.count = 1;
        q.offsets[0] = offset;
        q.values[0] = value;
    }

    int32 count = 0;
    ValueQueue queues[32];
};

struct EventList final : Vst::IEventList
{
    QUILLON_HOST_OBJECT (Vst::IEventList)

    int32 PLUGIN_API getEventCount() override { return count; }
    tresult PLUGIN_API getEvent (int32 index, Vst::Event& e) override
    {
        if (index < 0 || index >= count)
            return kResultFalse;
        e = events[index];
        return kResultOk;
    }
    tresult PLUGIN_API addEvent (Vst::Event&) override { return kResultFalse; }

    int32 count = 0;
    Vst::Event events[4]{};
};

// JUCE 7.0.5's VST3 wrapper copies each input bus's channel mapping, a std::vector among its
// fields, on every block (ClientBufferMapperData::setUpInputChannels: `const auto mapping =
// map[busIndex]`), which allocates and frees in the audio callback. Nothing on our side avoids it.
// The allocations made directly by the function the copy is inlined into are let through and
// counted; every other allocation is reported. A module that uses the process's libstdc++ reaches
// this host's replacements of the global operator new and delete; a module that carries its own
// libstdc++ keeps its operator new and delete to itself, so there the allocation is recognised in
// malloc and free, by the first frame on the stack outside the module's own operator new and delete.
quillon::realtime::ToleratedFunction allocating;
quillon::realtime::CodeRange moduleAllocator[3];

bool allocationLetThrough (const void* caller)
{
    if (!quillon::realtime::inRealtimeSection || !allocating.code.contains (reinterpret_cast<uintptr_t> (caller)))
        return false;
    allocating.locks.fetch_add (1, std::memory_order_relaxed);
    return true;
}

bool inModuleAllocator (uintptr_t address)
{
    for (const auto& range : moduleAllocator)
        if (range.contains (address))
            return true;
    return false;
}

struct Walk
{
    int frame = 0;
    bool letThrough = false;
};

_Unwind_Reason_Code visitFrame (_Unwind_Context* context, void* arg)
{
    auto& walk = *static_cast<Walk*> (arg);
    const auto address = static_cast<uintptr_t> (_Unwind_GetIP (context));
    // Frame 0 is malloc or free here; the allocator's own frames follow, then its caller.
    if (walk.frame++ == 0 || inModuleAllocator (address))
        return walk.frame < 8 ? _URC_NO_REASON : _URC_END_OF_STACK;
    walk.letThrough = allocating.code.contains (address - 1);
    return _URC_END_OF_STACK;
}

thread_local bool walking = false;

// True for a call of malloc or free that the module's own allocator makes for the tolerated function.
bool moduleAllocationLetThrough()
{
    if (!quillon::realtime::inRealtimeSection || walking || moduleAllocator[0].begin == 0)
        return false;
    walking = true;
    Walk walk;
    _Unwind_Backtrace (visitFrame, &walk);
    walking = false;
    if (walk.letThrough)
        allocating.locks.fetch_add (1, std::memory_order_relaxed);
    return walk.letThrough;
}

int failures = 0;

void expect (bool ok, const char* what)
{
    if (!ok)
    {
        std::printf ("FAILED: %s\n", what);
        ++failures;
    }
}

template <typename Interface>
Interface* query (FUnknown* object)
{
    void* result = nullptr;
    if (object == nullptr || object->queryInterface (Interface::iid, &result) != kResultOk)
        return nullptr;
    return static_cast<Interface*> (result);
}

// The state text with bindings, in the envelope hosts store.
std::vector<char> boundState()
{
    const char text[] = "<Root><idxMidiChannel>0</idxMidiChannel><midiMapGain>21</midiMapGain>"
                        "<midiMapDryWet>22</midiMapDryWet></Root>";
    std::vector<char> bytes (8 + sizeof (text));
    const uint32 tag = 0x21324356, count = sizeof (text) - 1;
    std::memcpy (bytes.data(), &tag, 4);
    std::memcpy (bytes.data() + 4, &count, 4);
    std::memcpy (bytes.data() + 8, text, sizeof (text));
    return bytes;
}

using GetFactory = IPluginFactory* (*) ();
using ModuleEntry = bool (*) (void*);
using ModuleExit = bool (*) ();

constexpr Vst::SpeakerArrangement layouts[][2] = {{Vst::SpeakerArr::kStereo, Vst::SpeakerArr::kStereo},
                                                  {Vst::SpeakerArr::kMono, Vst::SpeakerArr::kStereo},
                                                  {Vst::SpeakerArr::kMono, Vst::SpeakerArr::kMono}};
constexpr int blockSizes[] = {1, 2, 3, 64, 511, 512, 4096, 16384, 20000};
constexpr int longestBlock = 20000;
constexpr double sampleRate = 48000.0;
} // namespace

extern "C" void* malloc (std::size_t size) noexcept
{
    if (!moduleAllocationLetThrough())
        return ___interceptor_malloc (size);
    __rtsan_off();
    void* p = ___interceptor_malloc (size);
    __rtsan_on();
    return p;
}

extern "C" void free (void* p) noexcept
{
    if (!moduleAllocationLetThrough())
        return ___interceptor_free (p);
    __rtsan_off();
    ___interceptor_free (p);
    __rtsan_on();
}

void* operator new (std::size_t size)
{
    const bool letThrough = allocationLetThrough (__builtin_return_address (0));
    if (letThrough)
        __rtsan_off();
    void* p = std::malloc (size == 0 ? 1 : size);
    if (letThrough)
        __rtsan_on();
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

void operator delete (void* p) noexcept
{
    const bool letThrough = allocationLetThrough (__builtin_return_address (0));
    if (letThrough)
        __rtsan_off();
    std::free (p);
    if (letThrough)
        __rtsan_on();
}

void operator delete (void* p, std::size_t) noexcept
{
    const bool letThrough = allocationLetThrough (__builtin_return_address (0));
    if (letThrough)
        __rtsan_off();
    std::free (p);
    if (letThrough)
        __rtsan_on();
}

int main (int argc, char** argv)
{
    __rtsan_init();
    if (argc < 2)
    {
        std::printf ("usage: %s <VST3 module library> [--notifying-midi]\n", argv[0]);
        return 2;
    }
    const bool notifyingMidi = argc > 2 && std::strcmp (argv[2], "--notifying-midi") == 0;

    auto* module = dlopen (argv[1], RTLD_NOW | RTLD_LOCAL);
    auto entry = module != nullptr ? reinterpret_cast<ModuleEntry> (dlsym (module, "ModuleEntry")) : nullptr;
    auto getFactory = module != nullptr ? reinterpret_cast<GetFactory> (dlsym (module, "GetPluginFactory")) : nullptr;
    if (entry == nullptr || getFactory == nullptr || !entry (module))
    {
        std::printf ("FAILED: cannot load %s\n", argv[1]);
        return 1;
    }

    // JUCE's own locks, let through and counted: the VST3 wrapper's callback lock on every block, the
    // parameter listeners' lock when a change is announced on the audio thread, and the message
    // manager's lock, which the edit controller takes (to ask whether it runs on the message thread)
    // when a bound controller's change is announced there.
    const auto* moduleCode = reinterpret_cast<const void*> (getFactory);
    for (const char* function : {"void juce::JuceVST3Component::processAudio<float>(Steinberg::Vst::ProcessData&)",
                                 "juce::AudioProcessorParameter::sendValueChangedMessageToListeners(float)",
                                 "juce::AudioProcessor::getListenerLocked(int) const",
                                 "juce::MessageManager::isThisTheMessageThread() const"})
        if (!quillon::realtime::tolerateLocksIn (moduleCode, function))
        {
            std::printf ("FAILED: %s not found in the module's symbol table\n", function);
            return 1;
        }

    {
        Dl_info info{};
        allocating.name = "void juce::JuceVST3Component::processAudio<float>(Steinberg::Vst::ProcessData&)";
        if (dladdr (moduleCode, &info) != 0 && info.dli_fname != nullptr)
            allocating.code = quillon::realtime::findFunction (info.dli_fname, reinterpret_cast<uintptr_t> (info.dli_fbase),
                                                               allocating.name);
        // The module's own allocator, where it carries one (none of these is found otherwise).
        const char* allocatorNames[] = {"operator new(unsigned long)", "operator delete(void*)",
                                        "operator delete(void*, unsigned long)"};
        for (int i = 0; i < 3 && info.dli_fname != nullptr; ++i)
            moduleAllocator[i] = quillon::realtime::findFunction (info.dli_fname, reinterpret_cast<uintptr_t> (info.dli_fbase),
                                                                  allocatorNames[i]);
        if (allocating.code.begin == 0)
        {
            std::printf ("FAILED: %s not found in the module's symbol table\n", allocating.name);
            return 1;
        }
    }

    IPluginFactory* factory = getFactory();
    TUID effectClass{};
    bool found = false;
    for (int32 i = 0; factory != nullptr && i < factory->countClasses(); ++i)
    {
        PClassInfo info{};
        if (factory->getClassInfo (i, &info) == kResultOk && std::strcmp (info.category, kVstAudioEffectClass) == 0)
        {
            std::memcpy (effectClass, info.cid, sizeof (TUID));
            found = true;
        }
    }
    if (!found)
    {
        std::printf ("FAILED: no audio effect class in the factory\n");
        return 1;
    }

    std::vector<float> in[2], out[2];
    for (int ch = 0; ch < 2; ++ch)
    {
        in[ch].assign (longestBlock, 0.0f);
        out[ch].assign (longestBlock, 0.0f);
    }

    int blocks = 0;
    for (const auto& layout : layouts)
    {
        // The component and its edit controller, created, initialised and connected as hosts do.
        Vst::IComponent* component = nullptr;
        if (factory->createInstance (effectClass, Vst::IComponent::iid, reinterpret_cast<void**> (&component)) != kResultOk ||
            component == nullptr)
        {
            std::printf ("FAILED: cannot create the component\n");
            return 1;
        }
        expect (component->initialize (nullptr) == kResultOk, "component initialize");
        TUID controllerClass{};
        expect (component->getControllerClassId (controllerClass) == kResultOk, "getControllerClassId");
        Vst::IEditController* controller = nullptr;
        if (factory->createInstance (controllerClass, Vst::IEditController::iid, reinterpret_cast<void**> (&controller)) != kResultOk ||
            controller == nullptr)
        {
            std::printf ("FAILED: cannot create the edit controller\n");
            return 1;
        }
        expect (controller->initialize (nullptr) == kResultOk, "controller initialize");
        auto* componentPoint = query<Vst::IConnectionPoint> (component);
        auto* controllerPoint = query<Vst::IConnectionPoint> (controller);
        expect (componentPoint != nullptr && controllerPoint != nullptr, "connection points");
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->connect (controllerPoint);
            controllerPoint->connect (componentPoint);
        }
        auto* mapping = query<Vst::IMidiMapping> (controller);
        expect (mapping != nullptr, "IMidiMapping");

        // Controllers 20..27 on the first channel, as the parameters the controller maps them to.
        Vst::ParamID controllerIds[8]{};
        for (int i = 0; i < 8; ++i)
            if (mapping == nullptr || mapping->getMidiControllerAssignment (0, 0, static_cast<Vst::CtrlNumber> (20 + i), controllerIds[i]) != kResultTrue)
                expect (false, "a parameter for every controller");

        auto* processor = query<Vst::IAudioProcessor> (component);
        if (processor == nullptr)
        {
            std::printf ("FAILED: no IAudioProcessor\n");
            return 1;
        }
        Vst::SpeakerArrangement ins = layout[0], outs = layout[1];
        expect (processor->setBusArrangements (&ins, 1, &outs, 1) == kResultTrue, "bus arrangement");
        component->activateBus (Vst::kAudio, Vst::kInput, 0, true);
        component->activateBus (Vst::kAudio, Vst::kOutput, 0, true);
        component->activateBus (Vst::kEvent, Vst::kInput, 0, true);
        Vst::ProcessSetup setup{Vst::kRealtime, Vst::kSample32, longestBlock, sampleRate};
        expect (processor->setupProcessing (setup) == kResultOk, "setupProcessing");
        expect (component->setActive (true) == kResultOk, "setActive");
        processor->setProcessing (true);

        // Sync mode first, as a host's editor sets it: the delay follows the moving tempo.
        controller->setParamNormalized (2, 1.0);

        // A state of this instance, loaded again and again from another thread while audio runs.
        MemoryStream saved;
        expect (component->getState (&saved) == kResultOk && !saved.bytes.empty(), "getState");
        std::atomic<bool> stop{false};
        auto startLoader = [&]
        {
            return std::thread (
                [&, bytes = saved.bytes]
                {
                    while (!stop.load())
                    {
                        MemoryStream state;
                        state.bytes = bytes;
                        component->setState (&state);
                        std::this_thread::sleep_for (std::chrono::milliseconds (2));
                    }
                });
        };
        std::thread loader = startLoader();

        ParameterChanges changes;
        EventList events;
        float loudest = 0.0f;
        bool outOfRange = false;
        Vst::ProcessContext context{};
        double position = 0.0;
        for (int round = 0; round < 3; ++round)
        {
            for (const int size : blockSizes)
            {
                const double bpm = 60.0 + 15.0 * (blocks % 9);
                context = Vst::ProcessContext{};
                context.state = Vst::ProcessContext::kPlaying | Vst::ProcessContext::kTempoValid |
                                Vst::ProcessContext::kTimeSigValid | Vst::ProcessContext::kProjectTimeMusicValid;
                context.sampleRate = sampleRate;
                context.projectTimeSamples = static_cast<int64> (position);
                context.projectTimeMusic = position / sampleRate * bpm / 60.0;
                context.tempo = bpm;
                context.timeSigNumerator = 4;
                context.timeSigDenominator = blocks % 5 == 0 ? 8 : 4;
                position += size;

                // Host automation: a gain ramp and every other parameter but Mode (whose change
                // notifies the host of DelayTime), then the controllers and a note.
                changes.count = 0;
                changes.add (8, 0, blocks % 2 == 0 ? 1.0 : 0.75);
                for (int p : {0, 1, 3, 4, 5, 6, 7})
                    changes.add (static_cast<Vst::ParamID> (p), 0, static_cast<double> ((blocks + p) % 10) / 9.0);
                for (int i = 0; i < 8; ++i)
                    changes.add (controllerIds[i], (i * 7) % size, static_cast<double> ((blocks * 11 + i) % 128) / 127.0);
                events.count = 1;
                events.events[0] = Vst::Event{};
                events.events[0].type = Vst::Event::kNoteOnEvent;
                events.events[0].sampleOffset = size / 2;
                events.events[0].noteOn.pitch = 60;
                events.events[0].noteOn.velocity = 0.5f;

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < size; ++i)
                        in[ch][static_cast<size_t> (i)] = 0.7f * std::sin (0.003f * static_cast<float> (i + 50 * ch));
                float* inputs[] = {in[0].data(), in[1].data()};
                float* outputs[] = {out[0].data(), out[1].data()};
                Vst::AudioBusBuffers inBus{}, outBus{};
                inBus.numChannels = ins == Vst::SpeakerArr::kMono ? 1 : 2;
                inBus.channelBuffers32 = inputs;
                outBus.numChannels = outs == Vst::SpeakerArr::kMono ? 1 : 2;
                outBus.channelBuffers32 = outputs;

                Vst::ProcessData data{};
                data.processMode = Vst::kRealtime;
                data.symbolicSampleSize = Vst::kSample32;
                data.numSamples = size;
                data.numInputs = 1;
                data.numOutputs = 1;
                data.inputs = &inBus;
                data.outputs = &outBus;
                data.inputParameterChanges = &changes;
                data.inputEvents = &events;
                data.processContext = &context;

                tresult result;
                {
                    quillon::realtime::ScopedRealtime realtime;
                    result = processor->process (data);
                }
                expect (result == kResultOk, "process");
                for (int ch = 0; ch < outBus.numChannels; ++ch)
                    for (int i = 0; i < std::min (size, 16384); ++i)
                    {
                        const float magnitude = std::fabs (out[ch][static_cast<size_t> (i)]);
                        outOfRange = outOfRange || !(magnitude <= 1.0f); // NaN included
                        loudest = std::max (loudest, magnitude);
                    }
                ++blocks;
            }

            // Bindings for the next rounds when asked: bound controllers then notify the host.
            if (notifyingMidi && round == 0)
            {
                stop = true;
                loader.join();
                MemoryStream bound;
                bound.bytes = boundState();
                expect (component->setState (&bound) == kResultOk, "setState with bindings");
                saved.bytes.clear();
                expect (component->getState (&saved) == kResultOk, "getState with bindings");
                stop = false;
                loader = startLoader();
            }
        }

        // The module's own output came back: audible, within +-1 (the host's buses were accepted).
        expect (loudest > 0.01f && !outOfRange, "audible output within +-1");

        stop = true;
        loader.join();
        processor->setProcessing (false);
        component->setActive (false);
        if (componentPoint != nullptr && controllerPoint != nullptr)
        {
            componentPoint->disconnect (controllerPoint);
            controllerPoint->disconnect (componentPoint);
            componentPoint->release();
            controllerPoint->release();
        }
        if (mapping != nullptr)
            mapping->release();
        processor->release();
        controller->terminate();
        controller->release();
        component->terminate();
        component->release();
    }
    factory->release();
    if (auto exit = reinterpret_cast<ModuleExit> (dlsym (module, "ModuleExit")))
        exit();

    std::printf ("%d blocks processed in real-time sections\n", blocks);
    quillon::realtime::printToleratedLocks();
    std::printf ("let through, inside JUCE: %ld allocations and frees by %s\n", allocating.locks.load(), allocating.name);
    // The edit controller hears of automation as the host's own change and returns at once; only a
    // bound controller's change reaches its message-thread check. Without bindings none may; with
    // them, some must.
    const long notifications = quillon::realtime::tolerated[3].locks.load();
    if (notifyingMidi != (notifications > 0))
    {
        std::printf ("FAILED: %ld message-thread checks with%s bindings\n", notifications, notifyingMidi ? "" : "out");
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
