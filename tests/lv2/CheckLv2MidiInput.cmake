# Checks that the built dsp.ttl offers MIDI on the plug-in's event input, the port symbol "in":
# hosts that follow the TTL send MIDI only to ports declared for it, and MIDI learn and mapped
# controllers need it. The output port must stay without it (the plug-in produces no MIDI).
#
#   cmake -DBUILT_TTL=<bundle>/dsp.ttl -P CheckLv2MidiInput.cmake

cmake_minimum_required(VERSION 3.22)

if(NOT DEFINED BUILT_TTL OR NOT EXISTS "${BUILT_TTL}")
    message(FATAL_ERROR "CheckLv2MidiInput: BUILT_TTL '${BUILT_TTL}' does not exist")
endif()

file(READ "${BUILT_TTL}" text)

# One port block runs from its "[" to its "]"; none holds brackets of its own.
string(REGEX MATCHALL "\\[[^][]*lv2:symbol \"(in|out)\"[^][]*\\]" event_ports "${text}")
list(LENGTH event_ports count)
if(NOT count EQUAL 2)
    message(FATAL_ERROR "CheckLv2MidiInput: expected the event ports \"in\" and \"out\" in ${BUILT_TTL}, found ${count}")
endif()

foreach(port IN LISTS event_ports)
    if(port MATCHES "lv2:symbol \"in\"")
        if(NOT port MATCHES "a lv2:InputPort , atom:AtomPort ;"
           OR NOT port MATCHES "atom:supports\n([\t ]*[a-zA-Z]+:[a-zA-Z]+ ,\n)*[\t ]*midi:MidiEvent [,;]")
            message(FATAL_ERROR "CheckLv2MidiInput: the event input \"in\" does not declare MIDI events:\n${port}")
        endif()
    elseif(port MATCHES "midi:MidiEvent")
        message(FATAL_ERROR "CheckLv2MidiInput: the event output \"out\" declares MIDI events:\n${port}")
    endif()
endforeach()

message(STATUS "the LV2 event input declares MIDI events")
