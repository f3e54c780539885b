# The fast sampler on every core against the point-by-point sampler, plain C++ and
# muparser in bulk mode (Debian's libmuparser-dev, built with OpenMP: measured on one
# thread and on all), five formulas on two grid sizes.
find_package(PkgConfig)
if(PkgConfig_FOUND)
  pkg_check_modules(MUPARSER IMPORTED_TARGET muparser)
endif()
find_package(OpenMP COMPONENTS CXX)
if(TARGET morlaine_plot AND MUPARSER_FOUND AND OpenMP_CXX_FOUND
   AND EXISTS ${PROJECT_SOURCE_DIR}/src/plot/fast_sampler.cpp)
  add_executable(bench_sample ${src})
  target_link_libraries(bench_sample PRIVATE morlaine_plot benchmark::benchmark
                                           PkgConfig::MUPARSER OpenMP::OpenMP_CXX)
  morlaine_warnings(bench_sample)
endif()
