#pragma once

#include <cstdint>
#include <string>

// A small stand-in for the part of an AAX host that reads a plug-in's description: the collection,
// the effect descriptor, component descriptions with their properties, stem formats, the MIDI node
// and the parameter list. There is no AAX SDK on this machine; these interfaces are ours, named
// after what an AAX host asks for, and their numeric values are ours too except where the product
// fixes them (the category, the MIDI channel mask, the plug-in IDs). Nothing a host loads links it.
namespace aax
{
enum AAX_EStemFormat
{
    AAX_eStemFormat_None,
    AAX_eStemFormat_Mono,
    AAX_eStemFormat_Stereo
};

enum AAX_EMIDINodeType
{
    AAX_eMIDINodeType_LocalInput,
    AAX_eMIDINodeType_LocalOutput
};

enum AAX_EProperty
{
    AAX_eProperty_ManufacturerID,
    AAX_eProperty_ProductID,
    AAX_eProperty_CanBypass,
    AAX_eProperty_InputStemFormat,
    AAX_eProperty_OutputStemFormat,
    AAX_eProperty_PlugInID_Native,
    AAX_eProperty_PlugInID_AudioSuite,
    AAX_eProperty_Constraint_MultiMonoSupport
};

// Plug-in categories are bits; the delay category is the fifth.
constexpr std::uint32_t AAX_ePlugInCategory_Delay = 1u << 4;

constexpr std::uint32_t fourCharCode (const char (&c)[5])
{
    return (std::uint32_t (std::uint8_t (c[0])) << 24) | (std::uint32_t (std::uint8_t (c[1])) << 16) |
           (std::uint32_t (std::uint8_t (c[2])) << 8) | std::uint32_t (std::uint8_t (c[3]));
}

class AAX_IPropertyMap
{
public:
    virtual ~AAX_IPropertyMap() = default;
    virtual void AddProperty (AAX_EProperty property, std::int64_t value) = 0;
};

class AAX_IComponentDescriptor
{
public:
    virtual ~AAX_IComponentDescriptor() = default;
    virtual void AddAudioIn() = 0;
    virtual void AddAudioOut() = 0;
    virtual void AddAudioBufferLength() = 0;
    virtual void AddBypassDataInPort() = 0;
    virtual void AddMIDINode (AAX_EMIDINodeType type, const std::string& name, std::uint32_t channelMask) = 0;
    // The map belongs to the descriptor.
    virtual AAX_IPropertyMap& NewPropertyMap() = 0;
};

class AAX_IEffectDescriptor
{
public:
    virtual ~AAX_IEffectDescriptor() = default;
    virtual void AddName (const std::string& name) = 0;
    virtual void AddCategory (std::uint32_t category) = 0;
    // The component belongs to the descriptor; configuration indices count from 0 in the order added.
    virtual AAX_IComponentDescriptor& NewComponentDescriptor() = 0;
};

class AAX_ICollection
{
public:
    virtual ~AAX_ICollection() = default;
    // The descriptor belongs to the collection.
    virtual AAX_IEffectDescriptor& NewDescriptor() = 0;
    virtual void AddEffect (const std::string& identifier, AAX_IEffectDescriptor& descriptor) = 0;
    virtual void SetManufacturerName (const std::string& name) = 0;
    virtual void AddPackageName (const std::string& name) = 0;
    virtual void SetPackageVersion (std::uint32_t version) = 0;
};

// The parameters an AAX host sees of one instance.
struct AAX_ParameterInfo
{
    std::string identifier;
    std::string name;
    std::string shortName;
    float minimum = 0.0f;
    float maximum = 1.0f;
    float defaultValue = 0.0f;
    int numSteps = 0; // 0: continuous
};

class AAX_IParameterList
{
public:
    virtual ~AAX_IParameterList() = default;
    virtual void AddParameter (const AAX_ParameterInfo& parameter) = 0;
};
} // namespace aax
