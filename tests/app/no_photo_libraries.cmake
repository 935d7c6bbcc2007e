# Lists what PROGRAM loads (ldd): none of OpenCV, and no libjpeg (Qt brings
# libpng for its own icons, as it did before photos were read).
execute_process(COMMAND ldd ${PROGRAM} RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
if(NOT result STREQUAL "0")
    message(FATAL_ERROR "ldd failed (${result}): ${err}")
endif()
if(NOT out MATCHES "libQt6Widgets")
    message(FATAL_ERROR "ldd lists no Qt: ${out}")
endif()
string(REGEX MATCHALL "[^\n]*(opencv|libjpeg|libgdal)[^\n]*" loaded "${out}")
if(loaded)
    message(FATAL_ERROR "loads the photo reader's libraries: ${loaded}")
endif()
