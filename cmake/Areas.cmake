# The shared code, one library per area of src/. Each area is compiled with
# only the folders it may include on its include path, so an include across a
# forbidden arrow fails to build:
#   dsp      sees dsp                      (the engines are pure signal processing)
#   presets  sees presets, core, dsp       (no screen)
#   core     sees core, presets, dsp       (the editor is created in ui/editor)
#   ui       sees ui, core, presets, dsp
# Every area sees the framework. The areas' objects all go into the plug-in's
# shared-code target, which the formats, the tests and the tools link.

set(LARKMOOR_AREA_ROOTS "${CMAKE_BINARY_DIR}/area-roots")

# <roots>/<area>/<area> points at src/<area>, so "<area>/..." resolves there
# and nowhere else.
foreach(area dsp core presets ui)
    file(MAKE_DIRECTORY "${LARKMOOR_AREA_ROOTS}/${area}")
    file(CREATE_LINK "${CMAKE_SOURCE_DIR}/src/${area}" "${LARKMOOR_AREA_ROOTS}/${area}/${area}" SYMBOLIC)
endforeach()

# larkmoor_add_area(<area> SEES <area>...)
function(larkmoor_add_area area)
    cmake_parse_arguments(ARG "" "" "SEES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS
        "${CMAKE_SOURCE_DIR}/src/${area}/*.cpp"
        "${CMAKE_SOURCE_DIR}/src/${area}/*.h")
    add_library(larkmoor_${area} OBJECT ${sources})
    foreach(seen IN ITEMS ${area} ${ARG_SEES})
        target_include_directories(larkmoor_${area} PRIVATE "${LARKMOOR_AREA_ROOTS}/${seen}")
    endforeach()
    target_link_libraries(larkmoor_${area} PUBLIC larkmoor_juce juce::juce_recommended_warning_flags)
    # Compiled as the plug-in's shared code, with its definitions.
    target_compile_definitions(larkmoor_${area} PRIVATE "$<TARGET_PROPERTY:Larkmoor,COMPILE_DEFINITIONS>")
    target_link_libraries(Larkmoor PRIVATE larkmoor_${area})
endfunction()

larkmoor_add_area(dsp)
larkmoor_add_area(presets SEES core dsp)
larkmoor_add_area(core SEES presets dsp)
larkmoor_add_area(ui SEES core presets dsp)

# The framework's headers are precompiled once, by the core area; the other
# areas that include the framework heavily reuse them.
larkmoor_speed_up(larkmoor_core UNITY)
larkmoor_speed_up(larkmoor_presets UNITY PCH_FROM larkmoor_core)
larkmoor_speed_up(larkmoor_ui UNITY PCH_FROM larkmoor_core)
larkmoor_speed_up(larkmoor_dsp UNITY NO_PCH)

# The areas that read embedded resources.
target_link_libraries(larkmoor_core PRIVATE LarkmoorBinaryData)
target_link_libraries(larkmoor_ui PRIVATE LarkmoorBinaryData)
