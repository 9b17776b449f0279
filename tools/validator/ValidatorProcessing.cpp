// The validator's processing checks: every channel configuration a format offers processes an
// impulse into its echo, and the host's bypass passes the input and keeps it from the delay line.

#include "Validator.h"

#include "ValidatorSupport.h"

#include <cmath>
#include <functional>
#include <vector>

using namespace juce;
using namespace validation;

namespace
{
// The channel configurations (inputs, outputs) in their declared order, and whether each format
// can offer them: an LV2 plug-in has one fixed set of ports.
struct ChannelConfiguration
{
    int inputs, outputs;
};
const ChannelConfiguration configurations[] = {{2, 2}, {1, 2}, {1, 1}};

bool formatOffersConfiguration (const String& format, const ChannelConfiguration& c)
{
    return format != "LV2" || (c.inputs == 2 && c.outputs == 2);
}

// Lets the delay glide from its initial 10 samples to the set delay: 13 s is over twelve time
// constants of the glide, so the read position is within a few hundredths of a sample.
void settle (AudioPluginInstance& instance, int numInputs, int numOutputs)
{
    render (instance, silence (numInputs, (int)(13 * sampleRate)), numOutputs);
}

// The default delay: Medium mode, DelayTime 0, so 0.1 s, 4800 samples. The glide towards it is
// computed in double but kept in a float, whose steps near 4800 are 2^-11 samples: the glide stops
// moving once a step, 0.00002 of the distance left, rounds to nothing, about 12 samples short.
// So the echo comes between 4787 and 4800 samples after the impulse, on two neighbouring samples.
constexpr int echoDelay = 4800;
constexpr int echoFrom = echoDelay - 16, echoTo = echoDelay + 4;

// The first echo of an impulse of 0.5 with the default settings: 0.5 x feedback 0.55 (0.5 x 1.1),
// spread by the interpolation and the 20 kHz low-pass over a few samples whose sum keeps the
// level (the low-pass passes 1 at DC; the 20 Hz high-pass takes off under 1 % over so few
// samples): the samples of the echo add up to about 0.275.
constexpr float impulseLevel = 0.5f;
constexpr float echoSumLow = 0.26f, echoSumHigh = 0.28f;

String describeEcho (const std::vector<float>& out, int from)
{
    int peakAt = from;

    for (int i = from; i < (int)out.size(); ++i)
        if (std::abs (out[(size_t)i]) > std::abs (out[(size_t)peakAt]))
            peakAt = i;

    return "peak " + String (out[(size_t)peakAt], 4) + " at sample " + String (peakAt);
}

float largest (const std::vector<float>& out, int from, int to)
{
    float peak = 0.0f;

    for (int i = from; i < to && i < (int)out.size(); ++i)
        peak = jmax (peak, std::abs (out[(size_t)i]));

    return peak;
}

float sum (const std::vector<float>& out, int from, int to)
{
    float total = 0.0f;

    for (int i = from; i < to && i < (int)out.size(); ++i)
        total += out[(size_t)i];

    return total;
}

// The impulse response of one output channel: the dry impulse, silence, the echo at 0.1 s.
bool isEchoOfImpulse (const std::vector<float>& out, bool carriesDry, String& detail)
{
    const auto dry = out[0];
    const auto before = largest (out, 1, echoFrom);
    const auto echo = sum (out, echoFrom, echoTo);
    const auto after = largest (out, echoTo, (int)out.size());
    detail = "dry " + String (dry, 6) + ", before the echo " + String (before, 6) + ", echo sum " + String (echo, 4) +
             ", after it " + String (after, 6) + ", " + describeEcho (out, 1);

    return std::abs (dry - (carriesDry ? impulseLevel : 0.0f)) < 1.0e-6f && before < 1.0e-4f && echo >= echoSumLow &&
           echo <= echoSumHigh && after < 0.01f;
}

Channels impulse (int numInputs, int length)
{
    auto input = silence (numInputs, length);
    input[0][0] = impulseLevel;
    return input;
}
} // namespace

