// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// Code that every sanitizer instruments: loads, a store, signed arithmetic
// and a global.
int probe_store[4];

extern "C" __attribute__((visibility("default"))) int probe(int *p, int n)
{
    p[n] = n * n;
    return p[n + 1] + probe_store[n & 3];
}
