#pragma once

#include "Parameters.h"
#include "StereoDelayLine.h"
#include "SyncDivisions.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

// The plug-in processor: where host, delay engine, parameters, MIDI learn and editor meet. It owns
// the delay line, the nine normalised parameter values and what is derived from them, the MIDI-learn
// table, the block scratch buffers and the oscilloscope feed. Fields that several threads touch are
// atomics (relaxed order: no order between different fields is relied on); the editor reads and
// writes them directly. All audio memory is allocated in the constructor.
class KnobStrips;
namespace EditorScale
{
class HighResolutionArt;
}

class VovadarIzadAudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numParameters = quillon::parameters::count;
    static constexpr int maxBlockSize = 16384; // longest block processed; the rest is left as it is
    static constexpr int scopeSize = 512;
    static constexpr int numMidiChannels = 16;

    VovadarIzadAudioProcessor();
    ~VovadarIzadAudioProcessor() override;

    // The instance most recently constructed on the calling thread (nullptr once it is destroyed):
    // how a format front that lets JUCE's wrapper create the processor finds it again.
    static VovadarIzadAudioProcessor* lastConstructedOnThisThread() noexcept;

    //==============================================================================
    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    const juce::String getInputChannelName (int channelIndex) const override;
    const juce::String getOutputChannelName (int channelIndex) const override;
    bool isInputChannelStereoPair (int index) const override;
    bool isOutputChannelStereoPair (int index) const override;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    //==============================================================================
    // Parameters by index (0 DelayTime ... 8 Gain). Every change, whatever its source, goes through
    // setParameter, which stores the value unchanged, applies its law and raises uiDirty; it does not
    // notify the host (except for the DelayTime re-application of a Mode change, and that not while
    // a saved state is being applied). Indices outside
    // 0..8 are ignored; the getters then answer 0 or an empty text.
    int getNumParameters() override;
    const juce::String getParameterName (int index) override;
    float getParameter (int index) override;
    const juce::String getParameterText (int index) override;
    float getParameterDefaultValue (int index) override;
    void setParameter (int index, float value) override;
    using juce::AudioProcessor::getParameterName;
    using juce::AudioProcessor::getParameterText;

    // setParameter followed by the host notification: what the editor and MIDI learn use.
    void setParameterNotifyingHost (int index, float value);
    // Tells the host (and every parameter listener) that a parameter has a new value.
    void notifyHost (int index, float value);

    //==============================================================================
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    // Applies the block's control-change messages (bound controllers, then learning) in buffer order.
    // Audio thread only; the messages are left in the buffer.
    void handleMidi (const juce::MidiBuffer& midiMessages);

    // The Sync-mode delay in samples for syncDivisionIndex, the tempo and time-signature denominator
    // in positionInfo (4 when the host reports none), and currentSampleRate. Meaningful only when
    // positionInfo holds a positive tempo and denominator (hasUsableTempo); the caller limits the
    // result through the delay line.
    float syncDelaySamples() const noexcept;
    // The same law for any division (0..24), tempo, denominator and rate; the editor's read-out asks
    // it whether a division is longer than the delay line holds.
    static float syncDelaySamplesAt (int division, double bpm, int denominator, float sampleRate) noexcept;
    static bool hasUsableTempo (const juce::AudioPlayHead::PositionInfo& info) noexcept;

    // syncDivisionIndex limited to the tables, whatever was stored.
    int currentSyncDivision() const noexcept;

    //==============================================================================
    StereoDelayLine delayLine;

    std::array<std::atomic<float>, numParameters> paramValues;
    std::atomic<int32_t> delayMode{quillon::parameters::mediumMode};
    std::atomic<float> timeRangeLow{0.1f};  // seconds
    std::atomic<float> timeRangeHigh{1.0f}; // seconds
    // Written by prepareToPlay; a placeholder until then (prepareToPlay re-applies every law that
    // depends on it, so the placeholder never reaches a prepared instance).
    std::atomic<float> currentSampleRate{44100.0f};

    std::atomic<float> balanceTarget{0.5f};
    float balanceSmoothed = 0.5f; // audio thread only

    std::array<std::vector<float>, 2> inputBuffers; // balanced left and right input of the block
    std::vector<float> balanceRamp, gainRamp;       // audio thread only: the block's smoothed values

    std::atomic<int32_t> syncDivisionIndex{0};
    juce::AudioPlayHead::PositionInfo positionInfo; // audio thread only: the host position last read
    // The tempo of the last Sync block that had one (bpm 0 until then), for the editor: with it the
    // read-out tells when a division is longer than the delay line holds.
    std::atomic<double> syncTempoBpm{0.0};
    std::atomic<int32_t> syncTempoDenominator{4};
    static_assert (std::atomic<double>::is_always_lock_free);

    std::atomic<bool> midiLearnOn{false};
    std::atomic<int32_t> learnParam{-1};
    std::array<std::atomic<int32_t>, numParameters> ccForParam;
    std::atomic<int32_t> midiChannel{0}; // 0 all channels, 1..16 that channel

    std::atomic<bool> uiDirty{true};

    std::atomic<float> gainTarget{1.0f};
    float gainSmoothed = 1.0f; // audio thread only

    // First samples of the last block's final output (left, right), read by the oscilloscope while
    // the audio thread may be replacing them: a frame that mixes two blocks is acceptable. Each pair
    // of samples is one atomic 64-bit word, which halves the cost of the copy against one atomic per
    // sample (the copy runs on every block).
    class ScopeChannel
    {
    public:
        ScopeChannel() noexcept;
        // Replaces the first `count` samples (at most scopeSize). Audio thread.
        void write (const float* samples, int count) noexcept;
        // Sample `index` (0..scopeSize - 1) as last written. Any thread.
        float operator[] (int index) const noexcept;

    private:
        std::array<std::atomic<uint64_t>, scopeSize / 2> pairs;
    };
    std::array<ScopeChannel, 2> scopeFeed;
    std::atomic<int32_t> scopeCount{scopeSize};

    std::atomic<int32_t> guiIndex{0}; // editor background variant, saved with the state

    // The thread applying a saved state, if any: host notifications from it are left out.
    std::atomic<std::thread::id> stateLoadingThread{};
    static_assert (std::atomic<std::thread::id>::is_always_lock_free);

