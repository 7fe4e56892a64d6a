# Shared compile settings for every target of the project.
add_library(ovreta_warnings INTERFACE)
target_compile_options(ovreta_warnings INTERFACE -Wall -Wextra)
# Qt: no implicit casts from const char* to QString kept silent, pointer-to-member connect only.
target_compile_definitions(ovreta_warnings INTERFACE QT_NO_SIGNALS_SLOTS_KEYWORDS QT_NO_URL_CAST_FROM_STRING)
