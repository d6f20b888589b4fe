# generate_pdf end to end against a plain write of the same size (included from bench/CMakeLists.txt).
# The chart is encoded with the PDF tests' own PNG and base64 helpers.
find_package(PNG REQUIRED)
vexamor_add_benchmark(report_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp
            ${PROJECT_SOURCE_DIR}/tests/pdf_generator/test_support.cpp
    LIBRARIES vexamor_bridge vexamor_pdf_generator vexamor_files PNG::PNG nlohmann_json::nlohmann_json)
