#include "StereoDelayLine.h"

#include "Balance.h"
#include "Smoothing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include <emmintrin.h>

using quillon::fastStep;
using quillon::limitTo;
using quillon::sameBits;
using quillon::slowStep;
using quillon::smooth;
using quillon::filterdetail::smoothCoefficient;

// GCC keeps the block loops' state in registers only with the small helpers inlined, and the rare
// paths out of line.
#if defined(__GNUC__)
#define QUILLON_ALWAYS_INLINE inline __attribute__ ((always_inline))
#define QUILLON_NOINLINE __attribute__ ((noinline))
#else
#define QUILLON_ALWAYS_INLINE inline
#define QUILLON_NOINLINE
#endif

namespace
{
constexpr float signalLimit = 2.0f;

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

QUILLON_ALWAYS_INLINE __m128 filterPair (const LaneConstants& k, StereoLoop& loop, __m128 echo, __m128 highPass,
                                         __m128 lowPass, __m128 notLowPass) noexcept
{
    const __m128 h = _mm_mul_ps (_mm_add_ps (_mm_sub_ps (echo, loop.highPassIn), loop.highPassOut), highPass);
    loop.highPassIn = echo;
    loop.highPassOut = k.flush (h);
    const __m128 l = _mm_add_ps (_mm_mul_ps (notLowPass, loop.highPassOut), _mm_mul_ps (lowPass, loop.lowPassState));
    loop.lowPassState = k.flush (l);
    return loop.lowPassState;
}

// At rest the filter coefficients are fixed for the block, and both serial chains can be shortened
// with the same results (by about a fifth). The high-cut filter's flush test
// |s c| < level is made on s itself, against the bound below which the rounded product flushes
// (found for the block's coefficient), so that it runs beside the multiplication instead of after
// it. The low-cut filter carries c y, the product its next step adds, flushed together with y (c y
// of a flushed y is +0 for coefficients from 0 to 1), so that the multiplication runs beside the
// flush test too.
struct RestTone
{
    __m128 highPass, highPassBound, lowPass, notLowPass;
};

inline float nextUp (float t) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &t, sizeof (bits));
    ++bits;
    std::memcpy (&t, &bits, sizeof (bits));
    return t;
}

inline float nextDown (float t) noexcept
{
    uint32_t bits;
    std::memcpy (&bits, &t, sizeof (bits));
    --bits;
    std::memcpy (&t, &bits, sizeof (bits));
    return t;
}

// The least t >= 0 with !(|t c| < level), for 0 <= c <= 1: the rounded product grows with t, so
// |s c| < level exactly when |s| < t (NaN compares false both ways). Worked out in the block's own
// floating-point mode.
float flushBound (float c) noexcept
{
    const float level = quillon::filterdetail::flushLevel;
    const float inf = std::numeric_limits<float>::infinity();
    if (c == 0.0f)
        return inf; // every finite product is 0; inf * 0 is NaN
    auto flushed = [c, level] (float t) { return std::fabs (t * c) < level; };
    const double guess = static_cast<double> (level) / static_cast<double> (c);
    float t = guess < static_cast<double> (std::numeric_limits<float>::max()) ? static_cast<float> (guess) : inf;
    while (flushed (t))
        t = nextUp (t);
    while (t > 0.0f && !flushed (nextDown (t)))
        t = nextDown (t);
    return t;
}

inline bool unitCoefficient (float c) noexcept
{
    return c >= 0.0f && c <= 1.0f && !std::signbit (c);
}

QUILLON_ALWAYS_INLINE __m128 restFilterPair (const LaneConstants& k, const RestTone& t, StereoLoop& loop,
                                             __m128& lowPassProduct, __m128 echo) noexcept
{
    const __m128 s = _mm_add_ps (_mm_sub_ps (echo, loop.highPassIn), loop.highPassOut);
    loop.highPassIn = echo;
    const __m128 small = _mm_cmplt_ps (_mm_and_ps (s, k.magnitude), t.highPassBound);
    loop.highPassOut = _mm_andnot_ps (small, _mm_mul_ps (s, t.highPass));
    const __m128 l = _mm_add_ps (_mm_mul_ps (t.notLowPass, loop.highPassOut), lowPassProduct);
    const __m128 flushed = k.flushMask (l);
    lowPassProduct = _mm_andnot_ps (flushed, _mm_mul_ps (t.lowPass, l));
    loop.lowPassState = _mm_andnot_ps (flushed, l);
    return loop.lowPassState;
}

// The group's echoes, read and interpolated, as pairs.
QUILLON_ALWAYS_INLINE Pairs readEchoes (const GroupSettings& g, const float* readL, const float* readR) noexcept
{
    const __m128 echoL =
        _mm_add_ps (_mm_mul_ps (g.notFrac, _mm_loadu_ps (readL)), _mm_mul_ps (g.frac, _mm_loadu_ps (readL - 1)));
    const __m128 echoR =
        _mm_add_ps (_mm_mul_ps (g.notFrac, _mm_loadu_ps (readR)), _mm_mul_ps (g.frac, _mm_loadu_ps (readR - 1)));
    return toPairs (echoL, echoR);
}

// A group's echoes after the filters, with the feedback before them, for the group's second half.
struct Filtered
{
    __m128 last, f0, f1, f2, f3;
};

// The first half of a group: read and interpolate the echoes, run the filters. restTone: the
// shortened chains (coefficients from 0 to 1), with lowPassProduct carried; otherwise the literal ones.
template <bool restTone>
QUILLON_ALWAYS_INLINE Filtered echoAndFilter (const LaneConstants& k, const GroupSettings& g, const RestTone& t,
                                              StereoLoop& loop, __m128& lowPassProduct, const float* readL,
                                              const float* readR) noexcept
{
    const Pairs echo = readEchoes (g, readL, readR);
    Filtered r;
    r.last = loop.feedback;
    if constexpr (restTone)
    {
        r.f0 = restFilterPair (k, t, loop, lowPassProduct, echo.p0);
        r.f1 = restFilterPair (k, t, loop, lowPassProduct, echo.p1);
        r.f2 = restFilterPair (k, t, loop, lowPassProduct, echo.p2);
        r.f3 = restFilterPair (k, t, loop, lowPassProduct, echo.p3);
    }
    else
    {
        r.f0 = filterPair (k, loop, echo.p0, t.highPass, t.lowPass, t.notLowPass);
        r.f1 = filterPair (k, loop, echo.p1, t.highPass, t.lowPass, t.notLowPass);
        r.f2 = filterPair (k, loop, echo.p2, t.highPass, t.lowPass, t.notLowPass);
        r.f3 = filterPair (k, loop, echo.p3, t.highPass, t.lowPass, t.notLowPass);
    }
    loop.feedback = r.f3;
    return r;
}

