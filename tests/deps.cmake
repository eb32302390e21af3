# The making of the private apt sources that bring FreeType's source package.
add_test(NAME ${QUORVA_TEST_PREFIX}deps_freetype_sources
  COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/deps/freetype_sources.sh)
