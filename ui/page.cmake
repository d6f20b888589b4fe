# The main page: ui/index.html (markup and style) and its script modules in ui/page/, each served
# as vexamor://app/page/<file>. The page loads page/main.js, whose imports reach every other module;
# a file added to ui/page/ is embedded at the next configure.
list(APPEND vexamor_ui_resources "/app|index.html|index.html")
file(GLOB vexamor_page_modules CONFIGURE_DEPENDS "${CMAKE_CURRENT_LIST_DIR}/page/*.js")
foreach(module IN LISTS vexamor_page_modules)
    get_filename_component(module_name "${module}" NAME)
    list(APPEND vexamor_ui_resources "/app|page/${module_name}|${module}")
endforeach()
