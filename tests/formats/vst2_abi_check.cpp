// VST2 ABI check: loads the built VST2 module the way a VST 2.4 host does, calls VSTPluginMain with a
// host callback of its own and checks what the host sees, by the VST 2.4 opcode numbers.
//
// Usage: vst2_abi_check <path to the VST2 module> [--editor [--scale S] [CAPTURE_DIR]]
//
// With --editor (needs a display) it also opens the editor through the editor opcodes in a window of
// its own at the top-left corner of the screen and, on X11, drags the feedback knob with the X
// server's XTEST pointer to see the gesture reach the host. With a CAPTURE_DIR it writes
// CAPTURE_DIR/open once the editor shows and keeps it open (idling it) until CAPTURE_DIR/captured
// exists, so that a script can take a screenshot.
//
// The host window follows the size effEditGetRect gives once the editor is open, as hosts do, and
// that size must be S (default 1) times the editor's 620 x 305. On Windows the program declares
// itself aware of each monitor's DPI, as current hosts do, so that the plug-in sees the display's
// DPI on the window it is given (under Wine: the LogPixels setting of the prefix).
//
// Plain C++ with no test framework, so that the same checks can run as a Windows program: only
// openModule() and the editor window know the platform.

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Vst2Interface.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dlfcn.h>
#endif

namespace
{
//==============================================================================
// Opcode numbers of the VST 2.4 interface.
enum Opcode : std::int32_t
{
    effOpen = 0,
    effClose = 1,
    effSetSampleRate = 10,
    effSetBlockSize = 11,
    effMainsChanged = 12,
    effEditGetRect = 13,
    effEditOpen = 14,
    effEditClose = 15,
    effEditIdle = 19,
    effGetChunk = 23,
    effSetChunk = 24,
    effGetInputProperties = 33,
    effGetOutputProperties = 34,
    effGetPlugCategory = 35,
    effSetSpeakerArrangement = 42,
    effSetBypass = 44,
    effGetEffectName = 45,
    effGetVendorString = 47,
    effGetProductString = 48,
    effGetVendorVersion = 49,
    effCanDo = 51,
    effGetTailSize = 52,
    effGetVstVersion = 58,
    effGetSpeakerArrangement = 69,

