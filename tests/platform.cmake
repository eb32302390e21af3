quorva_test(test_platform ${CMAKE_CURRENT_SOURCE_DIR}/test_platform.cpp)
target_link_libraries(test_platform PRIVATE quorva_platform_internals)
# The command line needs nothing of the game or of a backend.
quorva_executable(test_options ${CMAKE_CURRENT_SOURCE_DIR}/test_options.cpp)
target_link_libraries(test_options PRIVATE quorva_options GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_options DISCOVERY_TIMEOUT 60)
