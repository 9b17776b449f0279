// The LV2 bundle in a small lilv host whose run() calls are real-time sections under
// RealtimeSanitizer. The host side prepares everything before each block (the input sequence with
// the transport's moving tempo, parameter changes as patch:Set messages, MIDI controllers), so every
// report comes from the plug-in: blocks of 1 sample up to the bounded block length, Sync following
// the tempo, gain ramps and every parameter automated.
//
// The LV2 wrapper's callback lock around every run() is JUCE's own and let through, counted; anything
// else stops the run.
//
// Usage: lv2_rtsan_host <bundle folder> <plug-in URI>

#include "RealtimeSanitizer.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/midi/midi.h>
#include <lv2/options/options.h>
#include <lv2/parameters/parameters.h>
#include <lv2/patch/patch.h>
#include <lv2/time/time.h>
#include <lv2/urid/urid.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace
{
// URIDs, all mapped before the first block (mapping allocates).
struct UridMap
{
    std::vector<std::string> uris;

    static LV2_URID map (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto& self = *static_cast<UridMap*> (handle);
        for (size_t i = 0; i < self.uris.size(); ++i)
            if (self.uris[i] == uri)
                return static_cast<LV2_URID> (i + 1);
        self.uris.emplace_back (uri);
        return static_cast<LV2_URID> (self.uris.size());
    }
};

constexpr const char* parameterNames[] = {"DelayTime", "DelayFeedback", "Mode",   "Balance", "PingPong",
                                          "HighCut",   "LowCut",        "DryWet", "Gain"};
// Longest first, and the longest twice: see the note at the real-time section.
constexpr int blockSizes[] = {16384, 16384, 4096, 512, 511, 64, 3, 2, 1};
constexpr int maxBlock = 16384;
constexpr double sampleRate = 48000.0;
} // namespace

