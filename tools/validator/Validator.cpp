#include "Validator.h"

#include "ValidatorSupport.h"

#include <cmath>
#include <functional>
#include <iostream>
#include <vector>

using namespace juce;
using namespace validation;

namespace
{
// What every host must see. The parameter table is in host index order.
constexpr int numParameters = 9;
const char* const parameterNames[numParameters] = {"DelayTime", "DelayFeedback", "Mode",   "Balance", "PingPong",
                                                   "HighCut",   "LowCut",        "DryWet", "Gain"};
const float parameterDefaults[numParameters] = {0.0f, 0.5f, 0.33f, 0.5f, 0.0f, 0.0f, 0.0f, 0.5f, 0.9f};
const char* const defaultTexts[numParameters] = {"0", "0.5", "0.33", "0.5", "0", "0", "0", "0.5", "0.9"};
constexpr int dryWetIndex = 7;

// The document a fresh instance saves, and one with every value changed (DryWet bound to
// controller 7, channel filter 3), as the plug-in writes them: one line, values in %g.
const char* const freshDocument =
    "<Root><LowPass>0</LowPass><HighPass>0</HighPass><DelayTime>0</DelayTime><DelayFeedback>0.5</DelayFeedback>"
    "<Balance>0.5</Balance><PingPong>0</PingPong><DryWet>0.5</DryWet><Gain>0.9</Gain><Mode>0.33</Mode>"
    "<idxMidiChannel>0</idxMidiChannel><midiMapLowPass>-1</midiMapLowPass><midiMapHighPass>-1</midiMapHighPass>"
    "<midiMapDelayTime>-1</midiMapDelayTime><midiMapDelayFeedback>-1</midiMapDelayFeedback>"
    "<midiMapBalance>-1</midiMapBalance><midiMapPingPong>-1</midiMapPingPong><midiMapDryWet>-1</midiMapDryWet>"
    "<midiMapGain>-1</midiMapGain><midiMapMode>-1</midiMapMode><idxGUI>0</idxGUI></Root>";

const char* const customDocument =
    "<Root><LowPass>0.25</LowPass><HighPass>0.125</HighPass><DelayTime>0.4444</DelayTime>"
    "<DelayFeedback>0.75</DelayFeedback><Balance>0.375</Balance><PingPong>1</PingPong><DryWet>0.6</DryWet>"
    "<Gain>0.8</Gain><Mode>0.66</Mode><idxMidiChannel>3</idxMidiChannel><midiMapLowPass>21</midiMapLowPass>"
    "<midiMapHighPass>-1</midiMapHighPass><midiMapDelayTime>22</midiMapDelayTime>"
    "<midiMapDelayFeedback>-1</midiMapDelayFeedback><midiMapBalance>-1</midiMapBalance>"
    "<midiMapPingPong>-1</midiMapPingPong><midiMapDryWet>7</midiMapDryWet><midiMapGain>-1</midiMapGain>"
    "<midiMapMode>74</midiMapMode><idxGUI>1</idxGUI></Root>";
const float customValues[numParameters] = {0.4444f, 0.75f, 0.66f, 0.375f, 1.0f, 0.25f, 0.125f, 0.6f, 0.8f};
const char* const customTexts[numParameters] = {"0.4444", "0.75", "0.66", "0.375", "1", "0.25", "0.125", "0.6", "0.8"};

// The host's bytes: a little-endian tag and text length, the UTF-8 text, one zero byte.
MemoryBlock envelope (const char* text)
{
    MemoryBlock block;
    const auto length = (uint32)std::strlen (text);
    const uint32 header[2] = {ByteOrder::swapIfBigEndian ((uint32)0x21324356), ByteOrder::swapIfBigEndian (length)};
    block.append (header, sizeof (header));
    block.append (text, length + 1);
    return block;
}

// The chunk for a failure message: its size, header and text.
String documentText (const MemoryBlock& chunk)
{
    const auto size = (int)chunk.getSize();
    auto text = String (size) + " bytes";

    if (size > 8)
        text << ", header " << String::toHexString (chunk.getData(), 8) << ": "
             << String::fromUTF8 (static_cast<const char*> (chunk.getData()) + 8, size - 8).quoted();

    return text;
}

String documentValue (const MemoryBlock& chunk, const String& tag)
{
    if (auto xml = AudioProcessor::getXmlFromBinary (chunk.getData(), (int)chunk.getSize()))
        if (auto* child = xml->getChildByName (tag))
            return child->getAllSubText();

    return "(none)";
}

} // namespace

