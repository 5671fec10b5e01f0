# Compile-time helpers for our own targets that include the framework.
#
# The framework's headers are precompiled once per build folder and shared by
# the shared code and the unit tests. A unity build (LARKMOOR_UNITY, the
# release build) also compiles the shared code in batches; without it (the
# sanitizer build) every source file is compiled on its own, so a missing
# include cannot hide in a batch there.

set(LARKMOOR_JUCE_PCH
    <juce_audio_utils/juce_audio_utils.h>
    <juce_dsp/juce_dsp.h>)

# larkmoor_speed_up(<target> [UNITY] [NO_PCH | PCH_FROM <target whose precompiled header to reuse>])
function(larkmoor_speed_up target)
    cmake_parse_arguments(ARG "UNITY;NO_PCH" "PCH_FROM" "" ${ARGN})
    if(ARG_NO_PCH)
    elseif(ARG_PCH_FROM)
        target_precompile_headers(${target} REUSE_FROM ${ARG_PCH_FROM})
    else()
        target_precompile_headers(${target} PRIVATE ${LARKMOOR_JUCE_PCH})
    endif()
    if(ARG_UNITY AND LARKMOOR_UNITY)
        set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
    endif()
endfunction()
