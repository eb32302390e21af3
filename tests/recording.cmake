# The recording file needs nothing of the game: its writer is given the
# headless backend's file calls.
quorva_executable(test_recording ${CMAKE_CURRENT_SOURCE_DIR}/test_recording.cpp)
target_link_libraries(test_recording PRIVATE quorva_recording quorva_headless GTest::gtest GTest::gtest_main)
quorva_unit_tests(test_recording)
# A session recorded and replayed through the game program's own replay.
quorva_test(test_replay ${CMAKE_CURRENT_SOURCE_DIR}/test_replay.cpp)
target_link_libraries(test_replay PRIVATE quorva_replay quorva_process)
# The kept sessions' folder.
quorva_test(test_sessions ${CMAKE_CURRENT_SOURCE_DIR}/test_sessions.cpp)
target_link_libraries(test_sessions PRIVATE quorva_sessions)
