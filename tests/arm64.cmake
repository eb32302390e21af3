# The game cross-built for arm64 replays a committed recording under
# qemu-user, as the machine's own game replays it (tests/arm64/replay.sh).
# It needs Debian's cross toolchain, qemu-user and the arm64 development
# packages (scripts/install-deps.sh test installs them). Not in the sanitizer
# build, whose native game is the same game.
if(QUORVA_SDL AND NOT CMAKE_CROSSCOMPILING AND NOT QUORVA_SANITIZE
   AND CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64)$")
  add_test(NAME arm64_replay
    COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/arm64/replay.sh ${CMAKE_SOURCE_DIR}
            ${CMAKE_CURRENT_BINARY_DIR}/arm64 $<TARGET_FILE:quorva> $<TARGET_FILE:quorva_pngcmp>
            ${QUORVA_DEPS_DIR})
  set_tests_properties(arm64_replay PROPERTIES LABELS arm64 TIMEOUT 900)
endif()
