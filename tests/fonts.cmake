# The game's font file read back and measured where the game writes its
# texts, DrawFontText over font files the tests make, and the committed font
# files against what mkfon makes.
quorva_test(test_fonts_file ${CMAKE_CURRENT_SOURCE_DIR}/test_fonts_file.cpp)

quorva_test(test_fonts_draw ${CMAKE_CURRENT_SOURCE_DIR}/test_fonts_draw.cpp)
target_link_libraries(test_fonts_draw PRIVATE quorva_fon_writer)
# Debian's fonts-wine: third-party font files for the reader.
target_compile_definitions(test_fonts_draw PRIVATE QUORVA_WINE_FONTS="/usr/share/wine/fonts")

# The committed data/quorva.fon and platform/report_font.cpp are exactly what
# mkfon makes from the system's X11 fonts.
set(fonts_out ${CMAKE_CURRENT_BINARY_DIR}/fonts-reproduced)
file(MAKE_DIRECTORY ${fonts_out})
add_test(NAME ${QUORVA_TEST_PREFIX}fonts_make
  COMMAND mkfon --fon ${fonts_out}/quorva.fon --report-font ${fonts_out}/report_font.cpp)
set_tests_properties(${QUORVA_TEST_PREFIX}fonts_make PROPERTIES
  FIXTURES_SETUP ${QUORVA_TEST_PREFIX}fonts_reproduced LABELS data)
add_test(NAME ${QUORVA_TEST_PREFIX}fonts_reproducible_quorva.fon
  COMMAND ${CMAKE_COMMAND} -E compare_files ${fonts_out}/quorva.fon ${CMAKE_SOURCE_DIR}/data/quorva.fon)
add_test(NAME ${QUORVA_TEST_PREFIX}fonts_reproducible_report_font.cpp
  COMMAND ${CMAKE_COMMAND} -E compare_files ${fonts_out}/report_font.cpp
          ${CMAKE_SOURCE_DIR}/platform/report_font.cpp)
set_tests_properties(${QUORVA_TEST_PREFIX}fonts_reproducible_quorva.fon
  ${QUORVA_TEST_PREFIX}fonts_reproducible_report_font.cpp
  PROPERTIES FIXTURES_REQUIRED ${QUORVA_TEST_PREFIX}fonts_reproduced LABELS data)
