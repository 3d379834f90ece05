# Checks that a plug-in binary loads without any X library: the framework loads those at run time,
# and a binary that named one as needed would not load at all on a headless machine or in a
# container without it.
#
#   cmake -DREADELF=<readelf> -DBINARY=<plug-in .so> -P CheckLoadTimeLibraries.cmake

execute_process(COMMAND "${READELF}" -d "${BINARY}"
    OUTPUT_VARIABLE dynamic_section
    ERROR_VARIABLE errors
    RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "readelf -d ${BINARY} failed: ${errors}")
endif()

string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${dynamic_section}")
if(NOT needed)
    message(FATAL_ERROR "readelf -d ${BINARY} lists no needed libraries; cannot check them")
endif()

set(x_libraries "")
foreach(entry IN LISTS needed)
    # libX11, libXext, libXrandr, libXcursor, libXinerama, libXrender, libxcb and the like.
    if(entry MATCHES "\\[(lib(X[A-Za-z0-9]*|xcb[a-z0-9-]*)\\.so[^]]*)\\]")
        list(APPEND x_libraries "${CMAKE_MATCH_1}")
    endif()
endforeach()

if(x_libraries)
    message(FATAL_ERROR "${BINARY} needs X libraries at load time: ${x_libraries}")
endif()
message(STATUS "${BINARY} needs no X library at load time")
