quorva_test(test_platform ${CMAKE_CURRENT_SOURCE_DIR}/test_platform.cpp)
