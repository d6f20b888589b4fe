# generate_pdf end to end against a plain write of the same size (included from bench/CMakeLists.txt).
# The form and data come from the PDF tests' own helpers.
vexamor_add_benchmark(report_bench
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/report_bench.cpp
            ${PROJECT_SOURCE_DIR}/tests/pdf_generator/test_support.cpp
    LIBRARIES vexamor_bridge vexamor_pdf_generator vexamor_files nlohmann_json::nlohmann_json)
