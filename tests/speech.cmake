# What the game says in words, from committed recordings replayed with
# --speech (tests/speech/NAME.txt), against the sentences expected
# (NAME.said): the start, presses by the keys (places, picks, a card on,
# quick pick, wipe), a quick pick, refused plays, two plays with their balls
# and results, and a report (the replay's folder without a panel file).
get_filename_component(speech_data_dir ${CMAKE_SOURCE_DIR}/data ABSOLUTE)
foreach(case start keys quickpick refused play "report ternone.scr terntwo.scr")
  separate_arguments(args UNIX_COMMAND "${case}")
  list(GET args 0 name)
  add_test(NAME ${QUORVA_TEST_PREFIX}speech_${name}
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/speech/said.sh $<TARGET_FILE:quorva> ${speech_data_dir} ${args})
  set_tests_properties(${QUORVA_TEST_PREFIX}speech_${name} PROPERTIES LABELS speech TIMEOUT 90)
endforeach()
