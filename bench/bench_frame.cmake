# Frames through a real OpenGL context on the X display (GLX, Mesa) against the cost of
# their submission alone. Needs the renderer and Xlib.
find_package(OpenGL REQUIRED COMPONENTS OpenGL GLX)
add_executable(bench_frame ${CMAKE_CURRENT_SOURCE_DIR}/bench_frame.cpp)
target_link_libraries(bench_frame PRIVATE morlaine_render morlaine_fields morlaine_plot
                                          morlaine_engine OpenGL::GLX X11::X11)
# The reference renderer of the tests, measured alongside: named by its place under tests/.
target_include_directories(bench_frame PRIVATE ${PROJECT_SOURCE_DIR})
morlaine_checks(bench_frame)
