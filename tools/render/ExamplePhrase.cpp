// quillon-example-phrase: writes the short plucked phrase that the main job renders through Quillon
// (and that the renderer's benchmark loops to a minute). Synthesised from a fixed seed, so every run
// writes the same samples and nothing has to be downloaded.
//
// Usage: quillon-example-phrase OUTPUT.wav [--seconds S] [--channels 1|2] [--rate HZ]

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A small fixed-seed generator: the same noise on every machine.
struct Noise
{
    uint32_t state = 0x9e3779b9u;
    float next() noexcept
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<float> (state) / 2147483648.0f - 1.0f;
    }
};

struct Note
{
    double beat; // start, in beats at 120 bpm
    int pitch;   // MIDI note number
    float pan;   // 0 left .. 1 right
};

// Two bars of A minor pentatonic with space after each figure, so that the echoes can be heard.
const Note phrase[] = {
    {0.0, 57, 0.35f}, {0.5, 64, 0.65f}, {1.5, 67, 0.4f},  {2.0, 69, 0.6f},
    {4.0, 72, 0.3f},  {4.75, 69, 0.7f}, {5.5, 64, 0.45f}, {6.0, 60, 0.55f},
};
constexpr double phraseBeats = 8.0;
constexpr double secondsPerBeat = 0.5;

// A plucked string (Karplus-Strong): a burst of noise circulating in a delay of one period,
// averaged on every pass so that the high partials die first.
void pluck (std::vector<std::vector<float>>& out, int64_t start, double rate, int pitch, float pan, Noise& noise)
{
    const double frequency = 440.0 * std::pow (2.0, (pitch - 69) / 12.0);
    const auto period = static_cast<size_t> (std::max (2.0, std::round (rate / frequency)));
    std::vector<float> loop (period);
    for (auto& sample : loop)
        sample = noise.next();

    const auto length = static_cast<int64_t> (1.6 * rate);
    const auto fade = static_cast<int64_t> (0.05 * rate);
    const float gains[2] = {std::sqrt (1.0f - pan), std::sqrt (pan)};
    const auto frames = static_cast<int64_t> (out[0].size());
    size_t index = 0;
    for (int64_t i = 0; i < length && start + i < frames; ++i)
    {
        const size_t following = (index + 1) % period;
        const float value = loop[index];
        loop[index] = 0.4985f * (loop[index] + loop[following]);
        index = following;
        const float envelope = i < length - fade ? 1.0f : static_cast<float> (length - i) / static_cast<float> (fade);
        for (size_t ch = 0; ch < out.size(); ++ch)
            out[ch][static_cast<size_t> (start + i)] += value * envelope * (out.size() == 1 ? 0.7f : gains[ch]);
    }
}

// A short rim click: decaying, brightened noise.
void click (std::vector<std::vector<float>>& out, int64_t start, double rate, Noise& noise)
{
    const auto length = static_cast<int64_t> (0.03 * rate);
    const auto frames = static_cast<int64_t> (out[0].size());
    float previous = 0.0f;
    for (int64_t i = 0; i < length && start + i < frames; ++i)
    {
        const float white = noise.next();
        const float bright = white - previous;
        previous = white;
        const float envelope = std::exp (-static_cast<float> (i) / static_cast<float> (0.004 * rate));
        for (auto& channel : out)
            channel[static_cast<size_t> (start + i)] += 0.35f * bright * envelope;
    }
}

int fail (const std::string& message)
{
    std::fprintf (stderr, "quillon-example-phrase: %s\n", message.c_str());
    return 2;
}
} // namespace

int main (int argc, char* argv[])
{
    std::string outputName;
    double seconds = 4.0;
    int channels = 1;
    double rate = 48000.0;
    for (int i = 1; i < argc; ++i)
    {
        const std::string argument = argv[i];
        auto value = [&]() -> double
        {
            if (i + 1 >= argc)
                return -1.0;
            return std::atof (argv[++i]);
        };
        if (argument == "--seconds")
            seconds = value();
        else if (argument == "--channels")
            channels = static_cast<int> (value());
        else if (argument == "--rate")
            rate = value();
        else if (!argument.empty() && argument[0] != '-' && outputName.empty())
            outputName = argument;
        else
            return fail ("unexpected argument: " + argument);
    }
    if (outputName.empty() || !(seconds > 0.0 && seconds <= 3600.0) || (channels != 1 && channels != 2) ||
        !(rate >= 8000.0 && rate <= 384000.0))
        return fail ("usage: quillon-example-phrase OUTPUT.wav [--seconds S] [--channels 1|2] [--rate HZ]");

    const auto frames = static_cast<size_t> (std::llround (seconds * rate));
    std::vector<std::vector<float>> out (static_cast<size_t> (channels), std::vector<float> (frames, 0.0f));
    Noise noise;
    for (double bar = 0.0; bar * secondsPerBeat < seconds; bar += phraseBeats)
    {
        for (const auto& note : phrase)
            pluck (out, std::llround ((bar + note.beat) * secondsPerBeat * rate), rate, note.pitch, note.pan, noise);
        for (double beat : {1.0, 3.0, 5.0})
            click (out, std::llround ((bar + beat) * secondsPerBeat * rate), rate, noise);
    }

    float peak = 0.0f;
    for (const auto& channel : out)
        for (float sample : channel)
            peak = std::max (peak, std::fabs (sample));
    const float scale = peak > 0.0f ? 0.5f / peak : 1.0f;
    for (auto& channel : out)
        for (float& sample : channel)
            sample *= scale;

    const juce::File file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (outputName));
    file.deleteFile();
    auto stream = std::make_unique<juce::FileOutputStream> (file);
    if (!stream->openedOk())
        return fail ("cannot write " + outputName);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (stream.get(), rate, static_cast<unsigned int> (channels), 32, {}, 0));
    if (writer == nullptr)
        return fail ("cannot write " + outputName);
    stream.release();
    std::vector<const float*> pointers;
    for (const auto& channel : out)
        pointers.push_back (channel.data());
    if (!writer->writeFromFloatArrays (pointers.data(), channels, static_cast<int> (frames)))
        return fail ("cannot write " + outputName);
    return 0;
}
