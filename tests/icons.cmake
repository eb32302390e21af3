# The committed icons are exactly what mkicon draws.
set(icons_out ${CMAKE_CURRENT_BINARY_DIR}/icons-reproduced)
add_test(NAME ${QUORVA_TEST_PREFIX}icons_make COMMAND mkicon ${icons_out})
# The longest of the tools' runs (minutes with the sanitizers): started first.
set_tests_properties(${QUORVA_TEST_PREFIX}icons_make PROPERTIES
  FIXTURES_SETUP ${QUORVA_TEST_PREFIX}icons_reproduced COST 200 LABELS data)
foreach(size 16 24 32 48 64 128 192 256 512 maskable-512)
  list(APPEND icon_files quorva-${size}.png)
endforeach()
foreach(name ${icon_files} quorva.svg quorva.ico)
  add_test(NAME ${QUORVA_TEST_PREFIX}icons_reproducible_${name}
    COMMAND ${CMAKE_COMMAND} -E compare_files ${icons_out}/${name} ${CMAKE_SOURCE_DIR}/data/icons/${name})
  set_tests_properties(${QUORVA_TEST_PREFIX}icons_reproducible_${name} PROPERTIES
    FIXTURES_REQUIRED ${QUORVA_TEST_PREFIX}icons_reproduced LABELS data)
endforeach()
