quorva_test(test_platform ${CMAKE_CURRENT_SOURCE_DIR}/test_platform.cpp)
target_link_libraries(test_platform PRIVATE quorva_platform_internals)
# The file tables' contract, the same cases as under Wine and in the browser.
include(${CMAKE_CURRENT_SOURCE_DIR}/files_contract/contract.cmake)
quorva_test(test_files_contract ${CMAKE_CURRENT_SOURCE_DIR}/test_files_contract.cpp)
target_link_libraries(test_files_contract PRIVATE quorva_files_contract quorva_posix_files)
# The command line needs nothing of the game or of a backend.
quorva_executable(test_options ${CMAKE_CURRENT_SOURCE_DIR}/test_options.cpp)
target_link_libraries(test_options PRIVATE quorva_options GTest::gtest GTest::gtest_main)
gtest_discover_tests(test_options DISCOVERY_TIMEOUT 60)
