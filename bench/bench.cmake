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
