// The validator's view of the VST2 interface: fst's declarations, with the two places where hosting
// code built against them would not talk to a real VST 2.4 plug-in corrected. Host side only.
//
// 1. fst declares VstSpeakerArrangement with a flexible `speakers` array, while JUCE's hosting code
//    sizes its arrangements as if the struct held eight speakers; built against fst as it stands,
//    the host writes past the blocks it allocates and corrupts its heap.
// 2. fst numbers the dispatcher opcodes it has not identified with placeholders that no plug-in
//    knows; a host built against them would send a plug-in bypass and tail-size requests it cannot
//    recognise. Here they carry the numbers of the VST 2.4 interface.
// 3. fst's VstPinProperties ends at the 8-byte short label, while the VST 2.4 struct has reserved
//    bytes after it; plug-ins (JUCE's wrapper among them) write a terminated 8-character short label
//    into them, which would overrun the host's struct on its stack.
//
// JUCE includes both headers inside its own namespace, so everything below lands there too.
#pragma once

#define VstSpeakerArrangement fstFlexibleSpeakerArrangement
#define VstPinProperties fstShortPinProperties
#define effSetBypass fstPlaceholderSetBypass
#define effGetTailSize fstPlaceholderGetTailSize
#define effIdle fstPlaceholderIdle
#define effKeysRequired fstPlaceholderKeysRequired

#define FST2VST 1
#define FST_DONT_DEPRECATE_UNKNOWN 1
#include <pluginterfaces/fst/fst.h>

#undef VstSpeakerArrangement
#undef VstPinProperties
#undef effSetBypass
#undef effGetTailSize
#undef effIdle
#undef effKeysRequired

struct VstSpeakerArrangement
{
    VstInt32 type;
    VstInt32 numChannels;
    VstSpeakerProperties speakers[8];
};

struct VstPinProperties
{
    char label[64];
    VstInt32 flags;
    VstInt32 arrangementType;
    char shortLabel[8];
    char future[48];
};

enum
{
    effSetBypass = 44,
    effGetTailSize = 52,
    effIdle = 53,
    effKeysRequired = 57
};
