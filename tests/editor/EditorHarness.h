#pragma once

#include "VovadarIzadAudioProcessor.h"
#include "VovadarIzadAudioProcessorEditor.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

// What the editor tests share: a prepared processor, a recorder standing where a format wrapper
// stands, and a mouse that drives the editor's window the way a pointer does.
namespace editor_testing
{
inline std::unique_ptr<VovadarIzadAudioProcessor> makeProcessor()
{
    auto p = std::make_unique<VovadarIzadAudioProcessor>();
    p->setRateAndBufferSizeDetails (48000.0, 512);
    p->prepareToPlay (48000.0, 512);
    return p;
}

struct HostEvent
{
    enum Kind
    {
        value,
        begin,
        end
    };

    Kind kind;
    int index;
    float v;

    bool operator== (const HostEvent& o) const { return kind == o.kind && index == o.index && v == o.v; }
};

// Hears the processor the two ways JUCE's wrappers do: as a processor listener (VST2, VST3, LV2)
// and as a listener of each parameter object.
class HostRecorder : public juce::AudioProcessorListener, public juce::AudioProcessorParameter::Listener
{
public:
    explicit HostRecorder (juce::AudioProcessor& p) : processor (p)
    {
        processor.addListener (this);
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }

    ~HostRecorder() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
        processor.removeListener (this);
    }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float v) override
    {
        wrapperEvents.push_back ({HostEvent::value, index, v});
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        wrapperEvents.push_back ({HostEvent::begin, index, 0.0f});
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        wrapperEvents.push_back ({HostEvent::end, index, 0.0f});
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    void parameterValueChanged (int index, float v) override
    {
        parameterEvents.push_back ({HostEvent::value, index, v});
    }
    void parameterGestureChanged (int index, bool starting) override
    {
        parameterEvents.push_back ({starting ? HostEvent::begin : HostEvent::end, index, 0.0f});
    }

    void clear()
    {
        wrapperEvents.clear();
        parameterEvents.clear();
    }

    std::vector<HostEvent> wrapperEvents, parameterEvents;

private:
    juce::AudioProcessor& processor;
};

// Mouse events delivered to a window's peer, as the windowing system delivers them. The real pointer
// is moved along, because JUCE asks the system where the pointer is when it decides whether a button
// release happened over the button.
class Mouse
{
public:
    explicit Mouse (juce::Component& w) : window (w) {}

    juce::Point<float> centreOf (juce::Component& c) const
    {
        return window.getLocalPoint (&c, c.getLocalBounds().getCentre()).toFloat();
    }

    void moveTo (juce::Point<float> p) { send (p, {}, 30); }
    void press (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier, 30); }
    void dragTo (juce::Point<float> p) { send (p, juce::ModifierKeys::leftButtonModifier, 30); }
    void release (juce::Point<float> p) { send (p, {}, 30); }

    // Clicks far enough apart in time never count as a double click.
    void click (juce::Point<float> p)
    {
        send (p, {}, 1000);
        press (p);
        release (p);
    }
    void click (juce::Component& c) { click (centreOf (c)); }

    void doubleClick (juce::Point<float> p)
    {
        click (p);
        press (p);
        release (p);
    }

    void drag (juce::Point<float> from, juce::Point<float> to, int steps)
    {
        send (from, {}, 1000);
        press (from);
        for (int i = 1; i <= steps; ++i)
            dragTo (from + (to - from) * (static_cast<float> (i) / static_cast<float> (steps)));
        release (to);
    }

private:
    void send (juce::Point<float> p, juce::ModifierKeys mods, int millisecondsLater)
    {
        time += millisecondsLater;
        juce::Desktop::setMousePosition (window.localPointToGlobal (p).roundToInt());
        window.getPeer()->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, p, mods,
                                            juce::MouseInputSource::defaultPressure,
                                            juce::MouseInputSource::defaultOrientation, time);
    }

    juce::Component& window;
    juce::int64 time = juce::Time::currentTimeMillis();
};

// Runs the message loop (timers, asynchronous notifications, window events) for a while.
inline void runMessageLoop (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

inline void showOnDesktop (juce::Component& c)
{
    c.setTopLeftPosition (0, 0);
    c.setVisible (true);
    // A plain window: without a title bar JUCE names window-manager atoms that a bare X server
    // does not have.
    c.addToDesktop (juce::ComponentPeer::windowHasTitleBar);
    runMessageLoop (60);
}
} // namespace editor_testing