// The second half: write the buffer (input plus the previous sample's feedback, crossed, limited,
// scaled) and mix the output (before its limit). fbL and fbR are the group's feedback, previousL and
// previousR the feedback one sample earlier.
QUILLON_ALWAYS_INLINE void writeBack (const LaneConstants& k, const GroupSettings& g, __m128 fbL, __m128 fbR,
                                      __m128 previousL, __m128 previousR, float* writeL, float* writeR, __m128 inLeft,
                                      __m128 inRight, __m128& outLeft, __m128& outRight) noexcept
{
    const __m128 ownL = _mm_add_ps (previousL, inLeft);
    const __m128 ownR = _mm_add_ps (inRight, previousR);
    _mm_storeu_ps (
        writeL, _mm_mul_ps (k.limit (_mm_add_ps (_mm_mul_ps (ownL, g.notCross), _mm_mul_ps (ownR, g.cross))), g.gain));
    _mm_storeu_ps (
        writeR, _mm_mul_ps (k.limit (_mm_add_ps (_mm_mul_ps (ownR, g.notCross), _mm_mul_ps (ownL, g.cross))), g.gain));
    outLeft = _mm_add_ps (_mm_mul_ps (g.dry, inLeft), _mm_mul_ps (g.wet, fbL));
    outRight = _mm_add_ps (_mm_mul_ps (g.dry, inRight), _mm_mul_ps (g.wet, fbR));
}

// What a framed block does around the echo (see StereoDelayLine::Frame): the balance that mixes
// the host's input into the echo's input, and the output gain with the limit to +-1. Io::echo is
// the engine alone.
enum class Io
{
    echo,
    stereoFrame,
    monoFrame
};

// The balance law's gains and the output gain, four consecutive samples per register.
struct FrameGains
{
    __m128 a, c, gain;
};

// a = b <= 0.5 ? 2 b : 1, c = b <= 0.5 ? 1 : 2 (1 - b), both sides computed and selected.
QUILLON_ALWAYS_INLINE FrameGains frameGains (const LaneConstants& k, __m128 balance, __m128 gain) noexcept
{
    const __m128 two = _mm_set1_ps (2.0f);
    const __m128 lower = _mm_cmple_ps (balance, _mm_set1_ps (0.5f));
    return {select (lower, _mm_mul_ps (two, balance), k.one),
            select (lower, k.one, _mm_mul_ps (two, _mm_sub_ps (k.one, balance))), gain};
}

template <Io io>
QUILLON_ALWAYS_INLINE void loadInputs (const LaneConstants& k, const FrameGains& f, const float* inL, const float* inR,
                                       __m128& left, __m128& right) noexcept
{
    if constexpr (io == Io::echo)
    {
        left = _mm_loadu_ps (inL);
        right = _mm_loadu_ps (inR);
    }
    else if constexpr (io == Io::stereoFrame)
    {
        const __m128 l = _mm_loadu_ps (inL);
        const __m128 r = _mm_loadu_ps (inR);
        left = _mm_add_ps (_mm_mul_ps (f.c, l), _mm_mul_ps (_mm_sub_ps (k.one, f.a), r));
        right = _mm_add_ps (_mm_mul_ps (f.a, r), _mm_mul_ps (_mm_sub_ps (k.one, f.c), l));
    }
    else
    {
        const __m128 x = _mm_loadu_ps (inL);
        left = _mm_mul_ps (f.c, x);
        right = _mm_mul_ps (f.a, x);
    }
}

// limitTo (x * gain, 1), the block path's last step. x comes out of the engine's own limit (never
// NaN, at most 2) and the gain is finite (see processStereo), so the product is never NaN and the
// limit needs no NaN test.
QUILLON_ALWAYS_INLINE __m128 gainAndLimit (__m128 x, __m128 gain) noexcept
{
    return _mm_min_ps (_mm_max_ps (_mm_mul_ps (x, gain), _mm_set1_ps (-1.0f)), _mm_set1_ps (1.0f));
}

template <Io io>
QUILLON_ALWAYS_INLINE void storeOutputs (const FrameGains& f, __m128 left, __m128 right, float* outL,
                                         float* outR) noexcept
{
    if constexpr (io != Io::echo)
    {
        left = gainAndLimit (left, f.gain);
        right = gainAndLimit (right, f.gain);
    }
    _mm_storeu_ps (outL, left);
    _mm_storeu_ps (outR, right);
}

// A group's mixed outputs to the output: the engine's limit to +-2, then for a framed block the
// output gain and the limit to +-1. With an output gain of at least 0.5 the first limit changes
// nothing the second would not (whatever lies beyond +-2 ends at +-1 either way), so one limit does.
template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void storeMixes (const LaneConstants& k, const FrameGains& f, __m128 left, __m128 right,
                                       float* outL, float* outR) noexcept
{
    if constexpr (io != Io::echo && limitOnce)
    {
        const __m128 low = _mm_set1_ps (-1.0f);
        const __m128 high = _mm_set1_ps (1.0f);
        const __m128 numberL = _mm_and_ps (left, _mm_cmpeq_ps (left, left));
        const __m128 numberR = _mm_and_ps (right, _mm_cmpeq_ps (right, right));
        _mm_storeu_ps (outL, _mm_min_ps (_mm_max_ps (_mm_mul_ps (numberL, f.gain), low), high));
        _mm_storeu_ps (outR, _mm_min_ps (_mm_max_ps (_mm_mul_ps (numberR, f.gain), low), high));
    }
    else
        storeOutputs<io> (f, k.limit (left), k.limit (right), outL, outR);
}

// One sample with the frame: the balance law of this sample's balance, and its output gain.
template <Io io>
QUILLON_ALWAYS_INLINE void frameSample (const LaneConstants& k, const SampleSettings& s, StereoLoop& loop,
                                        const float* inL, const float* inR, float* outL, float* outR, float balance,
                                        float gain) noexcept
{
    if constexpr (io == Io::echo)
    {
        loop.sample (k, s, inL, inR, outL, outR);
    }
    else
    {
        const quillon::BalanceGains b = quillon::balanceGains (balance);
        float in[2], out[2];
        if constexpr (io == Io::stereoFrame)
        {
            in[0] = b.c * *inL + (1.0f - b.a) * *inR;
            in[1] = b.a * *inR + (1.0f - b.c) * *inL;
        }
        else
        {
            in[0] = b.c * *inL;
            in[1] = b.a * *inL;
        }
        loop.sample (k, s, in, in + 1, out, out + 1);
        *outL = limitTo (out[0] * gain, 1.0f);
        *outR = limitTo (out[1] * gain, 1.0f);
    }
}
} // namespace

