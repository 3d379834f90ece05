# Checks the build's rewrites of the LV2 dsp.ttl: the framework's TTL writer is run again on a
# copy of the built plug-in, the rewrites (scale points, then the MIDI input, then the class,
# maintainer and version metadata) turn its output into exactly the built dsp.ttl, a second round
# changes nothing, and the "Oversample" choices sit at 0, 1 and 2.
#
#   cmake -DHELPER=<juce_lv2_helper> -DLIBRARY=<built LV2 library> -DBUILT_TTL=<bundle>/dsp.ttl
#         -DFIX_SCRIPT=<FixLv2ScalePoints.cmake> -DMIDI_SCRIPT=<DeclareLv2MidiInput.cmake>
#         -DMETADATA_SCRIPT=<FixLv2Metadata.cmake> -DVERSION=<product version>
#         -DWORK=<scratch folder> -P CheckScalePointFix.cmake

cmake_minimum_required(VERSION 3.22)

foreach(required HELPER LIBRARY BUILT_TTL FIX_SCRIPT MIDI_SCRIPT METADATA_SCRIPT VERSION WORK)
    if(NOT DEFINED ${required})
        message(FATAL_ERROR "CheckScalePointFix: -D${required}=... is missing")
    endif()
endforeach()

function(run_fix ttl)
    foreach(script "${FIX_SCRIPT}" "${MIDI_SCRIPT}" "${METADATA_SCRIPT}")
        execute_process(COMMAND "${CMAKE_COMMAND}" "-DTTL_FILE=${ttl}" "-DVERSION=${VERSION}" -P "${script}"
            RESULT_VARIABLE failed)
        if(failed)
            message(FATAL_ERROR "CheckScalePointFix: ${script} failed on ${ttl}")
        endif()
    endforeach()
endfunction()

function(require_same expected actual what)
    execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${expected}" "${actual}" RESULT_VARIABLE differs)
    if(differs)
        message(FATAL_ERROR "CheckScalePointFix: ${what}")
    endif()
endfunction()

file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/home" "${WORK}/regenerated")
get_filename_component(library_name "${LIBRARY}" NAME)
file(COPY "${LIBRARY}" DESTINATION "${WORK}/regenerated")

# The helper loads the plug-in, which may look below the home folder.
execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "HOME=${WORK}/home" "${HELPER}" "${WORK}/regenerated/${library_name}"
    RESULT_VARIABLE failed)
if(failed OR NOT EXISTS "${WORK}/regenerated/dsp.ttl")
    message(FATAL_ERROR "CheckScalePointFix: the framework's TTL writer failed")
endif()

set(regenerated "${WORK}/regenerated/dsp.ttl")
file(READ "${regenerated}" framework_text)
if(framework_text MATCHES "\"2x\" ;\n\t\trdf:value 0.5 ;")
    message(STATUS "the framework writes normalised scale points (\"2x\" at 0.5); the build rewrites them")
endif()

run_fix("${regenerated}")
require_same("${BUILT_TTL}" "${regenerated}" "the rewritten framework output differs from the built dsp.ttl")

file(COPY "${BUILT_TTL}" DESTINATION "${WORK}/again")
run_fix("${WORK}/again/dsp.ttl")
require_same("${BUILT_TTL}" "${WORK}/again/dsp.ttl" "a second rewrite changed the built dsp.ttl")

file(READ "${BUILT_TTL}" built_text)
set(point "\t\trdfs:label \"([^\"]*)\" ;\n\t\trdf:value ([^ ]+) ;\n")
if(NOT built_text MATCHES "plug:oversample\n[^.]*lv2:minimum 0 ;\n\tlv2:maximum 2\t ;\n[^[]*\\[\n${point}\t\\], \\[\n${point}\t\\], \\[\n${point}")
    message(FATAL_ERROR "CheckScalePointFix: no \"oversample\" block with three scale points in ${BUILT_TTL}")
endif()
set(found "${CMAKE_MATCH_1}=${CMAKE_MATCH_2} ${CMAKE_MATCH_3}=${CMAKE_MATCH_4} ${CMAKE_MATCH_5}=${CMAKE_MATCH_6}")
if(NOT found STREQUAL "Off=0 2x=1 4x=2")
    message(FATAL_ERROR "CheckScalePointFix: \"oversample\" scale points are ${found}, expected Off=0 2x=1 4x=2")
endif()

file(REMOVE_RECURSE "${WORK}")
message(STATUS "scale points in parameter units, rewrite repeatable: ${found}")
