# The jackpot file across real processes: quorva_ledger runs its load, save
# and plays in a program of its own, and quorva_faults, preloaded into it,
# makes chosen calls on the file fail.
quorva_executable(quorva_ledger ${CMAKE_CURRENT_SOURCE_DIR}/ledger/ledger.cpp)
target_link_libraries(quorva_ledger PRIVATE quorva_game quorva_headless)

# Plain C without the sanitizers: it sits below the program and its runtime.
add_library(quorva_faults SHARED ${CMAKE_CURRENT_SOURCE_DIR}/ledger/faults.c)
target_link_libraries(quorva_faults PRIVATE quorva_warnings ${CMAKE_DL_LIBS})

quorva_test(test_ledger ${CMAKE_CURRENT_SOURCE_DIR}/test_ledger.cpp)
add_dependencies(test_ledger quorva_ledger quorva_faults)
target_compile_definitions(test_ledger PRIVATE
  QUORVA_LEDGER="$<TARGET_FILE:quorva_ledger>" QUORVA_FAULTS_LIBRARY="$<TARGET_FILE:quorva_faults>")
