// Compares and measures the WAV files of the Ardour test (ardour-test.sh). Exit status 0 when the
// check holds, 1 when it does not, 2 for a wrong command line or an unreadable file.
//
//   quillon-wav-check close A B TOLERANCE
//       same channel count and length, and no sample differs by more than TOLERANCE
//   quillon-wav-check lag DRY WET N LAG TOLERANCE
//       the N-th click of DRY (counting from 1; a click is a sample above 0.25 in magnitude after
//       at least a second below) has its echo in WET at LAG samples, give or take TOLERANCE: the
//       echo is the largest magnitude of the left channel from LAG/2 to 3 LAG/2 after the click

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

namespace
{
std::optional<juce::AudioBuffer<float>> readWav (const char* path)
{
    juce::WavAudioFormat wav;
    auto stream = std::make_unique<juce::FileInputStream> (juce::File (path));
    if (!stream->openedOk())
    {
        std::fprintf (stderr, "cannot open %s\n", path);
        return std::nullopt;
    }
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (stream.release(), true));
    if (reader == nullptr)
    {
        std::fprintf (stderr, "%s is not a WAV file\n", path);
        return std::nullopt;
    }
    juce::AudioBuffer<float> buffer (static_cast<int> (reader->numChannels),
                                     static_cast<int> (reader->lengthInSamples));
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return buffer;
}

int close (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, double tolerance)
{
    if (a.getNumChannels() != b.getNumChannels() || a.getNumSamples() != b.getNumSamples())
    {
        std::printf ("shapes differ: %d x %d against %d x %d\n", a.getNumChannels(), a.getNumSamples(),
                     b.getNumChannels(), b.getNumSamples());
        return 1;
    }
    double largest = 0.0;
    int where = 0, channel = 0;
    for (int c = 0; c < a.getNumChannels(); ++c)
        for (int i = 0; i < a.getNumSamples(); ++i)
        {
            const double d =
                std::abs (static_cast<double> (a.getSample (c, i)) - static_cast<double> (b.getSample (c, i)));
            if (d > largest)
            {
                largest = d;
                where = i;
                channel = c;
            }
        }
    std::printf ("largest difference %.3g (channel %d, sample %d), tolerance %.3g\n", largest, channel, where,
                 tolerance);
    return largest <= tolerance ? 0 : 1;
}

int lag (const juce::AudioBuffer<float>& dry, const juce::AudioBuffer<float>& wet, int number, int expected,
         int tolerance)
{
    const int quiet = 48000;
    int found = 0, click = -1, sinceLoud = quiet;
    for (int i = 0; i < dry.getNumSamples() && click < 0; ++i)
    {
        if (std::abs (dry.getSample (0, i)) > 0.25f)
        {
            if (sinceLoud >= quiet && ++found == number)
                click = i;
            sinceLoud = 0;
        }
        else
            ++sinceLoud;
    }
    if (click < 0)
    {
        std::printf ("the dry file has no click %d\n", number);
        return 1;
    }
    const int from = click + expected / 2;
    const int to = std::min (click + expected + expected / 2, wet.getNumSamples());
    int peak = -1;
    float largest = 0.0f;
    for (int i = from; i < to; ++i)
        if (std::abs (wet.getSample (0, i)) > largest)
        {
            largest = std::abs (wet.getSample (0, i));
            peak = i;
        }
    if (peak < 0)
    {
        std::printf ("no echo of click %d (at sample %d) in the wet file\n", number, click);
        return 1;
    }
    std::printf ("click %d at sample %d: echo %.4f at a lag of %d samples, expected %d +- %d\n", number, click,
                 static_cast<double> (largest), peak - click, expected, tolerance);
    return std::abs (peak - click - expected) <= tolerance ? 0 : 1;
}
} // namespace

int main (int argc, char** argv)
{
    const juce::String command = argc > 1 ? argv[1] : "";
    if (command == "close" && argc == 5)
    {
        auto a = readWav (argv[2]);
        auto b = readWav (argv[3]);
        if (!a || !b)
            return 2;
        return close (*a, *b, std::atof (argv[4]));
    }
    if (command == "lag" && argc == 7)
    {
        auto dry = readWav (argv[2]);
        auto wet = readWav (argv[3]);
        if (!dry || !wet)
            return 2;
        return lag (*dry, *wet, std::atoi (argv[4]), std::atoi (argv[5]), std::atoi (argv[6]));
    }
    std::fprintf (stderr, "usage: quillon-wav-check close A B TOLERANCE | lag DRY WET N LAG TOLERANCE\n");
    return 2;
}
