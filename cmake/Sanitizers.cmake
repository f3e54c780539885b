# AddressSanitizer and UndefinedBehaviorSanitizer for every target of ours in a sanitizer
# build (MORLAINE_SANITIZE, the presets engine-asan, dev and dev-gui). They reach a target
# through one interface library, linked by morlaine_warnings() with the warnings, so that
# what the project builds is instrumented and nothing else is; an undefined behaviour ends
# the program at once, as a failed test must.
add_library(morlaine_sanitizers INTERFACE)
if(MORLAINE_SANITIZE)
  target_compile_options(morlaine_sanitizers INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(morlaine_sanitizers INTERFACE -fsanitize=address,undefined)
endif()