namespace validation
{
void pumpMessages (int milliseconds)
{
    MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Feeds `input` (one vector per input channel) through the instance block by block and returns one
// vector per output channel. Blocks for which `bypassed` answers true go to processBlockBypassed
// with the host's bypass switch on.
Channels render (AudioPluginInstance& instance, const Channels& input, int numOutputs,
                 const std::function<bool (int)>& bypassed, const std::function<void (int, MidiBuffer&)>& midi)
{
    const auto length = input.empty() ? 0 : (int)input[0].size();
    const auto numChannels = jmax ((int)input.size(), numOutputs);
    Channels output ((size_t)numOutputs, std::vector<float> ((size_t)length));
    AudioBuffer<float> buffer (numChannels, blockSize);
    MidiBuffer messages;
    auto* bypass = instance.getBypassParameter();

    for (int start = 0, block = 0; start < length; start += blockSize, ++block)
    {
        const auto n = jmin (blockSize, length - start);
        buffer.setSize (numChannels, n, false, false, true);
        buffer.clear();

        for (size_t ch = 0; ch < input.size(); ++ch)
            buffer.copyFrom ((int)ch, 0, input[ch].data() + start, n);

        messages.clear();

        if (midi)
            midi (block, messages);

        const auto bypassThisBlock = bypassed && bypassed (block);

        if (bypass != nullptr && bypassThisBlock != (bypass->getValue() >= 0.5f))
            bypass->setValueNotifyingHost (bypassThisBlock ? 1.0f : 0.0f);

        if (bypassThisBlock)
            instance.processBlockBypassed (buffer, messages);
        else
            instance.processBlock (buffer, messages);

        for (int ch = 0; ch < numOutputs; ++ch)
            std::copy (buffer.getReadPointer (ch), buffer.getReadPointer (ch) + n, output[(size_t)ch].data() + start);
    }

    return output;
}

Channels silence (int numChannels, int length)
{
    return Channels ((size_t)numChannels, std::vector<float> ((size_t)length));
}

} // namespace validation


Validator::Validator (HostedPlugin& pluginToCheck, HostedPlugin* peerToUse) : plugin (pluginToCheck), peer (peerToUse)
{
}

void Validator::expect (bool condition, const String& check, const String& detail)
{
    if (!condition)
        ++failures;

    std::cout << (condition ? "ok   " : "FAIL ") << plugin.getFormatName() << ": " << check
              << (detail.isEmpty() ? "" : " (" + detail + ")") << std::endl;
}

void Validator::note (const String& text)
{
    std::cout << "note " << plugin.getFormatName() << ": " << text << std::endl;
}

std::unique_ptr<AudioPluginInstance> Validator::create (const String& check)
{
    auto instance = plugin.createInstance (sampleRate, blockSize);
    expect (instance != nullptr, check + ": instance created", plugin.getError());
    return instance;
}

int Validator::run()
{
    checkIdentity();
    checkParameters();
    checkProcessing();
    checkBypass();
    checkState();
    checkStateExchange();
    checkMidiLearn();
    checkEditor();
    checkEditorControls();
    return failures;
}

void Validator::checkIdentity()
{
    const auto& d = plugin.getDescription();
    const auto format = plugin.getFormatName();

    expect (d.name == "Quillon", "name is \"Quillon\"", d.name);
    expect (d.manufacturerName == "Marrowfield", "manufacturer is \"Marrowfield\"", d.manufacturerName);
    // JUCE's LV2 host reads no version from the bundle (which has lv2:minorVersion 1,
    // lv2:microVersion 0 and doap:revision "1.1.0").
    // JUCE's VST2 host shows the vendor version 110 digit by digit (0·1000 + 1·100 + 1·10 + 0).
    if (format == "LV2")
        note ("version seen by the host: \"" + d.version + "\"");
    else if (format == "VST")
        expect (d.version == "0.1.1.0", "version 110 (shown as 0.1.1.0)", d.version);
    else
        expect (d.version == "1.1.0", "version is 1.1.0", d.version);
    expect (!d.isInstrument, "an effect, not an instrument");
    expect (d.numInputChannels == 2 && d.numOutputChannels == 2, "2 inputs and 2 outputs at most",
            String (d.numInputChannels) + " in, " + String (d.numOutputChannels) + " out");

    // Each format's category as JUCE's host reads it back: VST3's sub-categories, the label of the
    // LV2 class lv2:DelayPlugin, the VST2 category code kPlugCategEffect.
    const auto expectedCategory = format == "VST3" ? "Fx|Delay" : format == "LV2" ? "Delay Plugin" : "Effect";
    expect (d.category == expectedCategory, "category is \"" + String (expectedCategory) + "\"", d.category);

    if (format == "VST")
        expect (d.uniqueId == 0x4D66516C, "unique ID is 'MfQl'", String::toHexString (d.uniqueId));

    note ("description: " + d.descriptiveName + ", identifier " + d.fileOrIdentifier);

    if (auto instance = create ("identity"))
    {
        expect (instance->acceptsMidi(), "accepts MIDI");
        expect (!instance->producesMidi(), "produces no MIDI");
        expect (instance->getLatencySamples() == 0, "latency 0", String (instance->getLatencySamples()));
        expect (instance->getTailLengthSeconds() == 0.0, "tail 0 s", String (instance->getTailLengthSeconds()));
        expect (instance->getName() == "Quillon", "instance name is \"Quillon\"", instance->getName());
        // JUCE's VST3 wrapper lists programs only when there are several. An LV2 host lists the
        // bundle's presets: the plug-in's one program, then the factory presets (checked by the
        // preset run, formats.presets.LV2).
        if (format == "VST3")
            note ("programs seen by the host: " + String (instance->getNumPrograms()));
        else if (format == "LV2")
        {
            StringArray names;
            for (int i = 0; i < instance->getNumPrograms(); ++i)
                names.add (instance->getProgramName (i));
            expect (names.contains ("default"), "the plug-in's one program among the bundle's presets",
                    names.joinIntoString (", "));
        }
        else
            expect (instance->getNumPrograms() == 1, "one program", String (instance->getNumPrograms()));
    }
}

void Validator::checkParameters()
{
    auto instance = create ("parameters");

    if (instance == nullptr)
        return;

    instance->prepareToPlay (sampleRate, blockSize);
    const auto& parameters = instance->getParameters();

    // VST3 and VST2 hosts see the parameters by index, in the plug-in's order; an LV2 plug-in's
    // parameters are properties with no order, so there they are found by name.
    const auto byIndex = plugin.getFormatName() != "LV2";
    std::vector<AudioProcessorParameter*> ours;
    StringArray extra;

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto name = parameters[i]->getName (1024);
        const auto position = StringArray (parameterNames, numParameters).indexOf (name);

        if (position < 0)
            extra.add (name);
    }

