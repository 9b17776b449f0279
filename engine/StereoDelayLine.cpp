#include "StereoDelayLine.h"

#include "Smoothing.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

using quillon::fastStep;
using quillon::limitTo;
using quillon::sameBits;
using quillon::slowStep;
using quillon::smooth;
using quillon::filterdetail::smoothCoefficient;

namespace
{
constexpr float signalLimit = 2.0f;
constexpr int chunkSize = 64;

struct MixGains
{
    float dry, wet;
};

MixGains mixGains (float mix) noexcept
{
    if (mix <= 0.5f)
        return { 1.0f, 2.0f * mix };
    return { 2.0f * (1.0f - mix), 1.0f };
}
} // namespace

// Each target is read once per block: a change made between blocks gives the same output either
// way, and a block sees one consistent value even while another thread is writing.
struct StereoDelayLine::Targets
{
    float delay, feedback, cross, mix;
    float lowPassLeft, lowPassRight, highPassLeft, highPassRight;
};

StereoDelayLine::StereoDelayLine()
    : bufferLeft (static_cast<size_t> (bufferLength), 0.0f), bufferRight (static_cast<size_t> (bufferLength), 0.0f)
{
}

void StereoDelayLine::setDelay (float samples) noexcept
{
    // A non-finite request is ignored: the target keeps its last finite value.
    if (!std::isfinite (samples))
        return;
    const float limited = std::clamp (samples, static_cast<float> (minDelay), static_cast<float> (maxDelay));
    targetDelay.store (limited, std::memory_order_relaxed);
}

void StereoDelayLine::setFeedback (float gain) noexcept
{
    if (std::isfinite (gain))
        targetFeedback.store (gain, std::memory_order_relaxed);
}

void StereoDelayLine::setCross (float amount) noexcept
{
    if (std::isfinite (amount))
        targetCross.store (std::clamp (amount, 0.0f, 1.0f), std::memory_order_relaxed);
}

void StereoDelayLine::setMix (float mix) noexcept
{
    if (std::isfinite (mix))
        targetMix.store (std::clamp (mix, 0.0f, 1.0f), std::memory_order_relaxed);
}

void StereoDelayLine::setLowPassFrequency (float f) noexcept
{
    if (!std::isfinite (f))
        return;
    const float c = quillon::filterdetail::coefficientForFrequency (f);
    lowPassLeft.targetCoefficient.store (c, std::memory_order_relaxed);
    lowPassRight.targetCoefficient.store (c, std::memory_order_relaxed);
}

void StereoDelayLine::setHighPassFrequency (float f) noexcept
{
    if (!std::isfinite (f))
        return;
    const float c = quillon::filterdetail::coefficientForFrequency (f);
    highPassLeft.targetCoefficient.store (c, std::memory_order_relaxed);
    highPassRight.targetCoefficient.store (c, std::memory_order_relaxed);
}

StereoDelayLine::Targets StereoDelayLine::readTargets() const noexcept
{
    constexpr auto relaxed = std::memory_order_relaxed;
    return { targetDelay.load (relaxed),
             targetFeedback.load (relaxed),
             targetCross.load (relaxed),
             targetMix.load (relaxed),
             lowPassLeft.targetCoefficient.load (relaxed),
             lowPassRight.targetCoefficient.load (relaxed),
             highPassLeft.targetCoefficient.load (relaxed),
             highPassRight.targetCoefficient.load (relaxed) };
}

float StereoDelayLine::stepDelay (float current, float target) const noexcept
{
    return std::clamp (smooth (current, target, slowStep), static_cast<float> (minDelay),
                       static_cast<float> (maxDelay));
}

//==============================================================================
// The literal per-sample order. Everything the fast paths do must match it bit for bit.

void StereoDelayLine::processStereoPlain (const float* const inputs[2], float* const outputs[2], int n) noexcept
{
    const Targets t = readTargets();
    float* const left = bufferLeft.data();
    float* const right = bufferRight.data();

    for (int i = 0; i < n; ++i)
    {
        const float inL = inputs[0][i];
        const float inR = inputs[1][i];

        currentCross = smooth (currentCross, t.cross, fastStep);

        if (++writeIndex == bufferLength)
            writeIndex = 0;

        currentFeedback = smooth (currentFeedback, t.feedback, fastStep);

        const float x = currentCross;
        const float ownLeft = feedbackLeft + inL;
        const float ownRight = inR + feedbackRight;
        left[writeIndex] = limitTo (ownLeft * (1.0f - x) + ownRight * x, signalLimit) * currentFeedback;
        right[writeIndex] = limitTo (ownRight * (1.0f - x) + ownLeft * x, signalLimit) * currentFeedback;

        currentDelay = stepDelay (currentDelay, t.delay);

        const int whole = static_cast<int> (std::floor (currentDelay));
        readIndex = writeIndex - whole;
        while (readIndex < 0)
            readIndex += bufferLength;
        const float frac = currentDelay - static_cast<float> (whole);
        const int before = readIndex == 0 ? bufferLength - 1 : readIndex - 1;

        const float echoLeft = (1.0f - frac) * left[readIndex] + frac * left[before];
        const float echoRight = (1.0f - frac) * right[readIndex] + frac * right[before];

        highPassLeft.coefficient = smoothCoefficient (highPassLeft.coefficient, t.highPassLeft);
        lowPassLeft.coefficient = smoothCoefficient (lowPassLeft.coefficient, t.lowPassLeft);
        feedbackLeft = lowPassLeft.run (highPassLeft.run (echoLeft, highPassLeft.coefficient), lowPassLeft.coefficient);

        highPassRight.coefficient = smoothCoefficient (highPassRight.coefficient, t.highPassRight);
        lowPassRight.coefficient = smoothCoefficient (lowPassRight.coefficient, t.lowPassRight);
        feedbackRight =
            lowPassRight.run (highPassRight.run (echoRight, highPassRight.coefficient), lowPassRight.coefficient);

        currentMix = smooth (currentMix, t.mix, fastStep);
        const MixGains g = mixGains (currentMix);

        outputs[0][i] = limitTo (g.dry * inL + g.wet * feedbackLeft, signalLimit);
        outputs[1][i] = limitTo (g.dry * inR + g.wet * feedbackRight, signalLimit);
    }
}

