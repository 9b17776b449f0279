// The VST2 interface JUCE's wrapper includes, taken from fst (Debian's fst-dev, a free VST2 header).
// fst's own folder is on the include path by itself, so no other system header comes along with it.
#pragma once
#include <aeffect.h>