    audioMasterAutomate = 0,
    audioMasterVersion = 1,
    audioMasterBeginEdit = 43,
    audioMasterEndEdit = 44,
    audioMasterGetInputSpeakerArrangement = 49 // the highest host opcode of VST 2.4
};

constexpr std::int32_t fourCC (const char (&c)[5])
{
    return (std::int32_t (std::uint8_t (c[0])) << 24) | (std::int32_t (std::uint8_t (c[1])) << 16) |
           (std::int32_t (std::uint8_t (c[2])) << 8) | std::int32_t (std::uint8_t (c[3]));
}

constexpr std::int32_t effFlagsHasEditor = 1 << 0;
constexpr std::int32_t effFlagsCanReplacing = 1 << 4;
constexpr std::int32_t effFlagsProgramChunks = 1 << 5;
constexpr std::int32_t kVstPinIsActive = 1 << 0;
constexpr std::int32_t kVstPinIsStereo = 1 << 1;
constexpr std::int32_t kVstPinUseSpeaker = 1 << 2;
constexpr std::int32_t kSpeakerArrUserDefined = -2;
constexpr std::int32_t kSpeakerArrMono = 0;
constexpr std::int32_t kSpeakerArrStereo = 1;

//==============================================================================
int failures = 0;

void check (bool ok, const std::string& what)
{
    if (!ok)
    {
        ++failures;
        std::printf ("FAILED: %s\n", what.c_str());
    }
}

template <typename A, typename B> void checkEqual (const A& actual, const B& expected, const std::string& what)
{
    const bool ok = actual == expected;
    check (ok, what + " (got " + std::to_string (actual) + ", expected " + std::to_string (expected) + ")");
}

//==============================================================================
// The only platform-specific part: load the module and find its entry point.
EntryPoint openModule (const char* path)
{
#if defined(_WIN32)
    auto module = LoadLibraryA (path);
    if (module == nullptr)
        return nullptr;
    return reinterpret_cast<EntryPoint> (reinterpret_cast<void*> (GetProcAddress (module, "VSTPluginMain")));
#else
    auto* module = dlopen (path, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::printf ("dlopen: %s\n", dlerror());
        return nullptr;
    }
    return reinterpret_cast<EntryPoint> (dlsym (module, "VSTPluginMain"));
#endif
}

//==============================================================================
// Our host: a VST 2.4 host that answers the version query and records every opcode it is sent.
// The plug-in may call it from its own message thread (JUCE runs one on Linux while the host is
// not inside the dispatcher), hence the lock.
struct HostCall
{
    std::int32_t opcode, index;
    float opt;
};

std::intptr_t hostVersionAnswer = 2400;
std::mutex hostCallsLock;
std::vector<HostCall> hostCalls;

std::intptr_t host (Effect*, std::int32_t opcode, std::int32_t index, std::intptr_t, void*, float opt)
{
    {
        std::lock_guard<std::mutex> lock (hostCallsLock);
        hostCalls.push_back ({opcode, index, opt});
    }
    return opcode == audioMasterVersion ? hostVersionAnswer : 0;
}

std::vector<HostCall> takeHostCalls()
{
    std::lock_guard<std::mutex> lock (hostCallsLock);
    std::vector<HostCall> calls;
    calls.swap (hostCalls);
    return calls;
}

std::intptr_t dispatch (Effect* e, std::int32_t opcode, std::int32_t index = 0, std::intptr_t value = 0,
                        void* ptr = nullptr, float opt = 0.0f)
{
    return e->dispatcher (e, opcode, index, value, ptr, opt);
}

std::string textOf (Effect* e, std::int32_t opcode)
{
    char buffer[256] = {};
    dispatch (e, opcode, 0, 0, buffer);
    return buffer;
}

std::vector<std::uint8_t> chunkOf (Effect* e, bool programOnly)
{
    void* data = nullptr;
    const auto size = dispatch (e, effGetChunk, programOnly ? 1 : 0, 0, &data);
    if (data == nullptr || size <= 0)
        return {};
    const auto* bytes = static_cast<const std::uint8_t*> (data);
    return {bytes, bytes + size};
}

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;

void prepare (Effect* e)
{
    dispatch (e, effOpen);
    dispatch (e, effSetSampleRate, 0, 0, nullptr, float (sampleRate));
    dispatch (e, effSetBlockSize, 0, blockSize);
    dispatch (e, effMainsChanged, 0, 1);
}

// One stereo block through processReplacing, with separate input and output buffers as hosts give.
std::vector<float> processStereo (Effect* e, const std::vector<float>& input)
{
    std::vector<float> inL (input), inR (input), outL (input.size(), 7.0f), outR (input.size(), 7.0f);
    float* ins[] = {inL.data(), inR.data()};
    float* outs[] = {outL.data(), outR.data()};
    e->processReplacing (e, ins, outs, std::int32_t (input.size()));
    outL.insert (outL.end(), outR.begin(), outR.end());
    return outL;
}

std::vector<float> silence()
{
    return std::vector<float> (blockSize, 0.0f);
}

//==============================================================================
void checkNoEffectWithoutHostVersion (EntryPoint entry)
{
    hostVersionAnswer = 0;
    check (entry (host) == nullptr, "a host answering 0 to audioMasterVersion gets no effect");
    hostVersionAnswer = 2400;
}

void checkFields (Effect* e)
{
    checkEqual (e->magic, fourCC ("VstP"), "magic");
    checkEqual (e->uniqueID, fourCC ("MfQl"), "uniqueID");
    checkEqual (e->version, 110, "version");
    checkEqual (e->numInputs, 2, "numInputs");
    checkEqual (e->numOutputs, 2, "numOutputs");
    checkEqual (e->numPrograms, 1, "numPrograms");
    checkEqual (e->numParams, 9, "numParams");
    checkEqual (e->initialDelay, 0, "initialDelay");
    // Exactly these: no synth, no double replacing, no "no sound in stop".
    checkEqual (e->flags, effFlagsHasEditor | effFlagsCanReplacing | effFlagsProgramChunks, "flags");
    check (e->processReplacing != nullptr, "processReplacing is set");
}

void checkQueries (Effect* e)
{
    struct TextQuery
    {
        std::int32_t opcode;
        const char* name;
        const char* expected;
    };

    const TextQuery texts[] = {
        {effGetEffectName, "effGetEffectName", "Quillon"},
        {effGetProductString, "effGetProductString", "Quillon"},
        {effGetVendorString, "effGetVendorString", "Marrowfield"},
    };

    for (const auto& q : texts)
        check (textOf (e, q.opcode) == q.expected, std::string (q.name) + " gives \"" + q.expected + "\"");

    struct NumberQuery
    {
        std::int32_t opcode;
        const char* name;
        std::intptr_t expected;
    };

    const NumberQuery numbers[] = {
        {effGetVendorVersion, "effGetVendorVersion", 110},
        {effGetVstVersion, "effGetVstVersion", 2400},
        {effGetPlugCategory, "effGetPlugCategory (kPlugCategEffect)", 1},
        {effGetTailSize, "effGetTailSize", 0},
    };

    for (const auto& q : numbers)
        checkEqual (dispatch (e, q.opcode), q.expected, q.name);
}

void checkCanDo (Effect* e)
{
    struct Row
    {
        const char* text;
        std::intptr_t answer;
    };

    const Row rows[] = {
        {"receiveVstEvents", 1},
        {"receiveVstMidiEvent", 1},
        {"receiveVstMidiEvents", 1},
        {"sendVstEvents", -1},
        {"sendVstMidiEvent", -1},
        {"sendVstMidiEvents", -1},
        {"receiveVstTimeInfo", 1},
        {"conformsToWindowRules", 1},
        {"bypass", 1},
        {"openCloseAnyThread", -1},
        // Anything else, including texts other products answer.
        {"", 0},
        {"supportsViewDpiScaling", 0},
        {"hasCockosExtensions", 0},
        {"MPE", 0},
        {"sizeWindow", 0},
        {"Bypass", 0},
        {"receiveVstEvents ", 0},
    };

    for (const auto& row : rows)
        checkEqual (dispatch (e, effCanDo, 0, 0, const_cast<char*> (row.text)), row.answer,
                    std::string ("canDo \"") + row.text + "\"");
}

struct Layout
{
    int ins, outs;
};

Layout currentLayout (Effect* e)
{
    SpeakerArrangement* in = nullptr;
    SpeakerArrangement* out = nullptr;
    dispatch (e, effGetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t> (&in), &out);
    if (in == nullptr || out == nullptr)
        return {-1, -1};
    return {in->numChannels, out->numChannels};
}

SpeakerArrangement arrangement (std::int32_t type, int channels)
{
    SpeakerArrangement a{};
    a.type = type;
    a.numChannels = channels;
    return a;
}

std::int32_t plainType (int channels)
{
    return channels == 1 ? kSpeakerArrMono : kSpeakerArrStereo;
}

void checkSpeakerArrangements (Effect* e)
{
    struct Row
    {
        int ins, outs;
        bool accepted;
    };

    // In order: each refusal leaves the previously accepted layout in place.
    const Row rows[] = {
        {1, 1, true},  {2, 1, false}, {1, 2, true},  {2, 2, true}, {2, 1, false},
        {0, 2, false}, {2, 0, false}, {6, 6, false}, {1, 1, true}, {2, 2, true},
    };

    for (const bool userDefined : {false, true})
    {
        for (const auto& row : rows)
        {
            const auto before = currentLayout (e);
            auto in = arrangement (userDefined ? kSpeakerArrUserDefined : plainType (row.ins), row.ins);
            auto out = arrangement (userDefined ? kSpeakerArrUserDefined : plainType (row.outs), row.outs);
            const auto answer = dispatch (e, effSetSpeakerArrangement, 0, reinterpret_cast<std::intptr_t> (&in), &out);

            const auto name = std::to_string (row.ins) + " in " + std::to_string (row.outs) + " out" +
                              (userDefined ? " (user-defined type)" : "");
            checkEqual (answer, row.accepted ? 1 : 0, "setSpeakerArrangement " + name);

            const auto after = currentLayout (e);
            const auto expected = row.accepted ? Layout{row.ins, row.outs} : before;
            check (after.ins == expected.ins && after.outs == expected.outs, "channel counts after " + name + ": " +
                                                                                 std::to_string (after.ins) + "/" +
                                                                                 std::to_string (after.outs));
        }
    }
}

// In the stereo configuration: two active input and output pins named "1" and "2", each part of a
// stereo pair.
void checkPins (Effect* e)
{
    struct Row
    {
        std::int32_t opcode;
        int index;
        std::intptr_t exists;
        const char* name;
    };

    const Row rows[] = {
        {effGetInputProperties, 0, 1, "1"},  {effGetInputProperties, 1, 1, "2"},
        {effGetInputProperties, 2, 0, ""},   {effGetOutputProperties, 0, 1, "1"},
        {effGetOutputProperties, 1, 1, "2"}, {effGetOutputProperties, 2, 0, ""},
    };

    for (const auto& row : rows)
    {
        PinProperties pin{};
        const auto name = std::string (row.opcode == effGetInputProperties ? "input" : "output") + " pin " +
                          std::to_string (row.index);
        checkEqual (dispatch (e, row.opcode, row.index, 0, &pin), row.exists, name + " exists");
        if (row.exists != 0)
        {
            checkEqual (pin.flags, kVstPinIsActive | kVstPinUseSpeaker | kVstPinIsStereo, name + " flags");
            checkEqual (pin.arrangementType, kSpeakerArrStereo, name + " arrangement");
            check (std::string (pin.label) == row.name, name + " label \"" + row.name + "\", got \"" + pin.label + "\"");
            check (std::string (pin.shortLabel, strnlen (pin.shortLabel, sizeof (pin.shortLabel))) == row.name,
                   name + " short label \"" + row.name + "\"");
        }
    }
}

// What the host hears of parameter changes: nothing for its own changes (no echo), and DelayTime
// (parameter 0, with its unchanged value) when a change of Mode re-applies it.
void checkAutomation (EntryPoint entry)
{
    auto* e = entry (host);
    prepare (e);
    e->setParameter (e, 0, 0.25f);

    struct Row
    {
        const char* what;
        std::int32_t index;
        float value;
        std::vector<std::int32_t> reported; // indices the host must hear of, in order
    };
    const Row rows[] = {
        {"DelayTime set by the host", 0, 0.75f, {}},
        {"Gain set by the host", 8, 0.5f, {}},
        {"Mode set to Short by the host", 2, 0.0f, {0}},
        {"Mode set to Sync by the host", 2, 1.0f, {0}},
        {"Mode set to its own value again", 2, 1.0f, {0}},
    };

    for (const auto& row : rows)
    {
        takeHostCalls();
        e->setParameter (e, row.index, row.value);
        std::vector<HostCall> automations;
        for (const auto& call : takeHostCalls())
            if (call.opcode == audioMasterAutomate)
                automations.push_back (call);
        checkEqual (automations.size(), row.reported.size(), std::string (row.what) + ": number of audioMasterAutomate");
        for (size_t i = 0; i < automations.size() && i < row.reported.size(); ++i)
        {
            checkEqual (automations[i].index, row.reported[i], std::string (row.what) + ": automated parameter");
            checkEqual (automations[i].opt, e->getParameter (e, row.reported[i]),
                        std::string (row.what) + ": automated value is the parameter's value");
        }
        checkEqual (e->getParameter (e, row.index), row.value, std::string (row.what) + ": value stored");
    }
    checkEqual (e->getParameter (e, 0), 0.75f, "DelayTime keeps its value through the Mode changes");

    dispatch (e, effClose);
}

void checkChunks (EntryPoint entry)
{
    auto* a = entry (host);
    auto* b = entry (host);
    dispatch (a, effOpen);
    dispatch (b, effOpen);

    const auto bank = chunkOf (a, false);
    const auto program = chunkOf (a, true);
    check (bank == program, "bank chunk and program chunk are the same bytes");

    // The state envelope: tag "VC2!" (0x21324356 little-endian), the text size, the text, a zero.
    const std::string expectedDocument =
        "<Root><LowPass>0</LowPass><HighPass>0</HighPass><DelayTime>0</DelayTime>"
        "<DelayFeedback>0.5</DelayFeedback><Balance>0.5</Balance><PingPong>0</PingPong><DryWet>0.5</DryWet>"
        "<Gain>0.9</Gain><Mode>0.33</Mode><idxMidiChannel>0</idxMidiChannel><midiMapLowPass>-1</midiMapLowPass>"
        "<midiMapHighPass>-1</midiMapHighPass><midiMapDelayTime>-1</midiMapDelayTime>"
        "<midiMapDelayFeedback>-1</midiMapDelayFeedback><midiMapBalance>-1</midiMapBalance>"
        "<midiMapPingPong>-1</midiMapPingPong><midiMapDryWet>-1</midiMapDryWet><midiMapGain>-1</midiMapGain>"
        "<midiMapMode>-1</midiMapMode><idxGUI>0</idxGUI></Root>";

    check (bank.size() > 8, "chunk longer than its header");
    if (bank.size() > 8)
    {
        const std::uint8_t tag[] = {0x56, 0x43, 0x32, 0x21};
        check (std::memcmp (bank.data(), tag, 4) == 0, "chunk starts with the envelope tag 0x21324356");
        const auto count = std::uint32_t (bank[4]) | (std::uint32_t (bank[5]) << 8) | (std::uint32_t (bank[6]) << 16) |
                           (std::uint32_t (bank[7]) << 24);
        checkEqual (std::size_t (count), expectedDocument.size(), "envelope text size");
        checkEqual (bank.size(), 8 + expectedDocument.size() + 1, "chunk size: header, text, zero byte");
        const std::string text (bank.begin() + 8, bank.begin() + 8 + std::min<std::size_t> (count, bank.size() - 8));
        check (text == expectedDocument, "a fresh instance's chunk holds the default state document, got " + text);
        check (bank.back() == 0, "the text ends with a zero byte");
    }

    // Round trip through both kinds of chunk: a changed value travels into another instance.
    struct Row
    {
        bool programChunk;
        int index;
        float value;
    };
    const Row rows[] = {{false, 1, 0.25f}, {true, 7, 0.75f}};

    for (const auto& row : rows)
    {
        a->setParameter (a, row.index, row.value);
        const auto saved = chunkOf (a, row.programChunk);
        dispatch (b, effSetChunk, row.programChunk ? 1 : 0, std::intptr_t (saved.size()),
                  const_cast<std::uint8_t*> (saved.data()));
        const auto kind = std::string (row.programChunk ? "program" : "bank");
        checkEqual (b->getParameter (b, row.index), row.value,
                    kind + " chunk carries parameter " + std::to_string (row.index));
        check (chunkOf (b, row.programChunk) == saved, kind + " chunk reads back byte for byte after loading it");
    }

    dispatch (a, effClose);
    dispatch (b, effClose);
}

// Bypass by opcode 44 passes the input through and leaves the delay line as it was: an instance
// bypassed for some blocks continues exactly like one that was not called during them, including
// the echo of an impulse sent before the bypass, at the delay time. processReplacing makes the echo.
void checkBypassAndEcho (EntryPoint entry)
{
    auto* bypassed = entry (host);
    auto* reference = entry (host);

    for (auto* e : {bypassed, reference})
    {
        prepare (e);
        // Medium range (0.1 s to 1 s), the shortest delay: 0.1 s = 4800 samples; feedback 50 %.
        e->setParameter (e, 2, 0.33f);
        e->setParameter (e, 0, 0.0f);
        // The delay glides from its start value to the target; ten seconds settle it.
        for (int i = 0; i < int (10 * sampleRate) / blockSize; ++i)
            processStereo (e, silence());
    }

    // The impulse, then normal processing up to 4096 samples after it, then 4 bypassed blocks over
    // the time the echo would come back, then normal processing again. The reference instance is
    // simply not called during the bypassed blocks. Samples are counted from the impulse, bypassed
    // blocks not counted.
    constexpr int blocksBeforeBypass = 8, bypassedBlocks = 4, totalBlocks = 16;
    bool identical = true;
    float loudest = 0.0f;
    int loudestAt = -1;

    auto processBoth = [&] (int block, const std::vector<float>& input)
    {
        const auto outA = processStereo (bypassed, input);
        const auto outB = processStereo (reference, input);
        identical = identical && outA == outB;
        for (int i = 0; i < blockSize; ++i)
        {
            if (block > 0 && std::fabs (outA[size_t (i)]) > loudest)
            {
                loudest = std::fabs (outA[size_t (i)]);
                loudestAt = block * blockSize + i;
            }
        }
    };

    auto impulse = silence();
    impulse[0] = 1.0f;
    processBoth (0, impulse);
    for (int block = 1; block < blocksBeforeBypass; ++block)
        processBoth (block, silence());
    check (identical && loudest == 0.0f, "both instances run alike and no echo before 4096 samples");

    checkEqual (dispatch (bypassed, effSetBypass, 0, 1), 1, "effSetBypass(1) by opcode 44");

    std::vector<float> ramp (blockSize);
    for (int i = 0; i < blockSize; ++i)
        ramp[size_t (i)] = 0.9f * std::sin (0.05f * float (i));

    bool passedThrough = true;
    for (int block = 0; block < bypassedBlocks; ++block)
    {
        const auto out = processStereo (bypassed, ramp);
        for (int i = 0; i < blockSize; ++i)
            passedThrough =
                passedThrough && out[size_t (i)] == ramp[size_t (i)] && out[size_t (blockSize + i)] == ramp[size_t (i)];
    }
    check (passedThrough, "bypassed output equals the input sample for sample (over the time of the echo)");

    checkEqual (dispatch (bypassed, effSetBypass, 0, 0), 1, "effSetBypass(0) by opcode 44");

    for (int block = blocksBeforeBypass; block < totalBlocks; ++block)
        processBoth (block, silence());

    check (identical, "after the bypass the instance continues exactly like one that was never bypassed");
    check (loudest > 0.1f,
           "the impulse sent before the bypass echoes after it (loudest " + std::to_string (loudest) + ")");
    check (std::abs (loudestAt - 4800) <= 20,
           "the echo comes back 0.1 s (4800 samples) after the impulse, got " + std::to_string (loudestAt));

    dispatch (bypassed, effClose);
    dispatch (reference, effClose);
}

std::vector<HostCall> allHostCalls;

void checkHostOpcodes()
{
    for (const auto& call : allHostCalls)
        check (call.opcode >= 0 && call.opcode <= audioMasterGetInputSpeakerArrangement,
               "the plug-in sent its host a VST 2.4 opcode, got " + std::to_string (call.opcode));
}

//==============================================================================
// The editor in a window of our own, placed at the screen's top-left corner without a frame.
constexpr int editorWidth = 620, editorHeight = 305;

struct EditorRect
{
    std::int16_t top, left, bottom, right;
};

#if defined(_WIN32)
// Per-monitor DPI awareness (version 2) for the whole process, before its first window, as current
// hosts declare it; Windows before 10 (1703) knows only the system-wide awareness. A window then
// reports its display's DPI (GetDpiForWindow) instead of 96.
void declareDpiAware()
{
    using SetContext = BOOL (WINAPI*) (HANDLE);
    const auto user32 = GetModuleHandleA ("user32.dll");
    const auto setContext = reinterpret_cast<SetContext> (
        reinterpret_cast<void*> (GetProcAddress (user32, "SetProcessDpiAwarenessContext")));
    const auto perMonitorAwareV2 = reinterpret_cast<HANDLE> (static_cast<std::intptr_t> (-4));
    if (setContext == nullptr || !setContext (perMonitorAwareV2))
        SetProcessDPIAware();
}

class EditorWindow
{
public:
    EditorWindow (int width, int height)
    {
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = DefWindowProcA;
        windowClass.hInstance = GetModuleHandleA (nullptr);
        windowClass.lpszClassName = "QuillonAbiCheckHost";
        RegisterClassA (&windowClass);
        window = CreateWindowExA (0, windowClass.lpszClassName, "Quillon", WS_POPUP | WS_VISIBLE, 0, 0, width, height,
                                  nullptr, nullptr, windowClass.hInstance, nullptr);
    }