namespace
{
// The two filters of both channels in one register, the low-cut filter two samples behind the
// high-cut one: lanes [high-cut L, R | low-cut L, R]. One step forms x = a + z with a = [echo
// difference | (1 - c) y of the high-cut output two samples back] and z = [last high-cut output |
// c y of the low-cut filter's last output], multiplies by [high-cut c | low-cut c] and flushes: z is
// then [this high-cut output | the next c y], and x flushed is [.. | the low-cut output].
struct PackedTone
{
    __m128 coefficients, bounds, notLowPass; // notLowPass in the low lanes
};

struct PackedState
{
    __m128 z1, z2, highPassIn; // z of the last two steps
};

QUILLON_ALWAYS_INLINE __m128 packedStep (const LaneConstants& k, const PackedTone& t, PackedState& p,
                                         __m128 echo) noexcept
{
    const __m128 difference = _mm_sub_ps (echo, p.highPassIn);
    p.highPassIn = echo;
    const __m128 a = _mm_movelh_ps (difference, _mm_mul_ps (p.z2, t.notLowPass));
    const __m128 x = _mm_add_ps (a, p.z1);
    const __m128 small = _mm_cmplt_ps (_mm_and_ps (x, k.magnitude), t.bounds);
    p.z2 = p.z1;
    p.z1 = _mm_andnot_ps (small, _mm_mul_ps (x, t.coefficients));
    return _mm_andnot_ps (small, x);
}

// Four steps' results: in the high lanes the low-cut outputs of the two samples before the group and
// of its first two.
struct Steps
{
    __m128 p0, p1, p2, p3;
};

// [.. a2 a3], [.. b2 b3], .. to [a2 b2 c2 d2], [a3 b3 c3 d3]
inline void fromHighPairs (__m128 a, __m128 b, __m128 c, __m128 d, __m128& left, __m128& right) noexcept
{
    const __m128 ab = _mm_movehl_ps (b, a);
    const __m128 cd = _mm_movehl_ps (d, c);
    left = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (2, 0, 2, 0));
    right = _mm_shuffle_ps (ab, cd, _MM_SHUFFLE (3, 1, 3, 1));
}

// A group's second half with the frame: its input, buffer writes and output.
template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void finishGroup (const LaneConstants& k, const GroupSettings& g, const FrameGains& f, __m128 fbL,
                                        __m128 fbR, __m128 previousL, __m128 previousR, const float* inL,
                                        const float* inR, float* writeL, float* writeR, float* outL,
                                        float* outR) noexcept
{
    __m128 inLeft, inRight, outLeft, outRight;
    loadInputs<io> (k, f, inL, inR, inLeft, inRight);
    writeBack (k, g, fbL, fbR, previousL, previousR, writeL, writeR, inLeft, inRight, outLeft, outRight);
    storeMixes<io, limitOnce> (k, f, outLeft, outRight, outL, outR);
}

template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void finishGroup (const LaneConstants& k, const GroupSettings& g, const FrameGains& f,
                                        const Filtered& r, const float* inL, const float* inR, float* writeL,
                                        float* writeR, float* outL, float* outR) noexcept
{
    __m128 fbL, fbR, previousL, previousR;
    fromPairs (r.f0, r.f1, r.f2, r.f3, fbL, fbR);
    fromPairs (r.last, r.f0, r.f1, r.f2, previousL, previousR);
    finishGroup<io, limitOnce> (k, g, f, fbL, fbR, previousL, previousR, inL, inR, writeL, writeR, outL, outR);
}

// The group before's second half from packed steps: its outputs come from its own last three steps
// and this group's first two.
template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void finishGroup (const LaneConstants& k, const GroupSettings& g, const FrameGains& f,
                                        const Steps& before, __m128 p0, __m128 p1, const float* inL, const float* inR,
                                        float* writeL, float* writeR, float* outL, float* outR) noexcept
{
    __m128 fbL, fbR, previousL, previousR;
    fromHighPairs (before.p2, before.p3, p0, p1, fbL, fbR);
    fromHighPairs (before.p1, before.p2, before.p3, p0, previousL, previousR);
    finishGroup<io, limitOnce> (k, g, f, fbL, fbR, previousL, previousR, inL, inR, writeL, writeR, outL, outR);
}

// A run of len samples (a multiple of 4, at least 4) in pipelined groups, with the literal filters.
template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void pipelinedGroups (const LaneConstants& k, const GroupSettings& g, const FrameGains& f,
                                            const RestTone& tone, StereoLoop& loop, const float* readL,
                                            const float* readR, float* writeL, float* writeR, const float* inL,
                                            const float* inR, float* outL, float* outR, int len) noexcept
{
    __m128 unused = _mm_setzero_ps();
    Filtered previous = echoAndFilter<false> (k, g, tone, loop, unused, readL, readR);
    int j = 4;
    for (; j < len; j += 4)
    {
        const Filtered current = echoAndFilter<false> (k, g, tone, loop, unused, readL + j, readR + j);
        finishGroup<io, limitOnce> (k, g, f, previous, inL + j - 4, inR + j - 4, writeL + j - 4, writeR + j - 4,
                                    outL + j - 4, outR + j - 4);
        previous = current;
    }
    finishGroup<io, limitOnce> (k, g, f, previous, inL + j - 4, inR + j - 4, writeL + j - 4, writeR + j - 4,
                                outL + j - 4, outR + j - 4);
}

