# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Warning flags shared by the library, its tests and its examples.
option(TOBRI_WERROR "Treat warnings as errors" OFF)

set(TOBRI_COMMON_WARNINGS
    -Wall -Wextra -Wpedantic -Wshadow -Wcast-qual -Wformat=2
    -Wconversion -Wsign-conversion -Wundef -Wwrite-strings)
set(TOBRI_CXX_WARNINGS ${TOBRI_COMMON_WARNINGS}
    -Wmissing-declarations -Wnon-virtual-dtor -Woverloaded-virtual)
set(TOBRI_C_WARNINGS ${TOBRI_COMMON_WARNINGS}
    -Wmissing-prototypes -Wstrict-prototypes)

function(tobri_warnings target)
    target_compile_options(${target} PRIVATE
        $<$<COMPILE_LANGUAGE:CXX>:${TOBRI_CXX_WARNINGS}>
        $<$<COMPILE_LANGUAGE:C>:${TOBRI_C_WARNINGS}>
        $<$<BOOL:${TOBRI_WERROR}>:-Werror>)
endfunction()
