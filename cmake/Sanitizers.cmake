# The sanitizers for every target of ours in a sanitizer build. They reach a target through
# one interface library, linked by morlaine_sanitize(target) (called for every target by
# morlaine_checks, cmake/Checks.cmake), so that what the project builds is instrumented and
# nothing else is.
#   MORLAINE_SANITIZE  AddressSanitizer (LeakSanitizer with it) and UndefinedBehaviorSanitizer;
#                      an undefined behaviour ends the program at once, as a failed test must.
#   MORLAINE_TSAN      ThreadSanitizer: every access another thread makes without an order
#                      between them is a race, reported, and the run fails.
#   MORLAINE_FUZZ      (clang) AddressSanitizer and UndefinedBehaviorSanitizer as above, and
#                      libFuzzer's coverage in all our code, so that the fuzzer is led by
#                      the branches of the code it feeds; a fuzz target is linked with
#                      libFuzzer's main by morlaine_fuzzer(target).
# The ASan and TSan runtimes cannot share a program: one build has one or the other.
add_library(morlaine_sanitizers INTERFACE)
if(MORLAINE_TSAN AND (MORLAINE_SANITIZE OR MORLAINE_FUZZ))
  message(FATAL_ERROR "MORLAINE_TSAN excludes MORLAINE_SANITIZE and MORLAINE_FUZZ: choose one")
endif()
set(morlaine_fuzz_coverage OFF)
if(MORLAINE_FUZZ AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  set(morlaine_fuzz_coverage ON)
endif()
if(MORLAINE_SANITIZE OR morlaine_fuzz_coverage)
  target_compile_options(morlaine_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined
    $<$<BOOL:${morlaine_fuzz_coverage}>:-fsanitize=fuzzer-no-link>)
  target_link_options(morlaine_sanitizers INTERFACE -fsanitize=address,undefined)
elseif(MORLAINE_TSAN)
  target_compile_options(morlaine_sanitizers INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(morlaine_sanitizers INTERFACE -fsanitize=thread)
endif()

# morlaine_sanitize(target): the target is built with this build's sanitizers (none outside
# a sanitizer build).
function(morlaine_sanitize target)
  target_link_libraries(${target} PRIVATE morlaine_sanitizers)
endfunction()

# morlaine_fuzzer(target): a libFuzzer program, its main libFuzzer's; it needs MORLAINE_FUZZ
# and clang, which give it and everything it links the sanitizers and the coverage.
function(morlaine_fuzzer target)
  if(NOT morlaine_fuzz_coverage)
    message(FATAL_ERROR "morlaine_fuzzer(${target}) needs MORLAINE_FUZZ and clang")
  endif()
  morlaine_sanitize(${target})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endfunction()