// The same with the packed filters (coefficients from 0 to 1). The low-cut lanes run two samples
// behind, so a group's outputs are complete after the next group's first two steps, and two more
// steps of the low-cut lanes end the run.
template <Io io, bool limitOnce>
QUILLON_ALWAYS_INLINE void packedGroups (const LaneConstants& k, const GroupSettings& g, const FrameGains& f,
                                         const RestTone& tone, StereoLoop& loop, const float* readL, const float* readR,
                                         float* writeL, float* writeR, const float* inL, const float* inR, float* outL,
                                         float* outR, int len) noexcept
{
    const PackedTone packed{_mm_movelh_ps (tone.highPass, tone.lowPass),
                            _mm_movelh_ps (tone.highPassBound, k.flushLevel), tone.notLowPass};

    // Two steps from the loop's state (the low-cut lanes are not in use yet), then c y of the last
    // low-cut output comes into z for the low-cut lanes' first step.
    PackedState p{_mm_movelh_ps (loop.highPassOut, _mm_setzero_ps()), _mm_setzero_ps(), loop.highPassIn};
    Steps before;
    before.p1 = _mm_movelh_ps (loop.lowPassState, loop.lowPassState);
    {
        const Pairs e = readEchoes (g, readL, readR);
        before.p0 = packedStep (k, packed, p, e.p0);
        packedStep (k, packed, p, e.p1);
        p.z1 = _mm_movelh_ps (p.z1, _mm_mul_ps (tone.lowPass, loop.lowPassState));
        before.p2 = packedStep (k, packed, p, e.p2);
        before.p3 = packedStep (k, packed, p, e.p3);
    }
    int j = 4;
    for (; j < len; j += 4)
    {
        const Pairs e = readEchoes (g, readL + j, readR + j);
        Steps now;
        now.p0 = packedStep (k, packed, p, e.p0);
        now.p1 = packedStep (k, packed, p, e.p1);
        now.p2 = packedStep (k, packed, p, e.p2);
        now.p3 = packedStep (k, packed, p, e.p3);
        finishGroup<io, limitOnce> (k, g, f, before, now.p0, now.p1, inL + j - 4, inR + j - 4, writeL + j - 4,
                                    writeR + j - 4, outL + j - 4, outR + j - 4);
        before = now;
    }

    // The low-cut lanes' last two steps; the high-cut lanes' state is kept from before them.
    const __m128 highPassOut = p.z1;
    const __m128 highPassIn = p.highPassIn;
    const __m128 last0 = packedStep (k, packed, p, highPassIn);
    const __m128 last1 = packedStep (k, packed, p, highPassIn);
    finishGroup<io, limitOnce> (k, g, f, before, last0, last1, inL + j - 4, inR + j - 4, writeL + j - 4, writeR + j - 4,
                                outL + j - 4, outR + j - 4);
    loop.highPassIn = highPassIn;
    loop.highPassOut = highPassOut;
    loop.lowPassState = _mm_movehl_ps (last1, last1);
    loop.feedback = loop.lowPassState;
}

// Where the delay is at least 8 samples, the groups are pipelined: a group's echoes are read and
// filtered before the previous group's buffer writes and outputs, which need the filters' last
// results. Its reads then come before the previous group's writes, which keeps the per-sample order
// as long as they never meet (a delay of 8 or more). In the loop's order each group's serial filter
// chain is followed by work that does not wait for it, so the two overlap. With coefficients from 0
// to 1 the filters run packed (packedGroups), else in the literal order (pipelinedGroups); shorter
// delays take the groups one after another.
template <Io io, bool restTone, bool limitOnce>
void restBlockWith (StereoDelayLine& d, const float* const inputs[2], float* const outputs[2], int n, float balance,
                    float outputGain) noexcept
{
    const LaneConstants k;
    StereoLoop loop = loadLoop (d);

    const int whole = static_cast<int> (d.currentDelay);
    const float frac = d.currentDelay - static_cast<float> (whole);
    const MixGains mg = mixGains (d.currentMix);
    const __m128 lowPass = lanes (d.lowPassLeft.coefficient, d.lowPassRight.coefficient);
    const SampleSettings s{_mm_set1_ps (d.currentCross),
                           _mm_set1_ps (1.0f - d.currentCross),
                           _mm_set1_ps (d.currentFeedback),
                           _mm_set1_ps (frac),
                           _mm_set1_ps (1.0f - frac),
                           _mm_set1_ps (mg.dry),
                           _mm_set1_ps (mg.wet),
                           lanes (d.highPassLeft.coefficient, d.highPassRight.coefficient),
                           lowPass,
                           _mm_sub_ps (k.one, lowPass),
                           whole};
    const GroupSettings g { s.cross, s.notCross, s.gain, s.frac, s.notFrac, s.dry, s.wet };
    const quillon::BalanceGains b = quillon::balanceGains (balance);
    const FrameGains f{_mm_set1_ps (b.a), _mm_set1_ps (b.c), _mm_set1_ps (outputGain)};
    RestTone tone{s.highPass, _mm_setzero_ps(), s.lowPass, s.notLowPass};
    if constexpr (restTone)
        tone.highPassBound = lanes (flushBound (d.highPassLeft.coefficient), flushBound (d.highPassRight.coefficient));

    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    const int length = d.bufferLength;
    const bool groups = whole >= 4 && whole <= length - 5;
    const bool pipelined = whole >= 8 && whole <= length - 5;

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
            frameSample<io> (k, s, loop, inL + i, inR + i, outL + i, outR + i, balance, outputGain);
            ++i;
            continue;
        }

        const float* readL = loop.left + r;
        const float* readR = loop.right + r;
        float* writeL = loop.left + w;
        float* writeR = loop.right + w;
        if (pipelined)
        {
            if constexpr (restTone)
                packedGroups<io, limitOnce> (k, g, f, tone, loop, readL, readR, writeL, writeR, inL + i, inR + i,
                                             outL + i, outR + i, len);
            else
                pipelinedGroups<io, limitOnce> (k, g, f, tone, loop, readL, readR, writeL, writeR, inL + i, inR + i,
                                                outL + i, outR + i, len);
        }
        else
        {
            __m128 lowPassProduct = _mm_mul_ps (tone.lowPass, loop.lowPassState);
            for (int j = 0; j < len; j += 4)
                finishGroup<io, limitOnce> (
                    k, g, f, echoAndFilter<restTone> (k, g, tone, loop, lowPassProduct, readL + j, readR + j),
                    inL + i + j, inR + i + j, writeL + j, writeR + j, outL + i + j, outR + i + j);
        }
        loop.w = w + len - 1;
        loop.r = r + len - 1;
        i += len;
    }

    storeLoop (d, loop);
}

// The shortened filter chains need coefficients from 0 to 1, as the tone controls give.
template <Io io>
void restBlock (StereoDelayLine& d, const float* const inputs[2], float* const outputs[2], int n, float balance,
                float outputGain) noexcept
{
    const bool unit = unitCoefficient (d.highPassLeft.coefficient) && unitCoefficient (d.highPassRight.coefficient) &&
                      unitCoefficient (d.lowPassLeft.coefficient) && unitCoefficient (d.lowPassRight.coefficient);
    if constexpr (io != Io::echo)
    {
        if (outputGain >= 0.5f)
        {
            if (unit)
                restBlockWith<io, true, true> (d, inputs, outputs, n, balance, outputGain);
            else
                restBlockWith<io, false, true> (d, inputs, outputs, n, balance, outputGain);
            return;
        }
    }
    if (unit)
        restBlockWith<io, true, false> (d, inputs, outputs, n, balance, outputGain);
    else
        restBlockWith<io, false, false> (d, inputs, outputs, n, balance, outputGain);
}
} // namespace

void StereoDelayLine::stereoAtRestBlock (const float* const inputs[2], float* const outputs[2], int n) noexcept
{
    restBlock<Io::echo> (*this, inputs, outputs, n, 0.5f, 1.0f);
}

