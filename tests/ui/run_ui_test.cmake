# Runs a UI scenario (or several, one start each) in a fresh HOME, each start on a private session
# bus: cmake -DDRIVER= -DSCENARIO= -DHOME_DIR= -DDBUS_RUN_SESSION= -DBUS_CONFIG= [-DHOME_FIXTURE=]
# [-DEXPECT=] -P run_ui_test.cmake
file(REMOVE_RECURSE ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
if(HOME_FIXTURE)
    file(COPY ${HOME_FIXTURE}/ DESTINATION ${HOME_DIR})
endif()
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_CONFIG_HOME} ${HOME_DIR}/.config)
set(ENV{VEXAMOR_UI_TEST_HOME} ${HOME_DIR})
# Nothing on the private bus offers accessibility; GTK need not ask for it.
set(ENV{NO_AT_BRIDGE} 1)
# SCENARIO may name several scenarios separated by "|": successive starts in the same HOME.
string(REPLACE "|" ";" scenarios "${SCENARIO}")
foreach(scenario IN LISTS scenarios)
    execute_process(COMMAND ${DBUS_RUN_SESSION} --config-file=${BUS_CONFIG} -- ${DRIVER} ${scenario}
        RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    message("${out}")
    if(err)
        message("stderr: ${err}")
    endif()
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "scenario ${scenario} ended with status ${status}")
    endif()
endforeach()
if(EXPECT)
    file(READ ${EXPECT} expected)
    string(STRIP "${expected}" expected)
    string(STRIP "${out}" actual)
    if(NOT actual STREQUAL expected)
        message(FATAL_ERROR "scenario ${SCENARIO} printed\n  ${actual}\nexpected\n  ${expected}")
    endif()
endif()
