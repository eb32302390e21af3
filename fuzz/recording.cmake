# The recording reader and player under libFuzzer, seeded with a short
# session and given the words of the file as a dictionary.
quorva_executable(fuzz_recording ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_recording.cpp)
target_compile_options(fuzz_recording PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_recording PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_recording PRIVATE quorva_recording)

set(recording_seeds ${CMAKE_CURRENT_BINARY_DIR}/recording-seeds)
set(recording_corpus ${CMAKE_CURRENT_BINARY_DIR}/recording-corpus)
file(MAKE_DIRECTORY ${recording_seeds} ${recording_corpus})
file(WRITE ${recording_seeds}/session.txt
  "quorva recording 1\n"
  "check 0 balls 0 0 0 0 0 0 bank 100.0000 winnings 0.0000 jackpot 2500.0000 picture 1f2e3d4c5b6a7988\n"
  "mouse 1 43 93\n"
  "press 1 1\n"
  "clock 1 36012.34\n"
  "clock 1 36012.84\n"
  "mouse 5 558 437\n"
  "press 5 2\n"
  "clock 5 36020.00\n"
  "check 5 balls 3 17 22 5 9 12 bank 99.5000 winnings 0.5000 jackpot 2500.0100 picture 00000000deadbeef\n"
  "key 7 120\n"
  "close 8 0\n"
  "key 8 27\n"
  "end 8 picture 00000000deadbeef\n")

add_test(NAME fuzz_recording
  COMMAND fuzz_recording -max_total_time=20 -timeout=5 -max_len=4096 -print_final_stats=1
          -dict=${CMAKE_CURRENT_SOURCE_DIR}/recording.dict
          ${recording_corpus} ${recording_seeds})
set_tests_properties(fuzz_recording PROPERTIES TIMEOUT 120)