    ~EditorWindow()
    {
        if (window != nullptr)
            DestroyWindow (window);
    }

    bool isValid() const { return window != nullptr; }
    void* handle() const { return window; }

    void resize (int width, int height)
    {
        SetWindowPos (window, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }

    // The plug-in's windows are children of ours, served by this thread's message queue.
    void serveEvents()
    {
        MSG message;
        while (PeekMessageA (&message, nullptr, 0, 0, PM_REMOVE))
        {
            TranslateMessage (&message);
            DispatchMessageA (&message);
        }
    }

    bool canDrag() const { return false; }
    void drag (int, int, int, int) {}

private:
    HWND window = nullptr;
};
#else
// Every X error in the process, the plug-in's connection included (the handler is process-wide);
// without a handler Xlib would end the process at the first one.
std::atomic<int> xErrors{0};

int recordXError (Display* display, XErrorEvent* error)
{
    char text[256] = {};
    XGetErrorText (display, error->error_code, text, sizeof (text));
    std::printf ("X error: %s (request %d)\n", text, int (error->request_code));
    ++xErrors;
    return 0;
}

// Our connection to the X server, opened before the plug-in's first instance.
Display* hostDisplay = nullptr;

void openHostDisplay()
{
    XSetErrorHandler (recordXError);
    hostDisplay = XOpenDisplay (nullptr);
    if (hostDisplay == nullptr)
        return;
    // A desktop session's server knows the window-manager atoms (the window manager and the
    // toolkits create them); the bare test server does not, and a plug-in that asks for them only if
    // they exist (once, when its first instance starts) would then name atom 0 in its requests. This
    // connection stays open, so the atoms stay too.
    const char* sessionAtoms[] = {"WM_PROTOCOLS", "WM_DELETE_WINDOW", "WM_TAKE_FOCUS", "WM_STATE",
                                  "WM_CHANGE_STATE", "_NET_WM_PING", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                                  "_NET_WM_STATE_FULLSCREEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL",
                                  "_NET_WM_WINDOW_TYPE_COMBO", "_NET_FRAME_EXTENTS", "_NET_WM_ALLOWED_ACTIONS",
                                  "_NET_WORKAREA", "_MOTIF_WM_HINTS"};
    for (const auto* name : sessionAtoms)
        XInternAtom (hostDisplay, name, False);
    XSync (hostDisplay, False);
}

class EditorWindow
{
public:
    EditorWindow (int width, int height) : display (hostDisplay)
    {
        if (display == nullptr)
            return;
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True; // no frame, stays where it is put
        window = XCreateWindow (display, DefaultRootWindow (display), 0, 0, (unsigned)width, (unsigned)height, 0,
                                CopyFromParent, InputOutput, CopyFromParent, CWOverrideRedirect, &attributes);
        // A host's top-level window takes part in the window manager's close protocol.
        auto deleteWindow = XInternAtom (display, "WM_DELETE_WINDOW", False);
        XSetWMProtocols (display, window, &deleteWindow, 1);
        XStoreName (display, window, "Quillon");
        XMapRaised (display, window);
        XSync (display, False);
    }