    for (int i = 0; i < numParameters; ++i)
    {
        AudioProcessorParameter* p = nullptr;

        if (byIndex)
            p = i < parameters.size() ? parameters[i] : nullptr;
        else
            for (auto* candidate : parameters)
                if (candidate->getName (1024) == parameterNames[i])
                    p = candidate;

        const auto what = "parameter " + String (i) + " " + parameterNames[i];
        expect (p != nullptr && p->getName (1024) == parameterNames[i],
                what + (byIndex ? ": name at its index" : ": present"), p != nullptr ? p->getName (1024) : String());

        if (p == nullptr)
            return;

        ours.push_back (p);
        // VST2 has no way to ask a plug-in for a default; JUCE's host answers 0 for every one.
        if (plugin.getFormatName() != "VST")
            expect (std::abs (p->getDefaultValue() - parameterDefaults[i]) < 1.0e-6f, what + ": default",
                    String (p->getDefaultValue()));

        expect (std::abs (p->getValue() - parameterDefaults[i]) < 1.0e-6f, what + ": value after loading",
                String (p->getValue()));
        expect (p->getCurrentValueAsText() == defaultTexts[i], what + ": text \"" + String (defaultTexts[i]) + "\"",
                p->getCurrentValueAsText());
        expect (p->getLabel().isEmpty(), what + ": no unit label", p->getLabel());
    }

