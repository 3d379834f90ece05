# Declares MIDI events on the event input port of the LV2 bundle's dsp.ttl.
#
#   cmake -DTTL_FILE=<bundle>/dsp.ttl -P DeclareLv2MidiInput.cmake
#
# The plug-in takes controller messages for MIDI learn, but answers false to acceptsMidi() (it is
# an effect, not an instrument), and the framework's LV2 client (JUCE 7.0.5) then writes the event
# input port as accepting only patch messages and time positions. Hosts that follow the TTL
# (Ardour, jalv) then give the plug-in no MIDI at all. The framework passes every MIDI event that
# does arrive on that port to the processor, so declaring it is all that is missing.
#
# A port that already declares MIDI events is left alone, so running the script twice changes
# nothing. A file whose event input port does not look like the framework's stops the build
# rather than being written on a guess.

cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED TTL_FILE OR NOT EXISTS "${TTL_FILE}")
    message(FATAL_ERROR "DeclareLv2MidiInput: TTL_FILE '${TTL_FILE}' does not exist")
endif()

file(READ "${TTL_FILE}" content)

if(NOT content MATCHES "@prefix midi: +<http://lv2plug.in/ns/ext/midi#> \\.")
    message(FATAL_ERROR "DeclareLv2MidiInput: ${TTL_FILE} declares no midi: prefix")
endif()

# The input port's block, from its type line up to the end of its supports list.
set(port_head "a lv2:InputPort , atom:AtomPort ;")
string(FIND "${content}" "${port_head}" port_start)
if(port_start EQUAL -1)
    message(FATAL_ERROR "DeclareLv2MidiInput: ${TTL_FILE} has no atom input port")
endif()

string(SUBSTRING "${content}" ${port_start} -1 from_port)
string(FIND "${from_port}" "atom:supports\n" supports_at)
string(FIND "${from_port}" "lv2:symbol \"in\"" symbol_at)
if(supports_at EQUAL -1 OR symbol_at EQUAL -1 OR supports_at GREATER symbol_at)
    message(FATAL_ERROR "DeclareLv2MidiInput: the atom input port of ${TTL_FILE} has no supports list")
endif()

string(SUBSTRING "${from_port}" 0 ${symbol_at} port_block)
if(port_block MATCHES "midi:MidiEvent")
    return()
endif()

string(LENGTH "atom:supports\n" supports_length)
math(EXPR insert_at "${port_start} + ${supports_at} + ${supports_length}")
string(SUBSTRING "${content}" 0 ${insert_at} before)
string(SUBSTRING "${content}" ${insert_at} -1 after)

if(NOT after MATCHES "^([\t ]*)patch:Message")
    message(FATAL_ERROR "DeclareLv2MidiInput: the atom input port of ${TTL_FILE} does not list patch messages first")
endif()
set(indent "${CMAKE_MATCH_1}")

# Written beside the file and renamed over it, so an interrupted build leaves no half file.
file(WRITE "${TTL_FILE}.midi" "${before}${indent}midi:MidiEvent ,\n${after}")
file(RENAME "${TTL_FILE}.midi" "${TTL_FILE}")
