/* SPDX-FileCopyrightText: 2026 the libtobri authors */
/* SPDX-License-Identifier: MIT */
// Captures what the process writes to file descriptor 2 while in scope.
//
// stderr is redirected to an unlinked temporary file with dup2, not to a
// pipe, so a long write can never block the test.
#pragma once

#include <cstdio>
#include <string>
#include <unistd.h>

class StderrCapture
{
  public:
    StderrCapture()
    {
        std::fflush(stderr);
        file_ = std::tmpfile();
        saved_ = dup(2);
        if (file_ && saved_ >= 0)
            dup2(fileno(file_), 2);
    }

    ~StderrCapture()
    {
        restore();
        if (file_)
            std::fclose(file_);
    }

    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    // Restores stderr and returns everything written since construction.
    std::string finish()
    {
        restore();
        std::string text;
        if (!file_)
            return text;
        std::fflush(file_);
        std::rewind(file_);
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, file_)) > 0)
            text.append(buf, n);
        return text;
    }

  private:
    void restore()
    {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        dup2(saved_, 2);
        close(saved_);
        saved_ = -1;
    }

    std::FILE *file_ = nullptr;
    int saved_ = -1;
};
