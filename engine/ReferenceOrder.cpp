// The engine's per-sample order, literally: what happens to one sample, in the order it happens.
// This is the definition of the engine's output. The fast paths (RestPath.cpp, GlidePath.cpp and
// the framed blocks of FramedPath.h) reorganise this loop for speed and must give the same bits;
// the engine tests compare them with these two functions.
//
// Per sample: step the cross-feed and feedback gains; write the input plus the last echo (crossed
// over, limited to +-2, scaled by the feedback gain) at the write position; step the delay and read
// the buffer that far behind, interpolating linearly between two samples; run the echo through the
// low-cut then the high-cut filter (each coefficient stepped first), which gives the next feedback;
// step the mix and output dry and wet, limited to +-2.

#include "StereoDelayLine.h"

#include "DelayLaws.h"
#include "Smoothing.h"

#include <cmath>

using quillon::fastStep;
using quillon::limitTo;
using quillon::smooth;
using quillon::engine::MixGains;
using quillon::engine::mixGains;
using quillon::engine::signalLimit;
using quillon::filterdetail::smoothCoefficient;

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
