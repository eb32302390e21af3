# The picture digest under libFuzzer: both versions held to a plain digest
# over pictures made of the input's bytes, seeded with a few pictures.
quorva_fuzzer(fuzz_digest ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_digest.cpp)
target_link_libraries(fuzz_digest PRIVATE quorva_recording)

set(digest_seeds ${CMAKE_CURRENT_BINARY_DIR}/digest-seeds)
set(digest_corpus ${CMAKE_CURRENT_BINARY_DIR}/digest-corpus)
file(MAKE_DIRECTORY ${digest_seeds} ${digest_corpus})
# A seed's bytes: how the picture lies (the low three bits its misalignment,
# 8 colours only, 16 the input repeated), the background, where the input
# goes (three bytes), the byte changed (three bytes), the change, then the
# input's bytes. No byte is 0.
function(quorva_digest_seed name)
  string(ASCII ${ARGN} bytes)
  file(WRITE ${digest_seeds}/${name} "${bytes}")
endfunction()
# Colour stripes from a fifth of the way down, the picture one byte past a word's start.
quorva_digest_seed(stripes 25 1 1 1 1 4 176 1 15 1 7 8 14 2 9)
# A light grey picture but for a few raw bytes at its end, its last byte changed.
quorva_digest_seed(corner 3 7 4 175 192 4 175 255 128 113 117 111 114 118 97)

# New inputs go to the corpus folder; the seeds stay as they are.
add_test(NAME ${QUORVA_TEST_PREFIX}fuzz_digest
  COMMAND fuzz_digest -max_total_time=20 -timeout=5 -max_len=8192 -print_final_stats=1
          ${digest_corpus} ${digest_seeds})
set_tests_properties(${QUORVA_TEST_PREFIX}fuzz_digest PROPERTIES TIMEOUT 120)
