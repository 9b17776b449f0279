#include "HostedPlugin.h"

#include <cstring>

using namespace juce;

namespace
{
// The LV2 wrapper keeps the chunk, in JUCE's base64 form, under this key below the plug-in's URI.
String lv2StateKey (const String& uri)
{
    return uri + ":StateString";
}
// JUCE's VST3 wrapper appends its own record (the bypass switch) to the plug-in's chunk: eight zero
// bytes, the record, its size as a 64-bit number and the text "JUCEPrivateData". The plug-in's own
// bytes are what comes before.
MemoryBlock withoutVst3Trailer (const MemoryBlock& state)
{
    static constexpr char identifier[] = "JUCEPrivateData";
    const auto identifierSize = sizeof (identifier) - 1;
    const auto* bytes = static_cast<const char*> (state.getData());
    const auto size = state.getSize();

    if (size < identifierSize + 16 || std::memcmp (bytes + size - identifierSize, identifier, identifierSize) != 0)
        return state;

    uint64 recordSize = 0;
    std::memcpy (&recordSize, bytes + size - identifierSize - sizeof (uint64), sizeof (uint64));
    recordSize = ByteOrder::swapIfBigEndian (recordSize);
    const auto trailer = recordSize + identifierSize + 2 * sizeof (uint64);

    if (trailer > size)
        return state;

    return MemoryBlock (bytes, size - (size_t)trailer);
}
} // namespace

HostedPlugin::HostedPlugin (const String& formatNameToUse, const String& location, const String& uri)
    : formatName (formatNameToUse), lv2Uri (uri)
{
    if (formatName == "VST3")
        manager.addFormat (new VST3PluginFormat());
    else if (formatName == "LV2")
        manager.addFormat (new LV2PluginFormat());
    else if (formatName == "VST")
        manager.addFormat (new VSTPluginFormat());

    if (manager.getNumFormats() != 1)
    {
        error = "unknown format " + formatName;
        return;
    }

    format = manager.getFormat (0);
    auto identifier = location;

    if (formatName == "LV2")
    {
        // The format scans the user's and the system's LV2 folders as well; the test runs with a
        // HOME of its own so that an installed copy of the same URI cannot stand in for this one.
        const File bundle (location);
        const auto uris = format->searchPathsForPlugins (FileSearchPath (bundle.getParentDirectory().getFullPathName()),
                                                         false, false);
        if (!uris.contains (lv2Uri))
        {
            StringArray inBundle;

            for (const auto& candidate : uris)
                if (candidate.startsWith ("file:") ||
                    candidate.containsIgnoreCase (bundle.getFileNameWithoutExtension()))
                    inBundle.add (candidate);

            error =
                "no plug-in " + lv2Uri + " in " + location + " (found there: " + inBundle.joinIntoString (", ") + ")";
            return;
        }

        identifier = lv2Uri;
    }

    OwnedArray<PluginDescription> found;
    format->findAllTypesForFile (found, identifier);

    if (found.size() != 1)
    {
        error = String (found.size()) + " plug-ins found in " + location;
        return;
    }

    description = std::make_unique<PluginDescription> (*found[0]);
}

std::unique_ptr<AudioPluginInstance> HostedPlugin::createInstance (double sampleRate, int blockSize)
{
    String message;
    auto instance = manager.createPluginInstance (*description, sampleRate, blockSize, message);

    if (instance == nullptr)
        error = message;

    return instance;
}

MemoryBlock HostedPlugin::getChunk (AudioPluginInstance& instance) const
{
    MemoryBlock chunk;

    if (formatName == "VST")
    {
        VSTPluginFormat::getChunkData (&instance, chunk, false);
        return chunk;
    }

    MemoryBlock hostState;
    instance.getStateInformation (hostState);

    if (formatName == "VST3")
    {
        if (auto xml = AudioProcessor::getXmlFromBinary (hostState.getData(), (int)hostState.getSize()))
            if (auto* component = xml->getChildByName ("IComponent"))
                chunk.fromBase64Encoding (component->getAllSubText());

        return withoutVst3Trailer (chunk);
    }

    // LV2: the host's Turtle text; the chunk is the first string literal after the state key.
    const auto text = hostState.toString();
    const auto keyAt = text.indexOf (lv2StateKey (lv2Uri));

    if (keyAt >= 0)
    {
        const auto open = text.indexOfChar (keyAt, '"');
        const auto close = open >= 0 ? text.indexOfChar (open + 1, '"') : -1;

        if (close > open)
            chunk.fromBase64Encoding (text.substring (open + 1, close));
    }

    return chunk;
}

void HostedPlugin::setChunk (AudioPluginInstance& instance, const MemoryBlock& chunk) const
{
    if (formatName == "VST")
    {
        VSTPluginFormat::setChunkData (&instance, chunk.getData(), (int)chunk.getSize(), false);
        return;
    }

    MemoryBlock hostState;

    if (formatName == "VST3")
    {
        XmlElement xml ("VST3PluginState");
        xml.createNewChildElement ("IComponent")->addTextElement (chunk.toBase64Encoding());
        AudioProcessor::copyXmlToBinary (xml, hostState);
    }
    else
    {
        // A preset that carries the chunk and no port values, so that only the chunk decides.
        const auto text = "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                          "@prefix pset: <http://lv2plug.in/ns/ext/presets#> .\n"
                          "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                          "<urn:quillon:validator:state>\n"
                          "    a pset:Preset ;\n"
                          "    lv2:appliesTo <" +
                          lv2Uri + "> ;\n    state:state [ <" + lv2StateKey (lv2Uri) + "> \"" +
                          chunk.toBase64Encoding() + "\" ] .\n";
        hostState.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    instance.setStateInformation (hostState.getData(), (int)hostState.getSize());
}

MemoryBlock HostedPlugin::getProgramChunk (AudioPluginInstance& instance) const
{
    MemoryBlock chunk;
    VSTPluginFormat::getChunkData (&instance, chunk, true);
    return chunk;
}