private:
    class HostParameter;

    void applyParameterLaw (int index, float value);
    void setDelayTimeTarget (float value);
    void setMode (float value);
    void updateSyncDelay();
    struct Ramps
    {
        bool balance, gain; // whether balanceRamp and gainRamp hold the block's values
    };
    Ramps stepRamps (int n, bool balanceUsed);
    struct GainStart
    {
        float value;
        bool moves;
    };
    GainStart gainStart (float target) const noexcept;
    bool processFramed (juce::AudioBuffer<float>& buffer, int n);
    void processMonoOutput (juce::AudioBuffer<float>& buffer, int n);
    void processMonoInput (juce::AudioBuffer<float>& buffer, int n, bool balanceMoves);
    void processStereoInput (juce::AudioBuffer<float>& buffer, int n, bool balanceMoves);
    void applyGainAndLimit (juce::AudioBuffer<float>& buffer, int n, bool gainMoves);
    void feedScope (const juce::AudioBuffer<float>& buffer, int n);

    // The editor's knob pictures, decoding from the moment a plug-in front creates the processor and
    // kept while it lives, so that opening a window does not wait for them.
    std::unique_ptr<juce::SharedResourcePointer<KnobStrips>> knobStrips;
    // And for a user who has zoomed the window above 100 %, its 2x background and knob pictures.
    std::unique_ptr<juce::SharedResourcePointer<EditorScale::HighResolutionArt>> highResolutionArt;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VovadarIzadAudioProcessor)
};
