# Frames through a real OpenGL context on the X display (GLX, Mesa) against the cost of
# their submission alone, and against the tests' reference renderer (morlaine_test_gl,
# tests/support), with the program's allocator settings (morlaine_platform) against the C
# library's defaults.
add_executable(bench_frame ${CMAKE_CURRENT_SOURCE_DIR}/bench_frame.cpp)
target_link_libraries(bench_frame PRIVATE morlaine_test_gl morlaine_render morlaine_fields
                                          morlaine_plot morlaine_engine morlaine_platform)
morlaine_checks(bench_frame)
