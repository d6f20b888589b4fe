# The main page is written as ui/index.html (markup and style) plus the script files in ui/page/;
# this generates the single self-contained index.html that the resource bundle embeds.
# After include(page.cmake): VEXAMOR_MAIN_PAGE_DIR is the folder holding the generated
# index.html, VEXAMOR_MAIN_PAGE the file itself, and target vexamor_main_page builds it.

# The page's own files first, then the chart, log and report actions, and start-up last, since it
# wires the buttons to functions defined above it.
set(vexamor_page_script_order
    core.js form.js state.js interpret.js results.js
    charts.js log.js report.js
    startup.js)

# Re-run the configure step when a script file is added or removed.
file(GLOB vexamor_page_present CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/page/*.js")

set(vexamor_page_scripts "")
foreach(js IN LISTS vexamor_page_script_order)
    set(path "${CMAKE_CURRENT_LIST_DIR}/page/${js}")
    if(path IN_LIST vexamor_page_present)
        list(APPEND vexamor_page_scripts "${path}")
    endif()
endforeach()
foreach(path IN LISTS vexamor_page_present)
    if(NOT path IN_LIST vexamor_page_scripts)
        message(WARNING "ui/page: ${path} is not in the page's script order and is left out")
    endif()
endforeach()
list(JOIN vexamor_page_scripts "|" vexamor_page_scripts_arg)

set(VEXAMOR_MAIN_PAGE_DIR "${CMAKE_CURRENT_BINARY_DIR}/main-page")
set(VEXAMOR_MAIN_PAGE "${VEXAMOR_MAIN_PAGE_DIR}/index.html")
add_custom_command(
    OUTPUT "${VEXAMOR_MAIN_PAGE}"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${VEXAMOR_MAIN_PAGE_DIR}"
    COMMAND "${CMAKE_COMMAND}"
            "-DTEMPLATE=${CMAKE_CURRENT_LIST_DIR}/index.html"
            "-DOUTPUT=${VEXAMOR_MAIN_PAGE}"
            "-DSCRIPTS=${vexamor_page_scripts_arg}"
            -P "${CMAKE_CURRENT_LIST_DIR}/inline_page.cmake"
    DEPENDS "${CMAKE_CURRENT_LIST_DIR}/index.html" "${CMAKE_CURRENT_LIST_DIR}/inline_page.cmake"
            ${vexamor_page_scripts}
    COMMENT "Inlining the main page's script into index.html"
    VERBATIM)
add_custom_target(vexamor_main_page ALL DEPENDS "${VEXAMOR_MAIN_PAGE}")
