// The editor in a real window, used with the X server's pointer: what the host side receives from a
// knob drag, a slider drag and a mode-button click, and what the window shows afterwards.

#include "RealWindow.h"
#include "Validator.h"

#include <EditorLayout.h>

#include <cmath>
#include <mutex>
#include <vector>

using namespace juce;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int numParameters = 9;
const char* const parameterNames[numParameters] = {"DelayTime", "DelayFeedback", "Mode",   "Balance", "PingPong",
                                                   "HighCut",   "LowCut",        "DryWet", "Gain"};
constexpr int delayFeedback = 1, mode = 2, balance = 3;

struct HostEvent
{
    enum Kind
    {
        beginGesture,
        valueChange,
        endGesture
    };

    Kind kind;
    int parameter; // the plug-in's numbering; -1 for a host parameter that is not one of the nine
    float value;
};

String describe (const std::vector<HostEvent>& events)
{
    StringArray parts;

    for (const auto& e : events)
    {
        const auto name = e.parameter >= 0 ? String (parameterNames[e.parameter]) : String ("other");
        parts.add (e.kind == HostEvent::beginGesture ? "begin " + name
                   : e.kind == HostEvent::endGesture ? "end " + name
                                                     : name + "=" + String (e.value, 4));
    }

    return parts.isEmpty() ? String ("nothing") : parts.joinIntoString (", ");
}

// What the host side of JUCE's hosting classes hears from the plug-in: value changes and gesture
// begin/end, per parameter. The plug-in may report from any thread.
class HostEventRecorder : private AudioProcessorParameter::Listener
{
public:
    explicit HostEventRecorder (AudioPluginInstance& instanceToUse) : instance (instanceToUse)
    {
        for (auto* p : instance.getParameters())
        {
            // By name: an LV2 plug-in's parameters come in no particular order.
            ours.push_back (StringArray (parameterNames, numParameters).indexOf (p->getName (1024)));
            p->addListener (this);
        }
    }

    ~HostEventRecorder() override
    {
        for (auto* p : instance.getParameters())
            p->removeListener (this);
    }

    std::vector<HostEvent> take()
    {
        std::lock_guard<std::mutex> lock (mutex);
        return std::exchange (events, {});
    }

    AudioProcessorParameter* find (int parameter) const
    {
        for (size_t i = 0; i < ours.size(); ++i)
            if (ours[i] == parameter)
                return instance.getParameters()[(int)i];

        return nullptr;
    }

private:
    void add (int hostIndex, HostEvent::Kind kind, float value)
    {
        std::lock_guard<std::mutex> lock (mutex);
        const auto parameter = isPositiveAndBelow (hostIndex, (int)ours.size()) ? ours[(size_t)hostIndex] : -1;
        events.push_back ({kind, parameter, value});
    }

    void parameterValueChanged (int hostIndex, float value) override { add (hostIndex, HostEvent::valueChange, value); }

    void parameterGestureChanged (int hostIndex, bool starting) override
    {
        add (hostIndex, starting ? HostEvent::beginGesture : HostEvent::endGesture, 0.0f);
    }

    AudioPluginInstance& instance;
    std::vector<int> ours;
    std::mutex mutex;
    std::vector<HostEvent> events;
};

// A whole drag as a host must see it: one begin, at least one value, one end, all for `parameter`,
// every value on the control's grid of `steps` per unit, rising. Without gestures (JUCE 7's LV2
// wrapper has none to send: LV2 has no plug-in-to-host gesture for parameters) the values alone.
bool isOneDrag (const std::vector<HostEvent>& events, int parameter, int steps, bool withGestures, String& problem)
{
    const size_t bracket = withGestures ? 1 : 0;

    if (events.size() < 1 + 2 * bracket)
        return (problem = "too few events"), false;

    if (withGestures && (events.front().kind != HostEvent::beginGesture || events.back().kind != HostEvent::endGesture))
        return (problem = "not bracketed by begin and end"), false;

    float previous = -1.0f;

    for (size_t i = 0; i < events.size(); ++i)
    {
        const auto& e = events[i];

        if (e.parameter != parameter)
            return (problem = "an event for another parameter"), false;

        if (i < bracket || i + bracket >= events.size())
            continue;

        if (e.kind != HostEvent::valueChange)
            return (problem = "a gesture event where a value belongs"), false;

        const auto onGrid = std::abs (e.value * (float)steps - std::round (e.value * (float)steps)) < 1.0e-3f;

        if (!onGrid)
            return (problem = "value " + String (e.value, 6) + " is not a multiple of 1/" + String (steps)), false;

        if (e.value <= previous)
            return (problem = "values do not rise"), false;

        previous = e.value;
    }

    return true;
}

float lastValue (const std::vector<HostEvent>& events)
{
    for (auto e = events.rbegin(); e != events.rend(); ++e)
        if (e->kind == HostEvent::valueChange)
            return e->value;

    return -1.0f;
}

Point<int> centreOf (const EditorLayout::Bounds& b)
{
    return {b.x + b.w / 2, b.y + b.h / 2};
}
} // namespace

