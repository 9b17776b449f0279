// Block processing: the three channel layouts, balance, output gain and limit, the oscilloscope
// feed, block-length limits, and tempo sync.

#include "ProcessorHarness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace testing_support;

namespace
{
// Settles every smoothed value at the current parameters (delay glide aside, which mix 0 hides).
void settle (VovadarIzadAudioProcessor& p, int channels)
{
    // 40 blocks of 512 are 20480 steps; at 0.995 per step the starting distance shrinks far below
    // float resolution. The input is silence, so settling puts no new sound into the delay line.
    run (p, channels, 40);
}

// The same seed gives the same samples, so failures repeat. The default amplitude of 1.5 goes past
// +-1 on purpose, to make the limit act.
juce::AudioBuffer<float> noise (int channels, int n, int seed, float amplitude = 1.5f)
{
    juce::AudioBuffer<float> buffer (channels, n);
    juce::Random random (seed);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < n; ++i)
            buffer.setSample (ch, i, (random.nextFloat() * 2.0f - 1.0f) * amplitude);
    return buffer;
}

float limited (float x)
{
    // For finite samples only: max keeps its first argument when compared with NaN, so a NaN would
    // come out as -1 here.
    return std::min (1.0f, std::max (-1.0f, x));
}

// Takes the buffer by value because processBlock works in place; the caller keeps its input to
// compare with the result.
juce::AudioBuffer<float> process (VovadarIzadAudioProcessor& p, juce::AudioBuffer<float> buffer)
{
    juce::MidiBuffer midi;
    p.processBlock (buffer, midi);
    return buffer;
}
} // namespace

TEST (BlockProcessing, StereoAtRestWithDryOnlyPassesTheInputLimited)
{
    auto p = makeProcessor (2, 2);
    p->setParameter (7, 0.0f);
    settle (*p, 2);
    // At rest, centre balance and unity gain both multiply by exactly 1, so the comparison below
    // can ask for equality instead of a tolerance.
    const auto in = noise (2, 512, 1);
    const auto out = process (*p, in);
    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (out.getSample (ch, i), limited (in.getSample (ch, i)));
}

TEST (BlockProcessing, StereoBalanceSendsEverythingToOneSide)
{
    const struct
    {
        float balance;
        bool toLeft;
    } cases[] = {{0.0f, true}, {1.0f, false}};
    for (const auto& c : cases)
    {
        auto p = makeProcessor (2, 2);
        p->setParameter (7, 0.0f);
        p->setParameter (3, c.balance);
        settle (*p, 2);
        // With amplitude 0.4 the sum of both channels stays within +-0.8, so the limit never
        // alters what is compared.
        const auto in = noise (2, 512, 2, 0.4f);
        const auto out = process (*p, in);
        for (int i = 0; i < 512; ++i)
        {
            const float sum = in.getSample (0, i) + in.getSample (1, i);
            // Towards 1 the smoothed balance comes to rest a few millionths short (float rounding).
            EXPECT_NEAR (out.getSample (c.toLeft ? 0 : 1, i), sum, 2e-5f);
            EXPECT_NEAR (out.getSample (c.toLeft ? 1 : 0, i), 0.0f, 2e-5f);
        }
    }
}

TEST (BlockProcessing, MonoInputFeedsBothChannels)
{
    const struct
    {
        // Expected factors for the left and right outputs. Up to the centre the left stays at 1
        // and the right is 2 x balance, so 0.25 gives 1 and 0.5; above the centre the roles swap.
        float balance, left, right;
    } cases[] = {{0.5f, 1.0f, 1.0f}, {0.0f, 1.0f, 0.0f}, {1.0f, 0.0f, 1.0f}, {0.25f, 1.0f, 0.5f}};
    for (const auto& c : cases)
    {
        auto p = makeProcessor (1, 2);
        p->setParameter (7, 0.0f);
        p->setParameter (3, c.balance);
        // The buffer needs two channels even with a mono input, because the stereo output is
        // written into the same buffer.
        settle (*p, 2);
        auto in = noise (2, 512, 3, 0.5f);
        in.clear (1, 0, 512); // what a host leaves in the output-only channel does not matter
        const auto out = process (*p, in);
        for (int i = 0; i < 512; ++i)
        {
            EXPECT_NEAR (out.getSample (0, i), c.left * in.getSample (0, i), 1e-5f);
            EXPECT_NEAR (out.getSample (1, i), c.right * in.getSample (0, i), 1e-5f);
        }
    }

    // At the centre the echo builds up identically in both channels.
    auto p = makeProcessor (1, 2);
    p->setParameter (1, 0.6f);
    auto burst = noise (2, 512, 4, 0.5f);
    burst.clear (1, 0, 512);
    process (*p, burst);
    // Silent blocks after the burst: from here on the delay line is fed only by its own echoes.
    run (*p, 2, 20);
    EXPECT_TRUE (p->delayLine.bufferLeft == p->delayLine.bufferRight);
    // Two silent buffers would also be equal, so this makes sure that the comparison above saw
    // real echoes.
    EXPECT_GT (std::count_if (p->delayLine.bufferLeft.begin(), p->delayLine.bufferLeft.end(),
                              [] (float s) { return s != 0.0f; }),
               100);
}

