# Runs lv2_validate on the built bundle's TTL files and fails on every finding that is not listed
# in the known-findings file, so that a new error in what we or the framework generate stands out.
#
#   cmake -DLV2_VALIDATE=<lv2_validate> -DBUNDLE=<bundle folder> -DPLUGIN_URI=<uri>
#         -DKNOWN=<known findings file> -P CheckLv2Validate.cmake
#
# A finding is written on one line as "<kind>: <message> | <subject> | <predicate> | <object>",
# with the plug-in's URI replaced by <plugin> and blank node labels (which change from run to run)
# by _:blank. lv2_validate exits non-zero whenever it finds anything, so its exit code alone says
# nothing; its closing "Found N errors" line must be there and agree with the findings read.

cmake_minimum_required(VERSION 3.22)

foreach(required LV2_VALIDATE BUNDLE PLUGIN_URI KNOWN)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "CheckLv2Validate: -D${required}=... is missing")
    endif()
endforeach()

set(ttl_files manifest.ttl dsp.ttl ui.ttl)
foreach(ttl IN LISTS ttl_files)
    if(NOT EXISTS "${BUNDLE}/${ttl}")
        message(FATAL_ERROR "CheckLv2Validate: ${BUNDLE}/${ttl} does not exist")
    endif()
endforeach()

execute_process(
    COMMAND "${LV2_VALIDATE}" ${ttl_files}
    WORKING_DIRECTORY "${BUNDLE}"
    OUTPUT_VARIABLE report
    ERROR_VARIABLE report_errors
    RESULT_VARIABLE exit_code)

if(NOT report MATCHES "Found ([0-9]+) errors? among ([0-9]+) files")
    message(FATAL_ERROR "CheckLv2Validate: lv2_validate did not run to its summary "
                        "(exit ${exit_code}):\n${report}${report_errors}")
endif()
set(reported_errors ${CMAKE_MATCH_1})
message(STATUS "lv2_validate: ${CMAKE_MATCH_0}")

# One finding per list element: its lines joined, kept free of list separators.
string(REPLACE ";" "," text "${report_errors}")
string(REPLACE "\n" ";" lines "${text}")

set(findings "")
set(current "")
foreach(line IN LISTS lines)
    string(STRIP "${line}" line)
    string(REPLACE "${PLUGIN_URI}" "<plugin>" line "${line}")
    if(line MATCHES "^(error|warning): ")
        if(NOT current STREQUAL "")
            list(APPEND findings "${current}")
        endif()
        set(current "${line}")
    elseif(line STREQUAL "" OR line MATCHES "^Skipping file ")
        continue()
    elseif(NOT current STREQUAL "")
        if(line MATCHES "^b[0-9]+$")
            set(line "_:blank")
        endif()
        string(APPEND current " | ${line}")
    else()
        message(FATAL_ERROR "CheckLv2Validate: cannot read lv2_validate's line '${line}'")
    endif()
endforeach()
if(NOT current STREQUAL "")
    list(APPEND findings "${current}")
endif()

set(error_findings "${findings}")
list(FILTER error_findings INCLUDE REGEX "^error: ")
list(LENGTH error_findings error_count)
if(NOT error_count EQUAL reported_errors)
    message(FATAL_ERROR "CheckLv2Validate: read ${error_count} errors where lv2_validate counted "
                        "${reported_errors}:\n${report_errors}")
endif()

file(STRINGS "${KNOWN}" known_lines)
set(known "")
foreach(line IN LISTS known_lines)
    string(STRIP "${line}" line)
    if(NOT line STREQUAL "" AND NOT line MATCHES "^#")
        list(APPEND known "${line}")
    endif()
endforeach()

set(new_findings "")
foreach(finding IN LISTS findings)
    list(FIND known "${finding}" at)
    if(at EQUAL -1)
        list(APPEND new_findings "${finding}")
    endif()
endforeach()

foreach(entry IN LISTS known)
    list(FIND findings "${entry}" at)
    if(at EQUAL -1)
        message(STATUS "not reported, can be dropped from the known list: ${entry}")
    endif()
endforeach()

list(LENGTH findings finding_count)
list(LENGTH new_findings new_count)
if(new_count GREATER 0)
    list(JOIN new_findings "\n" new_text)
    message(FATAL_ERROR "lv2_validate reports ${new_count} finding(s) not in ${KNOWN}:\n${new_text}")
endif()

message(STATUS "lv2_validate: all ${finding_count} findings are known ones of the framework's TTL generation")
