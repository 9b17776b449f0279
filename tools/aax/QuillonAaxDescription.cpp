#include "QuillonAaxDescription.h"

#ifndef JucePlugin_AAXDisableAudioSuite
// Without a definition from the build, the AudioSuite ID is included.
#define JucePlugin_AAXDisableAudioSuite 0
#endif

namespace quillon::aax_description
{
namespace
{
// Each row is an input count and an output count, so {1, 1}, {2, 2} would give two components.
constexpr short channelConfigurations[][2] = {JucePlugin_PreferredChannelConfigurations};

// Only a count of 1 gives mono; every other value is reported as stereo.
aax::AAX_EStemFormat stemFormat (int numChannels)
{
    return numChannels == 1 ? aax::AAX_eStemFormat_Mono : aax::AAX_eStemFormat_Stereo;
}

void describeComponent (aax::AAX_IComponentDescriptor& component, int configurationIndex)
{
    const auto& configuration = channelConfigurations[configurationIndex];

    component.AddAudioIn();
    component.AddAudioOut();
    component.AddAudioBufferLength();
    component.AddBypassDataInPort();

    if (JucePlugin_WantsMidiInput)
        component.AddMIDINode (aax::AAX_eMIDINodeType_LocalInput, JucePlugin_Name, 0xffff);

    auto& properties = component.NewPropertyMap();
    properties.AddProperty (aax::AAX_eProperty_ManufacturerID, JucePlugin_AAXManufacturerCode);
    properties.AddProperty (aax::AAX_eProperty_ProductID, JucePlugin_AAXProductId);
    // The macro is phrased as a disable switch, so its value is inverted here.
    properties.AddProperty (aax::AAX_eProperty_CanBypass, JucePlugin_AAXDisableBypass ? 0 : 1);
    properties.AddProperty (aax::AAX_eProperty_InputStemFormat, stemFormat (configuration[0]));
    properties.AddProperty (aax::AAX_eProperty_OutputStemFormat, stemFormat (configuration[1]));
    // Plug-in IDs follow the configuration's place in the list, so they stay those of earlier builds.
    properties.AddProperty (aax::AAX_eProperty_PlugInID_Native, aax::fourCharCode ("jcaa") + configurationIndex);

    // Index 0 gives "jyaa" and index 1 "jyab", because adding to the code raises its last
    // character. The different second letter keeps these apart from the native IDs.
    if (!JucePlugin_AAXDisableAudioSuite)
        properties.AddProperty (aax::AAX_eProperty_PlugInID_AudioSuite,
                                aax::fourCharCode ("jyaa") + configurationIndex);

    properties.AddProperty (aax::AAX_eProperty_Constraint_MultiMonoSupport, JucePlugin_AAXDisableMultiMono ? 0 : 1);
}
} // namespace

void describeEffect (aax::AAX_ICollection& collection)
{
    auto& descriptor = collection.NewDescriptor();
    descriptor.AddName (JucePlugin_Desc);
    descriptor.AddName (JucePlugin_Name);
    descriptor.AddCategory (JucePlugin_AAXCategory);

    // One new component per pass keeps i equal to the component's own index in the descriptor.
    for (int i = 0; i < int (std::size (channelConfigurations)); ++i)
        describeComponent (descriptor.NewComponentDescriptor(), i);

    collection.AddEffect (JUCE_STRINGIFY (JucePlugin_AAXIdentifier), descriptor);
    collection.SetManufacturerName (JucePlugin_Manufacturer);
    collection.AddPackageName (JucePlugin_Desc);
    collection.AddPackageName (JucePlugin_Name);
    collection.SetPackageVersion (JucePlugin_VersionCode);
}

void describeParameters (juce::AudioProcessor& processor, aax::AAX_IParameterList& parameters)
{
    // The host's bypass switch comes first, then the processor's parameters by index.
    aax::AAX_ParameterInfo bypass;
    bypass.identifier = "MasterBypassID";
    bypass.name = "Master Bypass";
    bypass.shortName = "Mast"; // its first four characters, like every short name
    // Two steps make this an on/off switch; the default stays at 0, which is off.
    bypass.numSteps = 2;
    parameters.AddParameter (bypass);

    const auto& processorParameters = processor.getParameters();

    for (int i = 0; i < processorParameters.size(); ++i)
    {
        const auto* parameter = processorParameters[i];
        aax::AAX_ParameterInfo info;
        // The identifier is the index as text, "0" for the first, so reordering the processor's
        // parameters changes what each identifier refers to.
        info.identifier = juce::String (i).toStdString();
        info.name = parameter->getName (31).toStdString();
        info.shortName = parameter->getName (4).toStdString();
        info.defaultValue = parameter->getDefaultValue();
        info.numSteps = 0;
        parameters.AddParameter (info);
    }
}
} // namespace quillon::aax_description