TEST (BlockProcessing, MonoOutputIgnoresBalanceAndCrossFeed)
{
    // Each call starts from a new processor and seeds the noise with the block number, so two
    // renders differ only in balance and cross-feed.
    auto render = [] (float balance, float cross)
    {
        auto p = makeProcessor (1, 1);
        p->setParameter (3, balance);
        p->setParameter (4, cross);
        p->setParameter (1, 0.7f);
        p->setParameter (2, 0.0f);
        std::vector<float> all;
        for (int b = 0; b < 20; ++b)
        {
            const auto out = process (*p, noise (1, 256, b, 0.5f));
            all.insert (all.end(), out.getReadPointer (0), out.getReadPointer (0) + 256);
        }
        return all;
    };
    // Whole renders of 20 x 256 = 5120 samples are compared exactly: even a rounding difference
    // caused by either parameter would fail.
    const auto reference = render (0.5f, 0.0f);
    EXPECT_EQ (render (0.0f, 0.0f), reference);
    EXPECT_EQ (render (1.0f, 1.0f), reference);
}

// The gain ramp, computed here from its law: one step per sample in double, stored as float,
// never snapped inside a ramping block.
TEST (BlockProcessing, GainRampsAndComesToRestJustShortOfItsTarget)
{
    auto p = makeProcessor (2, 2);
    p->setParameter (7, 0.0f);
    settle (*p, 2);
    p->setParameter (8, 1.0f);
    const float target = p->gainTarget;
    // 3.16228 is 10^(10/20), or +10 dB. With 0.9 giving 0 dB, 0.8 giving -10 dB and 0.5 giving -40
    // dB in the other tests, the points used lie on dB = 100 x value - 90.
    EXPECT_NEAR (target, 3.16228f, 1e-4f);

    // Small enough that the output peaks near 0.0032, far from the limit, so each output sample
    // shows the gain directly.
    const float input = 0.001f;
    float g = 1.0f;
    for (int block = 0; block < 4; ++block)
    {
        const auto out = run (*p, 2, 1, input);
        for (int i = 0; i < 512; ++i)
        {
            // The first step gives 0.995 + 3.16228 x 0.005 = 1.01081. The rounding to float after
            // every step is part of the law: carrying g in double would drift away from the
            // processor's bits.
            g = static_cast<float> (static_cast<double> (g) * 0.995 + static_cast<double> (target) * 0.005);
            ASSERT_EQ (out.getSample (0, i), input * g) << block << " " << i;
            ASSERT_EQ (out.getSample (1, i), input * g);
        }
    }
    EXPECT_EQ (p->gainSmoothed, g);

    run (*p, 2, 100);
    const float rest = p->gainSmoothed;
    EXPECT_GT (target - rest, 1e-6f);
    // Floats between 2 and 4 are about 2.4e-7 apart. Once 0.005 x distance falls below half of
    // that, the step rounds away; this happens at about 1.2e-7 / 0.005 = 0.000024. That is still
    // above the 1e-6 at which the gain would snap to its target, so it stays short.
    EXPECT_NEAR (target - rest, 0.000024f, 0.000005f);
    run (*p, 2, 5);
    // Resting means a fixed point: 2560 more steps must not move the value by a single bit.
    EXPECT_EQ (p->gainSmoothed, rest);

    p->setParameter (8, 0.9f);
    run (*p, 2, 100);
    // Now approached from above, where floats between 1 and 2 lie half as far apart, so the
    // distance left is also halved, to about 0.000012.
    EXPECT_NEAR (p->gainSmoothed, 1.000012f, 0.000003f);
}

