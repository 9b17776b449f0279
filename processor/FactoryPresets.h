#pragma once

#include "Parameters.h"

#include <array>
#include <cstddef>

class VovadarIzadAudioProcessor;

// The factory presets: one table from which quillon-render, the editor's Presets menu and the preset
// files of every format (LV2 presets.ttl, VST3 .vstpreset, VST2 .fxp, written at build time) all
// take their names and values. A preset holds the nine parameters only; the MIDI channel, the
// controller bindings and the editor's background are the user's and are not part of it.
namespace quillon::presets
{
struct FactoryPreset
{
    const char* name;     // shown to the user; also the preset files' names (no character a file name refuses)
    const char* category; // the Presets menu's groups, and the LV2 banks
    const char* purpose;  // one line on what it is for
    // Normalised values in parameter-index order (0 DelayTime ... 8 Gain). Each has at most six
    // significant digits, so that the saved state's text and the LV2 port values give it back exactly.
    std::array<float, parameters::count> values;
};

// The table, grouped by category in the order the menu shows them.
const FactoryPreset* begin() noexcept;
const FactoryPreset* end() noexcept;
std::size_t count() noexcept;
const FactoryPreset& at (std::size_t index) noexcept;

// The preset of this name, compared without regard to letter case; nullptr if there is none.
const FactoryPreset* find (const juce::String& name) noexcept;

// The categories in table order, each once.
juce::StringArray categories();

// The order in which a preset's values are applied: Mode first, since a Mode change re-applies and
// announces DelayTime; DelayTime afterwards, so the value hosts hear last is the preset's own.
inline constexpr std::array<int, parameters::count> applyOrder = {
    parameters::mode,    parameters::delayTime, parameters::delayFeedback, parameters::balance, parameters::pingPong,
    parameters::highCut, parameters::lowCut,    parameters::dryWet,        parameters::gain};

// Sets the nine values through setParameter, without telling the host: what a host's own preset
// load or a tool does before processing.
void apply (const FactoryPreset& preset, VovadarIzadAudioProcessor& processor);

// Sets the nine values as the user's own change: each parameter as one host gesture (begin, value,
// end), as if its control had been moved. MIDI channel, bindings and background are left alone.
// Message thread.
void applyAsGestures (const FactoryPreset& preset, VovadarIzadAudioProcessor& processor);
} // namespace quillon::presets
