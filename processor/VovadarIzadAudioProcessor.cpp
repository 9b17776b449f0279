// The processor's lifecycle and its answers to the host: construction, buses, names, programs, the
// editor. Its other concerns have files of their own: parameters and notification
// (ProcessorParameters.cpp), block processing (ProcessorBlocks.cpp), MIDI learn
// (ProcessorMidiLearn.cpp) and state (ProcessorState.cpp).

#include "VovadarIzadAudioProcessor.h"

#include "../ui/VovadarIzadAudioProcessorEditor.h"
#include "../ui/ZoomSettings.h"

#include "StateDocument.h"

#include <limits>

namespace params = quillon::parameters;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;

// The instance constructed last on each thread, for lastConstructedOnThisThread.
thread_local VovadarIzadAudioProcessor* constructedLast = nullptr;
} // namespace

//==============================================================================
// What hosts see of one parameter: the processor's value, name, default and text. Changes from the
// host go through the processor's setParameter like every other change.
class VovadarIzadAudioProcessor::HostParameter final : public juce::AudioProcessorParameterWithID
{
public:
    // The ID is the parameter's name: stable, and a valid name where a format needs one (LV2 writes
    // it into its manifest; a bare index such as "0" would be mangled there and all nine collide).
    HostParameter (VovadarIzadAudioProcessor& p, int i)
        : AudioProcessorParameterWithID (juce::ParameterID{params::names[i]}, params::names[i]), owner (p), index (i)
    {
    }

    float getValue() const override { return owner.paramValues[static_cast<size_t> (index)].load (relaxed); }
    void setValue (float newValue) override { owner.setParameter (index, newValue); }
    float getDefaultValue() const override { return params::defaults[index]; }
    juce::String getText (float value, int maximumStringLength) const override
    {
        return params::valueText (value).substring (0, maximumStringLength);
    }
    float getValueForText (const juce::String& text) const override { return quillon::state::parseReal (text); }

private:
    VovadarIzadAudioProcessor& owner;
    const int index;
};

//==============================================================================
// The stereo buses are on from the start. JUCE's default buses are off until a host enables them,
// which its LV2 wrapper turns into audio ports marked connectionOptional: a host may then leave
// them unconnected, and the wrapper reads the unconnected inputs through null pointers.
VovadarIzadAudioProcessor::VovadarIzadAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    for (int i = 0; i < numParameters; ++i)
    {
        paramValues[static_cast<size_t> (i)].store (params::defaults[i], relaxed);
        ccForParam[static_cast<size_t> (i)].store (-1, relaxed);
    }

    for (auto& channel : inputBuffers)
        channel.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    balanceRamp.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    gainRamp.assign (static_cast<size_t> (maxBlockSize), 0.0f);
    scopeCount.store (scopeSize, relaxed);

    for (int i = 0; i < numParameters; ++i)
        addParameter (new HostParameter (*this, i));

    // Only inside a plug-in front (or the Standalone), where a window may open: a processor made by
    // a tool or a test has no use for the pictures.
    if (wrapperType != wrapperType_Undefined)
    {
        knobStrips = std::make_unique<juce::SharedResourcePointer<KnobStrips>>();
        if (ZoomSettings::read() > 100)
        {
            highResolutionArt = std::make_unique<juce::SharedResourcePointer<EditorScale::HighResolutionArt>>();
            (*highResolutionArt)->prefetch (EditorScale::Picture::backgroundPhoto,
                                            AltLookAndFeel::filmStripFrame (getParameter (0)),
                                            AltLookAndFeel::filmStripFrame (getParameter (1)));
        }
    }

    constructedLast = this;
}

VovadarIzadAudioProcessor* VovadarIzadAudioProcessor::lastConstructedOnThisThread() noexcept
{
    return constructedLast;
}

VovadarIzadAudioProcessor::~VovadarIzadAudioProcessor()
{
    if (constructedLast == this)
        constructedLast = nullptr;
}

//==============================================================================
const juce::String VovadarIzadAudioProcessor::getName() const
{
    return JucePlugin_Name;
}

void VovadarIzadAudioProcessor::prepareToPlay (double sampleRate, int)
{
    // A rate that is not a positive finite number cannot time anything; the previous one stays.
    if (std::isfinite (sampleRate) && sampleRate > 0.0 &&
        sampleRate <= static_cast<double> (std::numeric_limits<float>::max()))
        currentSampleRate.store (static_cast<float> (sampleRate), relaxed);

    // The laws that depend on the rate, recomputed from the stored values; the echo, the filter
    // states and the smoothed values carry on.
    for (int index : {params::delayTime, params::delayFeedback, params::highCut, params::lowCut})
        setParameter (index, paramValues[static_cast<size_t> (index)].load (relaxed));
}

void VovadarIzadAudioProcessor::releaseResources() {}

bool VovadarIzadAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const int ins = layouts.getMainInputChannels();
    const int outs = layouts.getMainOutputChannels();
    return (ins == 2 && outs == 2) || (ins == 1 && outs == 2) || (ins == 1 && outs == 1);
}

const juce::String VovadarIzadAudioProcessor::getInputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

const juce::String VovadarIzadAudioProcessor::getOutputChannelName (int channelIndex) const
{
    return juce::String (channelIndex + 1);
}

bool VovadarIzadAudioProcessor::isInputChannelStereoPair (int) const
{
    return true;
}

bool VovadarIzadAudioProcessor::isOutputChannelStereoPair (int) const
{
    return true;
}

double VovadarIzadAudioProcessor::getTailLengthSeconds() const
{
    return 0.0;
}

bool VovadarIzadAudioProcessor::acceptsMidi() const
{
    return true;
}

bool VovadarIzadAudioProcessor::producesMidi() const
{
    return false;
}

juce::AudioProcessorEditor* VovadarIzadAudioProcessor::createEditor()
{
    return new VovadarIzadAudioProcessorEditor (*this);
}

bool VovadarIzadAudioProcessor::hasEditor() const
{
    return true;
}

//==============================================================================
int VovadarIzadAudioProcessor::getNumPrograms()
{
    return 1;
}

int VovadarIzadAudioProcessor::getCurrentProgram()
{
    return 0;
}

void VovadarIzadAudioProcessor::setCurrentProgram (int) {}

const juce::String VovadarIzadAudioProcessor::getProgramName (int index)
{
    return index == 0 ? "default" : "other";
}

void VovadarIzadAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new VovadarIzadAudioProcessor();
}
