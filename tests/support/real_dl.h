/* SPDX-License-Identifier: MIT */
// Routing for a test executable that replaces dlopen, dlsym, dlclose and
// dlerror (scripted_dl.cpp).
//
// Code other than libtobri calls those names too: a sanitizer's runtime
// looks the functions it intercepts up with dlsym(RTLD_NEXT, ...) while the
// process starts, before any of its own set-up is done. real_dl.cpp
// defines the four names as small trampolines: a call from a sanitizer's
// runtime jumps on to the real loader with the caller's own return
// address, so that RTLD_NEXT still means what that caller expects; every
// other call goes to the scripted function. (The caller cannot be told
// apart as libtobri itself: the library may reach dlsym by a tail call.)
#pragma once

// The scripted functions, defined in scripted_dl.cpp.
extern "C" {
void *scripted_dlopen(const char *file, int mode);
void *scripted_dlsym(void *handle, const char *symbol);
int scripted_dlclose(void *handle);
char *scripted_dlerror(void);
}

namespace real_dl
{

// Whether the code at return address `caller` belongs to libtobri, or to
// a sanitizer's runtime. Safe to call before a sanitizer is set up.
bool called_by_library(const void *caller);
bool called_by_sanitizer(const void *caller);

} // namespace real_dl