TEST (BlockProcessing, LimitComesAfterGain)
{
    auto p = makeProcessor (2, 2);
    p->setParameter (7, 0.0f);
    p->setParameter (8, 1.0f);
    run (*p, 2, 100, 0.8f);
    const auto out = run (*p, 2, 1, 0.8f);
    // 0.8 x 3.162 is about 2.53, cut to 1. With the limit ahead of the gain, 0.8 would pass it
    // untouched and leave at 2.53.
    EXPECT_EQ (out.getSample (0, 100), 1.0f);
    const auto negative = run (*p, 2, 1, -0.2f);
    // About -0.63, inside the limit, so the full gain must show. It is compared with gainSmoothed,
    // not the target, because the gain rests slightly short.
    EXPECT_EQ (negative.getSample (1, 10), -0.2f * p->gainSmoothed);
}

TEST (BlockProcessing, ScopeFeedHoldsTheStartOfTheFinalOutput)
{
    auto p = makeProcessor (2, 2);
    p->setParameter (8, 0.8f);
    // The gain has not settled here, so the feed must match a block that is still ramping, taken
    // after gain and limit.
    const auto out = process (*p, noise (2, 1024, 5));
    // The block has 1024 samples but the feed holds at most 512, so the count is capped there.
    EXPECT_EQ (p->scopeCount.load(), 512);
    for (int i = 0; i < 512; ++i)
    {
        ASSERT_EQ (p->scopeFeed[0][i], out.getSample (0, i));
        ASSERT_EQ (p->scopeFeed[1][i], out.getSample (1, i));
    }
    process (*p, noise (2, 64, 6));
    EXPECT_EQ (p->scopeCount.load(), 64);
    const auto odd = process (*p, noise (2, 63, 8));
    EXPECT_EQ (p->scopeCount.load(), 63);
    for (int i = 0; i < 63; ++i)
        ASSERT_EQ (p->scopeFeed[1][i], odd.getSample (1, i));
    process (*p, juce::AudioBuffer<float> (2, 0));
    // An empty block must report 0 rather than keep the 63 of the block before.
    EXPECT_EQ (p->scopeCount.load(), 0);
}

// Exactly scopeCount samples are replaced: past them the feed keeps the previous block's output,
// whatever the parity of the block length.
TEST (BlockProcessing, ScopeFeedReplacesOnlyTheValidSamples)
{
    // Odd and even lengths, from a single sample to one short of the full feed.
    for (int length : {1, 2, 63, 64, 255, 511})
    {
        SCOPED_TRACE (length);
        auto p = makeProcessor (2, 2);
        // A full block of 512 first gives every feed position a known value, so a stray write past
        // the shorter block shows up.
        const auto before = process (*p, noise (2, 512, 11, 0.9f));
        const auto after = process (*p, noise (2, length, 12, 0.9f));
        ASSERT_EQ (p->scopeCount.load(), length);
        for (int ch = 0; ch < 2; ++ch)
        {
            for (int i = 0; i < length; ++i)
                ASSERT_EQ (p->scopeFeed[static_cast<size_t> (ch)][i], after.getSample (ch, i));
            for (int i = length; i < 512; ++i)
                ASSERT_EQ (p->scopeFeed[static_cast<size_t> (ch)][i], before.getSample (ch, i)) << ch << " " << i;
        }
    }

    // A mono output leaves the right feed as the last stereo block left it (neither zeroed nor
    // overwritten with the left channel).
    auto mono = makeProcessor (2, 2);
    const auto stereo = process (*mono, noise (2, 512, 9, 0.9f));
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::mono());
    // The layout changes on the same processor, whose feed still holds the stereo block.
    ASSERT_TRUE (mono->setBusesLayout (layout));
    const auto out = process (*mono, noise (1, 256, 7, 0.9f));
    EXPECT_EQ (mono->scopeCount.load(), 256);
    for (int i = 0; i < 256; ++i)
    {
        ASSERT_EQ (mono->scopeFeed[0][i], out.getSample (0, i)) << i;
        // A zero here could not be told from a cleared feed, so the old right channel must be
        // nonzero for the next check to mean anything.
        ASSERT_NE (stereo.getSample (1, i), 0.0f) << i;
        ASSERT_EQ (mono->scopeFeed[1][i], stereo.getSample (1, i)) << i;
    }
}