namespace
{
// The smoothing recurrences of the gliding path, stepped side by side, two to a register:
//   settings [cross, gain] and [delay, mix], and for a framed block [balance, output gain]: value *
//   keep + target * take in double, stored as float;
//   tone [high-pass L, high-pass R] and [low-pass L, low-pass R]: value + (target - value) * 0.005 in
//   double, stored as float (the filter pairs' layout).
// Each lane does exactly the scalar operations of the per-sample order, and a register holds just
// the lanes one double register converts, so no shuffle sits in the serial chains. A lane whose value
// equals its target steps with weights that give it back unchanged (keep 1 and share -0, or rate
// -0), so resting and moving lanes share one formula and no selection sits in the chains either. A
// moving lane reaching its threshold is copied to its target instead: the fast steps only check that
// no moving lane did so in the group, and a group in which one did is stepped again exactly. The
// output gain never snaps inside a block: it steps whenever the frame says it moves.
struct Smoothed
{
    __m128 settingsLow, settingsHigh, toneLow, toneHigh, frame; // two lanes each (the upper two unused)
};

struct SmootherWeights
{
    __m128 settingsTarget, settingsThreshold, toneTarget, toneThreshold, frameTarget, frameThreshold;
    __m128 toneTargetLow, toneTargetHigh;
    __m128 frameAlways; // lanes that step whatever their distance (the output gain)
    __m128d keepLow, keepHigh, shareLow, shareHigh, rateLow, rateHigh, frameKeep, frameShare; // in use
    __m128d fullKeepLow, fullKeepHigh, fullShareLow, fullShareHigh, fullRate, fullFrameKeep, fullFrameShare;
    __m128 delayLowest, delayHighest; // the delay limits in its lane of [delay, mix]; infinities elsewhere
    // Lane bits of values that differ from their targets (settings and tone in the four-lane order);
    // for the frame, the balance when it differs and the output gain when it moves.
    int movingSettings, movingTone, movingFrame;
    bool gainMoves;
};

QUILLON_ALWAYS_INLINE __m128 magnitude (__m128 v) noexcept
{
    return _mm_and_ps (v, _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff)));
}

QUILLON_ALWAYS_INLINE __m128 settingsOf (const Smoothed& v) noexcept
{
    return _mm_movelh_ps (v.settingsLow, v.settingsHigh);
}

QUILLON_ALWAYS_INLINE __m128 toneOf (const Smoothed& v) noexcept
{
    return _mm_movelh_ps (v.toneLow, v.toneHigh);
}

// Lane bits of a and b whose bits differ.
inline int differing (__m128 a, __m128 b) noexcept
{
    return _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (_mm_castps_si128 (a), _mm_castps_si128 (b)))) ^ 15;
}

// Whether each moving lane is still beyond its threshold, the per-sample order's condition for
// taking a step.
template <Io io> QUILLON_ALWAYS_INLINE bool movingLanesBeyond (const SmootherWeights& z, const Smoothed& v) noexcept
{
    const int s =
        _mm_movemask_ps (_mm_cmpgt_ps (magnitude (_mm_sub_ps (settingsOf (v), z.settingsTarget)), z.settingsThreshold));
    const int c = _mm_movemask_ps (_mm_cmpgt_ps (magnitude (_mm_sub_ps (z.toneTarget, toneOf (v))), z.toneThreshold));
    bool beyond = (s & z.movingSettings) == z.movingSettings && (c & z.movingTone) == z.movingTone;
    if constexpr (io != Io::echo)
    {
        const int f = _mm_movemask_ps (_mm_or_ps (
            _mm_cmpgt_ps (magnitude (_mm_sub_ps (v.frame, z.frameTarget)), z.frameThreshold), z.frameAlways));
        beyond = beyond && (f & z.movingFrame) == z.movingFrame;
    }
    return beyond;
}

// std::clamp (delay, lowest, highest) on the delay lane, with std::clamp's comparisons.
template <bool clampDelay>
QUILLON_ALWAYS_INLINE __m128 limitDelay (const SmootherWeights& z, __m128 delayAndMix) noexcept
{
    if constexpr (clampDelay)
        return _mm_min_ps (z.delayHighest, _mm_max_ps (z.delayLowest, delayAndMix));
    else
        return delayAndMix;
}

QUILLON_ALWAYS_INLINE __m128 settingsFormula (__m128 v, __m128d keep, __m128d share) noexcept
{
    return _mm_cvtpd_ps (_mm_add_pd (_mm_mul_pd (_mm_cvtps_pd (v), keep), share));
}

QUILLON_ALWAYS_INLINE __m128 toneFormula (__m128 v, __m128 difference, __m128d rate) noexcept
{
    return _mm_cvtpd_ps (_mm_add_pd (_mm_cvtps_pd (v), _mm_mul_pd (_mm_cvtps_pd (difference), rate)));
}

// One step with the weights in use.
template <bool clampDelay, Io io> QUILLON_ALWAYS_INLINE void step (const SmootherWeights& z, Smoothed& v) noexcept
{
    v.settingsLow = settingsFormula (v.settingsLow, z.keepLow, z.shareLow);
    v.settingsHigh = limitDelay<clampDelay> (z, settingsFormula (v.settingsHigh, z.keepHigh, z.shareHigh));
    v.toneLow = toneFormula (v.toneLow, _mm_sub_ps (z.toneTargetLow, v.toneLow), z.rateLow);
    v.toneHigh = toneFormula (v.toneHigh, _mm_sub_ps (z.toneTargetHigh, v.toneHigh), z.rateHigh);
    if constexpr (io != Io::echo)
        v.frame = settingsFormula (v.frame, z.frameKeep, z.frameShare);
}

// Resting lanes (value equal to target, or an output gain that does not move) get the weights that
// keep them unchanged.
void chooseWeights (SmootherWeights& z, const Smoothed& v) noexcept
{
    z.movingSettings = differing (settingsOf (v), z.settingsTarget);
    z.movingTone = differing (toneOf (v), z.toneTarget);
    z.movingFrame = (differing (v.frame, z.frameTarget) & 1) | (z.gainMoves ? 2 : 0);
    const __m128d one = _mm_set1_pd (1.0);
    const __m128d negativeZero = _mm_set1_pd (-0.0);
    auto pick = [] (int bits, int lane, __m128d moving, __m128d resting)
    {
        const __m128d low = (bits >> lane) & 1 ? moving : resting;
        const __m128d high = (bits >> (lane + 1)) & 1 ? moving : resting;
        return _mm_move_sd (high, low);
    };
    z.keepLow = pick (z.movingSettings, 0, z.fullKeepLow, one);
    z.keepHigh = pick (z.movingSettings, 2, z.fullKeepHigh, one);
    z.shareLow = pick (z.movingSettings, 0, z.fullShareLow, negativeZero);
    z.shareHigh = pick (z.movingSettings, 2, z.fullShareHigh, negativeZero);
    z.rateLow = pick (z.movingTone, 0, z.fullRate, negativeZero);
    z.rateHigh = pick (z.movingTone, 2, z.fullRate, negativeZero);
    z.frameKeep = pick (z.movingFrame, 0, z.fullFrameKeep, one);
    z.frameShare = pick (z.movingFrame, 0, z.fullFrameShare, negativeZero);
}

