#pragma once

#include "CommandLine.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class VovadarIzadAudioProcessor;

// The offline host behind quillon-render: it drives the one shared processor exactly as a host
// would (bus layout, prepareToPlay, state, parameters, then blocks from input sample 0 with a play
// head and the block's MIDI) and streams the input file through it into the output file.
namespace quillon::render
{
// Output level below which the echo counts as gone (-96 dB).
constexpr float silenceLevel = 1.5848932e-5f;
// The longest tail appended when none is asked for.
constexpr double longestAutomaticTail = 30.0;

// The play head of an offline render: always playing, at a fixed tempo and time signature.
class RenderPlayHead final : public juce::AudioPlayHead
{
public:
    RenderPlayHead (double sampleRate, double bpm, int numerator, int denominator);
    void setPosition (int64_t samplePosition) noexcept { position = samplePosition; }
    juce::Optional<PositionInfo> getPosition() const override;

private:
    double sampleRate, bpm;
    int numerator, denominator;
    int64_t position = 0;
};

struct ScheduledMidi
{
    int64_t sample; // the input sample at which the event falls
    juce::MidiMessage message;
};

// Every channel event of a standard MIDI file, all tracks merged in time order, placed on the
// sample grid through the file's own tempo map. Throws RenderError when the file is unusable.
std::vector<ScheduledMidi> readMidiFile (const juce::File& file, double sampleRate);

// The bytes a host would hand to setStateInformation: a state file as it is when it already holds
// the binary envelope, else the bare XML document wrapped in one. Throws when it cannot be parsed.
juce::MemoryBlock readStateFile (const juce::File& file);

// The input audio file as the renderer reads it (any registered format; WAV and AIFF memory-mapped
// when possible), with its header checked: at least one and at most two channels, a positive sample
// rate up to 10 MHz, a length of 0 or more, samples of 8, 16, 24 or 32 bits. Throws RenderError
// naming the problem.
std::unique_ptr<juce::AudioFormatReader> openInput (juce::AudioFormatManager& formats, const juce::File& file,
                                                    const std::string& argument);

struct RenderSettings
{
    int blockSize = 512;
    int outputChannels = 2;
    std::optional<double> tailSeconds;
    double bpm = 120.0;
    int timeSignatureNumerator = 4;
    int timeSignatureDenominator = 4;
    bool showProgress = false;
    std::string inputName, outputName; // as given, for messages
};

struct RenderReport
{
    int64_t framesWritten = 0;
    double readSeconds = 0.0, processSeconds = 0.0, writeSeconds = 0.0;
};

// Renders the whole input through a prepared processor into the writer. Checks the flag between
// blocks and throws RenderError when it is raised.
RenderReport renderFile (VovadarIzadAudioProcessor& processor, juce::AudioFormatReader& reader,
                         juce::AudioFormatWriter& writer, const std::vector<ScheduledMidi>& midi,
                         const RenderSettings& settings, const std::atomic<bool>& interrupted);

// The whole tool: everything the command line asks for. Returns the exit status.
int run (const Options& options, const std::atomic<bool>& interrupted);
} // namespace quillon::render