TEST (BlockProcessing, OnlyTheFirst16384SamplesOfALongBlockAreProcessed)
{
    auto p = makeProcessor (2, 2);
    p->setParameter (7, 0.0f);
    p->setParameter (8, 0.5f); // -40 dB
    settle (*p, 2);
    p->ccForParam[4] = 1;
    juce::MidiBuffer midi;
    // Placed at 19000, beyond the 16384 samples processed, to show that the cap applies to audio
    // but not to events.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 1, 127), 19000);
    juce::AudioBuffer<float> buffer (2, 20000);
    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.5f, 20000);
    p->processBlock (buffer, midi);
    // Index 16383 is the last one processed: 0.5 at -40 dB is 0.5 x 0.01 = 0.005. Index 16384 is
    // the first one left alone.
    EXPECT_NEAR (buffer.getSample (0, 16383), 0.005f, 1e-6f);
    EXPECT_EQ (buffer.getSample (0, 16384), 0.5f);
    EXPECT_EQ (buffer.getSample (1, 19999), 0.5f);
    EXPECT_EQ (p->getParameter (4), 1.0f); // MIDI of the whole block still applies
    EXPECT_TRUE (midi.isEmpty());
}

TEST (BlockProcessing, EmptyBlockStillAppliesMidiAndReadsTheTempo)
{
    auto p = makeProcessor (2, 2);
    FixedPlayHead head;
    head.set (120.0, 4, 4);
    p->setPlayHead (&head);
    // Turns Sync on, which is what makes the block ask the play head for its tempo.
    p->setParameter (2, 1.0f);
    p->ccForParam[7] = 3;
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 3, 0), 0);
    juce::AudioBuffer<float> buffer (2, 0);
    p->processBlock (buffer, midi);
    EXPECT_EQ (p->getParameter (7), 0.0f);
    EXPECT_TRUE (midi.isEmpty());
    // Exactly one query: the empty block neither skips the play head nor asks twice, and setting
    // parameters does not ask at all.
    EXPECT_EQ (head.queries, 1);
    EXPECT_EQ (p->scopeCount.load(), 0);
    // head is declared after p and so destroyed before it; detaching keeps the processor from
    // holding a pointer to a dead object.
    p->setPlayHead (nullptr);
}

TEST (BlockProcessing, ExtraChannelsGetGainAndLimitOnly)
{
    auto p = makeProcessor (2, 2);
    p->setParameter (8, 0.8f); // -10 dB
    settle (*p, 2);
    // Read from the smoothed value because the gain rests a little off its target, and the
    // comparison below is exact.
    const float g = p->gainSmoothed;
    juce::AudioBuffer<float> buffer (4, 256);
    for (int ch = 0; ch < 4; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), ch == 3 ? 5.0f : 0.25f, 256);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    EXPECT_EQ (buffer.getSample (2, 7), 0.25f * g);
    // 5 x 0.316 is about 1.58, so this channel shows the limit, while the 0.25 in channel 2 shows
    // the gain alone.
    EXPECT_EQ (buffer.getSample (3, 7), 1.0f);
}

// A NaN sample, in a host's extra channel or in the audio itself, leaves the output limit as
// silence, not as a full-scale -1 click.
TEST (BlockProcessing, NanSamplesLeaveTheLimitAsSilence)
{
    auto p = makeProcessor (2, 2);
    settle (*p, 2);
    juce::AudioBuffer<float> buffer (4, 256);
    buffer.clear();
    buffer.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    for (int i = 0; i < 256; ++i)
        buffer.setSample (3, i, std::numeric_limits<float>::quiet_NaN());
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    // Checks every sample of all four channels, so a NaN that spread to the other side or to later
    // samples would fail too.
    for (int ch = 0; ch < 4; ++ch)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (ch, i), 0.0f) << "channel " << ch << " sample " << i;
}

TEST (BlockProcessing, NoChannelsAtAll)
{
    auto p = makeProcessor (2, 2);
    juce::AudioBuffer<float> buffer (0, 512);
    juce::MidiBuffer midi;
    p->processBlock (buffer, midi);
    // With no channel to copy from, the count is 0 although the block is 512 samples long.
    EXPECT_EQ (p->scopeCount.load(), 0);
}

