# Rewrites the lv2:scalePoint values of the LV2 bundle's dsp.ttl into the parameters' own units.
#
#   cmake -DTTL_FILE=<bundle>/dsp.ttl -P FixLv2ScalePoints.cmake
#
# The framework's LV2 client (JUCE 7.0.5) writes every parameter's minimum, maximum and default
# in the parameter's units, and takes values from the host in those units, but writes the scale
# points of a discrete parameter as normalised values 0..1. A host then labels the wrong values
# ("Oversample" 0..2 with "2x" at 0.5) and choosing a label sends a value that selects another
# choice. Point i of n is written as i / (n - 1), so its value in units is
#   minimum + i / (n - 1) * (maximum - minimum).
# The index is used rather than the printed value, which the framework rounds to six digits and
# which would turn "Analog Tube I" into 0.999999 instead of 1; the printed value is only checked
# against i / (n - 1).
#
# A list that already runs from the minimum to the maximum is left alone, so running the script
# twice changes nothing. Anything else that does not look like the framework's output stops the
# build rather than writing a guess.

cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED TTL_FILE OR NOT EXISTS "${TTL_FILE}")
    message(FATAL_ERROR "FixLv2ScalePoints: TTL_FILE '${TTL_FILE}' does not exist")
endif()

# Decimal numbers are held as integers in units of 1e-9 (CMake's arithmetic is 64-bit integer
# only). That is exact for the framework's six significant digits in the ranges that occur
# (choice indices, up to about nine million).
set(nano_digits 9)
set(nano_one 1000000000)

function(decimal_to_nano text out_var)
    if(NOT text MATCHES "^([-+]?)([0-9]*)(\\.([0-9]*))?([eE]([-+]?[0-9]+))?$")
        message(FATAL_ERROR "FixLv2ScalePoints: '${text}' is not a number in ${TTL_FILE}")
    endif()

    set(sign "${CMAKE_MATCH_1}")
    set(whole "${CMAKE_MATCH_2}")
    set(fraction "${CMAKE_MATCH_4}")
    set(exponent "${CMAKE_MATCH_6}")

    if("${whole}${fraction}" STREQUAL "")
        message(FATAL_ERROR "FixLv2ScalePoints: '${text}' is not a number in ${TTL_FILE}")
    endif()
    if("${exponent}" STREQUAL "")
        set(exponent 0)
    endif()
    math(EXPR exponent "${exponent}")

    # digits x 10^(exponent - fraction length), expressed in units of 10^-9
    string(LENGTH "${fraction}" fraction_length)
    string(REGEX REPLACE "^0+" "" digits "${whole}${fraction}")
    if(digits STREQUAL "")
        set(${out_var} 0 PARENT_SCOPE)
        return()
    endif()
    math(EXPR shift "${exponent} - ${fraction_length} + ${nano_digits}")

    if(shift GREATER_EQUAL 0)
        string(REPEAT "0" ${shift} zeros)
        set(scaled "${digits}${zeros}")
    else()
        math(EXPR drop "-(${shift})")
        string(LENGTH "${digits}" digit_count)
        if(drop GREATER_EQUAL digit_count)
            set(scaled 0)
        else()
            math(EXPR keep "${digit_count} - ${drop}")
            string(SUBSTRING "${digits}" 0 ${keep} scaled)
        endif()
    endif()

    string(LENGTH "${scaled}" scaled_length)
    if(scaled_length GREATER 18)
        message(FATAL_ERROR "FixLv2ScalePoints: '${text}' is too large in ${TTL_FILE}")
    endif()

    if(sign STREQUAL "-")
        math(EXPR scaled "-${scaled}")
    endif()
    set(${out_var} "${scaled}" PARENT_SCOPE)
endfunction()

function(nano_to_decimal nano out_var)
    set(sign "")
    if(nano LESS 0)
        set(sign "-")
        math(EXPR nano "-(${nano})")
    endif()

    math(EXPR whole "${nano} / ${nano_one}")
    math(EXPR fraction "${nano} % ${nano_one}")

    if(fraction EQUAL 0)
        set(text "${whole}")
    else()
        math(EXPR padded "${fraction} + ${nano_one}")
        string(SUBSTRING "${padded}" 1 -1 fraction)
        string(REGEX REPLACE "0+$" "" fraction "${fraction}")
        set(text "${whole}.${fraction}")
    endif()

    if(text STREQUAL "0")
        set(sign "")
    endif()
    set(${out_var} "${sign}${text}" PARENT_SCOPE)
endfunction()

