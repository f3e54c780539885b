# The sanitizers for every target of ours in a sanitizer build. They reach a target through
# one interface library, linked by morlaine_warnings() with the warnings, so that what the
# project builds is instrumented and nothing else is.
#   MORLAINE_SANITIZE  AddressSanitizer (LeakSanitizer with it) and UndefinedBehaviorSanitizer;
#                      an undefined behaviour ends the program at once, as a failed test must.
#   MORLAINE_TSAN      ThreadSanitizer: every access another thread makes without an order
#                      between them is a race, reported, and the run fails.
# The two runtimes cannot share a program: one build has one or the other.
add_library(morlaine_sanitizers INTERFACE)
if(MORLAINE_SANITIZE AND MORLAINE_TSAN)
  message(FATAL_ERROR "MORLAINE_SANITIZE and MORLAINE_TSAN exclude each other: choose one")
endif()
if(MORLAINE_SANITIZE)
  target_compile_options(morlaine_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(morlaine_sanitizers INTERFACE -fsanitize=address,undefined)
elseif(MORLAINE_TSAN)
  target_compile_options(morlaine_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(morlaine_sanitizers INTERFACE -fsanitize=thread)
endif()
