// The LV2 entry points: a thin layer of ours in front of JUCE's LV2 wrapper.
//
// JUCE 7's wrapper publishes parameters as patch properties only. Hosts that keep their own copy of
// a property (Ardour among them) start it at 0 and never learn the values the plug-in runs at, and
// many hosts cannot automate properties at all. Here every parameter is an input control port, the
// form every LV2 host shows and automates: the ports follow JUCE's (the bundle's TTL is rewritten
// to match after JUCE writes it), and a port value that the host changes reaches the wrapper as the
// patch:Set message JUCE already understands, put in front of the host's own events (MIDI, time
// position) in a copy of the control input. The wrapper's patch:Set notices go no further: the
// host has no properties of these names any more.
//
// The URI, the state (JUCE's, unchanged), MIDI input, time position and the editor are JUCE's. The
// UI descriptor is JUCE's too, except that the instance it reaches through instance-access is the
// wrapper's, not this layer's.

#include "Parameters.h"

// The LV2 headers (JUCE's copy) are not written for C++ warnings.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/atom/forge.h>
#include <lv2/atom/util.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/instance-access/instance-access.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/state/state.h>
#include <lv2/ui/ui.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <array>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <vector>

// JUCE's entry points, renamed for this target (cmake/PluginFormats.cmake); ours take their names.
#undef lv2_descriptor
#undef lv2ui_descriptor
extern "C" const LV2_Descriptor* quillonJuceLv2Descriptor (uint32_t index);
extern "C" const LV2UI_Descriptor* quillonJuceLv2UiDescriptor (uint32_t index);

namespace
{
namespace params = quillon::parameters;

// JUCE's ports for a stereo effect: audio in 0-1, audio out 2-3, control in 4, notify out 5,
// latency 6, free-wheeling 7, enabled 8. The bundle's TTL step checks that JUCE's highest index is
// firstParameterPort - 1.
constexpr uint32_t controlInputPort = QUILLON_LV2_CONTROL_INPUT_PORT;
constexpr uint32_t notifyOutputPort = QUILLON_LV2_NOTIFY_OUTPUT_PORT;
constexpr uint32_t firstParameterPort = QUILLON_LV2_FIRST_PARAMETER_PORT;

// Room for the host's events plus nine patch:Set objects, when the host does not say its sequence size.
constexpr size_t defaultSequenceBytes = 65536;
constexpr size_t parameterMessageBytes = 128;

const LV2_Descriptor& juceDescriptor()
{
    return *quillonJuceLv2Descriptor (0);
}

template <typename T> const T* findFeature (const LV2_Feature* const* features, const char* uri)
{
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        if (std::strcmp ((*f)->URI, uri) == 0)
            return static_cast<const T*> ((*f)->data);
    return nullptr;
}

// The host's sequence size option, if it gives one as an Int.
size_t sequenceBytesFromOptions (const LV2_Feature* const* features, const LV2_URID_Map& map)
{
    const auto* options = findFeature<LV2_Options_Option> (features, LV2_OPTIONS__options);
    if (options == nullptr)
        return 0;
    const LV2_URID key = map.map (map.handle, LV2_BUF_SIZE__sequenceSize);
    const LV2_URID intType = map.map (map.handle, LV2_ATOM__Int);
    for (auto* o = options; o->key != 0 || o->value != nullptr; ++o)
        if (o->key == key && o->type == intType && o->value != nullptr)
        {
            const int32_t bytes = *static_cast<const int32_t*> (o->value);
            return bytes > 0 ? static_cast<size_t> (bytes) : 0;
        }
    return 0;
}

class Instance
{
public:
    Instance (LV2_Handle juceInstance, const LV2_URID_Map& map, size_t hostSequenceBytes)
        : inner (juceInstance), atomSequence (map.map (map.handle, LV2_ATOM__Sequence)),
          atomObject (map.map (map.handle, LV2_ATOM__Object)), atomBlank (map.map (map.handle, LV2_ATOM__Blank)),
          patchSet (map.map (map.handle, LV2_PATCH__Set)), patchProperty (map.map (map.handle, LV2_PATCH__property)),
          patchValue (map.map (map.handle, LV2_PATCH__value))
    {
        for (int i = 0; i < params::count; ++i)
        {
            const std::string uri = std::string (JucePlugin_LV2URI) + ":" + params::names[i];
            parameterUrids[static_cast<size_t> (i)] = map.map (map.handle, uri.c_str());
        }
        lv2_atom_forge_init (&forge, const_cast<LV2_URID_Map*> (&map));

        const size_t bytes = hostSequenceBytes + params::count * parameterMessageBytes;
        controlInput.assign (bytes / sizeof (uint64_t) + 1, 0);
        notifyOutput.assign (bytes / sizeof (uint64_t) + 1, 0);
        juceDescriptor().connect_port (inner, controlInputPort, controlInput.data());
        juceDescriptor().connect_port (inner, notifyOutputPort, notifyOutput.data());
    }

