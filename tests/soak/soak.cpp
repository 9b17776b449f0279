// Soak run (tools/soak.sh; not a CTest): minutes of audio through the processor as a busy session
// would drive it. The audio thread processes blocks of varying length with random MIDI controllers
// (some bound, learning now and then) and a play head whose tempo moves; the host thread automates
// every parameter at random, switches Mode in and out of Sync, loads states, and opens and closes the
// editor. At the end it prints what it saw and fails when the output held a NaN, an infinity, a
// subnormal or a value beyond +-1, when the audio thread allocated, or when memory grew.
//
// Usage: quillon_soak [seconds of audio, default 600] [sample rate, default 48000]

#include "VovadarIzadAudioProcessor.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

namespace
{
// Set only around processBlock, so that other work on the audio thread, such as reading the
// process status, is not counted. The flag is global and therefore also on for the other threads
// during a block; isAudioThread is what rules those out.
std::atomic<bool> countAllocations{false};
std::atomic<long> audioThreadAllocations{0};

// Only touches atomics, so it cannot re-enter the allocator that calls it. Relaxed order is enough
// because the total is read after the audio thread has been joined.
void count()
{
    if (countAllocations.load (std::memory_order_relaxed))
        audioThreadAllocations.fetch_add (1, std::memory_order_relaxed);
}

thread_local bool isAudioThread = false;

// rfind with position 0 tests for the prefix, and + 6 skips "VmRSS:", so a line "VmRSS:   51234
// kB" gives 51234. Returns -1 when the file cannot be opened or has no such line.
long residentKiB()
{
    std::ifstream status ("/proc/self/status");
    std::string line;
    while (std::getline (status, line))
        if (line.rfind ("VmRSS:", 0) == 0)
            return std::atol (line.c_str() + 6);
    return -1;
}

struct MovingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};
} // namespace

// The C allocator, wrapped by the linker (--wrap) so that JUCE's calls are seen too; only the audio
// thread's calls inside processBlock are counted.
extern "C"
{
    void* __real_malloc (size_t);
    void* __real_calloc (size_t, size_t);
    void* __real_realloc (void*, size_t);

    void* __wrap_malloc (size_t n)
    {
        if (isAudioThread)
            count();
        return __real_malloc (n);
    }
    void* __wrap_calloc (size_t n, size_t size)
    {
        if (isAudioThread)
            count();
        return __real_calloc (n, size);
    }
    void* __wrap_realloc (void* p, size_t n)
    {
        if (isAudioThread)
            count();
        return __real_realloc (p, n);
    }
}

