# generate_pdf end to end against a plain write of the same size (included from bench/CMakeLists.txt).
find_package(PNG REQUIRED)
vexamor_add_benchmark(report_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp
    LIBRARIES vexamor_bridge PNG::PNG nlohmann_json::nlohmann_json)
