// The LV2 entry points: a thin layer of ours in front of JUCE's LV2 wrapper.
//
// JUCE 7's wrapper publishes parameters as patch properties only. Hosts that keep their own copy of
// a property (Ardour among them) start it at 0 and never learn the values the plug-in runs at, and
// many hosts cannot automate properties at all. Here every parameter is an input control port, the
// form every LV2 host shows and automates: the ports follow JUCE's (the bundle's TTL is rewritten
// to match after JUCE writes it), and a port value that the host changes reaches the wrapper as the
// patch:Set message JUCE already understands, put in front of the host's own events (MIDI, time
// position) in a copy of the control input. The wrapper's patch:Set notices go no further (the
// host has no properties of these names any more); their values are kept for the UI.
//
// The URI, the state (JUCE's, unchanged), MIDI input, time position and the editor are JUCE's. The
// UI is JUCE's editor too, handed the wrapper's instance; what the plug-in changes itself (editor,
// MIDI learn) goes to the host as the UI's port writes, so the host's controls follow it while the
// editor is open.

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
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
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
          atomUrid (map.map (map.handle, LV2_ATOM__URID)), atomFloat (map.map (map.handle, LV2_ATOM__Float)),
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

    // A value the plug-in changed itself (editor, MIDI learn, the DelayTime notice of a Mode change)
    // since the last call, for the UI to hand to the host as a port write. UI thread.
    bool takePluginChange (size_t index, float& value) noexcept
    {
        if (!pluginChanged[index].exchange (false, std::memory_order_relaxed))
            return false;
        value = pluginValues[index].load (std::memory_order_relaxed);
        auto& written = uiWritten[index];
        const auto slot = written.next.fetch_add (1, std::memory_order_relaxed) % written.values.size();
        written.values[slot].store (value, std::memory_order_relaxed);
        return true;
    }