// One step exactly as the per-sample order: each lane beyond its threshold takes the step, the
// others become their targets.
template <bool clampDelay, Io io> void exactStep (SmootherWeights& z, Smoothed& v) noexcept
{
    const __m128 settings = settingsOf (v);
    const __m128 beyondS = _mm_cmpgt_ps (magnitude (_mm_sub_ps (settings, z.settingsTarget)), z.settingsThreshold);
    const __m128 steppedS = _mm_movelh_ps (settingsFormula (v.settingsLow, z.fullKeepLow, z.fullShareLow),
                                           settingsFormula (v.settingsHigh, z.fullKeepHigh, z.fullShareHigh));
    const __m128 s = select (beyondS, steppedS, z.settingsTarget);
    v.settingsLow = s;
    v.settingsHigh = limitDelay<clampDelay> (z, _mm_movehl_ps (s, s));

    const __m128 tone = toneOf (v);
    const __m128 difference = _mm_sub_ps (z.toneTarget, tone);
    const __m128 beyondC = _mm_cmpgt_ps (magnitude (difference), z.toneThreshold);
    const __m128 steppedC =
        _mm_movelh_ps (toneFormula (tone, difference, z.fullRate),
                       toneFormula (_mm_movehl_ps (tone, tone), _mm_movehl_ps (difference, difference), z.fullRate));
    const __m128 c = select (beyondC, steppedC, z.toneTarget);
    v.toneLow = c;
    v.toneHigh = _mm_movehl_ps (c, c);

    if constexpr (io != Io::echo)
    {
        // The weights in use: a resting balance equals its target, and a still output gain keeps its value.
        const __m128 beyondF =
            _mm_or_ps (_mm_cmpgt_ps (magnitude (_mm_sub_ps (v.frame, z.frameTarget)), z.frameThreshold), z.frameAlways);
        v.frame = select (beyondF, settingsFormula (v.frame, z.frameKeep, z.frameShare), z.frameTarget);
    }

    if (differing (settingsOf (v), z.settingsTarget) != z.movingSettings ||
        differing (toneOf (v), z.toneTarget) != z.movingTone ||
        (io != Io::echo && (differing (v.frame, z.frameTarget) & 1) != (z.movingFrame & 1)))
        chooseWeights (z, v);
}

// The smoothed values of four samples, sample by sample.
struct GlideSteps
{
    Smoothed v0, v1, v2, v3;
};

// Copies a step's values to memory and keeps the originals in registers: the next step must not
// wait for a store and a reload of its input. (The empty asm tells GCC the register values changed
// after the copy, so it cannot read them back from it.)
template <Io io> QUILLON_ALWAYS_INLINE void keep (Smoothed& copy, Smoothed& v) noexcept
{
    _mm_store_ps (reinterpret_cast<float*> (&copy.settingsLow), v.settingsLow);
    _mm_store_ps (reinterpret_cast<float*> (&copy.settingsHigh), v.settingsHigh);
    _mm_store_ps (reinterpret_cast<float*> (&copy.toneLow), v.toneLow);
    _mm_store_ps (reinterpret_cast<float*> (&copy.toneHigh), v.toneHigh);
    if constexpr (io != Io::echo)
        _mm_store_ps (reinterpret_cast<float*> (&copy.frame), v.frame);
#if defined(__GNUC__)
    __asm__("" : "+x"(v.settingsLow), "+x"(v.settingsHigh), "+x"(v.toneLow), "+x"(v.toneHigh));
    if constexpr (io != Io::echo)
        __asm__("" : "+x"(v.frame));
#endif
}

// A moving value reached its threshold in the group: step the group again exactly.
template <bool clampDelay, Io io>
QUILLON_NOINLINE void exactSteps (SmootherWeights& z, Smoothed& v, GlideSteps& g) noexcept
{
    exactStep<clampDelay, io> (z, v);
    g.v0 = v;
    exactStep<clampDelay, io> (z, v);
    g.v1 = v;
    exactStep<clampDelay, io> (z, v);
    g.v2 = v;
    exactStep<clampDelay, io> (z, v);
    g.v3 = v;
}

// One sample the plain way (a position wraps, or the delay is too short or too long for groups).
template <bool clampDelay, Io io>
QUILLON_NOINLINE void glideSample (const LaneConstants& k, SmootherWeights& z, Smoothed& v, StereoLoop& loop,
                                   const float* inL, const float* inR, float* outL, float* outR) noexcept
{
    exactStep<clampDelay, io> (z, v);
    alignas (16) float s[4], f[4];
    _mm_store_ps (s, settingsOf (v));
    _mm_store_ps (f, v.frame);
    const int whole = static_cast<int> (s[2]);
    const float frac = s[2] - static_cast<float> (whole);
    const MixGains g = mixGains (s[3]);
    const __m128 x = _mm_set1_ps (s[0]);
    const __m128 fr = _mm_set1_ps (frac);
    const SampleSettings settings{x,
                                  _mm_sub_ps (k.one, x),
                                  _mm_set1_ps (s[1]),
                                  fr,
                                  _mm_sub_ps (k.one, fr),
                                  _mm_set1_ps (g.dry),
                                  _mm_set1_ps (g.wet),
                                  v.toneLow,
                                  v.toneHigh,
                                  _mm_sub_ps (k.one, v.toneHigh),
                                  whole};
    frameSample<io> (k, settings, loop, inL, inR, outL, outR, f[0], f[1]);
}