void StereoDelayLine::processMonoPlain (const float* input, float* output, int n) noexcept
{
    const Targets t = readTargets();
    float* const left = bufferLeft.data();

    for (int i = 0; i < n; ++i)
    {
        const float in = input[i];

        if (++writeIndex == bufferLength)
            writeIndex = 0;

        currentFeedback = smooth (currentFeedback, t.feedback, fastStep);
        left[writeIndex] = limitTo (feedbackLeft + in, signalLimit) * currentFeedback;

        currentDelay = stepDelay (currentDelay, t.delay);
        const int whole = static_cast<int> (std::floor (currentDelay));
        readIndex = writeIndex - whole;
        while (readIndex < 0)
            readIndex += bufferLength;
        const float frac = currentDelay - static_cast<float> (whole);
        const int before = readIndex == 0 ? bufferLength - 1 : readIndex - 1;
        const float echo = (1.0f - frac) * left[readIndex] + frac * left[before];

        highPassLeft.coefficient = smoothCoefficient (highPassLeft.coefficient, t.highPassLeft);
        lowPassLeft.coefficient = smoothCoefficient (lowPassLeft.coefficient, t.lowPassLeft);
        feedbackLeft = lowPassLeft.run (highPassLeft.run (echo, highPassLeft.coefficient), lowPassLeft.coefficient);

        currentMix = smooth (currentMix, t.mix, fastStep);
        const MixGains g = mixGains (currentMix);
        output[i] = limitTo (g.dry * in + g.wet * feedbackLeft, signalLimit);
    }
}

//==============================================================================
// At rest: every smoothing step of the block would leave its value unchanged (it was copied to the
// target, or one more step no longer moves the stored float). Since the targets are fixed for the
// block, the values then stay constant for the whole block and the loop can hoist them.

bool StereoDelayLine::monoAtRest (const Targets& t) const noexcept
{
    return sameBits (smooth (currentFeedback, t.feedback, fastStep), currentFeedback)
           && sameBits (stepDelay (currentDelay, t.delay), currentDelay)
           && sameBits (smooth (currentMix, t.mix, fastStep), currentMix)
           && sameBits (smoothCoefficient (highPassLeft.coefficient, t.highPassLeft), highPassLeft.coefficient)
           && sameBits (smoothCoefficient (lowPassLeft.coefficient, t.lowPassLeft), lowPassLeft.coefficient);
}

bool StereoDelayLine::stereoAtRest (const Targets& t) const noexcept
{
    return monoAtRest (t) && sameBits (smooth (currentCross, t.cross, fastStep), currentCross)
           && sameBits (smoothCoefficient (highPassRight.coefficient, t.highPassRight), highPassRight.coefficient)
           && sameBits (smoothCoefficient (lowPassRight.coefficient, t.lowPassRight), lowPassRight.coefficient);
}

namespace
{
// The two filters of one channel with their states held in registers for a block.
struct ChannelFilters
{
    float hpIn, hpOut, hpC, lpState, lpC, lpOneMinusC;

    inline float run (float x) noexcept
    {
        const float h = (x - hpIn + hpOut) * hpC;
        hpIn = x;
        hpOut = std::fabs (h) < 0.00001f ? 0.0f : h;
        const float l = lpOneMinusC * hpOut + lpC * lpState;
        lpState = std::fabs (l) < 0.00001f ? 0.0f : l;
        return lpState;
    }
};

ChannelFilters load (const OnePoleHighPass& hp, const OnePoleLowPass& lp) noexcept
{
    return { hp.previousInput, hp.previousOutput, hp.coefficient, lp.state, lp.coefficient, 1.0f - lp.coefficient };
}

void store (const ChannelFilters& f, OnePoleHighPass& hp, OnePoleLowPass& lp) noexcept
{
    hp.previousInput = f.hpIn;
    hp.previousOutput = f.hpOut;
    lp.state = f.lpState;
}
} // namespace

