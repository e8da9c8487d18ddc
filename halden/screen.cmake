# The emulated screen: pixel buffer, drawing primitives, font files, random numbers.
# A plain library without a window; the program and the interpreter link it.
add_library(halden_screen STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/emu_screen.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/fonts.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/random.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/screen_chars.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/screen_primitives.cpp
)
target_include_directories(halden_screen PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(halden_screen PUBLIC platform)

# The two font files are generated from GNU Unifont (Debian package unifont) and lie
# beside the executables, where load_fonts looks for them.
set(QUILLO_UNIFONT_HEX /usr/share/unifont/unifont.hex
    CACHE FILEPATH "unifont.hex from which halden's font files are generated")
if(NOT EXISTS ${QUILLO_UNIFONT_HEX})
  message(FATAL_ERROR "${QUILLO_UNIFONT_HEX} not found: install the Debian package unifont "
                      "(tools/setup.sh) or set QUILLO_UNIFONT_HEX")
endif()
if(NOT TARGET fontgen)
  add_subdirectory(${PROJECT_SOURCE_DIR}/tools/fontgen ${CMAKE_CURRENT_BINARY_DIR}/fontgen)
endif()
set(HALDEN_FONT_FILES
    ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/halden.dll
    ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/emudict.dll)
add_custom_command(
  OUTPUT ${HALDEN_FONT_FILES}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  COMMAND fontgen ${QUILLO_UNIFONT_HEX} ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}
  DEPENDS fontgen ${QUILLO_UNIFONT_HEX}
  COMMENT "Generating halden.dll and emudict.dll from unifont"
  VERBATIM)
add_custom_target(halden_fonts ALL DEPENDS ${HALDEN_FONT_FILES})
add_dependencies(halden_screen halden_fonts)

include(GNUInstallDirs)
install(FILES ${HALDEN_FONT_FILES} DESTINATION ${CMAKE_INSTALL_BINDIR})

quillo_add_test(halden_screen_tests
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/emu_screen_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/fonts_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/random_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/screen_chars_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/tests/screen_primitives_test.cpp
  LIBS halden_screen test_support)
target_compile_definitions(halden_screen_tests PRIVATE
  HALDEN_FONT_DIR="${CMAKE_RUNTIME_OUTPUT_DIRECTORY}"
  QUILLO_UNIFONT_HEX="${QUILLO_UNIFONT_HEX}")