    ~EditorWindow()
    {
        if (display != nullptr)
        {
            XDestroyWindow (display, window);
            XSync (display, False);
        }
    }

    bool isValid() const { return display != nullptr; }
    void* handle() const { return reinterpret_cast<void*> (window); }

    void resize (int width, int height)
    {
        XResizeWindow (display, window, (unsigned)width, (unsigned)height);
        XSync (display, False);
    }

    // The plug-in has its own connection to the server; ours only needs flushing.
    void serveEvents() { XSync (display, False); }

    bool canDrag() const
    {
        int event, error, major, minor;
        return XTestQueryExtension (display, &event, &error, &major, &minor) == True;
    }

    // A press at (x, y) of the window, a move by dy in steps, a release: the X server turns these
    // into the same events a mouse makes.
    void drag (int x, int y, int dy, int steps)
    {
        const auto screen = DefaultScreen (display);
        XTestFakeMotionEvent (display, screen, x, y, 0);
        XSync (display, False);
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        XTestFakeButtonEvent (display, 1, True, 0);
        XSync (display, False);
        for (int i = 1; i <= steps; ++i)
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (40));
            XTestFakeMotionEvent (display, screen, x, y + dy * i / steps, 0);
            XSync (display, False);
        }
        std::this_thread::sleep_for (std::chrono::milliseconds (100));
        XTestFakeButtonEvent (display, 1, False, 0);
        XSync (display, False);
    }

private:
    Display* display = nullptr;
    Window window = 0;
};
#endif

