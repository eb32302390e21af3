# The panel reader on small files the tests write, the reader's memory
# failure, and the committed panels against the table the game draws.
quorva_test(test_panels ${CMAKE_CURRENT_SOURCE_DIR}/test_panels.cpp)
quorva_test(test_panels_memory ${CMAKE_CURRENT_SOURCE_DIR}/test_panels_memory.cpp)
quorva_test(test_panels_table ${CMAKE_CURRENT_SOURCE_DIR}/test_panels_table.cpp)

# The committed panels are exactly what the tool makes from the committed
# font file.
set(panels_out ${CMAKE_CURRENT_BINARY_DIR}/panels-reproduced)
add_test(NAME ${QUORVA_TEST_PREFIX}panels_make
  COMMAND mkpanels ${CMAKE_SOURCE_DIR}/data ${panels_out})
set_tests_properties(${QUORVA_TEST_PREFIX}panels_make PROPERTIES
  FIXTURES_SETUP ${QUORVA_TEST_PREFIX}panels_reproduced LABELS data)
foreach(name ${QUORVA_PANEL_FILE_NAMES})
  add_test(NAME ${QUORVA_TEST_PREFIX}panels_reproducible_${name}
    COMMAND ${CMAKE_COMMAND} -E compare_files ${panels_out}/${name} ${CMAKE_SOURCE_DIR}/data/${name})
  set_tests_properties(${QUORVA_TEST_PREFIX}panels_reproducible_${name} PROPERTIES
    FIXTURES_REQUIRED ${QUORVA_TEST_PREFIX}panels_reproduced LABELS data)
endforeach()
