#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// One built plug-in binary as a host sees it through JUCE's hosting classes: its description, fresh
// instances of it, and the plug-in's own state chunk, which every format wraps differently on the
// host side (VST2 in an fxb bank, VST3 in base64 inside the host's XML, LV2 in a Turtle preset).
class HostedPlugin
{
public:
    // formatName is "VST3", "LV2" or "VST"; location is the .vst3 bundle, the .lv2 bundle folder or
    // the VST2 module. lv2Uri picks the plug-in out of the LV2 bundle.
    HostedPlugin (const juce::String& formatName, const juce::String& location, const juce::String& lv2Uri);

    bool isLoaded() const noexcept { return format != nullptr && description != nullptr; }
    const juce::String& getError() const noexcept { return error; }
    const juce::String& getFormatName() const noexcept { return formatName; }
    const juce::PluginDescription& getDescription() const { return *description; }

    std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate, int blockSize);

    // The bytes the plug-in itself hands its host as its state, and the way back in.
    juce::MemoryBlock getChunk (juce::AudioPluginInstance& instance) const;
    void setChunk (juce::AudioPluginInstance& instance, const juce::MemoryBlock& chunk) const;

    // VST2 only: the program chunk beside the bank chunk.
    juce::MemoryBlock getProgramChunk (juce::AudioPluginInstance& instance) const;

private:
    juce::String formatName, lv2Uri, error;
    juce::AudioPluginFormatManager manager;
    juce::AudioPluginFormat* format = nullptr;
    std::unique_ptr<juce::PluginDescription> description;
};
