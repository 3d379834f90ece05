# Strips the installed ELF files below the given folders of the install prefix, run at install
# time: the plug-ins and the app are shipped without debug information and without the symbols
# they do not export (the plug-in entry points are exported and stay).
#   SCORVANE_STRIP           the strip program (CMAKE_STRIP)
#   SCORVANE_STRIP_FOLDERS   folders relative to the install prefix

if(NOT SCORVANE_STRIP)
    message(FATAL_ERROR "no strip program was found when the build was configured")
endif()

foreach(folder IN LISTS SCORVANE_STRIP_FOLDERS)
    file(GLOB_RECURSE files LIST_DIRECTORIES false "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${folder}/*")
    foreach(file IN LISTS files)
        if(IS_SYMLINK "${file}")
            continue()
        endif()
        file(READ "${file}" magic LIMIT 4 HEX)
        if(magic STREQUAL "7f454c46")
            message(STATUS "Stripping: ${file}")
            execute_process(COMMAND "${SCORVANE_STRIP}" --strip-unneeded "${file}" RESULT_VARIABLE failed)
            if(failed)
                message(FATAL_ERROR "could not strip ${file}")
            endif()
        endif()
    endforeach()
endforeach()
