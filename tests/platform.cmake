quorva_test(test_platform ${CMAKE_CURRENT_SOURCE_DIR}/test_platform.cpp)
target_link_libraries(test_platform PRIVATE quorva_platform_internals)
# The recording file needs nothing of the game or of a backend.
quorva_executable(test_recording ${CMAKE_CURRENT_SOURCE_DIR}/test_recording.cpp)
target_link_libraries(test_recording PRIVATE quorva_recording GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_recording TEST_PREFIX "${QUORVA_TEST_PREFIX}" DISCOVERY_TIMEOUT 60)
# The command line needs nothing of the game or of a backend.
quorva_executable(test_options ${CMAKE_CURRENT_SOURCE_DIR}/test_options.cpp)
target_link_libraries(test_options PRIVATE quorva_options GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_options TEST_PREFIX "${QUORVA_TEST_PREFIX}" DISCOVERY_TIMEOUT 60)
