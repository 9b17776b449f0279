/*
 * Stores one zoom percentage in an XML settings file and reads it back. Both directions go through
 * isZoomStep(), so read() returns either a listed step or the minimum zoom, and write() refuses
 * other values before touching the disk.
 */
#include "ZoomSettings.h"

#include "EditorScale.h"

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cstdlib>

namespace ZoomSettings
{
namespace
{
const char* const zoomKey = "editorZoomPercent";

juce::PropertiesFile::Options optionsFor()
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Quillon";
    options.filenameSuffix = ".settings";
    options.folderName = "Quillon";
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    options.millisecondsBeforeSaving = -1; // written when asked, never from a timer
    return options;
}
} // namespace

juce::File defaultFile()
{
    // An empty or relative XDG_CONFIG_HOME fails the absolute path test and leaves this folder in
    // use.
    auto folder = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
#if JUCE_LINUX || JUCE_BSD
    // The XDG base directory: JUCE itself only reads it from ~/.config/user-dirs.dirs.
    if (const auto* xdg = std::getenv ("XDG_CONFIG_HOME"); xdg != nullptr && juce::File::isAbsolutePath (xdg))
        folder = juce::File (xdg);
#endif
    return folder.getChildFile ("Quillon").getChildFile ("Quillon.settings");
}

bool isZoomStep (int percent) noexcept
{
    const auto& steps = EditorScale::zoomSteps;
    return std::find (steps.begin(), steps.end(), percent) != steps.end();
}

int read (const juce::File& file)
{
    if (!file.existsAsFile())
        return EditorScale::minimumZoom;

    juce::PropertiesFile settings (file, optionsFor());
    if (!settings.isValidFile())
        return EditorScale::minimumZoom;

    const auto text = settings.getValue (zoomKey).trim();
    // Checked as text because getIntValue() would accept the leading digits of "12a" as 12. The
    // length limit rules out overflow, and also rejects "0100".
    if (text.isEmpty() || !text.containsOnly ("0123456789") || text.length() > 3)
        return EditorScale::minimumZoom;

    const auto percent = text.getIntValue();
    return isZoomStep (percent) ? percent : EditorScale::minimumZoom;
}

bool write (int percent, const juce::File& file)
{
    if (!isZoomStep (percent))
        return false;

    // A file that is not a settings document is replaced, not merged with.
    if (file.existsAsFile())
    {
        // Scoped so that this object is gone before the file is opened again below. Entries under
        // other keys in a valid file are loaded there and kept.
        juce::PropertiesFile existing (file, optionsFor());
        if (!existing.isValidFile())
            file.deleteFile();
    }

    if (!file.getParentDirectory().createDirectory())
        return false;

    juce::PropertiesFile settings (file, optionsFor());
    settings.setValue (zoomKey, percent);
    // Saving also reports success when the value was unchanged and nothing needed writing, so the
    // file's presence is checked as well.
    return settings.saveIfNeeded() && settings.getFile().existsAsFile();
}
} // namespace ZoomSettings
