# morlaine_checks(target): what every target of ours is built with, called once per
# target: the warnings (cmake/Warnings.cmake) and this build's sanitizers
# (cmake/Sanitizers.cmake).
include(${CMAKE_CURRENT_LIST_DIR}/Sanitizers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Warnings.cmake)

function(morlaine_checks target)
  morlaine_compile_warnings(${target})
  morlaine_sanitize(${target})
endfunction()
