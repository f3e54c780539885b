# The evaluator benchmark has its own main (it prints the engine-to-C++ ratio).
add_executable(bench_eval ${CMAKE_CURRENT_SOURCE_DIR}/bench_eval.cpp)
target_link_libraries(bench_eval PRIVATE morlaine_engine benchmark::benchmark)
morlaine_checks(bench_eval)
