# Scripted drags through the drag handlers: needs the pointer interaction library (built
# only with the window, MORLAINE_GUI) and the engine. Without them there is no target.
if(TARGET morlaine_input AND TARGET morlaine_engine)
  add_executable(${name} ${src})
  # Qt Widgets comes with morlaine_input.
  target_link_libraries(${name} PRIVATE morlaine_input morlaine_plot morlaine_engine
                                        benchmark::benchmark)
  morlaine_warnings(${name})
endif()
