# Read by CTest before it runs any test (a TEST_INCLUDE_FILES script): every test inherits an X display
# name that cannot be opened, whatever the caller's DISPLAY says. JUCE connects to $DISPLAY, or to :0
# when it is unset, as soon as its GUI side starts (a module loaded by a headless host, a test painting
# into images), so a test would otherwise open windows on, or wait for a grab on, the user's screen.
# A name without a colon fails at once in Xlib, Wine and JUCE alike. A test that needs windows starts
# an X server of its own (tests/formats/with-xvfb.sh) and sets DISPLAY for its command.
set(ENV{DISPLAY} "no-display")
unset(ENV{WAYLAND_DISPLAY})
unset(ENV{XAUTHORITY})

# Nor does any test see the user's own settings (the editor's remembered zoom): a settings folder that
# can never exist. Tests that need one (with-xvfb.sh) make their own.
set(ENV{XDG_CONFIG_HOME} "/dev/null/quillon-tests-have-no-settings")
