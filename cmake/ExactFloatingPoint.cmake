# Code that must round exactly as the point-by-point engine does while being free to
# vectorise: no contraction into fused multiply-adds, no errno from the maths functions (so
# that sqrt can be a vector instruction), no traps (the floating-point exceptions are masked
# anyway). A library links morlaine_exact_fp when all of its code is such code; a library
# with one such unit gives that unit the same options:
#   set_source_files_properties(unit.cpp PROPERTIES COMPILE_OPTIONS "${MORLAINE_EXACT_FP}")
add_library(morlaine_exact_fp INTERFACE)
target_compile_options(morlaine_exact_fp INTERFACE -ffp-contract=off -fno-math-errno
                                                   -fno-trapping-math)
set(MORLAINE_EXACT_FP "$<TARGET_PROPERTY:morlaine_exact_fp,INTERFACE_COMPILE_OPTIONS>")
