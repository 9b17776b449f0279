// The VST2 interface JUCE's wrapper includes, taken from fst (Debian's fst-dev, a free VST2 header).
// Without fst's deprecation marks, as aeffect.h explains.
#pragma once
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif
#include <aeffectx.h>