private:
    // Calls f (header, body) for each event of the sequence until it returns false: header is an
    // aligned copy of the event's header, body points at the event's atom header and its bytes.
    // Hosts do not all keep their buffers 8-byte aligned (jalv 1.6 hands sequences at 4 bytes past
    // a multiple of 8), so each event's header is copied out rather than read through an
    // LV2_Atom_Event pointer. An event whose body would run past the end of the sequence ends it.
    template <typename Function> static void forEachEvent (const LV2_Atom_Sequence& sequence, Function&& f)
    {
        const auto* bytes = reinterpret_cast<const uint8_t*> (&sequence.body);
        const size_t size = sequence.atom.size;
        for (size_t offset = sizeof (LV2_Atom_Sequence_Body);
             offset <= size && size - offset >= sizeof (LV2_Atom_Event);)
        {
            LV2_Atom_Event header;
            std::memcpy (&header, bytes + offset, sizeof (header));
            if (header.body.size > size - offset - sizeof (LV2_Atom_Event))
                return;
            if (!f (header, bytes + offset + offsetof (LV2_Atom_Event, body)))
                return;
            offset += lv2_atom_pad_size (static_cast<uint32_t> (sizeof (LV2_Atom_Event) + header.body.size));
        }
    }

    // Appends the event to the sequence being forged; false once it is full.
    bool copy (const LV2_Atom_Event& header, const uint8_t* body)
    {
        return lv2_atom_forge_frame_time (&forge, header.time.frames) != 0 &&
               lv2_atom_forge_write (&forge, body, static_cast<uint32_t> (sizeof (LV2_Atom)) + header.body.size) != 0;
    }

    bool isParameterMessage (const LV2_Atom& body) const noexcept
    {
        if (body.type != atomObject && body.type != atomBlank)
            return false;
        const auto& object = reinterpret_cast<const LV2_Atom_Object&> (body);
        return object.body.otype == patchSet;
    }

    // Keeps the value of the wrapper's patch:Set notice for the UI.
    void notePluginChange (const LV2_Atom& body) noexcept
    {
        const auto& object = reinterpret_cast<const LV2_Atom_Object&> (body);
        const LV2_Atom* property = nullptr;
        const LV2_Atom* value = nullptr;
        for (const auto* p = lv2_atom_object_begin (&object.body);
             !lv2_atom_object_is_end (&object.body, object.atom.size, p); p = lv2_atom_object_next (p))
        {
            if (p->key == patchProperty)
                property = &p->value;
            else if (p->key == patchValue)
                value = &p->value;
        }
        if (property == nullptr || value == nullptr || property->type != atomUrid || value->type != atomFloat)
            return;
        const LV2_URID urid = reinterpret_cast<const LV2_Atom_URID*> (property)->body;
        for (size_t i = 0; i < parameterUrids.size(); ++i)
            if (parameterUrids[i] == urid)
            {
                pluginValues[i].store (reinterpret_cast<const LV2_Atom_Float*> (value)->body,
                                       std::memory_order_relaxed);
                pluginChanged[i].store (true, std::memory_order_relaxed);
            }
    }

    static bool sameBits (float a, float b) noexcept { return std::memcmp (&a, &b, sizeof (float)) == 0; }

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
            if (!forwardAll && sameBits (value, forwarded[i]))
                continue;
            forwarded[i] = value;
            // The host's echo of a value the plug-in reported through the UI: the plug-in had it
            // already, and may have moved on since (a drag in progress; a host may pass on every
            // step of it, later than the plug-in made them).
            if (!forwardAll && uiWritten[i].holds (value))
                continue;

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
            forEachEvent (*hostInput,
                          [this] (const LV2_Atom_Event& header, const uint8_t* body) { return copy (header, body); });
        }
        lv2_atom_forge_pop (&forge, &sequence);
    }

    // Everything the wrapper wrote except its parameter notices, whose values are kept for the UI.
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
            forEachEvent (*out,
                          [this] (const LV2_Atom_Event& header, const uint8_t* body)
                          {
                              // The wrapper's own sequence, in our 8-byte aligned buffer.
                              const auto& atom = *reinterpret_cast<const LV2_Atom*> (body);
                              if (!isParameterMessage (atom))
                                  return copy (header, body);
                              notePluginChange (atom);
                              return true;
                          });
        }
        lv2_atom_forge_pop (&forge, &sequence);
    }

    LV2_Handle inner;
    const LV2_URID atomSequence, atomObject, atomBlank, atomUrid, atomFloat, patchSet, patchProperty, patchValue;
    std::array<LV2_URID, params::count> parameterUrids{};
    LV2_Atom_Forge forge{};

    // 64-bit words: atoms are 8-byte aligned.
    std::vector<uint64_t> controlInput, notifyOutput;
    const LV2_Atom_Sequence* hostInput = nullptr;
    LV2_Atom_Sequence* hostOutput = nullptr;
    std::array<const float*, params::count> parameterPorts{};
    std::array<float, params::count> forwarded{};
    bool forwardAll = true;

    std::array<std::atomic<float>, params::count> pluginValues{};
    std::array<std::atomic<bool>, params::count> pluginChanged{};

    // The last values the UI wrote to a port. Written by the UI thread, read by the audio thread.
    struct RecentValues
    {
        RecentValues() noexcept
        {
            for (auto& v : values)
                v.store (std::numeric_limits<float>::quiet_NaN(), std::memory_order_relaxed);
        }
        bool holds (float value) const noexcept
        {
            for (const auto& v : values)
                if (sameBits (v.load (std::memory_order_relaxed), value))
                    return true;
            return false;
        }
        std::array<std::atomic<float>, 16> values;
        std::atomic<uint32_t> next{0};
    };
    std::array<RecentValues, params::count> uiWritten;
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

// The UI: JUCE's editor, which reaches the plug-in through instance-access (it is handed JUCE's
// instance), and a port write to the host for every value the plug-in changed itself, so that the
// host's controls follow the editor. Every function of JUCE's UI that takes the UI handle is passed
// on with JUCE's.
struct Ui
{
    const LV2UI_Descriptor* juce;
    LV2UI_Handle inner;
    Instance* plugin;
    LV2UI_Write_Function write;
    LV2UI_Controller controller;

    void writePluginChanges()
    {
        if (plugin == nullptr || write == nullptr)
            return;
        for (size_t i = 0; i < params::count; ++i)
        {
            float value = 0.0f;
            if (plugin->takePluginChange (i, value))
                write (controller, firstParameterPort + static_cast<uint32_t> (i), sizeof (float), 0, &value);
        }
    }
};