// The block path (balance hoisted at rest, gain hoisted at rest) gives the same bits as the literal
// per-sample order, worked here on a second delay line with the same targets.
TEST (BlockProcessing, SameBitsAsTheLiteralPerSampleOrder)
{
    auto p = makeProcessor (2, 2);
    StereoDelayLine reference;
    // The values the processor starts with. From here the test advances its own copies, so both
    // sides must see the same number of samples.
    float balance = 0.5f, gain = 1.0f;
    // Copies targets only. Each line smooths towards them from its own state, so any difference in
    // the smoothing shows up in the output.
    auto copyTargets = [&]
    {
        auto& l = p->delayLine;
        reference.targetDelay = l.targetDelay.load();
        reference.targetFeedback = l.targetFeedback.load();
        reference.targetCross = l.targetCross.load();
        reference.targetMix = l.targetMix.load();
        reference.lowPassLeft.targetCoefficient = l.lowPassLeft.targetCoefficient.load();
        reference.lowPassRight.targetCoefficient = l.lowPassRight.targetCoefficient.load();
        reference.highPassLeft.targetCoefficient = l.highPassLeft.targetCoefficient.load();
        reference.highPassRight.targetCoefficient = l.highPassRight.targetCoefficient.load();
    };

    // Balance, gain and cross-feed. The repeated row starts with everything at rest; the next one
    // takes the balance across the centre, and the one after it changes only the cross-feed. Each
    // row lasts 30 x 300 = 9000 samples, long enough to cover both ramp and rest.
    const float settings[][3] = {{0.5f, 0.9f, 0.3f}, {0.2f, 0.95f, 0.6f}, {0.2f, 0.95f, 0.6f},
                                 {0.9f, 0.7f, 0.6f}, {0.9f, 0.7f, 0.1f},  {1.0f, 1.0f, 0.1f}};
    int seed = 10;
    for (const auto& s : settings)
    {
        p->setParameter (3, s[0]);
        p->setParameter (8, s[1]);
        p->setParameter (4, s[2]);
        p->setParameter (1, 0.8f);
        copyTargets();
        for (int block = 0; block < 30; ++block)
        {
            const auto in = noise (2, 300, seed++, 0.8f);
            const auto out = process (*p, in);

            // The literal order.
            std::vector<float> left (300), right (300), outL (300), outR (300);
            const float bt = p->balanceTarget, gt = p->gainTarget;
            for (int i = 0; i < 300; ++i)
            {
                // The balance decides on every sample whether to step or snap, so it may come to
                // rest in the middle of a block.
                if (std::fabs (balance - bt) > 1e-6f)
                    balance =
                        static_cast<float> (static_cast<double> (balance) * 0.995 + static_cast<double> (bt) * 0.005);
                else
                    balance = bt;
                // At 0.2, a = 0.4 and c = 1: left is L + 0.6 R and right is 0.4 R. At 0.9, a = 1
                // and c = 0.2: left is 0.2 L and right is R + 0.8 L. What one side loses is added
                // to the other.
                const float a = balance <= 0.5f ? 2.0f * balance : 1.0f;
                const float c = balance <= 0.5f ? 1.0f : 2.0f * (1.0f - balance);
                const float L = in.getSample (0, i), R = in.getSample (1, i);
                left[static_cast<size_t> (i)] = c * L + (1.0f - a) * R;
                right[static_cast<size_t> (i)] = a * R + (1.0f - c) * L;
            }
            const float* ins[2] = {left.data(), right.data()};
            float* outs[2] = {outL.data(), outR.data()};
            // The delay line takes the balanced signal, and gain and limit follow it. Echoes
            // therefore carry the balance but not the gain.
            reference.processStereoPlain (ins, outs, 300);
            // Unlike the balance, the gain decides once per block. A block that starts ramping
            // keeps stepping to its end, even if it gets within 1e-6 on the way.
            const bool ramp = std::fabs (gain - gt) > 1e-6f;
            if (!ramp)
                gain = gt;
            for (int i = 0; i < 300; ++i)
            {
                if (ramp)
                    gain = static_cast<float> (static_cast<double> (gain) * 0.995 + static_cast<double> (gt) * 0.005);
                const float expectedL = limited (outL[static_cast<size_t> (i)] * gain);
                const float expectedR = limited (outR[static_cast<size_t> (i)] * gain);
                ASSERT_TRUE (sameBits (out.getSample (0, i), expectedL)) << block << " " << i;
                ASSERT_TRUE (sameBits (out.getSample (1, i), expectedR)) << block << " " << i;
            }
        }
    }
}

