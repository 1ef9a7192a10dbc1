/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// A scripted dynamic loader for tests.
//
// The test executable that links scripted_dl.cpp defines dlopen, dlsym,
// dlclose and dlerror itself. The library's unversioned references bind to
// these definitions, so a test decides what each call returns and sees
// every call the library makes, with its arguments, in order.
//
// It also defines getenv, reading environ itself, to count how often the
// library reads LD_LIBRARY_PATH.
#pragma once

#include <deque>
#include <string>
#include <vector>

namespace scripted_dl
{

struct Call {
    std::string fn;   // "dlopen", "dlsym", "dlclose" or "dlerror"
    bool null_name;   // dlopen's file or dlsym's symbol was NULL
    std::string name; // dlopen's file or dlsym's symbol
    int flags;        // dlopen's mode
    void *handle;     // dlsym's or dlclose's handle
};

struct Script {
    std::deque<void *> open_results; // one per dlopen, NULL once empty
    void *symbol_result = nullptr;
    int close_result = 0;
};

// Clears the log and installs a script.
void reset(const Script &script = Script{});

const std::vector<Call> &calls();

// How often getenv("LD_LIBRARY_PATH") was called since the last reset().
int search_path_reads();

// A fake handle value, distinct per n.
void *fake_handle(int n);

} // namespace scripted_dl
