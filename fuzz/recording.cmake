# The recording reader and player under libFuzzer, seeded with a short
# session and given the words of the file as a dictionary.
# The fixed game run (session.txt) is built into the fuzzer and seeds it.
set(fixed_session ${CMAKE_CURRENT_SOURCE_DIR}/session.txt)
set(fixed_session_source ${CMAKE_CURRENT_BINARY_DIR}/fixed_session.cpp)
add_custom_command(OUTPUT ${fixed_session_source}
  COMMAND ${CMAKE_COMMAND} -DIN=${fixed_session} -DOUT=${fixed_session_source} -DNAME=kFixedSession
          -DHEADER=fuzz/session.h -DNAMESPACE=fuzz -P ${PROJECT_SOURCE_DIR}/cmake/embed.cmake
  DEPENDS ${fixed_session} ${PROJECT_SOURCE_DIR}/cmake/embed.cmake VERBATIM)
quorva_executable(fuzz_recording ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_recording.cpp ${fixed_session_source})
target_compile_options(fuzz_recording PRIVATE -fsanitize=fuzzer)
target_link_options(fuzz_recording PRIVATE -fsanitize=fuzzer)
target_link_libraries(fuzz_recording PRIVATE quorva_recording)

set(recording_seeds ${CMAKE_CURRENT_BINARY_DIR}/recording-seeds)
set(recording_corpus ${CMAKE_CURRENT_BINARY_DIR}/recording-corpus)
file(MAKE_DIRECTORY ${recording_corpus})
configure_file(${fixed_session} ${recording_seeds}/session.txt COPYONLY)

add_test(NAME ${QUORVA_TEST_PREFIX}fuzz_recording
  COMMAND fuzz_recording -max_total_time=20 -timeout=5 -max_len=4096 -print_final_stats=1
          -dict=${CMAKE_CURRENT_SOURCE_DIR}/recording.dict
          ${recording_corpus} ${recording_seeds})
set_tests_properties(${QUORVA_TEST_PREFIX}fuzz_recording PROPERTIES TIMEOUT 120)
