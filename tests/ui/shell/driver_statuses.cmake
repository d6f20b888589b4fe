# The driver's own contract, on which every UI test relies: a rejected scenario exits 1 with its
# message on stderr, a scenario that never settles is stopped with exit 2.
# cmake -DDRIVER= -DCASES= -DHOME_DIR= -DDBUS_RUN_SESSION= -DBUS_CONFIG= -P driver_statuses.cmake
file(REMOVE_RECURSE ${HOME_DIR})
file(MAKE_DIRECTORY ${HOME_DIR})
set(ENV{HOME} ${HOME_DIR})
set(ENV{XDG_CONFIG_HOME} ${HOME_DIR}/.config)
set(ENV{NO_AT_BRIDGE} 1)
set(private_bus ${DBUS_RUN_SESSION} --config-file=${BUS_CONFIG} --)

execute_process(COMMAND ${private_bus} ${DRIVER} ${CASES}/rejects.js
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 1 OR NOT err MATCHES "scenario failed on purpose" OR NOT out STREQUAL "")
    message(FATAL_ERROR "rejected scenario: status ${status}, stdout '${out}', stderr '${err}'")
endif()

# Only this run is cut short: a start-up slowed by a busy machine must not look like a rejection.
set(ENV{VEXAMOR_UI_TIMEOUT} 3)
execute_process(COMMAND ${private_bus} ${DRIVER} ${CASES}/never_settles.js
    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 2 OR NOT err MATCHES "timed out")
    message(FATAL_ERROR "unsettled scenario: status ${status}, stderr '${err}'")
endif()
