# mkfon makes data/quorva.fon and platform/report_font.cpp from the system's
# X11 bitmap fonts. `cmake --build <dir> --target fonts` remakes both in the
# source tree; the test fonts_reproducible (tests/fonts.cmake) checks that the
# committed files are what the tool makes.
# The writer needs no FreeType, so the tests can link it beside the game's
# own FreeType; the reader of the X11 fonts takes the system's.
quorva_library(quorva_fon_writer STATIC ${CMAKE_CURRENT_SOURCE_DIR}/fon_writer.cpp)
quorva_library(quorva_fon_tools STATIC ${CMAKE_CURRENT_SOURCE_DIR}/fon_source.cpp)
target_link_libraries(quorva_fon_tools PUBLIC quorva_fon_writer PkgConfig::FREETYPE)

quorva_executable(mkfon ${CMAKE_CURRENT_SOURCE_DIR}/mkfon.cpp)
target_link_libraries(mkfon PRIVATE quorva_fon_tools)

add_custom_target(fonts
  COMMAND mkfon --fon ${CMAKE_SOURCE_DIR}/data/quorva.fon
                --report-font ${CMAKE_SOURCE_DIR}/platform/report_font.cpp
  COMMENT "Making data/quorva.fon and platform/report_font.cpp"
  VERBATIM)

# The same into the build tree, to look at or compare.
set(QUORVA_FONTS_OUT ${CMAKE_BINARY_DIR}/fonts-made)
add_custom_target(fonts_in_build
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVA_FONTS_OUT}
  COMMAND mkfon --fon ${QUORVA_FONTS_OUT}/quorva.fon --report-font ${QUORVA_FONTS_OUT}/report_font.cpp
  COMMENT "Making the font files into ${QUORVA_FONTS_OUT}"
  VERBATIM)
