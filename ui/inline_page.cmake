# Builds the delivered main page: the document template with its one inline style sheet, and the
# page's script files joined in a fixed order into one inline <script> where the template holds
# the marker line. Run as: cmake -DTEMPLATE=... -DOUTPUT=... -DSCRIPTS="a.js|b.js|..." -P inline_page.cmake
cmake_minimum_required(VERSION 3.25)

set(marker "<!-- @VEXAMOR_PAGE_SCRIPT@ -->")

file(READ "${TEMPLATE}" page)
string(FIND "${page}" "${marker}" marker_at)
if(marker_at EQUAL -1)
    message(FATAL_ERROR "${TEMPLATE} has no script marker ${marker}")
endif()

string(REPLACE "|" ";" script_files "${SCRIPTS}")
set(script "")
foreach(js IN LISTS script_files)
    file(READ "${js}" code)
    # A closing script tag inside the code would end the inline script early.
    string(TOLOWER "${code}" code_lower)
    string(FIND "${code_lower}" "</script" closing_at)
    if(NOT closing_at EQUAL -1)
        message(FATAL_ERROR "${js} contains a closing script tag; it cannot be inlined")
    endif()
    get_filename_component(js_name "${js}" NAME)
    string(APPEND script "// ---- ${js_name} ----\n${code}\n")
endforeach()

string(REPLACE "${marker}" "<script>\n${script}</script>" page "${page}")
file(WRITE "${OUTPUT}" "${page}")