bool fileExists (const std::string& path)
{
    return std::ifstream (path).good();
}

// Idles the editor as a host does, about 50 times a second.
void idle (Effect* e, EditorWindow& window, int milliseconds)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds (milliseconds);
    while (std::chrono::steady_clock::now() < end)
    {
        window.serveEvents();
        dispatch (e, effEditIdle);
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    }
}

// effEditGetRect gives the editor's size, effEditOpen puts it into our window, effEditIdle keeps it
// going, effEditClose takes it out again; a knob drag reaches the host as audioMasterBeginEdit (43),
// audioMasterAutomate (0) and audioMasterEndEdit (44) for the knob's parameter.
// The editor opens at `scale` times its size (the scale the display asks for).
void checkEditor (EntryPoint entry, const std::string& captureDir, int scale)
{
    auto* e = entry (host);
    prepare (e);

    // Before it is open the editor does not know the window's display: a host sizes its window
    // from this rectangle first, and again once the editor is open.
    EditorRect* rect = nullptr;
    dispatch (e, effEditGetRect, 0, 0, &rect);
    check (rect != nullptr, "effEditGetRect (13) gives a rectangle");
    int width = editorWidth, height = editorHeight;
    if (rect != nullptr)
    {
        width = rect->right - rect->left;
        height = rect->bottom - rect->top;
        if (scale == 1)
        {
            checkEqual (width, editorWidth, "editor width from effEditGetRect");
            checkEqual (height, editorHeight, "editor height from effEditGetRect");
        }
    }

    EditorWindow window (width, height);
    check (window.isValid(), "a window for the editor (is there a display?)");
    if (!window.isValid())
    {
        dispatch (e, effClose);
        return;
    }

    checkEqual (dispatch (e, effEditOpen, 0, 0, window.handle()), 1, "effEditOpen (14) on our window");
    rect = nullptr;
    dispatch (e, effEditGetRect, 0, 0, &rect);
    check (rect != nullptr, "effEditGetRect (13) gives a rectangle once the editor is open");
    if (rect != nullptr)
    {
        checkEqual (rect->right - rect->left, editorWidth * scale, "open editor's width from effEditGetRect");
        checkEqual (rect->bottom - rect->top, editorHeight * scale, "open editor's height from effEditGetRect");
        if (rect->right - rect->left != width || rect->bottom - rect->top != height)
            window.resize (rect->right - rect->left, rect->bottom - rect->top);
    }
    idle (e, window, 1000);
    takeHostCalls();

    if (window.canDrag())
    {
        // The feedback knob (parameter 1) sits at (295, 124), 70 x 70 of the editor at its own size:
        // drag 40 of those pixels up from its centre.
        window.drag ((295 + 35) * scale, (124 + 35) * scale, -40 * scale, 8);
        idle (e, window, 500);
        const auto calls = takeHostCalls();
        std::vector<HostCall> edits;
        for (const auto& call : calls)
            if (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterEndEdit ||
                call.opcode == audioMasterAutomate)
                edits.push_back (call);

        bool bracketed = edits.size() >= 3 && edits.front().opcode == audioMasterBeginEdit &&
                         edits.back().opcode == audioMasterEndEdit;
        bool allFeedback = true, risingOnGrid = true;
        float previous = 0.5f; // the feedback default
        for (size_t i = 0; i < edits.size(); ++i)
        {
            allFeedback = allFeedback && edits[i].index == 1;
            if (i == 0 || i + 1 == edits.size())
                continue;
            bracketed = bracketed && edits[i].opcode == audioMasterAutomate;
            const auto steps = edits[i].opt * 110.0f;
            risingOnGrid = risingOnGrid && edits[i].opt > previous && std::fabs (steps - std::round (steps)) < 1.0e-3f;
            previous = edits[i].opt;
        }
        std::string sequence;
        for (const auto& call : edits)
            sequence += " " + std::to_string (call.opcode) + "/" + std::to_string (call.index);
        check (bracketed, "a knob drag reaches the host as opcode 43, then 0, then 44:" + sequence);
        check (allFeedback, "all for parameter 1 (DelayFeedback):" + sequence);
        check (risingOnGrid, "automated values rise in 1/110 steps from 0.5");
        allHostCalls.insert (allHostCalls.end(), calls.begin(), calls.end());
    }

    if (!captureDir.empty())
    {
        std::ofstream (captureDir + "/open") << "open\n";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds (60);
        while (!fileExists (captureDir + "/captured") && std::chrono::steady_clock::now() < end)
            idle (e, window, 100);
        check (fileExists (captureDir + "/captured"), "the screenshot was taken");
    }

    dispatch (e, effEditClose);
    idle (e, window, 300);
    // A second opening after the close, as hosts do when the user shows the window again.
    checkEqual (dispatch (e, effEditOpen, 0, 0, window.handle()), 1, "effEditOpen again after effEditClose");
    idle (e, window, 300);
    dispatch (e, effEditClose);
    idle (e, window, 100);
    dispatch (e, effClose);
#if !defined(_WIN32)
    checkEqual (xErrors.load(), 0, "X errors while the editor was open");
#endif
}
} // namespace

