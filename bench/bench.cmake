find_package(benchmark REQUIRED)
add_executable(quorva_bench ${CMAKE_CURRENT_SOURCE_DIR}/bench_play.cpp)
target_link_libraries(quorva_bench PRIVATE quorva_game quorva_headless benchmark::benchmark)
target_compile_definitions(quorva_bench PRIVATE QUORVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