    if (!extra.isEmpty())
        note ("the format adds " + String (extra.size()) +
              " parameter(s): " + extra.joinIntoString (", ").substring (0, 200));

    // After a state load (and a block, in which an LV2 plug-in reports its values) the host's
    // values and texts follow the loaded ones.
    plugin.setChunk (*instance, envelope (customDocument));
    render (*instance, silence (instance->getTotalNumInputChannels(), blockSize),
            instance->getTotalNumOutputChannels());
    pumpMessages (50);

    // An LV2 plug-in has no way to tell the host's side of its parameters about a state it was
    // handed, so there the host keeps its values (the state check reads the plug-in's own).
    if (!byIndex)
        return;

    for (int i = 0; i < numParameters; ++i)
    {
        auto* p = ours[(size_t)i];
        const auto what = "parameter " + String (i) + " " + parameterNames[i] + " after a state load";
        expect (std::abs (p->getValue() - customValues[i]) < 1.0e-6f, what + ": value " + String (customValues[i]),
                String (p->getValue()));
        expect (p->getCurrentValueAsText() == customTexts[i], what + ": text \"" + String (customTexts[i]) + "\"",
                p->getCurrentValueAsText());
    }
}

void Validator::checkState()
{
    auto fresh = create ("state");

    if (fresh == nullptr)
        return;

    const auto freshChunk = plugin.getChunk (*fresh);
    expect (freshChunk == envelope (freshDocument), "a fresh instance saves the default document",
            documentText (freshChunk));

    plugin.setChunk (*fresh, envelope (customDocument));
    const auto reread = plugin.getChunk (*fresh);
    expect (reread == envelope (customDocument), "a loaded state reads back byte for byte", documentText (reread));

    if (plugin.getFormatName() == "VST")
    {
        const auto program = plugin.getProgramChunk (*fresh);
        expect (program == reread, "the program chunk is the same document as the bank chunk", documentText (program));
    }

    // The host's own save and restore, into a second instance.
    MemoryBlock hostState;
    fresh->getStateInformation (hostState);

    if (auto second = create ("state restored by the host"))
    {
        second->setStateInformation (hostState.getData(), (int)hostState.getSize());
        const auto restored = plugin.getChunk (*second);
        expect (restored == envelope (customDocument), "the host's saved state restores the same document",
                documentText (restored));

        MemoryBlock again;
        second->getStateInformation (again);
        expect (again == hostState, "the host's saved state is the same after a restore",
                String ((int)again.getSize()) + " against " + String ((int)hostState.getSize()) + " bytes");
    }
}