void Validator::checkProcessing()
{
    for (const auto& c : configurations)
    {
        const auto what = "processing " + String (c.inputs) + " in, " + String (c.outputs) + " out";
        auto instance = create (what);

        if (instance == nullptr)
            return;

        auto layout = instance->getBusesLayout();
        const auto canChange = layout.inputBuses.size() == 1 && layout.outputBuses.size() == 1;

        if (canChange)
        {
            layout.inputBuses.getReference (0) = AudioChannelSet::canonicalChannelSet (c.inputs);
            layout.outputBuses.getReference (0) = AudioChannelSet::canonicalChannelSet (c.outputs);
        }

        const auto accepted = canChange && instance->setBusesLayout (layout);

        if (!formatOffersConfiguration (plugin.getFormatName(), c))
        {
            expect (!accepted, what + ": not offered by this format");
            continue;
        }

        expect (accepted, what + ": layout accepted",
                String (layout.inputBuses.size()) + " input and " + String (layout.outputBuses.size()) +
                    " output buses");

        if (!accepted)
            continue;

        instance->prepareToPlay (sampleRate, blockSize);
        expect (instance->getTotalNumInputChannels() == c.inputs && instance->getTotalNumOutputChannels() == c.outputs,
                what + ": channel counts",
                String (instance->getTotalNumInputChannels()) + " in, " +
                    String (instance->getTotalNumOutputChannels()) + " out");

        settle (*instance, c.inputs, c.outputs);
        const auto out = render (*instance, impulse (c.inputs, echoDelay + 400), c.outputs);

        // The impulse is on the first input: with two inputs the right output stays silent, with one
        // input both outputs carry it.
        for (int ch = 0; ch < c.outputs; ++ch)
        {
            const auto carries = ch == 0 || c.inputs == 1;
            String detail;
            const auto ok = carries ? isEchoOfImpulse (out[(size_t)ch], true, detail)
                                    : largest (out[(size_t)ch], 0, (int)out[(size_t)ch].size()) == 0.0f;

            if (!carries)
                detail = describeEcho (out[(size_t)ch], 0);

            expect (ok,
                    what + ": output " + String (ch + 1) +
                        (carries ? " has the impulse and its echo 0.1 s later" : " stays silent"),
                    detail);
        }

        instance->releaseResources();
    }
}

void Validator::checkBypass()
{
    auto instance = create ("bypass");

    if (instance == nullptr)
        return;

    expect (instance->getBypassParameter() != nullptr, "the host finds the plug-in's bypass switch");

    // No layout is chosen here: the plug-in's stereo buses must be on from the start. Were they off
    // by default, the LV2 bundle would mark its audio ports optional, JUCE's LV2 host would leave
    // them unconnected, and the wrapper would read its inputs through null pointers.
    expect (instance->getTotalNumInputChannels() == 2 && instance->getTotalNumOutputChannels() == 2,
            "a new instance has its stereo input and output on",
            String (instance->getTotalNumInputChannels()) + " in, " +
                String (instance->getTotalNumOutputChannels()) + " out");

    instance->prepareToPlay (sampleRate, blockSize);
    settle (*instance, 2, 2);

    // One processed block with an impulse, four bypassed blocks of noise, then silence processed
    // again: the bypassed blocks must pass through untouched and must not reach the delay line,
    // whose echo of the impulse comes once the processed samples reach the delay.
    constexpr int bypassedBlocks = 4;
    const auto length = echoDelay + 400 + bypassedBlocks * blockSize;
    auto input = impulse (2, length);
    Random random (1);

    for (int i = blockSize; i < (1 + bypassedBlocks) * blockSize; ++i)
        for (auto& channel : input)
            channel[(size_t)i] = random.nextFloat() - 0.5f;

    const auto isBypassed = [] (int block) { return block >= 1 && block <= bypassedBlocks; };
    const auto out = render (*instance, input, 2, isBypassed);

    auto passedThrough = true;

    for (int i = blockSize; i < (1 + bypassedBlocks) * blockSize; ++i)
        for (size_t ch = 0; ch < 2; ++ch)
            passedThrough = passedThrough && out[ch][(size_t)i] == input[ch][(size_t)i];

    expect (passedThrough, "bypassed blocks pass the input through unchanged");

    Channels processed (2);

    for (size_t ch = 0; ch < 2; ++ch)
    {
        processed[ch].assign (out[ch].begin(), out[ch].begin() + blockSize);
        processed[ch].insert (processed[ch].end(), out[ch].begin() + (1 + bypassedBlocks) * blockSize, out[ch].end());
    }

    String detail;
    expect (isEchoOfImpulse (processed[0], true, detail),
            "the delay line is left alone while bypassed: the echo comes after 0.1 s of processed audio", detail);
    expect (largest (processed[1], 0, (int)processed[1].size()) == 0.0f,
            "nothing of the bypassed input reaches the delay line", describeEcho (processed[1], 0));
}
