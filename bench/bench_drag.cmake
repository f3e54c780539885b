# Scripted drags through the drag handlers: needs the pointer interaction library (built
# only with the window, MORLAINE_GUI) and the engine.
add_executable(bench_drag ${CMAKE_CURRENT_SOURCE_DIR}/bench_drag.cpp)
# Qt Widgets comes with morlaine_input.
target_link_libraries(bench_drag PRIVATE morlaine_input morlaine_plot morlaine_engine
                                         benchmark::benchmark)
morlaine_checks(bench_drag)
