# The framework's modules, compiled once per build folder into one static
# library. The plug-in's shared code, the generators and the host tests all link
# it, so every module source is compiled exactly once.
#
# The module targets are interface libraries that hand their sources to whoever
# links them; linking them privately here keeps those sources in this library.
# What a consumer needs to compile against the same configuration (include
# folders, the module list and the framework's option switches) is re-exported
# below, and the modules' system libraries follow as link-only dependencies.

set(LARKMOOR_JUCE_MODULES
    juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
    juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
    juce_dsp)

# A build configured with LARKMOOR_REUSE_FROM links the framework library of
# that release build instead (the sanitizer pass, which instruments our own
# code only): the modules are then compiled once per run. The library's
# configuration is still worked out here, on a target that is never built.
if(LARKMOOR_REUSE_FROM)
    set(juce_target larkmoor_juce_config)
    add_library(${juce_target} STATIC EXCLUDE_FROM_ALL)
else()
    set(juce_target larkmoor_juce)
    add_library(${juce_target} STATIC)
endif()
target_link_libraries(${juce_target}
    PRIVATE
        juce::juce_audio_utils
        juce::juce_dsp
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS
        juce::pkgconfig_JUCE_IMG_LINUX_DEPS)

# One configuration for everything that links the library. Plug-in hosting is
# compiled in for the host tests; the VST3 wrapper then takes the SDK as headers
# only, as the framework arranges for plug-ins that also host.
set(LARKMOOR_JUCE_OPTIONS
    JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
    JUCE_WEB_BROWSER=0
    JUCE_USE_CURL=1
    JUCE_VST3_CAN_REPLACE_VST2=0
    JUCE_USE_FLAC=0
    JUCE_USE_OGGVORBIS=0
    JUCE_DISPLAY_SPLASH_SCREEN=0
    JUCE_REPORT_APP_USAGE=0
    JUCE_STRICT_REFCOUNTEDPOINTER=1
    JUCE_SILENCE_XCODE_15_LINKER_WARNING=1
    JUCE_PLUGINHOST_VST3=1
    JUCE_PLUGINHOST_LV2=1)
foreach(module IN LISTS LARKMOOR_JUCE_MODULES)
    list(APPEND LARKMOOR_JUCE_OPTIONS JUCE_MODULE_AVAILABLE_${module}=1)
endforeach()
target_compile_definitions(${juce_target} PUBLIC
    ${LARKMOOR_JUCE_OPTIONS}
    $<IF:$<CONFIG:Debug>,DEBUG=1 _DEBUG=1,NDEBUG=1 _NDEBUG=1>)

# Compiled as the plug-in's shared code compiled them before: the product name
# names the Standalone's JACK client, and the Standalone build flag keeps the
# framework's splash window out.
target_compile_definitions(${juce_target} PRIVATE
    JucePlugin_Name="Lark Moor"
    JucePlugin_Build_Standalone=1
    JUCE_STANDALONE_APPLICATION=1)

target_include_directories(${juce_target} INTERFACE $<TARGET_PROPERTY:${juce_target},INCLUDE_DIRECTORIES>)

# The framework's own sources are not ours to warn about.
target_compile_options(${juce_target} PRIVATE -w)

# The sanitizer build instruments our own code only: the framework compiled
# with the sanitizers costs more compile time than everything else together.
# The sanitizers' runtime still checks every allocation, free and memory
# function the framework calls on our buffers.
if(LARKMOOR_SANITIZE)
    target_compile_options(${juce_target} PRIVATE -fno-sanitize=all)
endif()

if(LARKMOOR_REUSE_FROM)
    set(archive "${LARKMOOR_REUSE_FROM}/liblarkmoor_juce.a")
    if(NOT EXISTS "${archive}")
        message(FATAL_ERROR "${archive} not found: build the release build folder first")
    endif()
    add_library(larkmoor_juce INTERFACE)
    target_include_directories(larkmoor_juce INTERFACE $<TARGET_PROPERTY:${juce_target},INCLUDE_DIRECTORIES>)
    target_compile_definitions(larkmoor_juce INTERFACE $<TARGET_PROPERTY:${juce_target},INTERFACE_COMPILE_DEFINITIONS>)
    # The archive, then the system libraries the modules link.
    target_link_libraries(larkmoor_juce INTERFACE "${archive}"
        juce::pkgconfig_JUCE_CURL_LINUX_DEPS juce::pkgconfig_JUCE_IMG_LINUX_DEPS)
    foreach(module IN LISTS LARKMOOR_JUCE_MODULES)
        if(TARGET juce::pkgconfig_${module}_LINUX_DEPS)
            target_link_libraries(larkmoor_juce INTERFACE juce::pkgconfig_${module}_LINUX_DEPS)
        endif()
    endforeach()
    target_link_libraries(larkmoor_juce INTERFACE z rt dl pthread)
endif()
