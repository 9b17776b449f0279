#pragma once

#include "HostedPlugin.h"

// The factory presets as a host loads them: each format's own preset file (VST3 .vstpreset, VST2
// .fxp, read by the validator's reader and then handed to JUCE's hosting as a host would) or the
// LV2 bundle's presets (through lilv, as JUCE's LV2 host applies them), then the example input
// rendered and compared with quillon-render's rendering of the same preset.
namespace presetchecks
{
// presets FORMAT LOCATION PRESET_DIR REFERENCE_DIR INPUT.wav
// Every REFERENCE_DIR/<name>.wav is quillon-render --preset <name> of INPUT (block 512, 120 bpm,
// 4/4). PRESET_DIR holds the .vstpreset or .fxp files (unused for LV2). Returns the failures.
int checkAll (HostedPlugin& plugin, const juce::File& presetDir, const juce::File& referenceDir,
              const juce::File& input);

// refuse-preset FORMAT LOCATION FILE REASON: the damaged file must be refused with a message that
// contains REASON, and the instance it was meant for must keep its state. Returns the failures.
int checkRefused (HostedPlugin& plugin, const juce::File& file, const juce::String& reason);
} // namespace presetchecks
