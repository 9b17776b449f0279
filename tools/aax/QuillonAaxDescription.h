#pragma once

#include "AaxStandIn.h"

#include <juce_audio_processors/juce_audio_processors.h>

// How Quillon describes itself to an AAX host, written against our stand-in interfaces: the effect
// with its names, version, category and one component description per channel configuration, and
// the parameters an instance shows (the master bypass switch, then the processor's nine).
namespace quillon::aax_description
{
void describeEffect (aax::AAX_ICollection& collection);
void describeParameters (juce::AudioProcessor& processor, aax::AAX_IParameterList& parameters);
} // namespace quillon::aax_description
