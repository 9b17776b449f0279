// What an AAX host reads of Quillon, through our AAX stand-in: a recording host collects the
// description and the parameter list of a real processor instance.

#include "QuillonAaxDescription.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

// Runs the description code against recording implementations of the AAX interfaces and compares
// what they collected with fixed tables. The recorders nest as the calls do: a collection creates
// effects, an effect creates components, and a component doubles as its own property map. The
// fixture fills a new collection before each of its tests, which then only read it. The parameter
// test stands apart, because it needs a live processor from this factory function and therefore an
// initialised JUCE.
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
using namespace aax;

// Implements both interfaces in one object, so the properties of a component are stored next to
// its port counts and no separate map needs an owner.
struct RecordedComponent final : AAX_IComponentDescriptor, AAX_IPropertyMap
{
    void AddAudioIn() override { ++audioIns; }
    void AddAudioOut() override { ++audioOuts; }
    void AddAudioBufferLength() override { ++bufferLengths; }
    void AddBypassDataInPort() override { ++bypassPorts; }
    void AddMIDINode (AAX_EMIDINodeType type, const std::string& name, std::uint32_t mask) override
    {
        midiNodes.push_back ({type, name, mask});
    }
    // Each call returns the same object, so a second map would merge into the first; the
    // propertyMaps count is what reveals it.
    AAX_IPropertyMap& NewPropertyMap() override
    {
        ++propertyMaps;
        return *this;
    }
    void AddProperty (AAX_EProperty property, std::int64_t value) override
    {
        // The assignment below overwrites an earlier value, so repeated settings of one property
        // would go unnoticed without this count.
        ++timesSet[property];
        properties[property] = value;
    }

    struct MidiNode
    {
        AAX_EMIDINodeType type;
        std::string name;
        std::uint32_t mask;
    };

    int audioIns = 0, audioOuts = 0, bufferLengths = 0, bypassPorts = 0, propertyMaps = 0;
    std::vector<MidiNode> midiNodes;
    std::map<AAX_EProperty, std::int64_t> properties;
    std::map<AAX_EProperty, int> timesSet;
};

struct RecordedEffect final : AAX_IEffectDescriptor
{
    void AddName (const std::string& name) override { names.push_back (name); }
    void AddCategory (std::uint32_t c) override { categories.push_back (c); }
    AAX_IComponentDescriptor& NewComponentDescriptor() override
    {
        // Held by pointer because the caller keeps the returned reference while more components
        // are added; growth of the vector moves the pointers, not the components.
        components.push_back (std::make_unique<RecordedComponent>());
        return *components.back();
    }

    std::vector<std::string> names;
    std::vector<std::uint32_t> categories;
    std::vector<std::unique_ptr<RecordedComponent>> components;
};

struct RecordedCollection final : AAX_ICollection
{
    AAX_IEffectDescriptor& NewDescriptor() override
    {
        descriptors.push_back (std::make_unique<RecordedEffect>());
        return *descriptors.back();
    }
    void AddEffect (const std::string& identifier, AAX_IEffectDescriptor& descriptor) override
    {
        // Keeps the address without owning it, so that a test can tell whether the registered
        // descriptor is the very one NewDescriptor handed out.
        effects.push_back ({identifier, &descriptor});
    }
    void SetManufacturerName (const std::string& name) override { manufacturer.push_back (name); }
    void AddPackageName (const std::string& name) override { packageNames.push_back (name); }
    void SetPackageVersion (std::uint32_t v) override { packageVersions.push_back (v); }

    std::vector<std::unique_ptr<RecordedEffect>> descriptors;
    std::vector<std::pair<std::string, AAX_IEffectDescriptor*>> effects;
    std::vector<std::string> manufacturer, packageNames;
    std::vector<std::uint32_t> packageVersions;
};

struct RecordedParameters final : AAX_IParameterList
{
    void AddParameter (const AAX_ParameterInfo& p) override { list.push_back (p); }
    std::vector<AAX_ParameterInfo> list;
};

class AaxDescription : public ::testing::Test
{
protected:
    // Needs no processor instance: the effect description is built from the collection alone.
    void SetUp() override { quillon::aax_description::describeEffect (collection); }

    // Uses at() so that a missing descriptor throws and fails the test instead of reading past the
    // end.
    const RecordedEffect& effect() const { return *collection.descriptors.at (0); }

    RecordedCollection collection;
};

// The array of 5 accepts exactly four characters and the terminating zero; a literal of another
// length does not compile.
constexpr std::uint32_t code (const char (&c)[5])
{
    return fourCharCode (c);
}

TEST_F (AaxDescription, CollectionHoldsOneEffectWithIdentityAndVersion)
{
    // The size checks are ASSERTs because the lines after them index element 0.
    ASSERT_EQ (collection.descriptors.size(), 1u);
    ASSERT_EQ (collection.effects.size(), 1u);
    EXPECT_EQ (collection.effects[0].first, "com.Marrowfield.Quillon");
    EXPECT_EQ (collection.effects[0].second, collection.descriptors[0].get());
    EXPECT_EQ (collection.manufacturer, (std::vector<std::string>{"Marrowfield"}));
    EXPECT_EQ (collection.packageNames, (std::vector<std::string>{"MF - Quillon", "Quillon"}));
    EXPECT_EQ (collection.packageVersions, (std::vector<std::uint32_t>{65792u}));
}

