// The VST2 interface JUCE's wrapper includes, taken from fst (Debian's fst-dev, a free VST2 header).
#pragma once
#include <aeffectx.h>
