#pragma once

#include <juce_core/juce_core.h>

// The saved-state document: a root "Root" with twenty children, each holding one value as text, in
// the order of `rows`. Real values are normalised parameter values, integers are plain decimals.
namespace quillon::state
{
enum class Kind
{
    parameter,   // real; applied through setParameter (index = parameter index)
    controller,  // integer; the controller bound to a parameter (index = parameter index)
    midiChannel, // integer
    guiIndex     // real, truncated toward zero
};

struct Row
{
    const char* tag;
    Kind kind;
    int index;
};

// The high-cut parameter is stored as "LowPass" and the low-cut one as "HighPass", after the filter
// types that realise them.
inline constexpr Row rows[] = {
    {"LowPass", Kind::parameter, 5},
    {"HighPass", Kind::parameter, 6},
    {"DelayTime", Kind::parameter, 0},
    {"DelayFeedback", Kind::parameter, 1},
    {"Balance", Kind::parameter, 3},
    {"PingPong", Kind::parameter, 4},
    {"DryWet", Kind::parameter, 7},
    {"Gain", Kind::parameter, 8},
    {"Mode", Kind::parameter, 2},
    {"idxMidiChannel", Kind::midiChannel, -1},
    {"midiMapLowPass", Kind::controller, 5},
    {"midiMapHighPass", Kind::controller, 6},
    {"midiMapDelayTime", Kind::controller, 0},
    {"midiMapDelayFeedback", Kind::controller, 1},
    {"midiMapBalance", Kind::controller, 3},
    {"midiMapPingPong", Kind::controller, 4},
    {"midiMapDryWet", Kind::controller, 7},
    {"midiMapGain", Kind::controller, 8},
    {"midiMapMode", Kind::controller, 2},
    {"idxGUI", Kind::guiIndex, -1},
};

constexpr juce::uint32 envelopeTag = 0x21324356;

// The row whose tag equals `tag` ignoring the case of ASCII letters, or nullptr.
const Row* findRow (const juce::String& tag);

// Writes the envelope hosts store: the tag, the byte count of the text, the document on one line
// without an XML declaration (JUCE 7's copyXmlToBinary would add one), and a zero byte.
void writeEnvelope (const juce::XmlElement& document, juce::MemoryBlock& destData);

// False when the envelope's text (the part getXmlFromBinary would take, up to its first zero byte)
// is not valid UTF-8: JUCE's string and XML code assume valid UTF-8 and would read past the end of
// such text. Blocks without an envelope are left to getXmlFromBinary, which refuses them.
bool textIsValidUtf8 (const void* data, int sizeInBytes);

// The block to hand to getXmlFromBinary, guarding against two faults of JUCE 7's XML reader: the
// same envelope with every processing instruction ("<?...?>") taken out of its text (the reader
// never returns from an element whose content has an instruction followed by text; instructions
// carry nothing of the state), or an empty block (unreadable) when the text would still hold one,
// or when an '&' has no ';' after it (the reader steps over the text's terminating zero after such
// an unfinished reference and reads on past its end; the text is not well-formed anyway), or when a
// numeric character reference is malformed or names no XML character (the reader makes invalid
// UTF-8 of it and reads past the end of that). Blocks without an envelope are passed on as they are.
juce::MemoryBlock readableBlock (const void* data, int sizeInBytes);

// Text to numbers, as saved states have always been read:
// a real is the leading decimal number of the text (0 without one), narrowed to float;
float parseReal (const juce::String& text);
// an integer is atoi-like: white space, an optional sign, digits up to the first non-digit (0 without
// any), saturated at the int32 range instead of overflowing;
int parseInteger (const juce::String& text);
// truncation toward zero of a real, with NaN giving 0 and out-of-range values saturated.
int truncateToInt (float value);
} // namespace quillon::state