void StereoDelayLine::monoAtRestBlock (const float* input, float* output, int n) noexcept
{
    float* const left = bufferLeft.data();
    const float gain = currentFeedback;
    const int whole = static_cast<int> (std::floor (currentDelay));
    const float frac = currentDelay - static_cast<float> (whole);
    const float oneMinusFrac = 1.0f - frac;
    const MixGains g = mixGains (currentMix);

    ChannelFilters fl = load (highPassLeft, lowPassLeft);
    float fb = feedbackLeft;

    int i = 0;
    while (i < n)
    {
        int w = writeIndex + 1 == bufferLength ? 0 : writeIndex + 1;
        int r = w - whole;
        if (r < 0)
            r += bufferLength;
        const int run = std::min (n - i, std::min (bufferLength - w, bufferLength - r));

        for (int k = 0; k < run; ++k, ++i, ++w, ++r)
        {
            const int before = r == 0 ? bufferLength - 1 : r - 1;
            const float in = input[i];
            left[w] = limitTo (fb + in, signalLimit) * gain;
            fb = fl.run (oneMinusFrac * left[r] + frac * left[before]);
            output[i] = limitTo (g.dry * in + g.wet * fb, signalLimit);
        }
        writeIndex = w - 1;
        readIndex = r - 1;
    }

    store (fl, highPassLeft, lowPassLeft);
    feedbackLeft = fb;
}

//==============================================================================
// Gliding: the literal per-sample order with every smoothed value, filter state and index held in
// locals for the block. Written through the member fields, each step would wait for a store and a
// reload (the buffer writes may alias them), and floor would be a library call per sample.

namespace
{
// One smoothing recurrence; the target's share of the step is the same product every sample.
struct Glide
{
    Glide (float current, float t, const quillon::SmoothingStep& s)
        : value (current), target (t), targetShare (static_cast<double> (t) * s.take), keep (s.keep),
          threshold (s.threshold)
    {
    }

    inline float step() noexcept
    {
        if (std::fabs (value - target) > threshold)
            value = static_cast<float> (static_cast<double> (value) * keep + targetShare);
        else
            value = target;
        return value;
    }

    float value;
    float target;
    double targetShare;
    double keep;
    float threshold;
};

// The tone filters' coefficient recurrence (see smoothCoefficient); |c - t| and |t - c| are equal.
struct CoefficientGlide
{
    inline float step() noexcept
    {
        const float difference = target - value;
        if (std::fabs (difference) > 1.0e-6f)
            value = static_cast<float> (static_cast<double> (value) + static_cast<double> (difference) * 0.005);
        else
            value = target;
        return value;
    }

    float value;
    float target;
};

// The two filters of one channel with gliding coefficients.
struct GlidingFilters
{
    float hpIn, hpOut, lpState;
    CoefficientGlide hpC, lpC;

    inline float run (float x) noexcept
    {
        const float hc = hpC.step();
        const float lc = lpC.step();
        const float h = (x - hpIn + hpOut) * hc;
        hpIn = x;
        hpOut = std::fabs (h) < 0.00001f ? 0.0f : h;
        const float l = (1.0f - lc) * hpOut + lc * lpState;
        lpState = std::fabs (l) < 0.00001f ? 0.0f : l;
        return lpState;
    }
};

GlidingFilters loadGliding (const OnePoleHighPass& hp, const OnePoleLowPass& lp, float hpTarget,
                            float lpTarget) noexcept
{
    return {hp.previousInput, hp.previousOutput, lp.state, {hp.coefficient, hpTarget}, {lp.coefficient, lpTarget}};
}

void store (const GlidingFilters& f, OnePoleHighPass& hp, OnePoleLowPass& lp) noexcept
{
    hp.previousInput = f.hpIn;
    hp.previousOutput = f.hpOut;
    hp.coefficient = f.hpC.value;
    lp.state = f.lpState;
    lp.coefficient = f.lpC.value;
}
} // namespace

namespace
{
// Both channels side by side in the two low lanes of an SSE register: every operation acts on each
// lane exactly as the scalar operation of the per-sample order (same operands, same order, single
// precision), so the results are identical while the two channels cost one instruction.
inline __m128 lanes (float left, float right) noexcept
{
    return _mm_unpacklo_ps (_mm_set_ss (left), _mm_set_ss (right));
}

// mask ? a : b, lane by lane
inline __m128 select (__m128 mask, __m128 a, __m128 b) noexcept
{
    return _mm_or_ps (_mm_and_ps (mask, a), _mm_andnot_ps (mask, b));
}

inline void storeLanes (__m128 v, float* left, float* right) noexcept
{
    _mm_store_ss (left, v);
    _mm_store_ss (right, _mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1)));
}

struct LaneConstants
{
    const __m128 one = _mm_set1_ps (1.0f);
    const __m128 bound = _mm_set1_ps (signalLimit);
    const __m128 negativeBound = _mm_set1_ps (-signalLimit);
    const __m128 magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    const __m128 flushLevel = _mm_set1_ps (quillon::filterdetail::flushLevel);

    // limitTo: NaN to 0 (the compare is false only for NaN), then max and min in its select order.
    inline __m128 limit (__m128 v) const noexcept
    {
        const __m128 number = _mm_and_ps (v, _mm_cmpeq_ps (v, v));
        return _mm_min_ps (_mm_max_ps (number, negativeBound), bound);
    }

