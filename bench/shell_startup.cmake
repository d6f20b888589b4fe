# Cold start of the desktop application against a bare WebKitGTK window (run under a display):
#   xvfb-run -a -s "-screen 0 1600x1000x24" bench/shell_startup_bench [runs]
if(TARGET vexamor_shell)
    add_executable(shell_startup_bench ${CMAKE_CURRENT_LIST_DIR}/shell_startup_bench.cpp)
    target_link_libraries(shell_startup_bench PRIVATE vexamor_shell vexamor_build_options)
endif()
