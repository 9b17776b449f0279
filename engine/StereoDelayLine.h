#pragma once

#include "OnePoleFilters.h"

#include <atomic>
#include <cstdint>
#include <vector>

// The tape-style stereo echo: each channel writes its input plus the returning echo into a circular
// buffer, reads it back at a delay that glides towards its target with linear interpolation (so a
// change of delay bends the pitch), filters the echo (low cut, then high cut) inside the feedback
// loop and may cross it over to the other channel. Setters may be called from any thread; only the
// audio thread processes. All memory is allocated in the constructor.
//
// What the engine does to one sample is written once, literally, in ReferenceOrder.cpp
// (processStereoPlain, processMonoPlain): read that first. The other paths are that loop reorganised
// for speed, and StereoDelayLine.cpp picks one per block:
// - rest (RestPath.cpp): no smoothed value moves in the block, the usual state; the values are
//   constants and the samples run in groups of four with the channels side by side;
// - gliding (GlidePath.cpp, GlideSmoothers.h): some value still moves; each is stepped per sample as
//   in the reference, several side by side;
// - framed (FramedPath.h): processStereo with a Frame, either of the two with the plug-in's balance
//   and output gain done inside the engine's loops;
// - the reference itself, where a fast path's assumptions fail (delay limits beyond the buffer,
//   targets that are not finite).
// The fast paths are written in the named lane operations of Lanes.h: SSE2 where it exists, plain C++
// elsewhere (or with QUILLON_PORTABLE_LANES). Their identity to the reference is proven by the engine
// tests, which run each path against processStereoPlain/processMonoPlain over gliding, resting,
// clamped, short and long delays, odd block sizes and NaN and infinite inputs, and require the same
// bits; the same tests pass with the plain C++ lane operations.
class StereoDelayLine
{
public:
    StereoDelayLine();

    void setDelay (float samples) noexcept;
    void setFeedback (float gain) noexcept;
    void setCross (float amount) noexcept;
    void setMix (float mix) noexcept;
    void setLowPassFrequency (float fractionOfSampleRate) noexcept;
    void setHighPassFrequency (float fractionOfSampleRate) noexcept;

    // Outputs may alias inputs.
    void processStereo (const float* const inputs[2], float* const outputs[2], int n) noexcept;
    void processMono (const float* input, float* output, int n) noexcept;

    // What the plug-in's block path does around the echo, for processStereo to do inside its own
    // loops (where the serial filters leave room for it): a balance that mixes the host's input into
    // the echo's input, and an output gain followed by a limit to +-1. Balance b gives the gains
    // a = b <= 0.5 ? 2 b : 1 and c = b <= 0.5 ? 1 : 2 (1 - b); the echo's input is then
    // (c L + (1 - a) R, a R + (1 - c) L), or (c x, a x) from a mono input. The balance is smoothed per
    // sample like the engine's own values; the output gain steps towards its target only when
    // gainMoves, and never snaps to it inside a block.
    struct Frame
    {
        bool monoInput = false; // inputs[0] feeds both channels; inputs[1] is not read
        float balance = 0.5f, balanceTarget = 0.5f;
        float gain = 1.0f, gainTarget = 1.0f;
        bool gainMoves = false;
    };

    // processStereo from the host's input to the final output, the frame's smoothed values carried
    // on. Returns false, having done nothing, where only the literal order applies (delay limits
    // beyond the buffer, targets that are not finite).
    bool processStereo (const float* const inputs[2], float* const outputs[2], int n, Frame& frame) noexcept;

    // The same processing, one sample at a time in the literal order with no shortcut. processStereo
    // and processMono give bit-identical results; these exist so that the tests can prove it.
    void processStereoPlain (const float* const inputs[2], float* const outputs[2], int n) noexcept;
    void processMonoPlain (const float* input, float* output, int n) noexcept;

    int minDelay = 10;
    int maxDelay = 480000;
    std::atomic<float> targetDelay { 0.0f };
    float currentDelay = 10.0f;
    std::atomic<float> targetFeedback { 0.0f };
    float currentFeedback = 0.0f;
    float feedbackLeft = 0.0f;
    float feedbackRight = 0.0f;
    int32_t writeIndex = 0;
    int32_t readIndex = 0;
    int32_t bufferLength = 480001;
    std::vector<float> bufferLeft;
    std::vector<float> bufferRight;
    std::atomic<float> targetCross { 0.0f };
    float currentCross = 0.0f;
    std::atomic<float> targetMix { 0.5f };
    float currentMix = 0.5f;
    OnePoleLowPass lowPassLeft, lowPassRight;
    OnePoleHighPass highPassLeft, highPassRight;

    struct Targets;

private:
    static bool targetsFinite (const Targets&) noexcept;
    Targets readTargets() const noexcept;
    bool stereoAtRest (const Targets&) const noexcept;
    bool monoAtRest (const Targets&) const noexcept;
    void stereoAtRestBlock (const float* const inputs[2], float* const outputs[2], int n) noexcept;
    void monoAtRestBlock (const float* input, float* output, int n) noexcept;
    bool glideFitsTheBuffer() const noexcept;
    void stereoGlideBlock (const Targets&, const float* const inputs[2], float* const outputs[2], int n) noexcept;
    void monoGlideBlock (const Targets&, const float* input, float* output, int n) noexcept;
    float stepDelay (float current, float target) const noexcept;
};
