# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# For the test scripts that compile without running what they compile: a
# compiler that works for the build machine instead of the target passes
# them unseen unless the object says whom it is for.
include(${CMAKE_CURRENT_LIST_DIR}/run.cmake)

# object_for_target(out lib readelf object): sets out to "" when object is
# for the machine of lib (readelf's class, byte order and machine), else
# to what it is for.
function(object_for_target out lib readelf object)
    set(identities "")
    foreach(file IN ITEMS "${lib}" "${object}")
        execute_process(COMMAND ${readelf} -h "${file}"
            OUTPUT_VARIABLE header ERROR_VARIABLE err RESULT_VARIABLE rc)
        set(identity "")
        foreach(field IN ITEMS Class Data Machine)
            if(header MATCHES "\n +${field}: +([^\n]*[^ \n])")
                string(APPEND identity "${CMAKE_MATCH_1}, ")
            endif()
        endforeach()
        if(NOT rc EQUAL 0 OR identity STREQUAL "")
            set(${out} "readelf -h ${file} tells no machine (${rc}): ${err}" PARENT_SCOPE)
            return()
        endif()
        string(REGEX REPLACE ", $" "" identity "${identity}")
        list(APPEND identities "${identity}")
    endforeach()
    list(GET identities 0 wanted)
    list(GET identities 1 got)
    if(got STREQUAL wanted)
        set(${out} "" PARENT_SCOPE)
    else()
        set(${out} "${object} is for ${got}, not for the library's ${wanted}" PARENT_SCOPE)
    endif()
endfunction()
