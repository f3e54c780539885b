# Sampling of the full grid by the engine, against plain C++ and against muparser in
# bulk mode (Debian's libmuparser-dev, built with OpenMP: the program pins it to one
# thread).
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(MUPARSER IMPORTED_TARGET muparser)
endif()
find_package(OpenMP COMPONENTS CXX)
if(TARGET morlaine_plot AND MUPARSER_FOUND AND OpenMP_CXX_FOUND)
  add_executable(bench_sample ${src})
  target_link_libraries(bench_sample PRIVATE morlaine_plot benchmark::benchmark
                                             PkgConfig::MUPARSER OpenMP::OpenMP_CXX)
  morlaine_warnings(bench_sample)
endif()