    // All ones where |v| < level, the lanes a flush turns into 0.
    inline __m128 flushMask (__m128 v) const noexcept
    {
        return _mm_cmplt_ps (_mm_and_ps (v, magnitude), flushLevel);
    }

    // |v| < level ? 0 : v
    inline __m128 flush (__m128 v) const noexcept
    {
        return _mm_andnot_ps (flushMask (v), v);
    }
};

// What one stereo sample needs besides the signal: either constant for a block (at rest) or one
// value per sample (gliding).
struct SampleSettings
{
    __m128 cross, notCross, gain, frac, notFrac, dry, wet, highPass, lowPass, notLowPass;
    int whole;
};

// The state the per-sample loop carries, one lane per channel.
struct StereoLoop
{
    float* left;
    float* right;
    int length;
    int w, r;
    __m128 feedback, highPassIn, highPassOut, lowPassState;

    // One sample in the literal order: write, read, filter, mix.
    inline void sample (const LaneConstants& k, const SampleSettings& s, const float* inL, const float* inR,
                        float* outL, float* outR) noexcept
    {
        if (++w == length)
            w = 0;

        const __m128 in = lanes (*inL, *inR);
        const __m128 own = _mm_add_ps (feedback, in);
        const __m128 other = _mm_shuffle_ps (own, own, _MM_SHUFFLE (3, 2, 0, 1));
        const __m128 crossed = _mm_add_ps (_mm_mul_ps (own, s.notCross), _mm_mul_ps (other, s.cross));
        storeLanes (_mm_mul_ps (k.limit (crossed), s.gain), left + w, right + w);

        r = w - s.whole;
        if (r < 0)
            r += length;
        const int before = r == 0 ? length - 1 : r - 1;
        const __m128 echo = _mm_add_ps (_mm_mul_ps (s.notFrac, lanes (left[r], right[r])),
                                        _mm_mul_ps (s.frac, lanes (left[before], right[before])));

        const __m128 h = _mm_mul_ps (_mm_add_ps (_mm_sub_ps (echo, highPassIn), highPassOut), s.highPass);
        highPassIn = echo;
        highPassOut = k.flush (h);
        const __m128 l = _mm_add_ps (_mm_mul_ps (s.notLowPass, highPassOut), _mm_mul_ps (s.lowPass, lowPassState));
        lowPassState = k.flush (l);
        feedback = lowPassState;

        storeLanes (k.limit (_mm_add_ps (_mm_mul_ps (s.dry, in), _mm_mul_ps (s.wet, feedback))), outL, outR);
    }
};
} // namespace

namespace
{
StereoLoop loadLoop (StereoDelayLine& d) noexcept
{
    return { d.bufferLeft.data(),
             d.bufferRight.data(),
             d.bufferLength,
             d.writeIndex,
             d.readIndex,
             lanes (d.feedbackLeft, d.feedbackRight),
             lanes (d.highPassLeft.previousInput, d.highPassRight.previousInput),
             lanes (d.highPassLeft.previousOutput, d.highPassRight.previousOutput),
             lanes (d.lowPassLeft.state, d.lowPassRight.state) };
}

void storeLoop (StereoDelayLine& d, const StereoLoop& loop) noexcept
{
    alignas (16) float v[4][4];
    _mm_store_ps (v[0], loop.feedback);
    _mm_store_ps (v[1], loop.highPassIn);
    _mm_store_ps (v[2], loop.highPassOut);
    _mm_store_ps (v[3], loop.lowPassState);
    d.feedbackLeft = v[0][0];
    d.feedbackRight = v[0][1];
    d.highPassLeft.previousInput = v[1][0];
    d.highPassRight.previousInput = v[1][1];
    d.highPassLeft.previousOutput = v[2][0];
    d.highPassRight.previousOutput = v[2][1];
    d.lowPassLeft.state = v[3][0];
    d.lowPassRight.state = v[3][1];
    d.writeIndex = loop.w;
    d.readIndex = loop.r;
}
} // namespace

// The whole part of the delay is taken by truncation, and the read position wraps once; both hold
// for delay limits of 0 up to the buffer length. For other limits the literal loop runs.
bool StereoDelayLine::glideFitsTheBuffer() const noexcept
{
    return minDelay >= 0 && minDelay <= maxDelay && maxDelay < bufferLength;
}

namespace
{
// Four samples of both channels at a time. Reading, interpolating, writing and mixing work on four
// consecutive samples of one channel per register; only the two filters are serial, and they run
// one sample at a time with the channels side by side. The writes of the four samples happen after
// their reads, which is the per-sample order as long as no read of the group meets a write of the
// group: a delay of at least 4 samples, and at most the buffer length less 5 (the sample before
// the read position then lies behind the group's writes too).
struct GroupSettings
{
    __m128 cross, notCross, gain, frac, notFrac, dry, wet;
};

struct Pairs
{
    __m128 p0, p1, p2, p3;
};

// [l0 l1 l2 l3], [r0 r1 r2 r3] to [l0 r0 ..], [l1 r1 ..], [l2 r2 ..], [l3 r3 ..]
inline Pairs toPairs (__m128 left, __m128 right) noexcept
{
    const __m128 low = _mm_unpacklo_ps (left, right);
    const __m128 high = _mm_unpackhi_ps (left, right);
    return { low, _mm_movehl_ps (low, low), high, _mm_movehl_ps (high, high) };
}

inline void fromPairs (__m128 a, __m128 b, __m128 c, __m128 d, __m128& left, __m128& right) noexcept
{
    const __m128 ab = _mm_movelh_ps (a, b);
    const __m128 cd = _mm_movelh_ps (c, d);
    left = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (2, 0, 2, 0));
    right = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (3, 1, 3, 1));
}

