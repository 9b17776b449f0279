#pragma once

// Keeps X errors from ending the process: neither JUCE in a console program nor the plug-ins'
// copies of JUCE install an X error handler, and Xlib's default one exits on the first error, such
// as a window-manager hint that Xvfb, having no window manager, does not know.
void ignoreXErrors();