TEST_F (AaxDescription, EffectHasNamesAndTheDelayCategory)
{
    EXPECT_EQ (effect().names, (std::vector<std::string>{"MF - Quillon", "Quillon"}));
    EXPECT_EQ (effect().categories, (std::vector<std::uint32_t>{16u}));
}

TEST_F (AaxDescription, OneComponentPerChannelConfigurationInOrder)
{
    struct Expected
    {
        AAX_EStemFormat input, output;
    };
    // The order is part of the expectation, since the position of a configuration also goes into
    // its plug-in IDs below.
    const Expected configurations[] = {
        {AAX_eStemFormat_Stereo, AAX_eStemFormat_Stereo},
        {AAX_eStemFormat_Mono, AAX_eStemFormat_Stereo},
        {AAX_eStemFormat_Mono, AAX_eStemFormat_Mono},
    };

    ASSERT_EQ (effect().components.size(), std::size (configurations));

    for (std::uint32_t i = 0; i < std::size (configurations); ++i)
    {
        SCOPED_TRACE ("configuration " + std::to_string (i));
        const auto& c = *effect().components[i];

        EXPECT_EQ (c.audioIns, 1);
        EXPECT_EQ (c.audioOuts, 1);
        EXPECT_EQ (c.bufferLengths, 1);
        EXPECT_EQ (c.bypassPorts, 1);
        EXPECT_EQ (c.propertyMaps, 1);

        ASSERT_EQ (c.midiNodes.size(), 1u) << "one MIDI input node, no MIDI output node";
        EXPECT_EQ (c.midiNodes[0].type, AAX_eMIDINodeType_LocalInput);
        EXPECT_EQ (c.midiNodes[0].name, "Quillon");
        EXPECT_EQ (c.midiNodes[0].mask, 0xffffu);

        // Whole maps are compared, so an additional property fails as surely as a missing or wrong
        // one. Adding i raises the last character of an ID: for i = 2 (mono to mono), 'jcaa'
        // becomes 'jcac' and 'jyaa' becomes 'jyac'.
        const std::map<AAX_EProperty, std::int64_t> expected = {
            {AAX_eProperty_ManufacturerID, 0x4D726664}, // 'Mrfd'
            {AAX_eProperty_ProductID, 0x4D66516C},      // 'MfQl'
            {AAX_eProperty_CanBypass, 1},
            {AAX_eProperty_InputStemFormat, configurations[i].input},
            {AAX_eProperty_OutputStemFormat, configurations[i].output},
            {AAX_eProperty_PlugInID_Native, code ("jcaa") + i},
            {AAX_eProperty_PlugInID_AudioSuite, code ("jyaa") + i},
            {AAX_eProperty_Constraint_MultiMonoSupport, 1},
        };
        EXPECT_EQ (c.properties, expected);

        // The map comparison sees only final values; this catches a property that was written
        // twice, even with the same value.
        for (const auto& [property, times] : c.timesSet)
            EXPECT_EQ (times, 1) << "property " << property << " set once";
    }
}

TEST (AaxParameters, MasterBypassThenTheNineParameters)
{
    // Declared before the processor so that it is destroyed after it: JUCE must stay initialised
    // for the processor's whole life.
    juce::ScopedJuceInitialiser_GUI juce;
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    RecordedParameters parameters;
    quillon::aax_description::describeParameters (*processor, parameters);

    struct Expected
    {
        const char* identifier;
        const char* name;
        const char* shortName;
        float defaultValue;
        int numSteps;
    };
    // The bypass comes first with an identifier of its own, so parameter n of the processor sits
    // at list index n + 1: Gain, identifier "8", is entry 9. Short names are the first four
    // characters of the name without spaces and need not be unique: DelayTime and DelayFeedback
    // both give "Dela".
    const Expected expected[] = {
        {"MasterBypassID", "Master Bypass", "Mast", 0.0f, 2},
        {"0", "DelayTime", "Dela", 0.0f, 0},
        {"1", "DelayFeedback", "Dela", 0.5f, 0},
        {"2", "Mode", "Mode", 0.33f, 0},
        {"3", "Balance", "Bala", 0.5f, 0},
        {"4", "PingPong", "Ping", 0.0f, 0},
        {"5", "HighCut", "High", 0.0f, 0},
        {"6", "LowCut", "LowC", 0.0f, 0},
        {"7", "DryWet", "DryW", 0.5f, 0},
        {"8", "Gain", "Gain", 0.9f, 0},
    };

    // Stops here on a different count, because the loop indexes both lists by the expected size.
    ASSERT_EQ (parameters.list.size(), std::size (expected));

    for (size_t i = 0; i < std::size (expected); ++i)
    {
        SCOPED_TRACE (expected[i].identifier);
        const auto& p = parameters.list[i];
        EXPECT_EQ (p.identifier, expected[i].identifier);
        EXPECT_EQ (p.name, expected[i].name);
        EXPECT_EQ (p.shortName, expected[i].shortName);
        EXPECT_EQ (p.minimum, 0.0f);
        EXPECT_EQ (p.maximum, 1.0f);
        // Compared exactly, with no tolerance: a default of 0.33 must arrive as the same float as
        // 0.33f.
        EXPECT_EQ (p.defaultValue, expected[i].defaultValue);
        // Only the bypass is expected to have steps, 2 of them; the nine others report 0.
        EXPECT_EQ (p.numSteps, expected[i].numSteps);
    }
}
} // namespace