inline __m128 filterPair (const LaneConstants& k, StereoLoop& loop, __m128 echo, __m128 highPass, __m128 lowPass,
                          __m128 notLowPass) noexcept
{
    const __m128 h = _mm_mul_ps (_mm_add_ps (_mm_sub_ps (echo, loop.highPassIn), loop.highPassOut), highPass);
    loop.highPassIn = echo;
    loop.highPassOut = k.flush (h);
    const __m128 l = _mm_add_ps (_mm_mul_ps (notLowPass, loop.highPassOut), _mm_mul_ps (lowPass, loop.lowPassState));
    loop.lowPassState = k.flush (l);
    return loop.lowPassState;
}

inline void group (const LaneConstants& k, const SampleSettings& s, const GroupSettings& g, StereoLoop& loop,
                   const float* readL, const float* readR, float* writeL, float* writeR, const float* inL,
                   const float* inR, float* outL, float* outR) noexcept
{
    const __m128 echoL =
        _mm_add_ps (_mm_mul_ps (g.notFrac, _mm_loadu_ps (readL)), _mm_mul_ps (g.frac, _mm_loadu_ps (readL - 1)));
    const __m128 echoR =
        _mm_add_ps (_mm_mul_ps (g.notFrac, _mm_loadu_ps (readR)), _mm_mul_ps (g.frac, _mm_loadu_ps (readR - 1)));
    const Pairs echo = toPairs (echoL, echoR);

    const __m128 last = loop.feedback;
    const __m128 f0 = filterPair (k, loop, echo.p0, s.highPass, s.lowPass, s.notLowPass);
    const __m128 f1 = filterPair (k, loop, echo.p1, s.highPass, s.lowPass, s.notLowPass);
    const __m128 f2 = filterPair (k, loop, echo.p2, s.highPass, s.lowPass, s.notLowPass);
    const __m128 f3 = filterPair (k, loop, echo.p3, s.highPass, s.lowPass, s.notLowPass);
    loop.feedback = f3;

    __m128 fbL, fbR, previousL, previousR;
    fromPairs (f0, f1, f2, f3, fbL, fbR);
    fromPairs (last, f0, f1, f2, previousL, previousR);

    const __m128 inLeft = _mm_loadu_ps (inL);
    const __m128 inRight = _mm_loadu_ps (inR);
    const __m128 ownL = _mm_add_ps (previousL, inLeft);
    const __m128 ownR = _mm_add_ps (inRight, previousR);
    _mm_storeu_ps (
        writeL, _mm_mul_ps (k.limit (_mm_add_ps (_mm_mul_ps (ownL, g.notCross), _mm_mul_ps (ownR, g.cross))), g.gain));
    _mm_storeu_ps (
        writeR, _mm_mul_ps (k.limit (_mm_add_ps (_mm_mul_ps (ownR, g.notCross), _mm_mul_ps (ownL, g.cross))), g.gain));
    _mm_storeu_ps (outL, k.limit (_mm_add_ps (_mm_mul_ps (g.dry, inLeft), _mm_mul_ps (g.wet, fbL))));
    _mm_storeu_ps (outR, k.limit (_mm_add_ps (_mm_mul_ps (g.dry, inRight), _mm_mul_ps (g.wet, fbR))));
}
} // namespace

void StereoDelayLine::stereoAtRestBlock (const float* const inputs[2], float* const outputs[2], int n) noexcept
{
    const LaneConstants k;
    StereoLoop loop = loadLoop (*this);

    const int whole = static_cast<int> (currentDelay);
    const float frac = currentDelay - static_cast<float> (whole);
    const MixGains mg = mixGains (currentMix);
    const __m128 lowPass = lanes (lowPassLeft.coefficient, lowPassRight.coefficient);
    const SampleSettings s { _mm_set1_ps (currentCross),
                             _mm_set1_ps (1.0f - currentCross),
                             _mm_set1_ps (currentFeedback),
                             _mm_set1_ps (frac),
                             _mm_set1_ps (1.0f - frac),
                             _mm_set1_ps (mg.dry),
                             _mm_set1_ps (mg.wet),
                             lanes (highPassLeft.coefficient, highPassRight.coefficient),
                             lowPass,
                             _mm_sub_ps (k.one, lowPass),
                             whole };
    const GroupSettings g { s.cross, s.notCross, s.gain, s.frac, s.notFrac, s.dry, s.wet };

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const int length = bufferLength;
    const bool groups = whole >= 4 && whole <= length - 5;

    int i = 0;
    while (i < n)
    {
        const int w = loop.w + 1 == length ? 0 : loop.w + 1;
        int r = w - whole;
        if (r < 0)
            r += length;

        // Groups of four where neither position wraps; the rest one sample at a time.
        const int len = std::min ({ n - i, length - w, length - r }) & ~3;
        if (!groups || r == 0 || len == 0)
        {
            loop.sample (k, s, inL + i, inR + i, outL + i, outR + i);
            ++i;
            continue;
        }

        for (int j = 0; j < len; j += 4)
            group (k, s, g, loop, loop.left + r + j, loop.right + r + j, loop.left + w + j, loop.right + w + j,
                   inL + i + j, inR + i + j, outL + i + j, outR + i + j);
        loop.w = w + len - 1;
        loop.r = r + len - 1;
        i += len;
    }

    storeLoop (*this, loop);
}

