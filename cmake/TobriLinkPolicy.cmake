# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# How libtobri is compiled and linked so that, with GCC or clang, any
# flags and any target, it behaves as one loaded object:
#
# - calls from one exported function to another stay calls through the
#   exported symbol, so a host that interposes mfree sees every release;
# - loading and unloading run nothing: no start files, hence no DT_INIT,
#   DT_FINI, .init_array, .fini_array, .ctors or .dtors entries;
# - every undefined reference is checked at link time (-z defs) wherever
#   the link can resolve it;
# - on every target the library asks for a stack that is not executable.
include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)

# GCC keeps calls to default-visibility functions interposable; clang
# inlines them at -O2 unless told otherwise. Given after CMAKE_CXX_FLAGS,
# the flag also wins over a -fno-semantic-interposition there.
check_cxx_compiler_flag(-fsemantic-interposition TOBRI_HAVE_SEMANTIC_INTERPOSITION)
# Under -fsanitize=undefined, clang checks the type of a function called
# through a pointer with a handler of its C++ runtime, which a C host's
# link does not bring. The library's one such call is dlist_find_custom's
# comparison function, which is the host's, and usually C.
check_cxx_compiler_flag(-fno-sanitize=function TOBRI_HAVE_NO_SANITIZE_FUNCTION)
# Some distributions put -Bsymbolic-functions in their LDFLAGS, which
# binds those calls inside the library when it is linked.
check_linker_flag(C -Wl,-Bno-symbolic TOBRI_HAVE_NO_SYMBOLIC)
# The stack's permissions come from the objects' .note.GNU-stack
# sections, which GCC does not write for 64-bit POWER with the ELFv1 ABI:
# without them the library has no PT_GNU_STACK header at all, and a
# loader may take its stack as executable. Stated for the library itself,
# whatever the target's defaults.
check_linker_flag(C -Wl,-z,noexecstack TOBRI_HAVE_NOEXECSTACK)
# On 32-bit PowerPC, clang's PLT is the old one in .bss, code written by
# the loader, which makes the data segment writable and executable;
# -msecure-plt asks for GCC's layout, a table of addresses in .got. The
# compilers take the flag only for PowerPC; clang ignores it elsewhere,
# with a warning that -Werror turns into the error the check sees.
include(CMakePushCheckState)
cmake_push_check_state()
string(APPEND CMAKE_REQUIRED_FLAGS " -Werror")
check_cxx_compiler_flag(-msecure-plt TOBRI_HAVE_MSECURE_PLT)
cmake_pop_check_state()

# tobri_zdefs_holds(out): whether a shared library built with this
# configuration's compilers and flags links with -z defs. It does not
# where a sanitizer's runtime is left to the executable, as clang does:
# the library's references to it stay undefined until it is loaded. The
# probe (cmake/zdefs_probe) is a small library built the way libtobri is,
# with -z defs and, where that fails, without: only a probe that links
# without it tells that -z defs is the reason, and otherwise the
# library's own link reports whatever is wrong. The answer is kept until
# the flags change (new compilers start a new cache).
function(tobri_zdefs_holds out)
    string(TOUPPER "${CMAKE_BUILD_TYPE}" config)
    set(flags -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE})
    foreach(var IN ITEMS C_FLAGS CXX_FLAGS SHARED_LINKER_FLAGS)
        list(APPEND flags "-DCMAKE_${var}=${CMAKE_${var}}"
            "-DCMAKE_${var}_${config}=${CMAKE_${var}_${config}}")
    endforeach()
    # A project try_compile, unlike one of a source file, is not given
    # what the toolchain file reads (a cross preset's triplet, say).
    foreach(var IN LISTS CMAKE_TRY_COMPILE_PLATFORM_VARIABLES)
        list(APPEND flags "-D${var}=${${var}}")
    endforeach()
    if(NOT flags STREQUAL "${TOBRI_ZDEFS_FLAGS}")
        set(probe ${PROJECT_SOURCE_DIR}/cmake/zdefs_probe)
        set(bin ${PROJECT_BINARY_DIR}/CMakeFiles/tobri_zdefs_probe)
        file(REMOVE_RECURSE ${bin})
        set(holds TRUE)
        # CMake 3.22 caches a try_compile result: dropped at once.
        try_compile(links ${bin}/defs ${probe} tobri_zdefs_probe
            CMAKE_FLAGS ${flags} -DPROBE_LINK_OPTIONS=-Wl,-z,defs
            OUTPUT_VARIABLE log)
        if(NOT links)
            try_compile(links ${bin}/plain ${probe} tobri_zdefs_probe
                CMAKE_FLAGS ${flags})
            if(links)
                set(holds FALSE)
                string(REGEX MATCH "undefined (reference to|symbol:) [^\n]*" first "${log}")
                message(STATUS "libtobri links without -z defs: these flags "
                    "leave references to the executable (${first})")
            endif()
        endif()
        unset(links CACHE)
        set(TOBRI_ZDEFS_FLAGS "${flags}" CACHE INTERNAL "")
        set(TOBRI_ZDEFS_HOLDS ${holds} CACHE INTERNAL "")
    endif()
    set(${out} ${TOBRI_ZDEFS_HOLDS} PARENT_SCOPE)
endfunction()

# tobri_link_policy(target): the compile and link options above, for target.
function(tobri_link_policy target)
    if(TOBRI_HAVE_SEMANTIC_INTERPOSITION)
        target_compile_options(${target} PRIVATE -fsemantic-interposition)
    else()
        message(WARNING "${CMAKE_CXX_COMPILER} does not take "
            "-fsemantic-interposition: calls between libtobri's functions "
            "may not reach an interposed definition")
    endif()
    if(TOBRI_HAVE_NO_SANITIZE_FUNCTION)
        target_compile_options(${target} PRIVATE -fno-sanitize=function)
    endif()
    if(TOBRI_HAVE_MSECURE_PLT)
        target_compile_options(${target} PRIVATE -msecure-plt)
    endif()
    target_link_options(${target} PRIVATE -nostartfiles -Wl,--as-needed)
    if(TOBRI_HAVE_NO_SYMBOLIC)
        target_link_options(${target} PRIVATE -Wl,-Bno-symbolic)
    endif()
    if(TOBRI_HAVE_NOEXECSTACK)
        target_link_options(${target} PRIVATE -Wl,-z,noexecstack)
    endif()
    tobri_zdefs_holds(zdefs)
    if(zdefs)
        target_link_options(${target} PRIVATE -Wl,-z,defs)
    endif()
endfunction()