// Four gliding samples, as the groups at rest, with each sample's own settings and read position.
template <Io io>
QUILLON_ALWAYS_INLINE void glideGroup (const LaneConstants& k, const GlideSteps& g, StereoLoop& loop, int w,
                                       const float* inL, const float* inR, float* outL, float* outR) noexcept
{
    // Sample by sample to setting by setting.
    const __m128 xg01 = _mm_unpacklo_ps (g.v0.settingsLow, g.v1.settingsLow);
    const __m128 xg23 = _mm_unpacklo_ps (g.v2.settingsLow, g.v3.settingsLow);
    const __m128 dm01 = _mm_unpacklo_ps (g.v0.settingsHigh, g.v1.settingsHigh);
    const __m128 dm23 = _mm_unpacklo_ps (g.v2.settingsHigh, g.v3.settingsHigh);
    const __m128 cross = _mm_movelh_ps (xg01, xg23);
    const __m128 gain = _mm_movehl_ps (xg23, xg01);
    const __m128 delay = _mm_movelh_ps (dm01, dm23);
    const __m128 mix = _mm_movehl_ps (dm23, dm01);

    FrameGains f{};
    if constexpr (io != Io::echo)
    {
        const __m128 bg01 = _mm_unpacklo_ps (g.v0.frame, g.v1.frame);
        const __m128 bg23 = _mm_unpacklo_ps (g.v2.frame, g.v3.frame);
        f = frameGains (k, _mm_movelh_ps (bg01, bg23), _mm_movehl_ps (bg23, bg01));
    }
    __m128 inLeft, inRight;
    loadInputs<io> (k, f, inL, inR, inLeft, inRight);

    // The whole delays are at least 4 here, so truncation is the floor.
    const __m128i whole = _mm_cvttps_epi32 (delay);
    const __m128 frac = _mm_sub_ps (delay, _mm_cvtepi32_ps (whole));
    const __m128 notFrac = _mm_sub_ps (k.one, frac);

    const int length = loop.length;
    const float* const left = loop.left;
    const float* const rightBuffer = loop.right;
    __m128 atL, beforeL, atR, beforeR;
    int r = w - _mm_cvtsi128_si32 (whole);
    r += r < 0 ? length : 0;
    const bool oneWhole =
        _mm_movemask_ps (_mm_castsi128_ps (_mm_cmpeq_epi32 (whole, _mm_shuffle_epi32 (whole, 0)))) == 15;
    if (oneWhole && r >= 1 && r + 3 < length)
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
        alignas (16) int wholes[4];
        _mm_store_si128 (reinterpret_cast<__m128i*> (wholes), whole);
        int at[4], before[4];
        for (int q = 0; q < 4; ++q)
        {
            int p = w + q - wholes[q];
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

    const __m128 last = loop.feedback;
    const __m128 f0 = filterPair (k, loop, echo.p0, g.v0.toneLow, g.v0.toneHigh, _mm_sub_ps (k.one, g.v0.toneHigh));
    const __m128 f1 = filterPair (k, loop, echo.p1, g.v1.toneLow, g.v1.toneHigh, _mm_sub_ps (k.one, g.v1.toneHigh));
    const __m128 f2 = filterPair (k, loop, echo.p2, g.v2.toneLow, g.v2.toneHigh, _mm_sub_ps (k.one, g.v2.toneHigh));
    const __m128 f3 = filterPair (k, loop, echo.p3, g.v3.toneLow, g.v3.toneHigh, _mm_sub_ps (k.one, g.v3.toneHigh));
    loop.feedback = f3;

    __m128 fbL, fbR, previousL, previousR;
    fromPairs (f0, f1, f2, f3, fbL, fbR);
    fromPairs (last, f0, f1, f2, previousL, previousR);

    const __m128 notCross = _mm_sub_ps (k.one, cross);
    const __m128 ownL = _mm_add_ps (previousL, inLeft);
    const __m128 ownR = _mm_add_ps (inRight, previousR);
    _mm_storeu_ps (loop.left + w,
                   _mm_mul_ps (k.limit (_mm_add_ps (_mm_mul_ps (ownL, notCross), _mm_mul_ps (ownR, cross))), gain));
    _mm_storeu_ps (loop.right + w,
                   _mm_mul_ps (k.limit (_mm_add_ps (_mm_mul_ps (ownR, notCross), _mm_mul_ps (ownL, cross))), gain));

    // The mix law, both sides computed and selected: mix <= 0.5 ? (1, 2 mix) : (2 (1 - mix), 1).
    const __m128 lower = _mm_cmple_ps (mix, _mm_set1_ps (0.5f));
    const __m128 two = _mm_set1_ps (2.0f);
    const __m128 dry = select (lower, k.one, _mm_mul_ps (two, _mm_sub_ps (k.one, mix)));
    const __m128 wet = select (lower, _mm_mul_ps (two, mix), k.one);
    storeOutputs<io> (f, k.limit (_mm_add_ps (_mm_mul_ps (dry, inLeft), _mm_mul_ps (wet, fbL))),
                      k.limit (_mm_add_ps (_mm_mul_ps (dry, inRight), _mm_mul_ps (wet, fbR))), outL, outR);
}

// The block's loop. The smoothed values and the loop state live in locals (registers); the rare
// paths get copies, so that nothing here has its address taken.
template <bool clampDelay, Io io>
void glideBlock (const LaneConstants& k, SmootherWeights& weights, Smoothed& smoothedIo, StereoLoop& loopIo,
                 bool groupsFit, const float* const inputs[2], float* const outputs[2], int n) noexcept
{
    Smoothed v = smoothedIo;
    StereoLoop loop = loopIo;
    const int length = loop.length;
    const float* inL = inputs[0];
    const float* inR = inputs[1];
    float* outL = outputs[0];
    float* outR = outputs[1];
    int i = 0;
    while (i < n)
    {
        const int w = loop.w + 1 == length ? 0 : loop.w + 1;
        if (groupsFit && i + 4 <= n && w + 4 <= length)
        {
            // Groups need a whole delay of 4 to the buffer length less 5 samples and writes that do
            // not wrap within the group.
            GlideSteps g;
            bool beyond = true;
            const Smoothed before = v;
            // Without the clamp each value moves towards its target, so a value still beyond its
            // threshold before the last step was beyond it before every step.
            if constexpr (clampDelay)
                beyond = movingLanesBeyond<io> (weights, v);
            step<clampDelay, io> (weights, v);
            keep<io> (g.v0, v);
            if constexpr (clampDelay)
                beyond &= movingLanesBeyond<io> (weights, v);
            step<clampDelay, io> (weights, v);
            keep<io> (g.v1, v);
            if constexpr (clampDelay)
                beyond &= movingLanesBeyond<io> (weights, v);
            step<clampDelay, io> (weights, v);
            keep<io> (g.v2, v);
            beyond &= movingLanesBeyond<io> (weights, v);
            step<clampDelay, io> (weights, v);
            keep<io> (g.v3, v);
            if (!beyond)
            {
                Smoothed redo = before;
                GlideSteps exact;
                exactSteps<clampDelay, io> (weights, redo, exact);
                g = exact;
                v = redo;
            }
            glideGroup<io> (k, g, loop, w, inL + i, inR + i, outL + i, outR + i);
            loop.w = w + 3;
            i += 4;
            continue;
        }
        Smoothed s = v;
        StereoLoop l = loop;
        glideSample<clampDelay, io> (k, weights, s, l, inL + i, inR + i, outL + i, outR + i);
        v = s;
        loop = l;
        ++i;
    }
    smoothedIo = v;
    loopIo = loop;
}

template <Io io>
void glideBlocks (StereoDelayLine& d, const StereoDelayLine::Targets& t, const float* const inputs[2],
                  float* const outputs[2], int n, StereoDelayLine::Frame* frame) noexcept
{
    const float lowest = static_cast<float> (d.minDelay);
    const float highest = static_cast<float> (d.maxDelay);
    const bool clampDelay =
        !(d.currentDelay >= lowest && d.currentDelay <= highest && t.delay >= lowest && t.delay <= highest);

    const float inf = std::numeric_limits<float>::infinity();
    SmootherWeights z;
    z.settingsTarget = _mm_setr_ps (t.cross, t.feedback, t.delay, t.mix);
    z.settingsThreshold = _mm_setr_ps (fastStep.threshold, fastStep.threshold, slowStep.threshold, fastStep.threshold);
    z.toneTarget = _mm_setr_ps (t.highPassLeft, t.highPassRight, t.lowPassLeft, t.lowPassRight);
    z.toneThreshold = _mm_set1_ps (1.0e-6f);
    z.toneTargetLow = z.toneTarget;
    z.toneTargetHigh = _mm_movehl_ps (z.toneTarget, z.toneTarget);
    z.fullKeepLow = _mm_setr_pd (fastStep.keep, fastStep.keep);
    z.fullKeepHigh = _mm_setr_pd (slowStep.keep, fastStep.keep);
    z.fullShareLow =
        _mm_setr_pd (static_cast<double> (t.cross) * fastStep.take, static_cast<double> (t.feedback) * fastStep.take);
    z.fullShareHigh =
        _mm_setr_pd (static_cast<double> (t.delay) * slowStep.take, static_cast<double> (t.mix) * fastStep.take);
    z.fullRate = _mm_set1_pd (0.005);
    z.delayLowest = _mm_setr_ps (lowest, -inf, -inf, -inf);
    z.delayHighest = _mm_setr_ps (highest, inf, inf, inf);

    // The frame: the balance smoothed as the engine's own values, the output gain stepped without a
    // threshold (0.995 and 0.005 are fastStep's weights).
    const StereoDelayLine::Frame still;
    const StereoDelayLine::Frame& fr = frame != nullptr ? *frame : still;
    z.gainMoves = fr.gainMoves;
    z.frameTarget = _mm_setr_ps (fr.balanceTarget, fr.gainTarget, 0.0f, 0.0f);
    z.frameThreshold = _mm_setr_ps (fastStep.threshold, 0.0f, 0.0f, 0.0f);
    z.frameAlways = _mm_castsi128_ps (_mm_setr_epi32 (0, -1, 0, 0));
    z.fullFrameKeep = _mm_set1_pd (fastStep.keep);
    z.fullFrameShare = _mm_setr_pd (static_cast<double> (fr.balanceTarget) * fastStep.take,
                                    static_cast<double> (fr.gainTarget) * fastStep.take);

    Smoothed v{_mm_setr_ps (d.currentCross, d.currentFeedback, 0.0f, 0.0f),
               _mm_setr_ps (d.currentDelay, d.currentMix, 0.0f, 0.0f),
               _mm_setr_ps (d.highPassLeft.coefficient, d.highPassRight.coefficient, 0.0f, 0.0f),
               _mm_setr_ps (d.lowPassLeft.coefficient, d.lowPassRight.coefficient, 0.0f, 0.0f),
               _mm_setr_ps (fr.balance, fr.gain, 0.0f, 0.0f)};
    chooseWeights (z, v);

    // Every delay of the block lies between the clamped current delay and the clamped target (each
    // step is a weighted mean of the two, rounded to the nearer float, then clamped).
    const float first = std::clamp (std::min (d.currentDelay, t.delay), lowest, highest);
    const float last = std::clamp (std::max (d.currentDelay, t.delay), lowest, highest);
    const bool groupsFit = static_cast<int> (first) >= 4 && static_cast<int> (last) <= d.bufferLength - 5;

    const LaneConstants k;
    StereoLoop loop = loadLoop (d);
    if (clampDelay)
        glideBlock<true, io> (k, z, v, loop, groupsFit, inputs, outputs, n);
    else
        glideBlock<false, io> (k, z, v, loop, groupsFit, inputs, outputs, n);
    storeLoop (d, loop);

    alignas (16) float s[4], c[4], f[4];
    _mm_store_ps (s, settingsOf (v));
    _mm_store_ps (c, toneOf (v));
    _mm_store_ps (f, v.frame);
    d.currentCross = s[0];
    d.currentFeedback = s[1];
    d.currentDelay = s[2];
    d.currentMix = s[3];
    d.highPassLeft.coefficient = c[0];
    d.highPassRight.coefficient = c[1];
    d.lowPassLeft.coefficient = c[2];
    d.lowPassRight.coefficient = c[3];
    if (frame != nullptr)
    {
        frame->balance = f[0];
        frame->gain = f[1];
    }
}
} // namespace

