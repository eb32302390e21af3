# The font toolbox's reader under libFuzzer, seeded with the game's font file.
quorva_fuzzer(fuzz_font ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_font.cpp)

set(font_seeds ${CMAKE_CURRENT_BINARY_DIR}/font-seeds)
set(font_corpus ${CMAKE_CURRENT_BINARY_DIR}/font-corpus)
file(MAKE_DIRECTORY ${font_seeds} ${font_corpus})
if(EXISTS ${CMAKE_SOURCE_DIR}/data/quorva.fon)
  configure_file(${CMAKE_SOURCE_DIR}/data/quorva.fon ${font_seeds}/quorva.fon COPYONLY)
endif()

# New inputs go to the corpus folder; the seeds stay as they are.
add_test(NAME ${QUORVA_TEST_PREFIX}fuzz_font
  COMMAND fuzz_font -max_total_time=20 -timeout=5 -print_final_stats=1
          ${font_corpus} ${font_seeds})
set_tests_properties(${QUORVA_TEST_PREFIX}fuzz_font PROPERTIES TIMEOUT 120)
