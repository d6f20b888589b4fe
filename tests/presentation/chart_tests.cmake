# The chart: the model from real analysis records, and the drawing read back from a PDF page.
find_program(PDFTOTEXT pdftotext REQUIRED)
find_program(PDFIMAGES pdfimages REQUIRED)
add_executable(chart_tests chart_model_test.cpp chart_drawing_test.cpp)
target_link_libraries(chart_tests
    PRIVATE vexamor_presentation vexamor_engine vexamor_build_options GTest::gtest_main)
target_compile_definitions(chart_tests PRIVATE
    PDFTOTEXT="${PDFTOTEXT}" PDFIMAGES="${PDFIMAGES}")
gtest_discover_tests(chart_tests)

# The chart commands through the real dispatcher.
add_executable(chart_command_tests chart_command_test.cpp)
target_link_libraries(chart_command_tests
    PRIVATE vexamor_bridge vexamor_presentation vexamor_build_options GTest::gtest_main)
gtest_discover_tests(chart_command_tests)
