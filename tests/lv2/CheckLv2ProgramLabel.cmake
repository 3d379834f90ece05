# Checks that the built manifest.ttl gives the plug-in's one program (the framework writes it as
# an LV2 preset) the label "Default": a host lists it by that label, and a blank one shows as an
# empty entry in its preset menu.
#
#   cmake -DMANIFEST=<bundle>/manifest.ttl -P CheckLv2ProgramLabel.cmake

cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED MANIFEST OR NOT EXISTS "${MANIFEST}")
    message(FATAL_ERROR "CheckLv2ProgramLabel: MANIFEST '${MANIFEST}' does not exist")
endif()

file(READ "${MANIFEST}" text)

# A preset block: "a pset:Preset ;", then its statements, one per line indented by a tab; a
# blank line ends it. The plug-in has one program, so the manifest has one preset.
if(NOT text MATCHES "a pset:Preset ;\n(\t[^\n]*\n)*\trdfs:label \"([^\"]*)\"")
    message(FATAL_ERROR "CheckLv2ProgramLabel: no labelled preset in ${MANIFEST}")
endif()
set(label "${CMAKE_MATCH_2}")
if(NOT label STREQUAL "Default")
    message(FATAL_ERROR "CheckLv2ProgramLabel: the program is labelled \"${label}\", not \"Default\", in ${MANIFEST}")
endif()
message(STATUS "the program is labelled \"Default\" in ${MANIFEST}")
