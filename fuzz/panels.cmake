# The panel file reader under libFuzzer, seeded with the game's own panels.
quorva_fuzzer(fuzz_panels ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_panels.cpp)

set(panel_seeds ${CMAKE_CURRENT_BINARY_DIR}/panels-seeds)
set(panel_corpus ${CMAKE_CURRENT_BINARY_DIR}/panels-corpus)
file(MAKE_DIRECTORY ${panel_seeds} ${panel_corpus})
foreach(name ${QUORVA_PANEL_FILE_NAMES})
  if(EXISTS ${CMAKE_SOURCE_DIR}/data/${name})
    configure_file(${CMAKE_SOURCE_DIR}/data/${name} ${panel_seeds}/${name} COPYONLY)
  endif()
endforeach()

# New inputs go to the corpus folder; the seeds stay as committed.
add_test(NAME ${QUORVA_TEST_PREFIX}fuzz_panels
  COMMAND fuzz_panels -max_total_time=20 -timeout=5 -max_len=60100 -print_final_stats=1
          ${panel_corpus} ${panel_seeds})
set_tests_properties(${QUORVA_TEST_PREFIX}fuzz_panels PROPERTIES TIMEOUT 120)
