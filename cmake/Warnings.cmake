# Warnings are part of the build contract: every target of ours compiles clean with these.
# They reach a target through one interface library; MORLAINE_WERROR makes any of them fail
# the build (the presets that set it: docs/developers.md).
add_library(morlaine_warning_flags INTERFACE)
target_compile_options(morlaine_warning_flags INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion -Wnon-virtual-dtor
  -Wold-style-cast -Woverloaded-virtual
  $<$<BOOL:${MORLAINE_WERROR}>:-Werror>)

# morlaine_compile_warnings(target): the target is built with the project's warnings.
function(morlaine_compile_warnings target)
  target_link_libraries(${target} PRIVATE morlaine_warning_flags)
endfunction()
