# Product identity, read by the plug-in formats, the Windows version resource and the code.
set(QUILLON_VERSION "1.1.0")
set(QUILLON_PRODUCT_NAME "Quillon")
set(QUILLON_DESCRIPTION "MF - Quillon")
set(QUILLON_COMPANY_NAME "Marrowfield")
set(QUILLON_MANUFACTURER_CODE "Mrfd")
set(QUILLON_PLUGIN_CODE "MfQl")
set(QUILLON_WEBSITE "https://www.marrowfield.example" CACHE STRING "The maker's web address (about link, LV2 URI base)")
set(QUILLON_LV2_URI "${QUILLON_WEBSITE}/plugins/quillon" CACHE STRING "Stable LV2 URI of the plug-in")