//==============================================================================
TEST (TempoSync, DivisionTables)
{
    const char* names[25] = {"1/128", "1/128d", "1/64t", "1/64", "1/64d", "1/32t", "1/32", "1/32d", "1/16t",
                             "1/16",  "1/16d",  "1/8t",  "1/8",  "1/8d",  "1/4t",  "1/4",  "1/4d",  "1/2t",
                             "1/2",   "1/2d",   "1/1t",  "1/1",  "1/1d",  "2/1t",  "2/1"};
    for (int i = 0; i < 25; ++i)
    {
        EXPECT_STREQ (SyncDivisionNames[i], names[i]);
        // The label says the length: 1/N or 2/1, dotted x 1.5, triplet x 2/3.
        const juce::String label (names[i]);
        // getDoubleValue stops at the first character that is not part of the number, so "64t"
        // reads as 64. "1/64t" then gives 1/64 x 2/3 = 0.0104.
        const double whole = label.upToFirstOccurrenceOf ("/", false, false).getDoubleValue() /
                             label.fromFirstOccurrenceOf ("/", false, false).getDoubleValue();
        const double factor = label.endsWith ("d") ? 1.5 : (label.endsWith ("t") ? 2.0 / 3.0 : 1.0);
        // Worked in double and rounded to float once at the end; rounding earlier could miss the
        // table by a bit.
        EXPECT_EQ (SyncDivisionLengths[i], static_cast<float> (whole * factor)) << names[i];
    }
    // A dotted 1/128 (0.0117) is longer than the 1/64 triplet after it (0.0104), so the table is
    // not in ascending order of length.
    EXPECT_GT (SyncDivisionLengths[1], SyncDivisionLengths[2]);
}

// Samples = division x denominator x 60 / bpm x rate: the tempo counts beats of the signature's
// denominator, and the numerator has no effect. A 1/4 in 6/8 at 120 is 0.25 x 8 x 0.5 = 1 s. At 24
// bpm a 2/1 asks for 960000 samples and is held to 480000.
TEST (TempoSync, DelayFollowsTempoAndSignature)
{
    const struct
    {
        float delayTime;
        double bpm;
        int numerator, denominator;
        double rate;
        float samples;
    } cases[] = {
        {0.5f, 120.0, 4, 4, 48000.0, 12000.0f},   // 1/8
        {0.0f, 120.0, 4, 4, 44100.0, 689.0625f},  // 1/128, fractional
        {1.0f, 120.0, 4, 4, 48000.0, 192000.0f},  // 2/1
        {0.625f, 120.0, 6, 8, 48000.0, 48000.0f}, // 1/4 in 6/8: 1 s
        {0.625f, 120.0, 4, 4, 48000.0, 24000.0f}, // 1/4 in 4/4: 0.5 s
        {0.625f, 120.0, 3, 2, 48000.0, 12000.0f}, // 1/4 in 3/2: 0.25 s
        {1.0f, 24.0, 4, 4, 48000.0, 480000.0f},   // limited to the buffer
        {1.0f, 60.0, 4, 4, 48000.0, 384000.0f},
        {0.0f, 2000.0, 4, 4, 8000.0, 10.0f}, // 7.5 samples, raised to the shortest delay
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor (2, 2, c.rate);
        FixedPlayHead head;
        head.set (c.bpm, c.numerator, c.denominator);
        p->setPlayHead (&head);
        p->setParameter (2, 1.0f);
        p->setParameter (0, c.delayTime);
        // Setting the parameters does not query the play head, so one block must run before the
        // target reflects the tempo.
        run (*p, 2, 1);
        EXPECT_NEAR (p->delayLine.targetDelay.load(), c.samples, c.samples * 1e-6f) << c.delayTime << " " << c.bpm;
        p->setPlayHead (nullptr);
    }
}

