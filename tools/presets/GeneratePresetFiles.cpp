// quillon-preset-files: writes the factory presets (processor/FactoryPresets.cpp) as each format's
// native preset files. The build runs it; it links the plug-in's own code, so every saved state in
// the files is byte for byte what getStateInformation writes for that preset.
//
//   quillon-preset-files [--vst3 DIR] [--vst2 DIR] [--lv2 BUNDLE --lv2-uri URI]
//
//   --vst3 DIR   one "<name>.vstpreset" per preset: the component state as JUCE's VST3 wrapper
//                writes it (the state, then the wrapper's own record of its bypass switch)
//   --vst2 DIR   one "<name>.fxp" per preset: a chunk program, the chunk being the saved state,
//                as JUCE's VST2 wrapper hands out a program chunk
//   --lv2 BUNDLE presets.ttl in the bundle, one pset:Preset per preset with the values of the nine
//                control ports, and the presets listed in the bundle's manifest.ttl (after JUCE's
//                helper has written it; a list from an earlier run is replaced)
//
// Earlier .vstpreset and .fxp files in DIR are removed first, so a renamed preset leaves no copy.

#include "FactoryPresets.h"
#include "PresetFileFormats.h"
#include "VovadarIzadAudioProcessor.h"

#include <cstdio>
#include <memory>
#include <string>

namespace
{
namespace presets = quillon::presets;
namespace files = quillon::presetfiles;
namespace params = quillon::parameters;

int fail (const juce::String& message)
{
    std::fprintf (stderr, "quillon-preset-files: %s\n", message.toRawUTF8());
    return 1;
}

files::Bytes bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return files::Bytes (data, data + block.getSize());
}

// The saved state of a fresh instance with the preset's values.
juce::MemoryBlock stateOf (const presets::FactoryPreset& preset)
{
    auto processor = std::make_unique<VovadarIzadAudioProcessor>();
    presets::apply (preset, *processor);
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    return state;
}

// What JUCE's VST3 wrapper appends to the plug-in's state in its getState: eight zero bytes, a value
// tree of its own holding its bypass switch (off), the tree's size as a 64-bit number and its
// identifier. A plug-in with a bypass parameter of its own would have no tree; Quillon has none.
juce::MemoryBlock vst3ComponentState (const juce::MemoryBlock& state)
{
    juce::MemoryOutputStream out;
    out.write (state.getData(), state.getSize());
    const auto treeStart = out.getDataSize();
    out.writeInt64 (0);
    juce::ValueTree privateData ("JUCEPrivateData");
    privateData.setProperty ("Bypass", juce::var (false), nullptr);
    privateData.writeToStream (out);
    const auto treeSize = static_cast<juce::int64> (out.getDataSize() - treeStart - sizeof (juce::int64));
    out.writeInt64 (treeSize);
    out << "JUCEPrivateData";
    return out.getMemoryBlock();
}

bool writeFile (const juce::File& file, const files::Bytes& bytes)
{
    return files::saveFile (file.getFullPathName().toStdString(), bytes);
}

bool prepareFolder (const juce::File& folder, const juce::String& pattern)
{
    if (!folder.createDirectory())
        return false;
    for (const auto& entry : juce::RangedDirectoryIterator (folder, false, pattern, juce::File::findFiles))
        entry.getFile().deleteFile();
    return true;
}

juce::String turtleString (const juce::String& text)
{
    return "\"" + text.replace ("\\", "\\\\").replace ("\"", "\\\"") + "\"";
}

// A port value as Turtle reads a decimal number: the saved state's text, with a decimal point.
juce::String turtleNumber (float value)
{
    auto text = params::valueText (value);
    if (!text.containsAnyOf (".eE"))
        text << ".0";
    return text;
}

juce::String slug (const juce::String& name)
{
    juce::String result;
    for (const auto c : name.toLowerCase())
        result << (juce::CharacterFunctions::isLetterOrDigit (c) ? juce::String::charToString (c) : juce::String ("-"));
    return result;
}

juce::String presetUri (const juce::String& pluginUri, const presets::FactoryPreset& preset)
{
    return pluginUri + "/presets/" + slug (preset.name);
}

juce::String bankUri (const juce::String& pluginUri, const juce::String& category)
{
    return pluginUri + "/presets/bank/" + slug (category);
}

const char* const turtlePrefixes = "@prefix lv2:   <http://lv2plug.in/ns/lv2core#> .\n"
                                   "@prefix pset:  <http://lv2plug.in/ns/ext/presets#> .\n"
                                   "@prefix rdfs:  <http://www.w3.org/2000/01/rdf-schema#> .\n";

const char* const manifestMarker = "# Quillon's factory presets (quillon-preset-files)";

