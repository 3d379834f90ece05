# Completes what the LV2 bundle's dsp.ttl says about the plug-in: its class, the maker's e-mail
# address and the version.
#
#   cmake -DTTL_FILE=<bundle>/dsp.ttl -DVERSION=<major.minor.patch> -P FixLv2Metadata.cmake
#
# The framework's LV2 client (JUCE 7.0.5) writes
#  - the plug-in only as an lv2:Plugin, so hosts list it among unclassified plug-ins; it is a
#    distortion, as its VST3 category says;
#  - the maintainer's foaf:mbox as the bare address, a relative IRI that resolves to the TTL file
#    itself; a mailbox is a mailto: IRI;
#  - lv2:minorVersion and lv2:microVersion as the last two numbers of the version, so 1.0.0
#    becomes minor version 0, which LV2 reserves for experimental plug-ins that hosts should hide,
#    and a major version change would make the LV2 version go down.
# LV2 has no major version (the URI is that), and reads an odd minor or micro version as a
# development build. So major.minor.patch is written as minor version 2 * (100 * major + minor)
# and micro version 2 * patch: even, above zero, and growing with every release.
#
# Running the script twice changes nothing; a file that does not look like the framework's output
# stops the build rather than being written on a guess.

cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED TTL_FILE OR NOT EXISTS "${TTL_FILE}")
    message(FATAL_ERROR "FixLv2Metadata: TTL_FILE '${TTL_FILE}' does not exist")
endif()
if(NOT VERSION MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "FixLv2Metadata: VERSION '${VERSION}' is not major.minor.patch")
endif()
math(EXPR lv2_minor "2 * (100 * ${CMAKE_MATCH_1} + ${CMAKE_MATCH_2})")
math(EXPR lv2_micro "2 * ${CMAKE_MATCH_3}")

file(READ "${TTL_FILE}" content)

function(replace_once pattern replacement what)
    # Matches may hold semicolons, which would split the list of matches.
    string(REPLACE ";" "," unlisted_content "${content}")
    string(REPLACE ";" "," unlisted_pattern "${pattern}")
    string(REGEX MATCHALL "${unlisted_pattern}" found "${unlisted_content}")
    list(LENGTH found count)
    if(NOT count EQUAL 1)
        message(FATAL_ERROR "FixLv2Metadata: expected one ${what} in ${TTL_FILE}, found ${count}")
    endif()
    string(REGEX REPLACE "${pattern}" "${replacement}" replaced "${content}")
    set(content "${replaced}" PARENT_SCOPE)
endfunction()

if(NOT content MATCHES "doap:revision \"${VERSION}\"")
    message(FATAL_ERROR "FixLv2Metadata: ${TTL_FILE} was not written for version ${VERSION}")
endif()

replace_once("\ta lv2:Plugin( ,\n\t\tlv2:DistortionPlugin)? ;" "\ta lv2:Plugin ,\n\t\tlv2:DistortionPlugin ;" "plug-in class")
replace_once("foaf:mbox <(mailto:)?([^@<>\n]+@[^@<>\n]+)>" "foaf:mbox <mailto:\\2>" "maintainer e-mail address")
replace_once("lv2:minorVersion [0-9]+ ;" "lv2:minorVersion ${lv2_minor} ;" "lv2:minorVersion")
replace_once("lv2:microVersion [0-9]+ ;" "lv2:microVersion ${lv2_micro} ;" "lv2:microVersion")

file(WRITE "${TTL_FILE}.metadata" "${content}")
file(RENAME "${TTL_FILE}.metadata" "${TTL_FILE}")
