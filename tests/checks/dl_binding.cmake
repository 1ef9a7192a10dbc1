# SPDX-FileCopyrightText: 2026 the libtobri authors
# SPDX-License-Identifier: MIT
# Which definitions libtobri's unversioned references to dlopen, dlsym and
# dlclose are bound to in a host that links it, on this architecture.
#
#   cmake -DHOST=tobri_dl_binding -DLIB=libtobri.so.1.0.0 -DREADELF=readelf
#         [-DEMULATOR=qemu,-L,prefix] -P dl_binding.cmake
#
# Each must be bound to the C library's definition that a reference without
# a version gets: the oldest one, the version index 2, which is not always
# the one that a host of today gets by dlopen(3). On i386 and mips64el that
# is dlopen@GLIBC_2.0, the compatibility entry that takes a mode with
# neither RTLD_LAZY nor RTLD_NOW as RTLD_LAZY; so module_open with the mode
# 0 opens a module there and is refused everywhere else.
#
# The slots come from the library's relocations; MIPS has none for its
# calls and keeps them in the global entries of its GOT (readelf -A). On
# ppc64 (ELFv1) a slot holds a copy of the function's descriptor, whose
# entry point the host compares.
include(${CMAKE_CURRENT_LIST_DIR}/../support/run.cmake)
string(REPLACE "," ";" EMULATOR "${EMULATOR}")

# Per architecture: the versions that each binding must list (the first
# is the one it is bound to; the others define it at the same address),
# and what the mode 0 does.
set(x86_64_dlopen "GLIBC_2.2.5 GLIBC_2.34")
set(x86_64_dlsym "GLIBC_2.2.5 GLIBC_2.34")
set(x86_64_dlclose "GLIBC_2.2.5 GLIBC_2.34")
set(x86_64_mode0 refused)
set(i386_dlopen "GLIBC_2.0")
set(i386_dlsym "GLIBC_2.0 GLIBC_2.34")
set(i386_dlclose "GLIBC_2.0 GLIBC_2.34")
set(i386_mode0 opened)
set(aarch64_dlopen "GLIBC_2.17 GLIBC_2.34")
set(aarch64_dlsym "GLIBC_2.17 GLIBC_2.34")
set(aarch64_dlclose "GLIBC_2.17 GLIBC_2.34")
set(aarch64_mode0 refused)
set(s390x_dlopen "GLIBC_2.2 GLIBC_2.34")
set(s390x_dlsym "GLIBC_2.2 GLIBC_2.34")
set(s390x_dlclose "GLIBC_2.2 GLIBC_2.34")
set(s390x_mode0 refused)
set(armhf_dlopen "GLIBC_2.4 GLIBC_2.34")
set(armhf_dlsym "GLIBC_2.4 GLIBC_2.34")
set(armhf_dlclose "GLIBC_2.4 GLIBC_2.34")
set(armhf_mode0 refused)
set(riscv64_dlopen "GLIBC_2.27 GLIBC_2.34")
set(riscv64_dlsym "GLIBC_2.27 GLIBC_2.34")
set(riscv64_dlclose "GLIBC_2.27 GLIBC_2.34")
set(riscv64_mode0 refused)
set(ppc64el_dlopen "GLIBC_2.17 GLIBC_2.34")
set(ppc64el_dlsym "GLIBC_2.17 GLIBC_2.34")
set(ppc64el_dlclose "GLIBC_2.17 GLIBC_2.34")
set(ppc64el_mode0 refused)
set(mips64el_dlopen "GLIBC_2.0")
set(mips64el_dlsym "GLIBC_2.0 GLIBC_2.34")
set(mips64el_dlclose "GLIBC_2.0 GLIBC_2.34")
set(mips64el_mode0 opened)
set(ppc64_dlopen "GLIBC_2.3 GLIBC_2.34")
set(ppc64_dlsym "GLIBC_2.3 GLIBC_2.34")
set(ppc64_dlclose "GLIBC_2.3 GLIBC_2.34")
set(ppc64_mode0 refused)

elf_arch(arch machine ${READELF} ${LIB})
if(NOT DEFINED ${arch}_mode0)
    message(FATAL_ERROR "no expected bindings recorded for ${machine}")
endif()

# The GOT slots that the loader fills for the three references: the
# relocations' offsets, or the addresses of MIPS's global GOT entries
# ("Address Access Initial Sym.Val. Type Ndx Name").
if(arch STREQUAL "mips64el")
    run(got ${READELF} -A -W ${LIB})
    string(REGEX MATCH "Global entries:.*" got "${got}")
    set(slot_pattern "(^|\n) *[0-9a-f]+ +-?[0-9]+\\(gp\\) +[0-9a-f]+ +[0-9a-f]+ +FUNC +UND +NAME\n")
    set(where "global GOT entry")
else()
    run(got ${READELF} -r -W ${LIB})
    set(slot_pattern "(^|\n)[0-9a-f]+ +[0-9a-f]+ +R_[A-Z0-9_]+ +[0-9a-f]+ +NAME(@[^ \n]*)?( |\n)")
    set(where "relocation")
endif()
set(pairs "")
foreach(name IN ITEMS dlopen dlsym dlclose)
    string(REPLACE "NAME" "${name}" pattern "${slot_pattern}")
    string(REGEX MATCHALL "${pattern}" slots "${got}")
    if(NOT slots)
        message(FATAL_ERROR "${LIB} has no ${where} for ${name}")
    endif()
    foreach(slot IN LISTS slots)
        string(REGEX MATCH "[0-9a-f]+" offset "${slot}")
        list(APPEND pairs ${name} ${offset})
    endforeach()
endforeach()

run(output ${EMULATOR} ${HOST} ${pairs})
message(STATUS "${output}")
set(failures "")
set(intercepted FALSE)
foreach(name IN ITEMS dlopen dlsym dlclose)
    string(REGEX MATCHALL "(^|\n)${name}: [^\n]*" lines "${output}")
    foreach(line IN LISTS lines)
        string(STRIP "${line}" line)
        set(wanted "${name}: libc.so.6 ${${arch}_${name}}")
        if(line MATCHES "^${name}: [^ ]+ interceptor$")
            # An instrumented build: the sanitizer's runtime provides the
            # function, as the process's definition, and passes the call
            # on to a C library version of its own choosing.
            message(STATUS "${name} is bound to a sanitizer's interceptor")
            set(intercepted TRUE)
        elseif(NOT line STREQUAL wanted)
            string(APPEND failures "  '${line}', expected '${wanted}'\n")
        endif()
    endforeach()
endforeach()
if(NOT intercepted AND NOT output MATCHES "\nmode 0: ${${arch}_mode0}\n")
    string(APPEND failures "  module_open with mode 0 was not ${${arch}_mode0}\n")
endif()
if(failures)
    message(FATAL_ERROR "bindings on ${arch}:\n${failures}")
endif()
