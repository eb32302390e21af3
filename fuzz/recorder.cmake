# The recorder under libFuzzer: sessions played from the fuzzer's bytes,
# recorded into memory and replayed, seeded with a few sessions of a player.
quorva_fuzzer(fuzz_recorder ${CMAKE_CURRENT_SOURCE_DIR}/fuzz_recorder.cpp)
target_link_libraries(fuzz_recorder PRIVATE quorva_session)
target_compile_definitions(fuzz_recorder PRIVATE QUORVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")

set(recorder_seeds ${CMAKE_CURRENT_BINARY_DIR}/recorder-seeds)
set(recorder_corpus ${CMAKE_CURRENT_BINARY_DIR}/recorder-corpus)
file(MAKE_DIRECTORY ${recorder_seeds} ${recorder_corpus})
# A seed's bytes: the jackpot file (by its number, 1 the usual one), the time
# of day (two bytes), the cut (odd: a copy cut off is replayed too), the
# full disk (a multiple of 4: the recording's file fills up), the close in a
# save (odd: at call (n - 1) / 2 on the jackpot file), then events of four
# bytes: kind, delay, two arguments. Kinds by their number modulo 10:
# 0 a button's region (its number 0-12 and the point in it), 2 a spot
# (card - 1 + 4 * (number - 1)), 3 keys typed ahead (how many, which),
# 4 anywhere, 5 a key, 6 the close, 7 an arrow, 8 Enter, 9 the stick. A
# delay d waits d * d / 2000 seconds. No byte is 0.
function(quorva_recorder_seed name)
  string(ASCII ${ARGN} bytes)
  file(WRITE ${recorder_seeds}/${name} "${bytes}")
endfunction()
# A quick pick and a play with a key typed during it; card 2 on, its quick
# pick and a play of both cards; the window closed during the draw.
quorva_recorder_seed(two-plays 1 106 100 2 1 2
  10 100 4 119  10 127 12 119  15 60 120 1  10 127 1 119  10 100 5 119
  10 127 12 119  10 127 12 119  16 110 1 1)
# After the start-up's notes (a press of the right button), six spots picked
# by hand and a play from a jackpot the play overflows; the arrows, Enter and
# the stick before it.
quorva_recorder_seed(spots-overflow 3 20 7 2 1 2  24 127 1 1  24 100 1 1
  12 60 4 119  12 60 8 119  12 60 12 119  12 60 16 119  12 60 20 119  12 60 24 119
  17 40 1 1  17 20 3 1  18 20 1 1  89 30 100 30  10 127 12 119  10 127 12 119)
# A quick pick, a play and Escape after it, the recording's disk full
# partway, the recording cut.
quorva_recorder_seed(disk-full 2 120 1 33 48 2
  10 127 4 119  10 127 12 119  24 127 1 1  24 127 1 1  24 127 1 1  15 127 27 1)
# A quick pick and a play, the window closed as the play's save writes.
quorva_recorder_seed(close-in-save 1 106 100 2 1 19  10 127 4 119  10 127 12 119)

# New inputs go to the corpus folder; the seeds stay as they are. A session
# takes far longer than a file read, so each run starts from the seeds alone
# (the corpus folder emptied first) and keeps to its seconds however much
# the runs before it found.
add_test(NAME ${QUORVA_TEST_PREFIX}fuzz_recorder_fresh_corpus COMMAND ${CMAKE_COMMAND} -E rm -rf ${recorder_corpus})
set_tests_properties(${QUORVA_TEST_PREFIX}fuzz_recorder_fresh_corpus PROPERTIES FIXTURES_SETUP fuzz_recorder_corpus)
add_test(NAME ${QUORVA_TEST_PREFIX}fuzz_recorder
  COMMAND fuzz_recorder -max_total_time=20 -timeout=10 -max_len=400 -print_final_stats=1 -create_missing_dirs=1
          ${recorder_corpus} ${recorder_seeds})
set_tests_properties(${QUORVA_TEST_PREFIX}fuzz_recorder PROPERTIES TIMEOUT 120 FIXTURES_REQUIRED fuzz_recorder_corpus)
