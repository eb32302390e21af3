# A release's artifacts are the same bytes from every build: the Windows zip
# and the site's tarball of the preset build folders against a second build
# of each in a temporary folder, and the Debian package built twice
# (tests/release/reproducible.sh). It builds for minutes, so it has a label
# of its own; without the preset build it needs an artifact's test is
# skipped. The ordinary build runs them, once.
if(QUORVA_SANITIZE OR CMAKE_CROSSCOMPILING OR EMSCRIPTEN)
  return()
endif()
# Each artifact a test, the three side by side.
foreach(artifact windows web deb)
  add_test(NAME release_reproducible_${artifact}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/release/reproducible.sh ${CMAKE_SOURCE_DIR}
            ${CMAKE_SOURCE_DIR}/build-windows ${CMAKE_SOURCE_DIR}/build-web ${artifact})
  set_tests_properties(release_reproducible_${artifact} PROPERTIES
    LABELS release SKIP_RETURN_CODE 77 TIMEOUT 1800 PROCESSORS 6
    ENVIRONMENT "QUORVA_JOBS=6")
endforeach()
