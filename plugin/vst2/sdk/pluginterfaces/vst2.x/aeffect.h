// The VST2 interface JUCE's wrapper includes, taken from fst (Debian's fst-dev, a free VST2 header).
// fst's own folder is on the include path by itself, so no other system header comes along with it.
//
// fst marks the constants it has not identified as deprecated, which would bury the wrapper's build
// output in notes about fst itself; the marks are switched off here, for fst's declarations only.
// (Its #warning notes to its own authors are silenced by -Wno-cpp on the files that include it:
// GCC 12 ignores diagnostic pragmas for preprocessor warnings.)
#pragma once
#ifndef FST_DONT_DEPRECATE_UNKNOWN
 #define FST_DONT_DEPRECATE_UNKNOWN 1
#endif
#include <aeffect.h>
