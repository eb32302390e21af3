quorva_test(test_platform ${CMAKE_CURRENT_SOURCE_DIR}/test_platform.cpp)
target_link_libraries(test_platform PRIVATE quorva_platform_internals)
# The file tables' contract, the same cases as under Wine and in the browser.
include(${CMAKE_CURRENT_SOURCE_DIR}/files_contract/contract.cmake)
quorva_test(test_files_contract ${CMAKE_CURRENT_SOURCE_DIR}/test_files_contract.cpp)
target_link_libraries(test_files_contract PRIVATE quorva_files_contract quorva_posix_files)
# The command line needs nothing of the game or of a backend.
quorva_executable(test_options ${CMAKE_CURRENT_SOURCE_DIR}/test_options.cpp)
target_link_libraries(test_options PRIVATE quorva_options GTest::gtest GTest::gtest_main)
quorva_unit_tests(test_options)
# The flood fill's learnt shapes against the fill worked out afresh.
quorva_test(test_fills ${CMAKE_CURRENT_SOURCE_DIR}/test_fills.cpp)
target_link_libraries(test_fills PRIVATE quorva_platform_internals)
# The window's icon against the PNG the desktop shows.
if(QUORVA_SDL)
  quorva_test(test_window_icon ${CMAKE_CURRENT_SOURCE_DIR}/test_window_icon.cpp)
  target_link_libraries(test_window_icon PRIVATE quorva_window_icon PNG::PNG)
endif()