void Validator::checkEditorControls()
{
    auto instance = create ("editor controls");

    if (instance == nullptr)
        return;

    instance->prepareToPlay (sampleRate, blockSize);
    HostEventRecorder recorder (*instance);

    // The host keeps processing while the window is used, as a real one does.
    AudioBuffer<float> audio (2, blockSize);
    MidiBuffer midi;
    const auto process = [&]
    {
        audio.clear();
        midi.clear();
        instance->processBlock (audio, midi);
    };

    std::unique_ptr<AudioProcessorEditor> editor (instance->createEditorIfNeeded());
    expect (editor != nullptr, "editor controls: the editor opens");

    if (editor == nullptr)
        return;

    editor->setOpaque (true);
    editor->addToDesktop (ComponentPeer::windowHasTitleBar);
    editor->setTopLeftPosition (20, 20);
    editor->setVisible (true);

    RealWindow window (*editor, process);
    window.wait (500);

    expect (editor->getWidth() == EditorLayout::editorWidth && editor->getHeight() == EditorLayout::editorHeight,
            "the editor is 620 x 305", String (editor->getWidth()) + " x " + String (editor->getHeight()));
    expect (window.isValid(), "the editor has a window of its own");
    recorder.take();

    // JUCE 7's LV2 wrapper passes values on but no gestures.
    const auto withGestures = plugin.getFormatName() != "LV2";
    const String dragShape = withGestures ? "begin, rising values" : "rising values (no gestures in LV2)";

    // Feedback knob: 40 pixels up from its centre.
    {
        const auto start = centreOf (EditorLayout::sliderDelayFeedback);
        expect (window.drag (start.x, start.y, 0, -40, 8), "xdotool drags the feedback knob");
        window.wait (200);
        const auto events = recorder.take();
        String problem;
        expect (isOneDrag (events, delayFeedback, 110, withGestures, problem),
                "feedback knob drag: " + dragShape + " in 1/110 steps, for DelayFeedback only",
                (problem.isEmpty() ? String() : problem + ": ") + describe (events));

        if (auto* p = recorder.find (delayFeedback))
            expect (std::abs (p->getValue() - lastValue (events)) < 1.0e-6f,
                    "the host's DelayFeedback is the last value sent", String (p->getValue()));
    }

    // Balance slider: from its thumb at 50 % a quarter of the travel to the right, which is 75 %.
    {
        const auto track = EditorLayout::horizontalTrack (EditorLayout::sliderBalance);
        const auto travel = track.x1 - track.x0;
        const auto startX = roundToInt (track.x0 + travel * 0.5f);
        const auto endX = roundToInt (track.x0 + travel * 0.75f);
        expect (window.drag (startX, roundToInt (track.y0), endX - startX, 0, 6), "xdotool drags the balance slider");
        window.wait (200);
        const auto events = recorder.take();
        String problem;
        expect (isOneDrag (events, balance, 100, withGestures, problem),
                "balance slider drag: " + dragShape + " in 1/100 steps, for Balance only",
                (problem.isEmpty() ? String() : problem + ": ") + describe (events));
        const auto last = lastValue (events);
        expect (std::abs (last - 0.75f) <= 0.0101f, "the balance drag ends at 75 %", String (last));
    }

    // Mode buttons: Medium (the default mode) lit; clicking Long sends Mode 0.66 and no gesture, and
    // one refresh tick later only Long is lit.
    {
        const auto before = window.capture();
        expect (before.isValid(), "screenshot of the window");

        if (before.isValid())
            expect (RealWindow::litModeButtons (before) == "Medium", "a new editor lights Medium only",
                    RealWindow::litModeButtons (before));

        const auto long_ = centreOf (EditorLayout::buttonModeLong);
        expect (window.click (long_.x, long_.y), "xdotool clicks Long");
        window.wait (120);
        const auto events = recorder.take();
        int modeValues = 0, gestures = 0, others = 0;
        float modeValue = -1.0f;

        for (const auto& e : events)
        {
            if (e.kind != HostEvent::valueChange)
                ++gestures;
            else if (e.parameter == mode)
                ++modeValues, modeValue = e.value;
            else if (e.parameter != 0) // the Mode law re-applies DelayTime and may report it
                ++others;
        }

        expect (modeValues == 1 && std::abs (modeValue - 0.66f) < 1.0e-6f && gestures == 0 && others == 0,
                "clicking Long sends Mode 0.66 once, without a gesture", describe (events));

        const auto after = window.capture();
        expect (after.isValid() && RealWindow::litModeButtons (after) == "Long",
                "one refresh tick later only Long is lit",
                after.isValid() ? RealWindow::litModeButtons (after) : String ("no screenshot"));
    }

    // Clicking the lit button sends nothing and leaves it lit.
    {
        const auto long_ = centreOf (EditorLayout::buttonModeLong);
        expect (window.click (long_.x, long_.y), "xdotool clicks Long again");
        window.wait (120);
        const auto events = recorder.take();
        expect (events.empty(), "clicking the lit Long sends nothing", describe (events));
        const auto shot = window.capture();
        expect (shot.isValid() && RealWindow::litModeButtons (shot) == "Long", "Long stays lit",
                shot.isValid() ? RealWindow::litModeButtons (shot) : String ("no screenshot"));
    }

    editor.reset();
    window.wait (100);
    instance->releaseResources();
}
