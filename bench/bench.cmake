find_package(benchmark REQUIRED)
quorva_executable(quorva_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench_play.cpp)
target_link_libraries(quorva_bench PRIVATE quorva_game quorva_headless benchmark::benchmark)
target_compile_definitions(quorva_bench PRIVATE QUORVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
if(QUORVA_SDL)
  # The replay of a long session by the game program itself.
  target_sources(quorva_bench PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/bench_replay.cpp)
  target_link_libraries(quorva_bench PRIVATE quorva_session)
  target_compile_definitions(quorva_bench PRIVATE QUORVA_PROGRAM="$<TARGET_FILE:quorva>")
  add_dependencies(quorva_bench quorva)

  # The yardstick of idle_cpu.sh: a bare window waiting for events.
  quorva_executable(quorva_bare_window ${CMAKE_CURRENT_SOURCE_DIR}/bare_window.cpp)
  target_link_libraries(quorva_bare_window PRIVATE PkgConfig::SDL2)

  # The window's presents and roll at scales 1, 2 and 4 (in an X server).
  quorva_executable(quorva_bench_window ${CMAKE_CURRENT_SOURCE_DIR}/bench_window.cpp)
  target_link_libraries(quorva_bench_window PRIVATE quorva_game quorva_sdl quorva_platform_internals
                        benchmark::benchmark)
endif()

# Every benchmark once, for the shortest time, as a test: a benchmark that
# cannot run fails the tests (its figures are for make bench, not judged here).
if(QUORVA_TESTS)
  add_test(NAME ${QUORVA_TEST_PREFIX}bench_play COMMAND quorva_bench --benchmark_min_time=0.001)
  set_tests_properties(${QUORVA_TEST_PREFIX}bench_play PROPERTIES LABELS bench TIMEOUT 300
                       FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
  if(QUORVA_SDL)
    find_program(QUORVA_XVFB_RUN xvfb-run REQUIRED)
    add_test(NAME ${QUORVA_TEST_PREFIX}bench_window
      COMMAND ${QUORVA_XVFB_RUN} -a -s "-screen 0 2600x2000x24" $<TARGET_FILE:quorva_bench_window>
              --benchmark_min_time=0.001)
    set_tests_properties(${QUORVA_TEST_PREFIX}bench_window PROPERTIES LABELS bench TIMEOUT 300 ENVIRONMENT SDL_AUDIODRIVER=dummy
                         FAIL_REGULAR_EXPRESSION "ERROR OCCURRED")
  endif()
endif()

# The launch's yardstick: the time to a program's window and to its picture.
if(QUORVA_SDL)
  pkg_check_modules(QUORVA_X11 IMPORTED_TARGET x11)
  if(QUORVA_X11_FOUND)
    quorva_executable(quorva_bench_launch ${CMAKE_CURRENT_SOURCE_DIR}/launch.cpp)
    target_link_libraries(quorva_bench_launch PRIVATE quorva_png quorva_platform_internals PkgConfig::QUORVA_X11)
  endif()
endif()
