#pragma once

#include <juce_core/juce_core.h>

// The editor's zoom, remembered per user across windows, projects and hosts: a JUCE PropertiesFile
// "Quillon.settings" in the folder "Quillon" of the user's settings folder ($XDG_CONFIG_HOME or
// ~/.config on Linux, %APPDATA% on Windows, ~/Library/Application Support on macOS). It is not part
// of the plug-in's saved state. Message thread.
namespace ZoomSettings
{
// The settings file for the current user.
juce::File defaultFile();

// The remembered zoom in percent: 100 when the file is missing, unreadable, or holds anything but
// one of the zoom steps.
int read (const juce::File& = defaultFile());

// Remembers a zoom step (anything else is not written). The file is written whole, so a damaged one
// is replaced. False when it could not be written.
bool write (int percent, const juce::File& = defaultFile());

bool isZoomStep (int percent) noexcept;
} // namespace ZoomSettings