# Returns the points' text with every rdf:value rewritten into units.
function(rewrite_points points minimum maximum parameter out_var)
    string(REGEX MATCHALL "rdf:value [^ \t\n;]+" value_entries "${points}")
    list(LENGTH value_entries count)
    if(count LESS 2)
        message(FATAL_ERROR "FixLv2ScalePoints: ${parameter} has fewer than two scale points")
    endif()

    set(values "")
    foreach(entry IN LISTS value_entries)
        string(SUBSTRING "${entry}" 10 -1 value_text)
        decimal_to_nano("${value_text}" value)
        list(APPEND values "${value}")
    endforeach()

    math(EXPR last "${count} - 1")
    list(GET values 0 first_value)
    list(GET values ${last} last_value)

    if(first_value EQUAL minimum AND last_value EQUAL maximum)
        set(${out_var} "${points}" PARENT_SCOPE)
        return()
    endif()

    if(NOT (first_value EQUAL 0 AND last_value EQUAL nano_one))
        message(FATAL_ERROR "FixLv2ScalePoints: the scale points of ${parameter} run neither from 0 to 1 "
                            "nor from its minimum to its maximum")
    endif()

    math(EXPR span "${maximum} - ${minimum}")
    if(span LESS_EQUAL 0 OR span GREATER 4000000000000000)
        message(FATAL_ERROR "FixLv2ScalePoints: the range of ${parameter} is empty or too wide")
    endif()
    set(rewritten "")
    set(rest "${points}")

    foreach(index RANGE ${last})
        list(GET values ${index} value)

        # The framework printed index / last with six significant digits.
        math(EXPR deviation "${value} * ${last} - ${index} * ${nano_one}")
        if(deviation LESS 0)
            math(EXPR deviation "-(${deviation})")
        endif()
        math(EXPR allowed "${last} * 1000")
        if(deviation GREATER allowed)
            message(FATAL_ERROR "FixLv2ScalePoints: scale point ${index} of ${parameter} is not evenly spaced")
        endif()

        math(EXPR in_units "${minimum} + (${span} * ${index} * 2 + ${last}) / (${last} * 2)")
        nano_to_decimal(${in_units} in_units_text)

        string(FIND "${rest}" "rdf:value " at)
        string(SUBSTRING "${rest}" 0 ${at} before)
        string(SUBSTRING "${rest}" ${at} -1 rest)
        string(REGEX REPLACE "^rdf:value [^ \t\n;]+" "" rest "${rest}")
        string(APPEND rewritten "${before}rdf:value ${in_units_text}")
    endforeach()

    string(APPEND rewritten "${rest}")
    set(${out_var} "${rewritten}" PARENT_SCOPE)
endfunction()

file(READ "${TTL_FILE}" content)

# Each parameter is one block that starts after a blank line and ends with " .\n"; its scale
# points are the block's last statement.
set(result "")
set(rest "${content}")

while(TRUE)
    string(FIND "${rest}" "lv2:scalePoint " at)
    if(at EQUAL -1)
        string(APPEND result "${rest}")
        break()
    endif()

    string(SUBSTRING "${rest}" 0 ${at} head)
    string(FIND "${head}" "\n\n" block_start REVERSE)
    if(block_start EQUAL -1)
        set(block_start 0)
    endif()
    string(SUBSTRING "${head}" ${block_start} -1 block_head)

    if(NOT block_head MATCHES "\nplug:([^ \t\n]+)\n")
        message(FATAL_ERROR "FixLv2ScalePoints: a scale point list outside a parameter block in ${TTL_FILE}")
    endif()
    set(parameter "${CMAKE_MATCH_1}")

    if(NOT block_head MATCHES "lv2:minimum ([^ \t\n;]+)")
        message(FATAL_ERROR "FixLv2ScalePoints: ${parameter} has scale points but no minimum")
    endif()
    decimal_to_nano("${CMAKE_MATCH_1}" minimum)

    if(NOT block_head MATCHES "lv2:maximum ([^ \t\n;]+)")
        message(FATAL_ERROR "FixLv2ScalePoints: ${parameter} has scale points but no maximum")
    endif()
    decimal_to_nano("${CMAKE_MATCH_1}" maximum)

    string(SUBSTRING "${rest}" ${at} -1 tail)
    string(FIND "${tail}" "] .\n" points_end)
    if(points_end EQUAL -1)
        message(FATAL_ERROR "FixLv2ScalePoints: the scale points of ${parameter} have no end")
    endif()
    string(SUBSTRING "${tail}" 0 ${points_end} points)
    string(SUBSTRING "${tail}" ${points_end} -1 rest)

    rewrite_points("${points}" ${minimum} ${maximum} "${parameter}" points)
    string(APPEND result "${head}${points}")
endwhile()

if(NOT result STREQUAL content)
    # Written beside the file and renamed over it, so an interrupted build leaves no half file.
    file(WRITE "${TTL_FILE}.scalepoints" "${result}")
    file(RENAME "${TTL_FILE}.scalepoints" "${TTL_FILE}")
endif()
