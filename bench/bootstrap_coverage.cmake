# A Monte Carlo study, not a timing: how often the benchmark limits cover the true EC10.
add_executable(bootstrap_coverage bootstrap_coverage.cpp)
target_link_libraries(bootstrap_coverage PRIVATE vexamor_engine_internals vexamor_build_options Boost::headers)