    ~Instance() { juceDescriptor().cleanup (inner); }

    void connect (uint32_t port, void* data)
    {
        if (port == controlInputPort)
            hostInput = static_cast<const LV2_Atom_Sequence*> (data);
        else if (port == notifyOutputPort)
            hostOutput = static_cast<LV2_Atom_Sequence*> (data);
        else if (port >= firstParameterPort && port < firstParameterPort + params::count)
            parameterPorts[port - firstParameterPort] = static_cast<const float*> (data);
        else
            juceDescriptor().connect_port (inner, port, data);
    }

    void run (uint32_t sampleCount)
    {
        buildControlInput();
        auto* out = reinterpret_cast<LV2_Atom_Sequence*> (notifyOutput.data());
        out->atom.type = 0;
        out->atom.size = static_cast<uint32_t> (notifyOutput.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
        juceDescriptor().run (inner, sampleCount);
        passNotifications();
    }

    LV2_Handle juceInstance() const noexcept { return inner; }

private:
    // Calls f for each event of the sequence until it returns false.
    template <typename Function> static void forEachEvent (const LV2_Atom_Sequence& sequence, Function&& f)
    {
        for (const auto* event = lv2_atom_sequence_begin (&sequence.body);
             !lv2_atom_sequence_is_end (&sequence.body, sequence.atom.size, event);
             event = lv2_atom_sequence_next (event))
            if (!f (*event))
                return;
    }

    // Appends the event to the sequence being forged; false once it is full.
    bool copy (const LV2_Atom_Event& event)
    {
        return lv2_atom_forge_frame_time (&forge, event.time.frames) != 0 &&
               lv2_atom_forge_write (&forge, &event.body,
                                     static_cast<uint32_t> (sizeof (LV2_Atom)) + event.body.size) != 0;
    }

    bool isParameterMessage (const LV2_Atom& body) const noexcept
    {
        if (body.type != atomObject && body.type != atomBlank)
            return false;
        const auto& object = reinterpret_cast<const LV2_Atom_Object&> (body);
        return object.body.otype == patchSet;
    }

    // The wrapper's control input: a patch:Set for each port the host changed since the last block
    // (every port on the first block), then the host's own events, patch messages for parameters
    // included (a host that still speaks to the properties is heard too).
    void buildControlInput()
    {
        auto* buffer = reinterpret_cast<uint8_t*> (controlInput.data());
        const auto capacity = static_cast<uint32_t> (controlInput.size() * sizeof (uint64_t));
        lv2_atom_forge_set_buffer (&forge, buffer, capacity);

        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        for (size_t i = 0; i < parameterPorts.size(); ++i)
        {
            if (parameterPorts[i] == nullptr)
                continue;
            const float value = *parameterPorts[i];
            if (!forwardAll && std::memcmp (&value, &forwarded[i], sizeof (float)) == 0)
                continue;
            forwarded[i] = value;

            LV2_Atom_Forge_Frame object;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &object, 0, patchSet);
            lv2_atom_forge_key (&forge, patchProperty);
            lv2_atom_forge_urid (&forge, parameterUrids[i]);
            lv2_atom_forge_key (&forge, patchValue);
            lv2_atom_forge_float (&forge, value);
            lv2_atom_forge_pop (&forge, &object);
        }
        forwardAll = false;

        if (hostInput != nullptr && hostInput->atom.type == atomSequence)
        {
            forEachEvent (*hostInput, [this] (const LV2_Atom_Event& event) { return copy (event); });
        }
        lv2_atom_forge_pop (&forge, &sequence);
    }

    // Everything the wrapper wrote except its parameter notices.
    void passNotifications()
    {
        if (hostOutput == nullptr)
            return;
        const uint32_t capacity = hostOutput->atom.size;
        lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (hostOutput), capacity + sizeof (LV2_Atom));
        LV2_Atom_Forge_Frame sequence;
        lv2_atom_forge_sequence_head (&forge, &sequence, 0);

        const auto* out = reinterpret_cast<const LV2_Atom_Sequence*> (notifyOutput.data());
        if (out->atom.type == atomSequence)
        {
            forEachEvent (*out, [this] (const LV2_Atom_Event& event)
                          { return isParameterMessage (event.body) || copy (event); });
        }
        lv2_atom_forge_pop (&forge, &sequence);
    }

