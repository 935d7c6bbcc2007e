# Runs PROGRAM as from an SSH login: no X display, no Wayland display, no Qt
# platform chosen. Qt would abort; the program must say in one line that it
# needs a desktop session and exit with 1.
execute_process(
    COMMAND ${CMAKE_COMMAND} -E env --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM
            ${PROGRAM}
    RESULT_VARIABLE result
    OUTPUT_VARIABLE out
    ERROR_VARIABLE err
    TIMEOUT 60)
if(NOT result STREQUAL "1")
    message(FATAL_ERROR "exit status ${result}, not 1; stderr: ${err}")
endif()
if(NOT out STREQUAL "")
    message(FATAL_ERROR "wrote to stdout: ${out}")
endif()
if(NOT err MATCHES "^velbrin: needs a desktop session[^\n]*\n$")
    message(FATAL_ERROR "stderr is not the one line: '${err}'")
endif()