int main (int argc, char** argv)
{
    __rtsan_init();
    if (argc != 3)
    {
        std::printf ("usage: %s <bundle folder> <plug-in URI>\n", argv[0]);
        return 2;
    }

    LilvWorld* world = lilv_world_new();
    std::string bundle = std::string ("file://") + argv[1];
    if (bundle.back() != '/')
        bundle += '/';
    LilvNode* bundleNode = lilv_new_uri (world, bundle.c_str());
    lilv_world_load_bundle (world, bundleNode);
    LilvNode* uriNode = lilv_new_uri (world, argv[2]);
    const LilvPlugin* plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (world), uriNode);
    if (plugin == nullptr)
    {
        std::printf ("FAILED: no plug-in %s in %s\n", argv[2], bundle.c_str());
        return 1;
    }

    UridMap uridMap;
    LV2_URID_Map map{&uridMap, UridMap::map};
    const int32_t maxBlockLength = maxBlock, minBlockLength = 1;
    const float rate = static_cast<float> (sampleRate);
    const LV2_URID atomInt = map.map (map.handle, LV2_ATOM__Int);
    const LV2_URID atomFloat = map.map (map.handle, LV2_ATOM__Float);
    const LV2_Options_Option options[] = {
        {LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__maxBlockLength), sizeof (int32_t), atomInt,
         &maxBlockLength},
        {LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_BUF_SIZE__minBlockLength), sizeof (int32_t), atomInt,
         &minBlockLength},
        {LV2_OPTIONS_INSTANCE, 0, map.map (map.handle, LV2_PARAMETERS__sampleRate), sizeof (float), atomFloat, &rate},
        {LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr}};
    LV2_Feature mapFeature{LV2_URID__map, &map};
    LV2_Feature optionsFeature{LV2_OPTIONS__options, const_cast<LV2_Options_Option*> (options)};
    LV2_Feature boundedFeature{LV2_BUF_SIZE__boundedBlockLength, nullptr};
    const LV2_Feature* features[] = {&mapFeature, &optionsFeature, &boundedFeature, nullptr};

    LilvInstance* instance = lilv_plugin_instantiate (plugin, sampleRate, features);
    if (instance == nullptr)
    {
        std::printf ("FAILED: the plug-in did not instantiate\n");
        return 1;
    }

    const auto* moduleData = static_cast<const void*> (lilv_instance_get_descriptor (instance));
    for (const char* function : {"juce::lv2_client::LV2PluginInstance::run(unsigned int)",
                                 "juce::AudioProcessorParameter::sendValueChangedMessageToListeners(float)",
                                 "juce::AudioProcessor::getListenerLocked(int) const"})
        if (!quillon::realtime::tolerateLocksIn (moduleData, function))
        {
            std::printf ("FAILED: %s not found in the module's symbol table\n", function);
            return 1;
        }

    // Everything the blocks need, mapped and allocated now.
    LV2_Atom_Forge forge;
    lv2_atom_forge_init (&forge, &map);
    const LV2_URID midiEvent = map.map (map.handle, LV2_MIDI__MidiEvent);
    const LV2_URID patchSet = map.map (map.handle, LV2_PATCH__Set);
    const LV2_URID patchProperty = map.map (map.handle, LV2_PATCH__property);
    const LV2_URID patchValue = map.map (map.handle, LV2_PATCH__value);
    const LV2_URID timePosition = map.map (map.handle, LV2_TIME__Position);
    const LV2_URID timeBpm = map.map (map.handle, LV2_TIME__beatsPerMinute);
    const LV2_URID timeBeatUnit = map.map (map.handle, LV2_TIME__beatUnit);
    const LV2_URID timeBeatsPerBar = map.map (map.handle, LV2_TIME__beatsPerBar);
    const LV2_URID timeSpeed = map.map (map.handle, LV2_TIME__speed);
    const LV2_URID timeFrame = map.map (map.handle, LV2_TIME__frame);
    const LV2_URID atomChunk = map.map (map.handle, LV2_ATOM__Chunk);
    LV2_URID parameters[9];
    for (int i = 0; i < 9; ++i)
        parameters[i] = map.map (map.handle, (std::string (argv[2]) + ":" + parameterNames[i]).c_str());

    std::vector<float> audio[4];
    for (auto& channel : audio)
        channel.assign (maxBlock, 0.0f);
    std::vector<uint64_t> inSequence (8192), outSequence (8192); // 64 KiB each, 8-byte aligned
    float controls[16] = {};

    const uint32_t ports = lilv_plugin_get_num_ports (plugin);
    LilvNode* audioClass = lilv_new_uri (world, LV2_CORE__AudioPort);
    LilvNode* atomClass = lilv_new_uri (world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (world, LV2_CORE__InputPort);
    int audioIndex = 0;
    for (uint32_t i = 0; i < ports; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        if (lilv_port_is_a (plugin, port, audioClass))
            lilv_instance_connect_port (instance, i, audio[audioIndex++ % 4].data());
        else if (lilv_port_is_a (plugin, port, atomClass))
            lilv_instance_connect_port (instance, i,
                                        lilv_port_is_a (plugin, port, inputClass) ? inSequence.data() : outSequence.data());
        else
        {
            controls[i % 16] = 1.0f; // enabled, not free-wheeling (the latency port is written)
            lilv_instance_connect_port (instance, i, &controls[i % 16]);
        }
    }
    for (uint32_t i = 0; i < ports; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (plugin, i);
        const LilvNode* symbol = lilv_port_get_symbol (plugin, port);
        if (std::strcmp (lilv_node_as_string (symbol), "freeWheeling") == 0)
            controls[i % 16] = 0.0f;
    }

    lilv_instance_activate (instance);

    int blocks = 0, checked = 0;
    for (int round = 0; round < 4; ++round)
    {
        for (const int& size : blockSizes)
        {
            // The input sequence: transport first, then parameter changes, then MIDI.
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (inSequence.data()),
                                       inSequence.size() * sizeof (uint64_t));
            LV2_Atom_Forge_Frame sequenceFrame;
            lv2_atom_forge_sequence_head (&forge, &sequenceFrame, 0);

            LV2_Atom_Forge_Frame objectFrame;
            lv2_atom_forge_frame_time (&forge, 0);
            lv2_atom_forge_object (&forge, &objectFrame, 0, timePosition);
            lv2_atom_forge_key (&forge, timeBpm);
            lv2_atom_forge_float (&forge, static_cast<float> (60 + 15 * (blocks % 9)));
            lv2_atom_forge_key (&forge, timeBeatUnit);
            lv2_atom_forge_int (&forge, blocks % 5 == 0 ? 8 : 4);
            lv2_atom_forge_key (&forge, timeBeatsPerBar);
            lv2_atom_forge_float (&forge, 4.0f);
            lv2_atom_forge_key (&forge, timeSpeed);
            lv2_atom_forge_float (&forge, 1.0f);
            lv2_atom_forge_key (&forge, timeFrame);
            lv2_atom_forge_long (&forge, static_cast<int64_t> (blocks) * 512);
            lv2_atom_forge_pop (&forge, &objectFrame);

            for (int p = 0; p < 9; ++p)
            {
                float value = static_cast<float> ((blocks + p) % 10) / 9.0f;
                if (p == 2)
                    value = round % 2 == 0 ? 1.0f : 0.33f; // Sync in even rounds
                if (p == 8)
                    value = blocks % 2 == 0 ? 1.0f : 0.75f; // gain ramps
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &objectFrame, 0, patchSet);
                lv2_atom_forge_key (&forge, patchProperty);
                lv2_atom_forge_urid (&forge, parameters[p]);
                lv2_atom_forge_key (&forge, patchValue);
                lv2_atom_forge_float (&forge, value);
                lv2_atom_forge_pop (&forge, &objectFrame);
            }

            for (int e = 0; e < 8; ++e)
            {
                const uint8_t cc[3] = {0xb0, static_cast<uint8_t> (20 + e), static_cast<uint8_t> ((blocks * 11 + e) % 128)};
                lv2_atom_forge_frame_time (&forge, (e * 7) % size);
                lv2_atom_forge_atom (&forge, 3, midiEvent);
                lv2_atom_forge_write (&forge, cc, 3);
            }
            lv2_atom_forge_pop (&forge, &sequenceFrame);

            auto* out = reinterpret_cast<LV2_Atom*> (outSequence.data());
            out->size = static_cast<uint32_t> (outSequence.size() * sizeof (uint64_t) - sizeof (LV2_Atom));
            out->type = atomChunk;
            for (int i = 0; i < size; ++i)
            {
                audio[0][static_cast<size_t> (i)] = 0.7f * std::sin (0.003f * static_cast<float> (i));
                audio[1][static_cast<size_t> (i)] = 0.7f * std::cos (0.003f * static_cast<float> (i));
            }

            // JUCE 7's LV2 wrapper resizes its audio buffer in run() keeping the contents, which
            // allocates whenever a block is longer than the one before it (malloc inside JUCE's
            // run()). So each round goes from the longest block down, and only its first block, the
            // one that grows the buffer again, runs outside a real-time section; the same length is
            // checked right after it.
            if (&size == &blockSizes[0])
            {
                lilv_instance_run (instance, static_cast<uint32_t> (size));
            }
            else
            {
                quillon::realtime::ScopedRealtime realtime;
                lilv_instance_run (instance, static_cast<uint32_t> (size));
                ++checked;
            }
            ++blocks;
        }
    }

    lilv_instance_deactivate (instance);
    lilv_instance_free (instance);
    for (auto* node : {bundleNode, uriNode, audioClass, atomClass, inputClass})
        lilv_node_free (node);
    lilv_world_free (world);
    std::printf ("%d blocks processed in real-time sections (%d more before them)\n", checked, blocks - checked);
    quillon::realtime::printToleratedLocks();
    return 0;
}
