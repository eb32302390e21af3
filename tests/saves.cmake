# The jackpot file across real processes: quorva_jackpot runs its load, save
# and plays in a program of its own, and quorva_faults, preloaded into it,
# makes chosen calls on the file fail.
quorva_executable(quorva_jackpot ${CMAKE_CURRENT_SOURCE_DIR}/saves/jackpot.cpp)
target_link_libraries(quorva_jackpot PRIVATE quorva_game quorva_headless quorva_process quorva_replay)

# Plain C without the sanitizers: it sits below the program and its runtime.
add_library(quorva_faults SHARED ${CMAKE_CURRENT_SOURCE_DIR}/saves/faults.c)
target_link_libraries(quorva_faults PRIVATE quorva_warnings ${CMAKE_DL_LIBS})

quorva_test(test_saves ${CMAKE_CURRENT_SOURCE_DIR}/test_saves.cpp)
add_dependencies(test_saves quorva_jackpot quorva_faults)
target_compile_definitions(test_saves PRIVATE
  QUORVA_JACKPOT_PROGRAM="$<TARGET_FILE:quorva_jackpot>" QUORVA_FAULTS_LIBRARY="$<TARGET_FILE:quorva_faults>")
