# Writes the standalone app's desktop entry from its template, run at install time.
#   SCORVANE_LAUNCHER          the launcher's full path once installed
#   SCORVANE_DESKTOP_TEMPLATE  the template, with @SCORVANE_DESKTOP_EXEC@ for the Exec value
#   SCORVANE_DESKTOP_FILE      where to write the entry
# A path with characters that are special in an Exec value is quoted the way desktop entries
# quote arguments, then escaped once more as a string value.

set(exec "${SCORVANE_LAUNCHER}")
if(exec MATCHES "[^-A-Za-z0-9_./+@,]")
    foreach(special "\\" "\"" "`" "$")
        string(REPLACE "${special}" "\\${special}" exec "${exec}")
    endforeach()
    set(exec "\"${exec}\"")
    string(REPLACE "\\" "\\\\" exec "${exec}")
endif()
string(REPLACE "%" "%%" SCORVANE_DESKTOP_EXEC "${exec}")

configure_file("${SCORVANE_DESKTOP_TEMPLATE}" "${SCORVANE_DESKTOP_FILE}" @ONLY)
