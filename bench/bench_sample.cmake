# The fast sampler on every core against the point-by-point sampler, plain C++ and
# muparser in bulk mode (Debian's libmuparser-dev, built with OpenMP: measured on one
# thread and on all), five formulas on two grid sizes.
find_package(PkgConfig REQUIRED)
pkg_check_modules(MUPARSER REQUIRED IMPORTED_TARGET muparser)
find_package(OpenMP REQUIRED COMPONENTS CXX)
add_executable(bench_sample ${CMAKE_CURRENT_SOURCE_DIR}/bench_sample.cpp)
target_link_libraries(bench_sample PRIVATE morlaine_plot benchmark::benchmark
                                           PkgConfig::MUPARSER OpenMP::OpenMP_CXX)
morlaine_checks(bench_sample)
