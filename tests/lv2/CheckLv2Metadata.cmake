# Checks what the built dsp.ttl says about the plug-in, its maker and the release: the distortion
# class, a mailto: mailbox with an address, the product version as the release, and an LV2
# version that hosts take for a stable release (minor version above zero, minor and micro
# version even).
#
#   cmake -DTTL_FILE=<bundle>/dsp.ttl -DVERSION=<product version> -P CheckLv2Metadata.cmake

cmake_minimum_required(VERSION 3.22)

file(READ "${TTL_FILE}" ttl)
set(problems "")

if(NOT ttl MATCHES "foaf:mbox <mailto:[^@<> \n]+@[^@<> \n]+\\.[a-z]+> ;")
    list(APPEND problems "the maintainer has no mailto: mailbox")
endif()
if(NOT ttl MATCHES "\ta lv2:Plugin ,\n\t\tlv2:DistortionPlugin ;")
    list(APPEND problems "the plug-in is not classed as an lv2:DistortionPlugin")
endif()
if(NOT ttl MATCHES "doap:revision \"${VERSION}\" ;")
    list(APPEND problems "the release is not version ${VERSION}")
endif()
if(NOT ttl MATCHES "lv2:minorVersion ([0-9]+) ;\n\tlv2:microVersion ([0-9]+) ;")
    list(APPEND problems "no lv2:minorVersion and lv2:microVersion")
else()
    set(minor ${CMAKE_MATCH_1})
    set(micro ${CMAKE_MATCH_2})
    math(EXPR odd "(${minor} % 2) + (${micro} % 2)")
    if(minor EQUAL 0 OR odd)
        list(APPEND problems "LV2 version ${minor}.${micro} reads as a development version")
    endif()
endif()

if(problems)
    list(JOIN problems "\n  " text)
    message(FATAL_ERROR "${TTL_FILE}:\n  ${text}")
endif()
message(STATUS "mailbox, release ${VERSION} and LV2 version ${minor}.${micro} in ${TTL_FILE}")
