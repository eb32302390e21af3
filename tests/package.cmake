# The installed game's folders and the advice below an error report.
quorva_test(test_places ${CMAKE_CURRENT_SOURCE_DIR}/test_places.cpp)
target_link_libraries(test_places PRIVATE quorva_places quorva_options)

# The files that go with the installed game: the version in its one place,
# --help against the manual page, and the desktop's validators. The package
# itself is built and its game run by `make test-deb` (tests/package/check.sh).
if(QUORVA_SDL)
  set(package_files ${CMAKE_CURRENT_SOURCE_DIR}/package/files.sh)
  add_test(NAME ${QUORVA_TEST_PREFIX}package_version
    COMMAND bash ${package_files} version $<TARGET_FILE:quorva> ${CMAKE_SOURCE_DIR} ${PROJECT_VERSION})
  add_test(NAME ${QUORVA_TEST_PREFIX}package_options
    COMMAND bash ${package_files} options $<TARGET_FILE:quorva> ${CMAKE_SOURCE_DIR})
  add_test(NAME ${QUORVA_TEST_PREFIX}package_help COMMAND bash ${package_files} help $<TARGET_FILE:quorva>)
  add_test(NAME ${QUORVA_TEST_PREFIX}package_validate
    COMMAND bash ${package_files} validate ${CMAKE_BINARY_DIR}/quorva.desktop ${CMAKE_SOURCE_DIR})
endif()
