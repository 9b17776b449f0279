// The state: the saved document written from the parameters and the MIDI learn table, and read
// back (a damaged or foreign document changes nothing it cannot read).

#include "VovadarIzadAudioProcessor.h"

#include "StateDocument.h"

#include <thread>

namespace params = quillon::parameters;

namespace
{
constexpr auto relaxed = std::memory_order_relaxed;
} // namespace

void VovadarIzadAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    using quillon::state::Kind;
    juce::XmlElement root ("Root");
    for (const auto& row : quillon::state::rows)
    {
        juce::String text;
        switch (row.kind)
        {
        case Kind::parameter:
            text = params::valueText (paramValues[static_cast<size_t> (row.index)].load (relaxed));
            break;
        case Kind::controller:
            text = juce::String (ccForParam[static_cast<size_t> (row.index)].load (relaxed));
            break;
        case Kind::midiChannel:
            text = juce::String (midiChannel.load (relaxed));
            break;
        case Kind::guiIndex:
            text = juce::String (guiIndex.load (relaxed));
            break;
        }
        root.createNewChildElement (row.tag)->addTextElement (text);
    }
    quillon::state::writeEnvelope (root, destData);
}

// Every recognised child of the root is applied in document order (the last of duplicates wins);
// nothing is reset first, and unknown children are ignored. An unreadable block (text that is not
// UTF-8 included) changes nothing; processing instructions are skipped (readableBlock).
void VovadarIzadAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    using quillon::state::Kind;
    if (!quillon::state::textIsValidUtf8 (data, sizeInBytes))
        return;
    const auto block = quillon::state::readableBlock (data, sizeInBytes);
    const auto document = getXmlFromBinary (block.getData(), static_cast<int> (block.getSize()));
    if (document == nullptr)
        return;

    stateLoadingThread.store (std::this_thread::get_id(), relaxed);

    for (const auto* child : document->getChildIterator())
    {
        const auto* row = quillon::state::findRow (child->getTagName());
        if (row == nullptr)
            continue;
        const juce::String text = child->getAllSubText();
        switch (row->kind)
        {
        case Kind::parameter:
            setParameter (row->index, quillon::state::parseReal (text));
            break;
        case Kind::controller:
            ccForParam[static_cast<size_t> (row->index)].store (quillon::state::parseInteger (text), relaxed);
            break;
        case Kind::midiChannel:
            midiChannel.store (quillon::state::parseInteger (text), relaxed);
            break;
        case Kind::guiIndex:
            guiIndex.store (quillon::state::truncateToInt (quillon::state::parseReal (text)), relaxed);
            break;
        }
    }
    stateLoadingThread.store (std::thread::id(), relaxed);
    uiDirty.store (true, relaxed);
}