namespace
{
// The smoothed values of one chunk, sample by sample.
struct GlideRun
{
    alignas (16) float cross[chunkSize];
    alignas (16) float gain[chunkSize];
    alignas (16) float delay[chunkSize];
    alignas (16) float mix[chunkSize];
    alignas (16) float highPass[2][chunkSize];
    alignas (16) float lowPass[2][chunkSize];
    alignas (16) float frac[chunkSize];
    alignas (16) float dry[chunkSize];
    alignas (16) float wet[chunkSize];
    alignas (16) int whole[chunkSize];
};

// The smoothing recurrences are serial but cheap, so a chunk of each is stepped ahead into arrays in
// one loop where they overlap; the groups then load them four samples at a time. When both
// channels' tone coefficients and targets are equal, their sequences are equal and the right ones
// are not stepped. Between
// limits that hold both the current delay and its target, a step stays inside the limits (it is a
// weighted mean of the two, rounded to the nearer float), so the clamp can be left out.
struct Chains
{
    Glide cross, gain, delay, mix;
    CoefficientGlide highPass[2], lowPass[2];
    float lowest, highest;
};

template <bool sameTone, bool clampDelay>
inline void stepRange (GlideRun& run, Chains& chains, int from, int to) noexcept
{
    Chains c = chains;
    for (int k = from; k < to; ++k)
    {
        run.cross[k] = c.cross.step();
        run.gain[k] = c.gain.step();
        if constexpr (clampDelay)
            c.delay.value = std::clamp (c.delay.step(), c.lowest, c.highest);
        else
            c.delay.step();
        run.delay[k] = c.delay.value;
        run.mix[k] = c.mix.step();
        run.highPass[0][k] = c.highPass[0].step();
        run.lowPass[0][k] = c.lowPass[0].step();
        if constexpr (!sameTone)
        {
            run.highPass[1][k] = c.highPass[1].step();
            run.lowPass[1][k] = c.lowPass[1].step();
        }
    }
    if constexpr (sameTone)
    {
        c.highPass[1].value = c.highPass[0].value;
        c.lowPass[1].value = c.lowPass[0].value;
    }
    chains = c;
}

// The parts of each sample's settings that do not depend on the previous sample, side by side.
// Returns whether every whole delay of the chunk lies within [shortest, longest].
bool deriveSettings (GlideRun& run, int m, int shortest, int longest) noexcept
{
    bool within = true;
    for (int k = 0; k < m; ++k)
    {
        const int whole = static_cast<int> (run.delay[k]);
        run.whole[k] = whole;
        run.frac[k] = run.delay[k] - static_cast<float> (whole);
        within &= whole >= shortest && whole <= longest;
    }
    // Both gains of the mix law are computed, then selected, so that the loop vectorises.
    for (int k = 0; k < m; ++k)
    {
        const float mx = run.mix[k];
        const float fall = 2.0f * (1.0f - mx);
        const float rise = 2.0f * mx;
        run.dry[k] = mx <= 0.5f ? 1.0f : fall;
        run.wet[k] = mx <= 0.5f ? rise : 1.0f;
    }
    return within;
}
} // namespace

