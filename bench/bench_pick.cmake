# The pick on the largest grid: a ray that grazes the whole surface (the worst case), the
# default view's centre, and the formula's value at the point met.
add_executable(bench_pick ${CMAKE_CURRENT_SOURCE_DIR}/bench_pick.cpp)
target_link_libraries(bench_pick PRIVATE morlaine_plot benchmark::benchmark)
morlaine_checks(bench_pick)