bool StereoDelayLine::targetsFinite (const Targets& t) noexcept
{
    // The gliding lanes rely on finite targets (a resting lane's weights give it back unchanged only
    // then); the setters never store anything else.
    for (float v :
         {t.delay, t.feedback, t.cross, t.mix, t.lowPassLeft, t.lowPassRight, t.highPassLeft, t.highPassRight})
        if (!std::isfinite (v))
            return false;
    return true;
}

void StereoDelayLine::stereoGlideBlock (const Targets& t, const float* const inputs[2], float* const outputs[2],
                                        int n) noexcept
{
    if (!targetsFinite (t))
        return processStereoPlain (inputs, outputs, n);
    glideBlocks<Io::echo> (*this, t, inputs, outputs, n, nullptr);
}

bool StereoDelayLine::processStereo (const float* const inputs[2], float* const outputs[2], int n,
                                     Frame& frame) noexcept
{
    if (n <= 0)
        return true;
    const Targets t = readTargets();
    // A finite gain and target keep every gain of the block finite (each step is a weighted mean).
    if (!glideFitsTheBuffer() || !targetsFinite (t) || !std::isfinite (frame.balanceTarget) ||
        !std::isfinite (frame.gain) || !std::isfinite (frame.gainTarget))
        return false;
    const bool frameAtRest =
        !frame.gainMoves && sameBits (smooth (frame.balance, frame.balanceTarget, fastStep), frame.balance);
    if (frameAtRest && stereoAtRest (t))
    {
        if (frame.monoInput)
            restBlock<Io::monoFrame> (*this, inputs, outputs, n, frame.balance, frame.gain);
        else
            restBlock<Io::stereoFrame> (*this, inputs, outputs, n, frame.balance, frame.gain);
    }
    else if (frame.monoInput)
        glideBlocks<Io::monoFrame> (*this, t, inputs, outputs, n, &frame);
    else
        glideBlocks<Io::stereoFrame> (*this, t, inputs, outputs, n, &frame);
    return true;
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