void Validator::checkStateExchange()
{
    if (peer == nullptr)
        return;

    const auto peerName = peer->getFormatName();
    auto here = create ("state exchange");
    auto there = peer->createInstance (sampleRate, blockSize);
    expect (there != nullptr, "state exchange: " + peerName + " instance created", peer->getError());

    if (here == nullptr || there == nullptr)
        return;

    here->prepareToPlay (sampleRate, blockSize);
    there->prepareToPlay (sampleRate, blockSize);

    plugin.setChunk (*here, envelope (customDocument));
    const auto saved = plugin.getChunk (*here);
    peer->setChunk (*there, saved);
    const auto seenThere = peer->getChunk (*there);
    expect (seenThere == saved, "a state saved here loads into the " + peerName + " build unchanged",
            documentText (seenThere));

    // And back: a state the peer saved, with one value changed there through its host interface.
    AudioProcessorParameter* dryWet = nullptr;

    for (auto* p : there->getParameters())
        if (p->getName (64) == "DryWet")
            dryWet = p;

    if (dryWet == nullptr)
        return;

    dryWet->setValueNotifyingHost (0.25f);
    render (*there, silence (there->getTotalNumInputChannels(), 4 * blockSize), there->getTotalNumOutputChannels());
    pumpMessages (50);
    const auto fromPeer = peer->getChunk (*there);

    expect (documentValue (fromPeer, "DryWet") == "0.25",
            "the " + peerName + " build saves a value set by its host", documentText (fromPeer));

    plugin.setChunk (*here, fromPeer);
    const auto seenHere = plugin.getChunk (*here);
    expect (seenHere == fromPeer, "a state saved by the " + peerName + " build loads here unchanged",
            documentText (seenHere));
}

void Validator::checkMidiLearn()
{
    auto instance = create ("MIDI learn");

    if (instance == nullptr)
        return;

    instance->prepareToPlay (sampleRate, blockSize);
    plugin.setChunk (*instance, envelope (customDocument));

    // Controller 7 is bound to DryWet and the filter listens to channel 3 only: the message on
    // channel 5 is ignored, the one on channel 3 moves DryWet to 127 / 127.
    const std::pair<int, const char*> cases[] = {{127, "1"}, {0, "0"}};

    for (const auto& [value, expectedText] : cases)
    {
        const auto midi = [value = value] (int block, MidiBuffer& messages)
        {
            if (block == 0)
            {
                messages.addEvent (MidiMessage::controllerEvent (5, 7, 64), 0);
                messages.addEvent (MidiMessage::controllerEvent (3, 7, value), 10);
            }
        };
        render (*instance, silence (2, blockSize), 2, {}, midi);
        pumpMessages (300);

        const auto chunk = plugin.getChunk (*instance);
        expect (documentValue (chunk, "DryWet") == expectedText,
                "controller 7 = " + String (value) + " on channel 3 sets the bound DryWet to " + expectedText,
                "DryWet " + documentValue (chunk, "DryWet"));

        // The plug-in reports the change as automation. LV2 has no way back from the plug-in to the
        // host's parameter, and JUCE's VST3 wrapper passes changes made on the audio thread on from
        // its message thread, which in this host only runs while the editor is open.
        if (plugin.getFormatName() == "VST")
        {
            const auto hostValue = instance->getParameters()[dryWetIndex]->getValue();
            expect (std::abs (hostValue - (float)value / 127.0f) < 1.0e-6f,
                    "the host hears of the DryWet change as automation", String (hostValue));
        }
    }
}

void Validator::checkEditor()
{
    auto instance = create ("editor");

    if (instance == nullptr)
        return;

    expect (instance->hasEditor(), "has an editor");

    // Twice: the first opening builds everything, the second reuses what the first left behind.
    for (int round = 0; round < 2; ++round)
    {
        const auto what = String (round == 0 ? "editor opens" : "editor opens again");
        std::unique_ptr<AudioProcessorEditor> editor (instance->createEditorIfNeeded());
        expect (editor != nullptr, what);

        if (editor == nullptr)
            return;

        editor->setOpaque (true);
        editor->addToDesktop (ComponentPeer::windowHasTitleBar);
        editor->setVisible (true);
        pumpMessages (300);

        expect (editor->getWidth() > 0 && editor->getHeight() > 0, what + ": it has a size",
                String (editor->getWidth()) + " x " + String (editor->getHeight()));
        expect (editor->isOnDesktop() && editor->isShowing(), what + ": it shows");

        editor.reset();
        pumpMessages (100);
        expect (instance->getActiveEditor() == nullptr, what + ": it closes");
    }
}