int main (int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof (argv[1]) : 600.0;
    const double rate = argc > 2 ? std::atof (argv[2]) : 48000.0;
    // Must stay ahead of the processor, so that JUCE is still running when the processor is
    // destroyed. It also makes this thread the message thread.
    juce::ScopedJuceInitialiser_GUI juce;

    VovadarIzadAudioProcessor p;
    p.setRateAndBufferSizeDetails (rate, 512);
    p.prepareToPlay (rate, 512);
    MovingPlayHead head;
    p.setPlayHead (&head);
    // These three bindings use controllers 7, 11 and 74, which the audio thread below can send.
    p.ccForParam[7] = 7;
    p.ccForParam[8] = 11;
    p.ccForParam[1] = 74;

    std::atomic<bool> stop{false};
    std::atomic<long> hostRounds{0}, editors{0}, stateLoads{0};
    std::thread hostThread (
        [&]
        {
            // Each thread has its own generator because juce::Random is not thread-safe. The fixed
            // seeds repeat each sequence from run to run, but not the way the threads interleave.
            juce::Random random (2);
            while (!stop.load())
            {
                const int index = random.nextInt (9);
                p.setParameterNotifyingHost (index, random.nextFloat());
                // nextFloat stays below 1, so the exact top value of parameter 2 has to be set
                // explicitly; this happens in about one round in 100.
                if (random.nextInt (50) == 0)
                    p.setParameter (2, random.nextBool() ? 1.0f : random.nextFloat());
                if (random.nextInt (200) == 0)
                {
                    // The state goes straight back into the processor it came from, while the
                    // audio thread may be inside a block.
                    juce::MemoryBlock state;
                    p.getStateInformation (state);
                    p.setStateInformation (state.getData(), static_cast<int> (state.getSize()));
                    stateLoads.fetch_add (1);
                }
                p.midiLearnOn = random.nextInt (10) == 0;
                // Ranges from -1 to 8, so besides the indices 0 to 8 automated above it also takes
                // -1.
                p.learnParam = random.nextInt (10) - 1;
                hostRounds.fetch_add (1);
                std::this_thread::sleep_for (std::chrono::microseconds (200));
            }
        });

    juce::Random random (1);
    const auto totalSamples = static_cast<juce::int64> (seconds * rate);
    juce::AudioBuffer<float> buffer (2, 4096);
    juce::MidiBuffer midi;
    midi.ensureSize (4096);
    // Plain variables suffice: the audio thread alone changes them, and the main thread reads them
    // after audio.join().
    long nonFinite = 0, subnormal = 0, beyondLimit = 0, blocks = 0;
    float loudest = 0.0f;
    long residentAfterWarmUp = -1;
    juce::int64 done = 0;
    const auto start = std::chrono::steady_clock::now();

    std::atomic<bool> audioDone{false};
    std::thread audio (
        [&]
        {
            isAudioThread = true;
            double phase = 0.0;
            while (done < totalSamples)
            {
                // Lengths run from 1 to 4096, up to eight times the 512 given to prepareToPlay.
                // The buffer was created with 4096 samples, so setSize can reuse its memory.
                const int n = 1 + random.nextInt (4096);
                buffer.setSize (2, n, false, false, true);
                for (int i = 0; i < n; ++i)
                {
                    // The step swings between 0.005 and 0.015 radians, about 38 to 115 Hz at 48
                    // kHz. The sine peaks at 0.6 and the noise adds at most 0.1, so the input
                    // stays within 0.7 and a sample beyond 1 must come from the processing.
                    phase += 0.01 + 0.005 * std::sin (static_cast<double> (done + i) * 1e-5);
                    const float s = 0.6f * static_cast<float> (std::sin (phase)) + (random.nextFloat() - 0.5f) * 0.2f;
                    buffer.setSample (0, i, s);
                    buffer.setSample (1, i, -s);
                }
                midi.clear();
                // Zero to three events per block. Half of them use controller 7, the rest 11 to
                // 74, which takes in the other two bound controllers as well as unbound ones.
                for (int e = random.nextInt (4); e > 0; --e)
                    midi.addEvent (juce::MidiMessage::controllerEvent (1 + random.nextInt (2),
                                                                       random.nextBool() ? 7 : 11 + random.nextInt (64),
                                                                       random.nextInt (128)),
                                   random.nextInt (n));
                // Swings between 50 and 130 BPM, one cycle taking about 126 s of audio (20 times 2
                // pi).
                const double bpm = 90.0 + 40.0 * std::sin (static_cast<double> (done) / rate / 20.0);
                head.info.setBpm (bpm);
                // Alternates between 4/4 and 4/8 every 500 blocks, starting with 4/4.
                head.info.setTimeSignature (juce::AudioPlayHead::TimeSignature{4, (blocks / 500) % 2 == 0 ? 4 : 8});
                head.info.setTimeInSamples (done);
                head.info.setIsPlaying (true);

                countAllocations = true;
                p.processBlock (buffer, midi);
                countAllocations = false;

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < n; ++i)
                    {
                        const float x = buffer.getSample (ch, i);
                        // Each sample falls into at most one class, and exactly +-1 is accepted. A
                        // NaN leaves loudest unchanged because std::max compares it as not
                        // greater; an infinity does show up there.
                        if (!std::isfinite (x))
                            ++nonFinite;
                        else if (std::fpclassify (x) == FP_SUBNORMAL)
                            ++subnormal;
                        else if (std::fabs (x) > 1.0f)
                            ++beyondLimit;
                        loudest = std::max (loudest, std::fabs (x));
                    }
                done += n;
                ++blocks;
                // Taken once, after the first block that ends past 10 s, so that start-up
                // allocations do not count as growth. A run of 10 s or less has no reading, and
                // memoryFlat is then false.
                if (residentAfterWarmUp < 0 && done > static_cast<juce::int64> (10.0 * rate))
                    residentAfterWarmUp = residentKiB();
            }
            audioDone = true;
        });

    // The message thread: the editor opens and closes while everything else runs.
    while (!audioDone.load())
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (p.createEditorIfNeeded());
        editors.fetch_add (1);
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
        // JUCE expects the processor to be told before the editor is destroyed, so this has to
        // precede the reset.
        if (editor != nullptr)
            p.editorBeingDeleted (editor.get());
        editor.reset();
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    }
    // The audio thread ends by itself; the host thread is stopped only afterwards, so automation
    // covers the audio to its end.
    audio.join();
    stop = true;
    hostThread.join();
    // The play head is declared after the processor and so destroyed first; clearing the pointer
    // keeps the processor from holding a dead one.
    p.setPlayHead (nullptr);

    const long residentAtEnd = residentKiB();
    const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    std::printf ("audio: %.1f s at %.0f Hz in %ld blocks (%.1f s of wall time, %.1fx real time)\n",
                 static_cast<double> (done) / rate, rate, blocks, wall, static_cast<double> (done) / rate / wall);
    std::printf ("host: %ld automation rounds, %ld state loads, %ld editor openings\n", hostRounds.load(),
                 stateLoads.load(), editors.load());
    std::printf ("output: loudest %.6f, %ld non-finite, %ld subnormal, %ld beyond +-1\n", static_cast<double> (loudest),
                 nonFinite, subnormal, beyondLimit);
    std::printf ("audio-thread allocations inside processBlock: %ld\n", audioThreadAllocations.load());
    std::printf ("resident memory: %ld KiB after 10 s of audio, %ld KiB at the end\n", residentAfterWarmUp, residentAtEnd);

    // Allows less than 4096 KiB (4 MiB) of growth since the warm-up reading.
    const bool memoryFlat = residentAfterWarmUp > 0 && residentAtEnd - residentAfterWarmUp < 4096;
    const bool ok = nonFinite == 0 && subnormal == 0 && beyondLimit == 0 && audioThreadAllocations.load() == 0 && memoryFlat;
    std::printf ("%s\n", ok ? "soak passed" : "SOAK FAILED");
    return ok ? 0 : 1;
}
