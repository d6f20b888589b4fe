# The manual's formula typesetter, embedded from Debian's libjs-katex and fonts-katex so the
# Help window typesets its formulas without a network. Included by this folder's CMakeLists.txt;
# appends rows to its resource table.
set(katex_dir /usr/share/javascript/katex)
if(NOT EXISTS ${katex_dir}/katex.min.js OR NOT EXISTS ${katex_dir}/contrib/auto-render.js)
    message(FATAL_ERROR "KaTeX not found in ${katex_dir}: install libjs-katex and fonts-katex "
                        "(scripts/setup.sh)")
endif()

list(APPEND vexamor_ui_resources
    "/app|katex/katex.min.css|${katex_dir}/katex.min.css"
    "/app|katex/katex.min.js|${katex_dir}/katex.min.js"
    "/app|katex/contrib/auto-render.js|${katex_dir}/contrib/auto-render.js")

# The style sheet offers woff2 first; WebKitGTK reads it, so the other formats stay out.
file(GLOB katex_fonts ${katex_dir}/fonts/*.woff2)
if(NOT katex_fonts)
    message(FATAL_ERROR "No KaTeX fonts in ${katex_dir}/fonts: install fonts-katex")
endif()
foreach(font IN LISTS katex_fonts)
    get_filename_component(font_name ${font} NAME)
    list(APPEND vexamor_ui_resources "/app|katex/fonts/${font_name}|${font}")
endforeach()