Ui* asUi (LV2UI_Handle handle)
{
    return static_cast<Ui*> (handle);
}

template <typename T> const T* juceUiExtension (const char* uri)
{
    return static_cast<const T*> (quillonJuceLv2UiDescriptor (0)->extension_data (uri));
}

LV2UI_Handle instantiateUi (const LV2UI_Descriptor*, const char* pluginUri, const char* bundlePath,
                            LV2UI_Write_Function write, LV2UI_Controller controller, LV2UI_Widget* widget,
                            const LV2_Feature* const* features)
{
    std::vector<LV2_Feature> copies;
    std::vector<const LV2_Feature*> list;
    Instance* plugin = nullptr;
    for (auto* const* f = features; f != nullptr && *f != nullptr; ++f)
        copies.push_back (**f);
    for (auto& f : copies)
    {
        if (std::strcmp (f.URI, LV2_INSTANCE_ACCESS_URI) == 0 && f.data != nullptr)
        {
            plugin = asInstance (f.data);
            f.data = plugin->juceInstance();
        }
        list.push_back (&f);
    }
    list.push_back (nullptr);

    const auto* juceUi = quillonJuceLv2UiDescriptor (0);
    LV2UI_Handle inner = juceUi->instantiate (juceUi, pluginUri, bundlePath, write, controller, widget, list.data());
    if (inner == nullptr)
        return nullptr;
    auto* ui = new (std::nothrow) Ui{juceUi, inner, plugin, write, controller};
    if (ui == nullptr)
        juceUi->cleanup (inner);
    return ui;
}

void cleanupUi (LV2UI_Handle handle)
{
    auto* ui = asUi (handle);
    ui->juce->cleanup (ui->inner);
    delete ui;
}

void portEvent (LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    auto* ui = asUi (handle);
    if (ui->juce->port_event != nullptr)
        ui->juce->port_event (ui->inner, port, size, format, buffer);
}

int idle (LV2UI_Handle handle)
{
    auto* ui = asUi (handle);
    const auto* juceIdle = juceUiExtension<LV2UI_Idle_Interface> (LV2_UI__idleInterface);
    const int result = juceIdle != nullptr ? juceIdle->idle (ui->inner) : 0;
    ui->writePluginChanges();
    return result;
}

int resize (LV2UI_Feature_Handle handle, int width, int height)
{
    const auto* juceResize = juceUiExtension<LV2UI_Resize> (LV2_UI__resize);
    return juceResize != nullptr ? juceResize->ui_resize (asUi (handle)->inner, width, height) : 1;
}

uint32_t getOptions (LV2_Handle handle, LV2_Options_Option* options)
{
    const auto* juceOptions = juceUiExtension<LV2_Options_Interface> (LV2_OPTIONS__interface);
    return juceOptions != nullptr ? juceOptions->get (asUi (handle)->inner, options)
                                  : static_cast<uint32_t> (LV2_OPTIONS_ERR_UNKNOWN);
}

uint32_t setOptions (LV2_Handle handle, const LV2_Options_Option* options)
{
    const auto* juceOptions = juceUiExtension<LV2_Options_Interface> (LV2_OPTIONS__interface);
    return juceOptions != nullptr ? juceOptions->set (asUi (handle)->inner, options)
                                  : static_cast<uint32_t> (LV2_OPTIONS_ERR_UNKNOWN);
}

const void* uiExtensionData (const char* uri)
{
    static const LV2UI_Idle_Interface idleInterface{idle};
    static const LV2UI_Resize resizeInterface{nullptr, resize};
    static const LV2_Options_Interface optionsInterface{getOptions, setOptions};
    const void* juce = quillonJuceLv2UiDescriptor (0)->extension_data (uri);
    if (juce == nullptr)
        return nullptr;
    if (std::strcmp (uri, LV2_UI__idleInterface) == 0)
        return &idleInterface;
    if (std::strcmp (uri, LV2_UI__resize) == 0)
        return &resizeInterface;
    if (std::strcmp (uri, LV2_OPTIONS__interface) == 0)
        return &optionsInterface;
    return juce; // data that takes no handle (ui:noUserResize)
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
    static const LV2UI_Descriptor ui{juceUi->URI, instantiateUi, cleanupUi, portEvent, uiExtensionData};
    return &ui;
}
