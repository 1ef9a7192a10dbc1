# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# For the checks of what a built library records (cmake -P scripts).
#
# instrumented_by(out lib readelf): sets out to the first symbol of lib,
# defined or referenced, that belongs to a sanitizer's or a coverage
# tool's runtime, or to "" for a library built without one. Such a
# runtime adds needed libraries, symbols, initialisers and types of its
# own, so the library's records cannot be held to the plain build's.
# Read from the library itself, it holds however the flags were given.
function(instrumented_by out lib readelf)
    run(symbols ${readelf} -s -W ${lib})
    set(runtimes "asan|hwasan|msan|tsan|ubsan|lsan|dfsan|sanitizer_cov|gcov|llvm_profile|llvm_gcov")
    if(symbols MATCHES " (__(${runtimes})_[A-Za-z0-9_]*)")
        set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    else()
        set(${out} "" PARENT_SCOPE)
    endif()
endfunction()
