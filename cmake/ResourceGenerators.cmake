# The generators behind the two resource tables and the commands that run them.

find_file(LARKMOOR_INTER_REGULAR Inter-Regular.otf PATHS /usr/share/fonts/opentype/inter NO_DEFAULT_PATH)
find_file(LARKMOOR_INTER_BOLD Inter-Bold.otf PATHS /usr/share/fonts/opentype/inter NO_DEFAULT_PATH)
if(NOT LARKMOOR_INTER_REGULAR OR NOT LARKMOOR_INTER_BOLD)
    message(FATAL_ERROR "Inter-Regular.otf and Inter-Bold.otf not found: install Debian's fonts-inter (scripts/deps.sh)")
endif()
configure_file("${LARKMOOR_INTER_REGULAR}" "${LARKMOOR_FONT_DIR}/InterRegular.otf" COPYONLY)
configure_file("${LARKMOOR_INTER_BOLD}" "${LARKMOOR_FONT_DIR}/InterBold.otf" COPYONLY)

# The housing images: a small tool on the framework's graphics.
add_executable(larkmoor_housingart
    "${CMAKE_SOURCE_DIR}/tools/housingart/Main.cpp"
    "${CMAKE_SOURCE_DIR}/tools/housingart/HousingArt.cpp")
target_link_libraries(larkmoor_housingart PRIVATE larkmoor_juce)
add_custom_command(OUTPUT ${LARKMOOR_HOUSING_IMAGES}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${LARKMOOR_HOUSING_DIR}"
    COMMAND larkmoor_housingart "${LARKMOOR_HOUSING_DIR}"
    DEPENDS larkmoor_housingart
    COMMENT "Drawing the engine housing images"
    VERBATIM)

# The texture recordings: a plain host tool, optimised even in debug builds so
# generating stays a matter of a second or two.
add_executable(larkmoor_texturegen
    "${CMAKE_SOURCE_DIR}/tools/texturegen/Main.cpp"
    "${CMAKE_SOURCE_DIR}/tools/texturegen/TexturesNature.cpp"
    "${CMAKE_SOURCE_DIR}/tools/texturegen/TexturesSignal.cpp"
    "${CMAKE_SOURCE_DIR}/tools/texturegen/WavWriter.cpp")
target_compile_options(larkmoor_texturegen PRIVATE -O2)
add_custom_command(OUTPUT ${LARKMOOR_TEXTURE_WAVS}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${LARKMOOR_TEXTURE_DIR}"
    COMMAND larkmoor_texturegen "${LARKMOOR_TEXTURE_DIR}"
    DEPENDS larkmoor_texturegen
    COMMENT "Synthesising the texture samples"
    VERBATIM)

# The factory bank and the category pictures: generators on the shared code.
add_library(LarkmoorFactoryStub STATIC "${CMAKE_SOURCE_DIR}/tools/factorybank/FactoryResourceStub.cpp")
target_include_directories(LarkmoorFactoryStub PRIVATE "${CMAKE_SOURCE_DIR}/src")

foreach(tool factorybank categoryart)
    file(GLOB LARKMOOR_${tool}_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tools/${tool}/*.cpp")
    list(FILTER LARKMOOR_${tool}_SOURCES EXCLUDE REGEX "FactoryResource(Stub)?\\.cpp$")
    add_executable(larkmoor_${tool} ${LARKMOOR_${tool}_SOURCES})
    target_compile_definitions(larkmoor_${tool} PRIVATE "$<TARGET_PROPERTY:Larkmoor,COMPILE_DEFINITIONS>")
    target_link_libraries(larkmoor_${tool} PRIVATE Larkmoor LarkmoorFactoryStub)
endforeach()

file(GLOB LARKMOOR_FACTORY_LISTS CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/resources/factory/*.txt")

# The processor the generator builds looks at the user's documents: it runs with
# HOME inside the build tree and never touches the builder's own library.
add_custom_command(OUTPUT "${LARKMOOR_FACTORY_BANK}" "${LARKMOOR_FACTORY_DIR}/FactoryPresets.txt"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${LARKMOOR_FACTORY_DIR}"
    COMMAND "${CMAKE_COMMAND}" -E env --unset=XDG_CONFIG_HOME "HOME=${LARKMOOR_FACTORY_DIR}/home" ASAN_OPTIONS=detect_leaks=0
            "$<TARGET_FILE:larkmoor_factorybank>" "${CMAKE_SOURCE_DIR}/resources/factory" "${LARKMOOR_FACTORY_DIR}"
    DEPENDS larkmoor_factorybank ${LARKMOOR_FACTORY_LISTS}
    COMMENT "Building the factory preset bank"
    VERBATIM)

add_custom_command(OUTPUT ${LARKMOOR_CATEGORY_PICTURES}
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${LARKMOOR_FACTORY_DIR}/pictures"
    COMMAND "${CMAKE_COMMAND}" -E env ASAN_OPTIONS=detect_leaks=0 "$<TARGET_FILE:larkmoor_categoryart>" "${LARKMOOR_FACTORY_DIR}/pictures"
    DEPENDS larkmoor_categoryart
    COMMENT "Drawing the category pictures"
    VERBATIM)
