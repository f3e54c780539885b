# Frames through a real OpenGL context on the X display (GLX, Mesa) against the cost of
# their submission alone. Needs the renderer and Xlib.
find_package(X11)
find_package(OpenGL COMPONENTS OpenGL GLX)
if(TARGET morlaine_render AND TARGET morlaine_plot AND X11_FOUND AND TARGET OpenGL::GLX)
  add_executable(bench_frame ${src})
  target_link_libraries(bench_frame PRIVATE morlaine_render morlaine_plot morlaine_engine
                                            OpenGL::GLX ${X11_LIBRARIES})
  # The reference renderer of the tests, measured alongside.
  target_include_directories(bench_frame PRIVATE ${X11_INCLUDE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  morlaine_warnings(bench_frame)
endif()
