/*
 * Declares the memory layout that test hosts and the loaded module share across a binary boundary.
 * A host passes a HostCallback to the EntryPoint, gets an Effect back, and then calls through the
 * function pointers in it, passing the other structures by address as opcode arguments. Field
 * order and widths are therefore the contract: reordering or resizing a field makes both sides
 * read different bytes without a compile error.
 */
#pragma once

// The VST 2.4 interface as a host sees it: the callback types and the layouts of the structures our
// small test hosts exchange with the module. Opcode numbers stay with each host, which names only
// the ones it uses.

#include <cstddef>
#include <cstdint>

struct Effect;

using HostCallback = std::intptr_t (*) (Effect*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
using Dispatcher = std::intptr_t (*) (Effect*, std::int32_t, std::int32_t, std::intptr_t, void*, float);
using ProcessProc = void (*) (Effect*, float**, float**, std::int32_t);
using SetParameterProc = void (*) (Effect*, std::int32_t, float);
using GetParameterProc = float (*) (Effect*, std::int32_t);
using EntryPoint = Effect* (*) (HostCallback);

struct Effect
{
    std::int32_t magic;
    Dispatcher dispatcher;
    ProcessProc process;
    SetParameterProc setParameter;
    GetParameterProc getParameter;
    std::int32_t numPrograms;
    std::int32_t numParams;
    std::int32_t numInputs;
    std::int32_t numOutputs;
    std::int32_t flags;
    std::intptr_t reserved1;
    std::intptr_t reserved2;
    std::int32_t initialDelay;
    std::int32_t realQualities;
    std::int32_t offQualities;
    float ioRatio;
    void* object;
    void* user;
    std::int32_t uniqueID;
    std::int32_t version;
    ProcessProc processReplacing;
    void* processDoubleReplacing;
};

// With 8-byte pointers, padding follows magic (dispatcher starts at 8) and flags (reserved1 starts
// at 64), which puts uniqueID at 112. A changed field ahead of it moves that offset and stops the
// build.
static_assert (sizeof (void*) != 8 || offsetof (Effect, uniqueID) == 112, "VST 2.4 layout on 64-bit");

struct TimeInfo
{
    double samplePos, sampleRate, nanoSeconds, ppqPos, tempo, barStartPos, cycleStartPos, cycleEndPos;
    std::int32_t timeSigNumerator, timeSigDenominator, smpteOffset, smpteFrameRate, samplesToNextClock, flags;
};

struct MidiEvent
{
    std::int32_t type, byteSize, deltaFrames, flags, noteLength, noteOffset;
    char midiData[4];
    char detune, noteOffVelocity, reserved1, reserved2;
};

struct Events
{
    std::int32_t numEvents;
    std::intptr_t reserved;
    // Fixed room for 16 pointers, so numEvents must not exceed 16 when a host fills this.
    void* events[16];
};

struct SpeakerProperties
{
    float azimuth, elevation, radius, reserved;
    char name[64];
    std::int32_t type;
    char future[28];
};

struct PinProperties
{
    char label[64];
    std::int32_t flags;
    std::int32_t arrangementType;
    // A text filling all 8 bytes has no terminating zero, so read it with a length bound.
    char shortLabel[8];
    char future[48];
};

struct SpeakerArrangement
{
    std::int32_t type;
    std::int32_t numChannels;
    SpeakerProperties speakers[8];
};