TEST (TempoSync, EveryDivisionAt120InFourFour)
{
    auto p = makeProcessor (2, 2, 48000.0);
    FixedPlayHead head;
    head.set (120.0, 4, 4);
    p->setPlayHead (&head);
    p->setParameter (2, 1.0f);
    for (int i = 0; i < 25; ++i)
    {
        // The range 0..1 is split into 24 steps, so index 12 (1/8) sits at 0.5. The index is
        // expected at once, before any block runs.
        p->setParameter (0, static_cast<float> (i) / 24.0f);
        ASSERT_EQ (p->syncDivisionIndex.load(), i);
        run (*p, 2, 1);
        // A whole note lasts 2 s at 120 bpm in 4/4.
        const double expected = static_cast<double> (SyncDivisionLengths[i]) * 2.0 * 48000.0;
        // The expected values run from 750 samples (1/128) to 192000 (2/1), so neither delay limit
        // comes into play.
        EXPECT_NEAR (p->delayLine.targetDelay.load(), std::max (10.0, expected), expected * 1e-6) << i;
    }
    p->setPlayHead (nullptr);
}

TEST (TempoSync, TempoChangesAreFollowedBlockByBlock)
{
    auto p = makeProcessor (2, 2, 48000.0);
    FixedPlayHead head;
    head.set (120.0, 4, 4);
    p->setPlayHead (&head);
    p->setParameter (2, 1.0f);
    p->setParameter (0, 0.5f);
    run (*p, 2, 1);
    EXPECT_FLOAT_EQ (p->delayLine.targetDelay.load(), 12000.0f);
    head.set (60.0, 4, 4);
    // No parameter is touched between the two runs: the target has to double from the play head
    // alone.
    run (*p, 2, 1);
    EXPECT_FLOAT_EQ (p->delayLine.targetDelay.load(), 24000.0f);
    p->setPlayHead (nullptr);
}

// Without a usable tempo the previous delay target stays.
TEST (TempoSync, NoUsableTempoKeepsThePreviousDelay)
{
    const struct
    {
        const char* name;
        double bpm;
        int denominator;
        bool available;
        bool hasBpm;
    } cases[] = {
        {"no position", 120.0, 4, false, true},
        {"no tempo", 0.0, 4, true, false},
        {"zero tempo", 0.0, 4, true, true},
        {"negative tempo", -120.0, 4, true, true},
        {"zero denominator", 120.0, 0, true, true},
        {"negative denominator", 120.0, -4, true, true},
        {"nan tempo", std::numeric_limits<double>::quiet_NaN(), 4, true, true},
    };
    for (const auto& c : cases)
    {
        auto p = makeProcessor (2, 2, 48000.0);
        FixedPlayHead head;
        head.set (120.0, 4, 4);
        p->setPlayHead (&head);
        p->setParameter (2, 1.0f);
        p->setParameter (0, 0.5f);
        run (*p, 2, 1);
        // Sets a known delay from a good tempo, which each case below must then leave in place.
        ASSERT_FLOAT_EQ (p->delayLine.targetDelay.load(), 12000.0f);

        head.available = c.available;
        // Clears the earlier tempo as well, so a case without one really offers none.
        head.info = {};
        if (c.hasBpm)
            head.info.setBpm (c.bpm);
        head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{4, c.denominator});
        // Asks for 2/1, which at a usable 120 bpm would be 192000 samples. Without this change, a
        // recomputed target could equal the old one and the test would prove nothing.
        p->setParameter (0, 1.0f);
        run (*p, 2, 2);
        EXPECT_FLOAT_EQ (p->delayLine.targetDelay.load(), 12000.0f) << c.name;
        p->setPlayHead (nullptr);
    }

    // A tempo without a time signature is read in quarter notes (a denominator of 4).
    {
        auto p = makeProcessor (2, 2, 48000.0);
        FixedPlayHead head;
        head.info.setBpm (120.0);
        p->setPlayHead (&head);
        p->setParameter (0, 0.5f);
        p->setParameter (2, 1.0f); // from Medium, where 0.5 asked for 26400 samples
        run (*p, 2, 1);
        EXPECT_FLOAT_EQ (p->delayLine.targetDelay.load(), 12000.0f); // 1/8 at 120 bpm
        head.info.setBpm (60.0);
        run (*p, 2, 1);
        EXPECT_FLOAT_EQ (p->delayLine.targetDelay.load(), 24000.0f);
        p->setPlayHead (nullptr);
    }

    // No play head at all.
    auto p = makeProcessor (2, 2, 48000.0);
    p->setParameter (0, 0.5f);
    // The target of the free-running range, taken before Sync is on. With no play head it must
    // survive unchanged, hence the exact comparison.
    const float medium = p->delayLine.targetDelay;
    p->setParameter (2, 1.0f);
    run (*p, 2, 2);
    EXPECT_EQ (p->delayLine.targetDelay.load(), medium);
}