    LV2_Handle inner;
    const LV2_URID atomSequence, atomObject, atomBlank, patchSet, patchProperty, patchValue;
    std::array<LV2_URID, params::count> parameterUrids{};
    LV2_Atom_Forge forge{};

    // 64-bit words: atoms are 8-byte aligned.
    std::vector<uint64_t> controlInput, notifyOutput;
    const LV2_Atom_Sequence* hostInput = nullptr;
    LV2_Atom_Sequence* hostOutput = nullptr;
    std::array<const float*, params::count> parameterPorts{};
    std::array<float, params::count> forwarded{};
    bool forwardAll = true;
};

Instance* asInstance (LV2_Handle handle)
{
    return static_cast<Instance*> (handle);
}

LV2_Handle instantiate (const LV2_Descriptor*, double sampleRate, const char* bundlePath,
                        const LV2_Feature* const* features)
{
    const auto* map = findFeature<LV2_URID_Map> (features, LV2_URID__map);
    if (map == nullptr)
        return nullptr;

    LV2_Handle inner = juceDescriptor().instantiate (&juceDescriptor(), sampleRate, bundlePath, features);
    if (inner == nullptr)
        return nullptr;

    size_t sequenceBytes = sequenceBytesFromOptions (features, *map);
    if (sequenceBytes == 0)
        sequenceBytes = defaultSequenceBytes;

    auto* instance = new (std::nothrow) Instance (inner, *map, sequenceBytes);
    if (instance == nullptr)
        juceDescriptor().cleanup (inner);
    return instance;
}

LV2_State_Status saveState (LV2_Handle handle, LV2_State_Store_Function store, LV2_State_Handle state, uint32_t flags,
                            const LV2_Feature* const* features)
{
    const auto* juceState =
        static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
    return juceState->save (asInstance (handle)->juceInstance(), store, state, flags, features);
}

LV2_State_Status restoreState (LV2_Handle handle, LV2_State_Retrieve_Function retrieve, LV2_State_Handle state,
                               uint32_t flags, const LV2_Feature* const* features)
{
    const auto* juceState =
        static_cast<const LV2_State_Interface*> (juceDescriptor().extension_data (LV2_STATE__interface));
    return juceState->restore (asInstance (handle)->juceInstance(), retrieve, state, flags, features);
}

const void* extensionData (const char* uri)
{
    static const LV2_State_Interface state{saveState, restoreState};
    if (std::strcmp (uri, LV2_STATE__interface) == 0)
        return &state;
    // Nothing else JUCE offers takes an instance (its TTL writer is called by the build).
    return juceDescriptor().extension_data (uri);
}

const LV2_Descriptor descriptor{JucePlugin_LV2URI,
                                instantiate,
                                [] (LV2_Handle h, uint32_t port, void* data) { asInstance (h)->connect (port, data); },
                                [] (LV2_Handle h) { juceDescriptor().activate (asInstance (h)->juceInstance()); },
                                [] (LV2_Handle h, uint32_t sampleCount) { asInstance (h)->run (sampleCount); },
                                [] (LV2_Handle h) { juceDescriptor().deactivate (asInstance (h)->juceInstance()); },
                                [] (LV2_Handle h) { delete asInstance (h); },
                                extensionData};

// JUCE's editor reaches the plug-in through instance-access: it is handed JUCE's instance.
LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    std::vector<LV2_Feature> copies;
    std::vector<const LV2_Feature*> list;
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        copies.push_back (**f);
    for (auto& f : copies)
    {
        if (std::strcmp (f.URI, LV2_INSTANCE_ACCESS_URI) == 0 && f.data != nullptr)
            f.data = asInstance (f.data)->juceInstance();
        list.push_back (&f);
    }
    list.push_back (nullptr);

    const auto* juceUi = quillonJuceLv2UiDescriptor (0);
    return juceUi->instantiate (juceUi, pluginUri, bundlePath, write, controller, widget, list.data());
}
} // namespace

LV2_SYMBOL_EXPORT const LV2_Descriptor* lv2_descriptor (uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}

LV2_SYMBOL_EXPORT const LV2UI_Descriptor* lv2ui_descriptor (uint32_t index)
{
    const auto* juceUi = quillonJuceLv2UiDescriptor (index);
    if (juceUi == nullptr)
        return nullptr;
    static const LV2UI_Descriptor ui{juceUi->URI, instantiateUi, juceUi->cleanup, juceUi->port_event,
                                     juceUi->extension_data};
    return &ui;
}
