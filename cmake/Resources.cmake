# Embedded resources, in two tables:
#   BinaryData  - the Inter typeface (Regular and Bold, copied from Debian's
#                 fonts-inter; licence in resources/fonts/OFL.txt), the engine
#                 housing's three images (drawn by larkmoor_housingart, kept as
#                 stacks of PNG bands) and the eight texture recordings
#                 (synthesised by larkmoor_texturegen).
#   FactoryData - the 300 whole-plugin factory presets (set on a real processor
#                 by larkmoor_factorybank from the readable lists in
#                 resources/factory) and the 16 category pictures (drawn by
#                 larkmoor_categoryart). Both generators link the shared code,
#                 so their output lives in a table of its own, reached through
#                 lm::findFactoryResource in LarkmoorFactoryBank, which the
#                 plug-in formats, the tests and the benchmark link; the
#                 generators link a stub of that function instead.
#
# A build configured with LARKMOOR_REUSE_FROM=<release build folder> embeds
# that build's generated files and builds no generator (the sanitizer pass).

include(cmake/EmbedResources.cmake)

if(LARKMOOR_REUSE_FROM)
    set(LARKMOOR_GENERATED_DIR "${LARKMOOR_REUSE_FROM}/generated")
else()
    set(LARKMOOR_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
endif()

set(LARKMOOR_FONT_DIR "${LARKMOOR_GENERATED_DIR}/fonts")
set(LARKMOOR_FONTS "${LARKMOOR_FONT_DIR}/InterRegular.otf" "${LARKMOOR_FONT_DIR}/InterBold.otf")

set(LARKMOOR_HOUSING_DIR "${LARKMOOR_GENERATED_DIR}/housing")
set(LARKMOOR_HOUSING_IMAGES)
foreach(name HousingHaze HousingGrain HousingRim)
    list(APPEND LARKMOOR_HOUSING_IMAGES "${LARKMOOR_HOUSING_DIR}/${name}.bands")
endforeach()

set(LARKMOOR_TEXTURE_DIR "${LARKMOOR_GENERATED_DIR}/textures")
set(LARKMOOR_TEXTURE_WAVS)
foreach(name Solar_Wind Dead_Signal Cavern Broken_Signal Fallout Rain Thunder Artifact)
    list(APPEND LARKMOOR_TEXTURE_WAVS "${LARKMOOR_TEXTURE_DIR}/${name}.wav")
endforeach()

set(LARKMOOR_FACTORY_DIR "${LARKMOOR_GENERATED_DIR}/factory")
set(LARKMOOR_FACTORY_BANK "${LARKMOOR_FACTORY_DIR}/FactoryPresets.gz")
set(LARKMOOR_CATEGORY_PICTURES)
foreach(name Echo Tape_Echo Reverb Ambient Modulation Pitch Harmonizer Drive Rhythmic
             Guitar Vocals Drums Synths Keys Bass User)
    list(APPEND LARKMOOR_CATEGORY_PICTURES "${LARKMOOR_FACTORY_DIR}/pictures/${name}.png")
endforeach()

if(LARKMOOR_REUSE_FROM)
    foreach(file IN LISTS LARKMOOR_FONTS LARKMOOR_HOUSING_IMAGES LARKMOOR_TEXTURE_WAVS
                          LARKMOOR_FACTORY_BANK LARKMOOR_CATEGORY_PICTURES)
        if(NOT EXISTS "${file}")
            message(FATAL_ERROR "${file} not found: build the release build folder first")
        endif()
    endforeach()
else()
    include(cmake/ResourceGenerators.cmake)
endif()

larkmoor_add_resources(LarkmoorBinaryData NAMESPACE BinaryData HEADER BinaryData.h
    FILES ${LARKMOOR_TEXTURE_WAVS} ${LARKMOOR_FONTS} ${LARKMOOR_HOUSING_IMAGES})
larkmoor_add_resources(LarkmoorFactoryData NAMESPACE FactoryData HEADER FactoryData.h
    FILES ${LARKMOOR_FACTORY_BANK} ${LARKMOOR_CATEGORY_PICTURES})

target_link_libraries(Larkmoor PRIVATE LarkmoorBinaryData)

add_library(LarkmoorFactoryBank STATIC "${CMAKE_SOURCE_DIR}/tools/factorybank/FactoryResource.cpp")
target_include_directories(LarkmoorFactoryBank PRIVATE "${CMAKE_SOURCE_DIR}/src")
target_link_libraries(LarkmoorFactoryBank PRIVATE LarkmoorFactoryData)

foreach(wrapper Larkmoor_VST3 Larkmoor_LV2 Larkmoor_Standalone)
    if(TARGET ${wrapper})
        target_link_libraries(${wrapper} PRIVATE LarkmoorFactoryBank)
    endif()
endforeach()