namespace
{
// Four gliding samples, as the groups at rest, with each sample's own settings and read position.
inline void glideGroup (const LaneConstants& k, const GlideRun& run, int j, int right, StereoLoop& loop, int w,
                        const float* inL, const float* inR, float* outL, float* outR) noexcept
{
    const int length = loop.length;
    const float* const left = loop.left;
    const float* const rightBuffer = loop.right;
    const int* const whole = run.whole + j;
    const __m128 frac = _mm_loadu_ps (run.frac + j);
    const __m128 notFrac = _mm_sub_ps (k.one, frac);
    __m128 atL, beforeL, atR, beforeR;
    int r = w - whole[0];
    r += r < 0 ? length : 0;
    if (whole[1] == whole[0] && whole[2] == whole[0] && whole[3] == whole[0] && r >= 1 && r + 3 < length)
    {
        // One whole delay for the group: the read positions follow each other.
        atL = _mm_loadu_ps (left + r);
        beforeL = _mm_loadu_ps (left + r - 1);
        atR = _mm_loadu_ps (rightBuffer + r);
        beforeR = _mm_loadu_ps (rightBuffer + r - 1);
        loop.r = r + 3;
    }
    else
    {
        int at[4], before[4];
        for (int q = 0; q < 4; ++q)
        {
            int p = w + q - whole[q];
            p += p < 0 ? length : 0;
            at[q] = p;
            before[q] = p == 0 ? length - 1 : p - 1;
        }
        atL = _mm_setr_ps (left[at[0]], left[at[1]], left[at[2]], left[at[3]]);
        beforeL = _mm_setr_ps (left[before[0]], left[before[1]], left[before[2]], left[before[3]]);
        atR = _mm_setr_ps (rightBuffer[at[0]], rightBuffer[at[1]], rightBuffer[at[2]], rightBuffer[at[3]]);
        beforeR = _mm_setr_ps (rightBuffer[before[0]], rightBuffer[before[1]], rightBuffer[before[2]],
                               rightBuffer[before[3]]);
        loop.r = at[3];
    }
    const __m128 echoL = _mm_add_ps (_mm_mul_ps (notFrac, atL), _mm_mul_ps (frac, beforeL));
    const __m128 echoR = _mm_add_ps (_mm_mul_ps (notFrac, atR), _mm_mul_ps (frac, beforeR));
    const Pairs echo = toPairs (echoL, echoR);

    const __m128 highPassL = _mm_loadu_ps (run.highPass[0] + j);
    const __m128 highPassR = _mm_loadu_ps (run.highPass[right] + j);
    const __m128 lowPassL = _mm_loadu_ps (run.lowPass[0] + j);
    const __m128 lowPassR = _mm_loadu_ps (run.lowPass[right] + j);
    const Pairs hp = toPairs (highPassL, highPassR);
    const Pairs lp = toPairs (lowPassL, lowPassR);
    const Pairs notLp = toPairs (_mm_sub_ps (k.one, lowPassL), _mm_sub_ps (k.one, lowPassR));

    const __m128 last = loop.feedback;
    const __m128 f0 = filterPair (k, loop, echo.p0, hp.p0, lp.p0, notLp.p0);
    const __m128 f1 = filterPair (k, loop, echo.p1, hp.p1, lp.p1, notLp.p1);
    const __m128 f2 = filterPair (k, loop, echo.p2, hp.p2, lp.p2, notLp.p2);
    const __m128 f3 = filterPair (k, loop, echo.p3, hp.p3, lp.p3, notLp.p3);
    loop.feedback = f3;

    __m128 fbL, fbR, previousL, previousR;
    fromPairs (f0, f1, f2, f3, fbL, fbR);
    fromPairs (last, f0, f1, f2, previousL, previousR);

    const __m128 cross = _mm_loadu_ps (run.cross + j);
    const __m128 notCross = _mm_sub_ps (k.one, cross);
    const __m128 gain = _mm_loadu_ps (run.gain + j);
    const __m128 inLeft = _mm_loadu_ps (inL);
    const __m128 inRight = _mm_loadu_ps (inR);
    const __m128 ownL = _mm_add_ps (previousL, inLeft);
    const __m128 ownR = _mm_add_ps (inRight, previousR);
    _mm_storeu_ps (loop.left + w,
                   _mm_mul_ps (k.limit (_mm_add_ps (_mm_mul_ps (ownL, notCross), _mm_mul_ps (ownR, cross))), gain));
    _mm_storeu_ps (loop.right + w,
                   _mm_mul_ps (k.limit (_mm_add_ps (_mm_mul_ps (ownR, notCross), _mm_mul_ps (ownL, cross))), gain));

    const __m128 dry = _mm_loadu_ps (run.dry + j);
    const __m128 wet = _mm_loadu_ps (run.wet + j);
    _mm_storeu_ps (outL, k.limit (_mm_add_ps (_mm_mul_ps (dry, inLeft), _mm_mul_ps (wet, fbL))));
    _mm_storeu_ps (outR, k.limit (_mm_add_ps (_mm_mul_ps (dry, inRight), _mm_mul_ps (wet, fbR))));
}
} // namespace

namespace
{
template <bool sameTone, bool clampDelay>
void glideChunks (const LaneConstants& k, Chains& chains, StereoLoop& loop, const float* const inputs[2],
                  float* const outputs[2], int n) noexcept
{
    const int right = sameTone ? 0 : 1;
    const int length = loop.length;
    GlideRun run;
    for (int i = 0; i < n; i += chunkSize)
    {
        const int m = std::min (n - i, chunkSize);
        stepRange<sameTone, clampDelay> (run, chains, 0, m);
        const bool groupsFit = deriveSettings (run, m, 4, length - 5);

        const float* inL = inputs[0] + i;
        const float* inR = inputs[1] + i;
        float* outL = outputs[0] + i;
        float* outR = outputs[1] + i;
        int j = 0;
        while (j < m)
        {
            const int w = loop.w + 1 == length ? 0 : loop.w + 1;
            if (groupsFit && j + 4 <= m && w + 4 <= length)
            {
                // Groups need a whole delay of 4 to the buffer length less 5 samples and writes that
                // do not wrap within the group.
                glideGroup (k, run, j, right, loop, w, inL + j, inR + j, outL + j, outR + j);
                loop.w = w + 3;
                j += 4;
                continue;
            }
            const __m128 x = _mm_set1_ps (run.cross[j]);
            const __m128 f = _mm_set1_ps (run.frac[j]);
            const __m128 lowPassC = lanes (run.lowPass[0][j], run.lowPass[right][j]);
            const SampleSettings s { x,
                                     _mm_sub_ps (k.one, x),
                                     _mm_set1_ps (run.gain[j]),
                                     f,
                                     _mm_sub_ps (k.one, f),
                                     _mm_set1_ps (run.dry[j]),
                                     _mm_set1_ps (run.wet[j]),
                                     lanes (run.highPass[0][j], run.highPass[right][j]),
                                     lowPassC,
                                     _mm_sub_ps (k.one, lowPassC),
                                     run.whole[j] };
            loop.sample (k, s, inL + j, inR + j, outL + j, outR + j);
            ++j;
        }
    }
}
} // namespace

