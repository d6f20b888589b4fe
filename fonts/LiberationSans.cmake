# The report embeds Liberation Sans 2.1.5 (Regular, Bold, Italic) whole. The files come from
# Debian's fonts-liberation2 at build time and are compiled into the binary, so a report never
# depends on what is installed later. Copies placed in this folder take precedence; they are not
# committed (see .gitignore here).
#
# Sets VEXAMOR_FONT_REGULAR, VEXAMOR_FONT_BOLD and VEXAMOR_FONT_ITALIC to the checked files.

set(VEXAMOR_FONT_SEARCH_DIRS
    ${CMAKE_CURRENT_LIST_DIR}
    /usr/share/fonts/truetype/liberation2
    CACHE STRING "Folders searched for the Liberation Sans 2.1.5 font files")

# Each style: file name, size in bytes, SHA-256 of the published 2.1.5 file.
set(_vexamor_font_styles REGULAR BOLD ITALIC)
set(_vexamor_font_REGULAR LiberationSans-Regular.ttf 410712
    8d91388f1d3604b3b8ae0e3ee2d140e50cd6122f9214514f4aca772540a4076d)
set(_vexamor_font_BOLD LiberationSans-Bold.ttf 414456
    ba0e0dc3f7aca5b0afbc31e800531ee43be3aa79ae35b2ef1f6470a9547765c4)
set(_vexamor_font_ITALIC LiberationSans-Italic.ttf 415816
    01f559e5c501d3d5777647c6a92b3ff37a4523bcf4f3b6e97ae052af567618b1)

foreach(style IN LISTS _vexamor_font_styles)
    list(GET _vexamor_font_${style} 0 file_name)
    list(GET _vexamor_font_${style} 1 expected_size)
    list(GET _vexamor_font_${style} 2 expected_hash)
    set(found "")
    foreach(dir IN LISTS VEXAMOR_FONT_SEARCH_DIRS)
        if(EXISTS ${dir}/${file_name})
            set(found ${dir}/${file_name})
            break()
        endif()
    endforeach()
    if(NOT found)
        message(FATAL_ERROR "${file_name} not found in ${VEXAMOR_FONT_SEARCH_DIRS}; "
                            "install fonts-liberation2 (scripts/setup.sh)")
    endif()
    file(SIZE ${found} actual_size)
    file(SHA256 ${found} actual_hash)
    if(NOT actual_size EQUAL expected_size OR NOT actual_hash STREQUAL expected_hash)
        message(FATAL_ERROR "${found} is not the Liberation Sans 2.1.5 file the report embeds "
                            "(${actual_size} bytes, expected ${expected_size})")
    endif()
    set(VEXAMOR_FONT_${style} ${found})
endforeach()
