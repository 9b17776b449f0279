# Product identity, read by the plug-in formats, the Windows version resource and the code.
set(QUILLON_VERSION "1.1.0")
set(QUILLON_PRODUCT_NAME "Quillon")
set(QUILLON_DESCRIPTION "MF - Quillon")
set(QUILLON_COMPANY_NAME "Marrowfield")
set(QUILLON_MANUFACTURER_CODE "Mrfd")
set(QUILLON_PLUGIN_CODE "MfQl")
set(QUILLON_WEBSITE "https://www.marrowfield.example" CACHE STRING "The maker's web address (about link, LV2 URI base)")
set(QUILLON_LV2_URI "${QUILLON_WEBSITE}/plugins/quillon" CACHE STRING "Stable LV2 URI of the plug-in")

# What every plug-in format shows hosts.
set(QUILLON_IS_SYNTH FALSE)                      # an effect
set(QUILLON_WANTS_MIDI_INPUT TRUE)               # MIDI learn listens to control changes
set(QUILLON_PRODUCES_MIDI_OUTPUT FALSE)
# (inputs, outputs), in the order hosts are offered them: stereo, mono in and stereo out, mono.
set(QUILLON_CHANNEL_CONFIGURATIONS "{2,2},{1,2},{1,1}")
set(QUILLON_VST3_CATEGORIES Fx Delay)            # "Fx|Delay"
set(QUILLON_VST2_CATEGORY kPlugCategEffect)
set(QUILLON_LV2_CLASS "lv2:DelayPlugin")
set(QUILLON_AAX_IDENTIFIER "com.${QUILLON_COMPANY_NAME}.${QUILLON_PRODUCT_NAME}")
set(QUILLON_AAX_CATEGORY ePlugInCategory_Delay)  # 16

# The version as numbers: the version code 0x10100 for 1.1.0, and the decimal VST2 version, which reads
# the version code's bytes as digits (thousands, hundreds, tens, units): 1.1.0 gives 110.
string(REPLACE "." ";" _quillon_version_parts "${QUILLON_VERSION}")
list(GET _quillon_version_parts 0 _quillon_major)
list(GET _quillon_version_parts 1 _quillon_minor)
list(GET _quillon_version_parts 2 _quillon_patch)
math(EXPR QUILLON_VERSION_CODE "(${_quillon_major} << 16) | (${_quillon_minor} << 8) | ${_quillon_patch}"
     OUTPUT_FORMAT HEXADECIMAL)
math(EXPR QUILLON_VST2_VERSION "${_quillon_major} * 100 + ${_quillon_minor} * 10 + ${_quillon_patch}")
