# vexamor-cli's batch loop over 10 000 analysis requests (included from bench/CMakeLists.txt).
vexamor_add_benchmark(cli_batch_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/cli_batch_bench.cpp
    LIBRARIES vexamor_cli_core)