int main (int argc, char** argv)
{
    const auto withEditor = argc >= 3 && std::strcmp (argv[2], "--editor") == 0;
    const auto withScale = withEditor && argc >= 5 && std::strcmp (argv[3], "--scale") == 0;
    const auto scale = withScale ? std::atoi (argv[4]) : 1;
    const auto captureArgument = withScale ? 5 : 3;
    if (argc < 2 || argc > captureArgument + 1 || (argc >= 3 && !withEditor) || scale < 1 || scale > 4)
    {
        std::printf ("usage: %s <VST2 module> [--editor [--scale S] [CAPTURE_DIR]]\n", argv[0]);
        return 2;
    }

#if defined(_WIN32)
    if (withEditor)
        declareDpiAware();
#else
    if (withEditor)
        openHostDisplay();
#endif

    const auto entry = openModule (argv[1]);
    if (entry == nullptr)
    {
        std::printf ("FAILED: %s does not export VSTPluginMain\n", argv[1]);
        return 1;
    }

    checkNoEffectWithoutHostVersion (entry);

    auto* effect = entry (host);
    check (effect != nullptr, "VSTPluginMain creates an effect");
    if (effect == nullptr)
        return 1;

    checkFields (effect);
    dispatch (effect, effOpen);
    checkQueries (effect);
    checkCanDo (effect);
    checkPins (effect);
    checkSpeakerArrangements (effect);
    dispatch (effect, effClose);

    checkChunks (entry);
    checkAutomation (entry);
    checkBypassAndEcho (entry);
    allHostCalls = takeHostCalls();
    if (withEditor)
        checkEditor (entry, argc == captureArgument + 1 ? argv[captureArgument] : "", scale);
    checkHostOpcodes();

    if (failures == 0)
        std::printf ("VST2 ABI check passed\n");
    return failures == 0 ? 0 : 1;
}
