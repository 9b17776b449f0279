#pragma once

#include "HostedPlugin.h"

// Runs the host-facing checks on one built format (and, when a peer format is given, the exchange
// of saved states between the two) and prints one line per check. Message thread only.
class Validator
{
public:
    Validator (HostedPlugin& plugin, HostedPlugin* peer);

    // Returns the number of failed checks.
    int run();

private:
    void checkIdentity();
    void checkParameters();
    void checkProcessing();
    void checkBypass();
    void checkState();
    void checkStateExchange();
    void checkMidiLearn();
    void checkEditor();
    void checkEditorControls(); // EditorControls.cpp: under X, driven by xdotool

    void expect (bool condition, const juce::String& check, const juce::String& detail = {});
    void note (const juce::String& text);
    std::unique_ptr<juce::AudioPluginInstance> create (const juce::String& check);

    HostedPlugin& plugin;
    HostedPlugin* peer;
    int failures = 0;
};
