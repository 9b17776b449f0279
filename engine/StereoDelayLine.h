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

private:
    struct Targets;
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
