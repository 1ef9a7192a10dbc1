// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// unversion_symbols FILE SYMBOL...
//
// Post-link step for libtobri. Linking against glibc 2.34 or later binds
// every reference to dlopen, dlsym and dlclose to the version GLIBC_2.34,
// because glibc moved them from libdl into libc then. The library must not
// carry that requirement: it leaves those three functions to be bound to
// whatever definition the loading process already has, at any version.
//
// No linker option drops the version from a reference, so this tool edits
// the linked file (see unversion.cpp for the edit itself). A file that
// needs no change (already edited, say) is left untouched, mtime included.
// The edited file is written next to FILE under a temporary name, with
// FILE's mode, and renamed over it: whatever fails, FILE is either as it
// was or wholly edited.
//
// Fails (exit 1), naming the cause, when FILE cannot be read, is not an
// ELF file the tool understands, has a record outside the file, or when a
// named symbol is not an undefined dynamic symbol of it, so that a changed
// toolchain cannot slip through silently; or when the edit cannot be
// written.
#include "unversion.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

std::string failed(const std::string &what, const std::string &path)
{
    return what + " " + path + ": " + std::strerror(errno);
}

bool read_file(const char *path, std::vector<unsigned char> &out,
               std::string &error)
{
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = failed("cannot open", path);
        return false;
    }
    struct stat st;
    if (fstat(fd, &st) != 0) {
        error = failed("cannot stat", path);
        close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        errno = EISDIR;
        error = S_ISDIR(st.st_mode)
                    ? failed("cannot read", path)
                    : std::string(path) + " is not a regular file";
        close(fd);
        return false;
    }
    unsigned char buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = failed("cannot read", path);
            close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.insert(out.end(), buf, buf + n);
    }
    close(fd);
    return true;
}

bool write_all(int fd, const std::vector<unsigned char> &data)
{
    size_t done = 0;
    while (done < data.size()) {
        ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += size_t(n);
    }
    return true;
}

// Writes data to a new file beside path, with path's mode, and renames it
// over path (over the file that a symbolic link names, which stays).
bool replace_file(const char *path, const std::vector<unsigned char> &data,
                  std::string &error)
{
    char *real = realpath(path, nullptr);
    if (!real) {
        error = failed("cannot resolve", path);
        return false;
    }
    const std::string target = real;
    std::free(real);
    struct stat st;
    if (stat(target.c_str(), &st) != 0) {
        error = failed("cannot stat", target);
        return false;
    }
    std::string temp = target + ".XXXXXX";
    int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        error = failed("cannot create a temporary file", temp);
        return false;
    }
    bool ok = true;
    if (!write_all(fd, data)) {
        error = failed("cannot write", temp);
        ok = false;
    } else if (fchmod(fd, st.st_mode & 07777) != 0) {
        error = failed("cannot set the mode of", temp);
        ok = false;
    } else if (fsync(fd) != 0) {
        error = failed("cannot write", temp);
        ok = false;
    }
    if (close(fd) != 0 && ok) {
        error = failed("cannot write", temp);
        ok = false;
    }
    if (ok && rename(temp.c_str(), target.c_str()) != 0) {
        error = failed("cannot rename " + temp + " to", target);
        ok = false;
    }
    if (!ok)
        unlink(temp.c_str());
    return ok;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE SYMBOL...\n", argv[0]);
        return 2;
    }
    // A file size limit makes write() fail with EFBIG instead of killing
    // the tool half-way.
    std::signal(SIGXFSZ, SIG_IGN);
    const char *path = argv[1];
    std::vector<unsigned char> image;
    std::string error;
    bool changed = false;
    if (!read_file(path, image, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    const std::set<std::string> names(argv + 2, argv + argc);
    if (!unversion::edit(image, names, changed, error)) {
        std::fprintf(stderr, "%s: %s\n", path, error.c_str());
        return 1;
    }
    if (changed && !replace_file(path, image, error)) {
        std::fprintf(stderr, "%s: %s\n", argv[0], error.c_str());
        return 1;
    }
    return 0;
}