juce::String lv2PresetsTtl (const juce::String& uri)
{
    juce::String ttl;
    ttl << turtlePrefixes << "\n";
    for (const auto& category : presets::categories())
        ttl << "<" << bankUri (uri, category) << ">\n\ta pset:Bank ;\n\tlv2:appliesTo <" << uri << "> ;\n"
            << "\trdfs:label " << turtleString (category) << " .\n\n";

    for (const auto* p = presets::begin(); p != presets::end(); ++p)
    {
        ttl << "<" << presetUri (uri, *p) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << uri << "> ;\n"
            << "\trdfs:label " << turtleString (p->name) << " ;\n"
            << "\trdfs:comment " << turtleString (p->purpose) << " ;\n"
            << "\tpset:bank <" << bankUri (uri, p->category) << "> ;\n"
            << "\tlv2:port ";
        for (int i = 0; i < params::count; ++i)
            ttl << (i == 0 ? "[\n" : " , [\n") << "\t\tlv2:symbol " << turtleString (params::names[i]) << " ;\n"
                << "\t\tpset:value " << turtleNumber (p->values[static_cast<size_t> (i)]) << "\n\t]";
        ttl << " .\n\n";
    }
    return ttl;
}

juce::String lv2ManifestEntries (const juce::String& uri)
{
    juce::String ttl;
    ttl << manifestMarker << "\n" << turtlePrefixes << "\n";
    for (const auto* p = presets::begin(); p != presets::end(); ++p)
        ttl << "<" << presetUri (uri, *p) << ">\n"
            << "\ta pset:Preset ;\n"
            << "\tlv2:appliesTo <" << uri << "> ;\n"
            << "\trdfs:label " << turtleString (p->name) << " ;\n"
            << "\trdfs:seeAlso <presets.ttl> .\n\n";
    return ttl;
}

int writeLv2 (const juce::File& bundle, const juce::String& uri)
{
    const auto manifest = bundle.getChildFile ("manifest.ttl");
    if (!manifest.existsAsFile())
        return fail ("no manifest.ttl in " + bundle.getFullPathName());
    if (!bundle.getChildFile ("presets.ttl").replaceWithText (lv2PresetsTtl (uri), false, false, "\n"))
        return fail ("cannot write presets.ttl in " + bundle.getFullPathName());

    auto text = manifest.loadFileAsString();
    const auto marker = text.indexOf (manifestMarker);
    if (marker >= 0)
        text = text.substring (0, marker);
    if (!text.endsWith ("\n\n"))
        text << (text.endsWith ("\n") ? "\n" : "\n\n");
    text << lv2ManifestEntries (uri);
    if (!manifest.replaceWithText (text, false, false, "\n"))
        return fail ("cannot write " + manifest.getFullPathName());
    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::String vst3Dir, vst2Dir, lv2Bundle, lv2Uri;
    for (int i = 1; i < argc; ++i)
    {
        const juce::String option (argv[i]);
        if (i + 1 >= argc)
            return fail ("missing value after " + option);
        const juce::String value = juce::String::fromUTF8 (argv[++i]);
        if (option == "--vst3")
            vst3Dir = value;
        else if (option == "--vst2")
            vst2Dir = value;
        else if (option == "--lv2")
            lv2Bundle = value;
        else if (option == "--lv2-uri")
            lv2Uri = value;
        else
            return fail ("unknown option " + option);
    }
    if (lv2Bundle.isNotEmpty() != lv2Uri.isNotEmpty())
        return fail ("--lv2 and --lv2-uri go together");

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto classId = files::vst3ComponentClassId (files::fourCharCode (QUILLON_MANUFACTURER_CODE),
                                                      files::fourCharCode (QUILLON_PLUGIN_CODE));

    if (vst3Dir.isNotEmpty() && !prepareFolder (cwd.getChildFile (vst3Dir), "*.vstpreset"))
        return fail ("cannot create " + vst3Dir);
    if (vst2Dir.isNotEmpty() && !prepareFolder (cwd.getChildFile (vst2Dir), "*.fxp"))
        return fail ("cannot create " + vst2Dir);

    for (const auto* p = presets::begin(); p != presets::end(); ++p)
    {
        const auto state = stateOf (*p);
        const juce::String fileName (p->name);
        if (vst3Dir.isNotEmpty())
        {
            const auto file = cwd.getChildFile (vst3Dir).getChildFile (fileName + ".vstpreset");
            if (!writeFile (file, files::writeVst3Preset (classId, bytesOf (vst3ComponentState (state)))))
                return fail ("cannot write " + file.getFullPathName());
        }
        if (vst2Dir.isNotEmpty())
        {
            const auto file = cwd.getChildFile (vst2Dir).getChildFile (fileName + ".fxp");
            if (!writeFile (file, files::writeFxp (files::fourCharCode (QUILLON_PLUGIN_CODE), QUILLON_VST2_VERSION,
                                                   p->name, bytesOf (state))))
                return fail ("cannot write " + file.getFullPathName());
        }
    }

    if (lv2Bundle.isNotEmpty())
        return writeLv2 (cwd.getChildFile (lv2Bundle), lv2Uri);
    return 0;
}
