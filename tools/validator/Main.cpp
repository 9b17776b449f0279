// quillon_validator: loads a built Quillon plug-in through JUCE's hosting classes, as a host would,
// and checks what hosts see of it (identity, parameters, processing, bypass, state, MIDI learn,
// editor). Prints one line per check; the exit code is the number of failures (at most 100).
//
//   quillon_validator FORMAT LOCATION [PEER_FORMAT PEER_LOCATION]
//   quillon_validator presets FORMAT LOCATION PRESET_DIR REFERENCE_DIR INPUT.wav
//   quillon_validator refuse-preset FORMAT LOCATION FILE REASON
//
// FORMAT is VST3, LV2 or VST; LOCATION is the .vst3 bundle, the .lv2 bundle folder or the VST2
// module. With a peer, states are also exchanged between the two formats. The preset runs are
// described in PresetChecks.h.
//
//   quillon_validator --scaled-editor SCALE FORMAT LOCATION SCREENSHOT.png
//
// opens the editor only, at the host scale SCALE (ScaledEditor.cpp).

#include "HostedPlugin.h"
#include "PresetChecks.h"
#include "Validator.h"
#include "XErrors.h"

#include <iostream>

int runScaledEditor (float scale, HostedPlugin&, const juce::File& screenshot);

namespace
{
// argv: program, "presets" or "refuse-preset", FORMAT, LOCATION, then that mode's arguments (checked by main).
int runPresetChecks (char* argv[])
{
    const juce::String mode (argv[1]);
    HostedPlugin plugin (argv[2], argv[3], QUILLON_LV2_URI);
    if (!plugin.isLoaded())
    {
        std::cout << "FAIL " << plugin.getFormatName() << ": loading: " << plugin.getError() << std::endl;
        return 100;
    }
    const auto failures = mode == "presets" ? presetchecks::checkAll (plugin, juce::File (argv[4]),
                                                                      juce::File (argv[5]), juce::File (argv[6]))
                                            : presetchecks::checkRefused (plugin, juce::File (argv[4]), argv[5]);
    return juce::jmin (failures, 100);
}
} // namespace

int main (int argc, char* argv[])
{
    if (argc == 6 && juce::String (argv[1]) == "--scaled-editor")
    {
        juce::ScopedJuceInitialiser_GUI juce;
        ignoreXErrors();
        HostedPlugin plugin (argv[3], argv[4], QUILLON_LV2_URI);
        if (!plugin.isLoaded())
        {
            std::cout << "FAIL loading: " << plugin.getError() << std::endl;
            return 100;
        }
        const auto failures = runScaledEditor (juce::String (argv[2]).getFloatValue(), plugin,
                                               juce::File::getCurrentWorkingDirectory().getChildFile (argv[5]));
        std::cout << failures << " check(s) failed" << std::endl;
        return juce::jmin (failures, 100);
    }

    const juce::String mode (argc > 1 ? argv[1] : "");
    const bool presetRun = (mode == "presets" && argc == 7) || (mode == "refuse-preset" && argc == 6);
    if (!presetRun && argc != 3 && argc != 5)
    {
        std::cerr << "usage: " << argv[0] << " FORMAT LOCATION [PEER_FORMAT PEER_LOCATION]\n"
                  << "       " << argv[0] << " presets FORMAT LOCATION PRESET_DIR REFERENCE_DIR INPUT.wav\n"
                  << "       " << argv[0] << " refuse-preset FORMAT LOCATION FILE REASON\n"
                  << "       " << argv[0] << " --scaled-editor SCALE FORMAT LOCATION SCREENSHOT.png\n";
        return 100;
    }

    juce::ScopedJuceInitialiser_GUI juce;
    ignoreXErrors();

    if (presetRun)
        return runPresetChecks (argv);

    HostedPlugin plugin (argv[1], argv[2], QUILLON_LV2_URI);
    std::unique_ptr<HostedPlugin> peer;

    if (argc == 5)
        peer = std::make_unique<HostedPlugin> (argv[3], argv[4], QUILLON_LV2_URI);

    for (auto* p : {&plugin, peer.get()})
    {
        if (p != nullptr && !p->isLoaded())
        {
            std::cout << "FAIL " << p->getFormatName() << ": loading: " << p->getError() << std::endl;
            return 100;
        }
    }

    const auto failures = Validator (plugin, peer.get()).run();
    std::cout << failures << " check(s) failed" << std::endl;
    return juce::jmin (failures, 100);
}