void StereoDelayLine::stereoGlideBlock (const Targets& t, const float* const inputs[2], float* const outputs[2],
                                        int n) noexcept
{
    const LaneConstants k;
    StereoLoop loop = loadLoop (*this);

    const float lowest = static_cast<float> (minDelay);
    const float highest = static_cast<float> (maxDelay);
    Chains chains { Glide (currentCross, t.cross, fastStep),
                    Glide (currentFeedback, t.feedback, fastStep),
                    Glide (currentDelay, t.delay, slowStep),
                    Glide (currentMix, t.mix, fastStep),
                    { { highPassLeft.coefficient, t.highPassLeft }, { highPassRight.coefficient, t.highPassRight } },
                    { { lowPassLeft.coefficient, t.lowPassLeft }, { lowPassRight.coefficient, t.lowPassRight } },
                    lowest,
                    highest };
    const bool sameTone =
        sameBits (highPassLeft.coefficient, highPassRight.coefficient) && sameBits (t.highPassLeft, t.highPassRight) &&
        sameBits (lowPassLeft.coefficient, lowPassRight.coefficient) && sameBits (t.lowPassLeft, t.lowPassRight);
    const bool clampDelay =
        !(currentDelay >= lowest && currentDelay <= highest && t.delay >= lowest && t.delay <= highest);

    if (clampDelay)
        glideChunks<false, true> (k, chains, loop, inputs, outputs, n);
    else if (sameTone)
        glideChunks<true, false> (k, chains, loop, inputs, outputs, n);
    else
        glideChunks<false, false> (k, chains, loop, inputs, outputs, n);

    currentCross = chains.cross.value;
    currentFeedback = chains.gain.value;
    currentDelay = chains.delay.value;
    currentMix = chains.mix.value;
    highPassLeft.coefficient = chains.highPass[0].value;
    highPassRight.coefficient = chains.highPass[1].value;
    lowPassLeft.coefficient = chains.lowPass[0].value;
    lowPassRight.coefficient = chains.lowPass[1].value;
    storeLoop (*this, loop);
}


void StereoDelayLine::monoGlideBlock (const Targets& t, const float* input, float* output, int n) noexcept
{
    float* const left = bufferLeft.data();
    const int length = bufferLength;
    const float lowest = static_cast<float> (minDelay);
    const float highest = static_cast<float> (maxDelay);

    Glide gain (currentFeedback, t.feedback, fastStep);
    Glide delay (currentDelay, t.delay, slowStep);
    Glide mix (currentMix, t.mix, fastStep);
    GlidingFilters fl = loadGliding (highPassLeft, lowPassLeft, t.highPassLeft, t.lowPassLeft);
    float fb = feedbackLeft;
    int w = writeIndex;
    int r = readIndex;

    for (int i = 0; i < n; ++i)
    {
        const float in = input[i];
        if (++w == length)
            w = 0;
        const float g = gain.step();
        left[w] = limitTo (fb + in, signalLimit) * g;

        const float d = std::clamp (delay.step(), lowest, highest);
        delay.value = d;
        const int whole = static_cast<int> (d);
        r = w - whole;
        if (r < 0)
            r += length;
        const float frac = d - static_cast<float> (whole);
        const int before = r == 0 ? length - 1 : r - 1;
        fb = fl.run ((1.0f - frac) * left[r] + frac * left[before]);

        const MixGains m = mixGains (mix.step());
        output[i] = limitTo (m.dry * in + m.wet * fb, signalLimit);
    }

    currentFeedback = gain.value;
    currentDelay = delay.value;
    currentMix = mix.value;
    store (fl, highPassLeft, lowPassLeft);
    feedbackLeft = fb;
    writeIndex = w;
    readIndex = r;
}

void StereoDelayLine::processStereo (const float* const inputs[2], float* const outputs[2], int n) noexcept
{
    if (n <= 0)
        return;
    const Targets t = readTargets();
    if (!glideFitsTheBuffer())
        processStereoPlain (inputs, outputs, n);
    else if (stereoAtRest (t))
        stereoAtRestBlock (inputs, outputs, n);
    else
        stereoGlideBlock (t, inputs, outputs, n);
}

void StereoDelayLine::processMono (const float* input, float* output, int n) noexcept
{
    if (n <= 0)
        return;
    const Targets t = readTargets();
    if (monoAtRest (t))
        monoAtRestBlock (input, output, n);
    else if (glideFitsTheBuffer())
        monoGlideBlock (t, input, output, n);
    else
        processMonoPlain (input, output, n);
}
