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
// the linked file: each named undefined symbol gets the version index
// VER_NDX_GLOBAL (no version) in .gnu.version, and every version
// requirement in .gnu.version_r that no symbol uses any more is unlinked
// from its chain. Nothing moves and no size changes, so the rest of the
// file stays valid.
//
// The tool runs on the build machine and edits the target's file: ELF32 or
// ELF64, little- or big-endian, whatever the build machine is. Every field
// is read and written byte by byte in the file's own order. A file that
// needs no change (already edited, say) is left untouched, mtime included.
//
// Fails (exit 1) when a named symbol is not an undefined dynamic symbol of
// the file, so a changed toolchain cannot slip through silently.
#include <elf.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

// Where a field lies in its record, and how wide it is.
struct Field {
    size_t offset;
    size_t size;
};

#define TOBRI_FIELD(record, member)                                            \
    Field                                                                      \
    {                                                                          \
        offsetof(record, member), sizeof(record::member)                       \
    }

// The fields this tool touches, for one ELF class. The records of
// .gnu.version_r have the same layout in both classes.
struct Layout {
    Field e_shoff, e_shentsize, e_shnum;
    size_t shdr_size;
    Field sh_type, sh_link, sh_offset, sh_size;
    size_t sym_size;
    Field st_name, st_shndx;
};

template <typename Ehdr, typename Shdr, typename Sym>
Layout layout_of()
{
    return Layout{TOBRI_FIELD(Ehdr, e_shoff),
                  TOBRI_FIELD(Ehdr, e_shentsize),
                  TOBRI_FIELD(Ehdr, e_shnum),
                  sizeof(Shdr),
                  TOBRI_FIELD(Shdr, sh_type),
                  TOBRI_FIELD(Shdr, sh_link),
                  TOBRI_FIELD(Shdr, sh_offset),
                  TOBRI_FIELD(Shdr, sh_size),
                  sizeof(Sym),
                  TOBRI_FIELD(Sym, st_name),
                  TOBRI_FIELD(Sym, st_shndx)};
}

const Field vn_cnt = TOBRI_FIELD(Elf64_Verneed, vn_cnt);
const Field vn_aux = TOBRI_FIELD(Elf64_Verneed, vn_aux);
const Field vn_next = TOBRI_FIELD(Elf64_Verneed, vn_next);
const Field vna_other = TOBRI_FIELD(Elf64_Vernaux, vna_other);
const Field vna_next = TOBRI_FIELD(Elf64_Vernaux, vna_next);
const size_t versym_size = sizeof(Elf64_Versym);

// The file's bytes, read and written in the file's byte order. An access
// outside the file reads 0, writes nothing, and marks the file bad.
class ElfFile
{
  public:
    std::vector<unsigned char> bytes;
    bool big_endian = false;
    bool bad = false;
    bool changed = false;

    uint64_t get(uint64_t base, Field f)
    {
        unsigned char raw[8] = {};
        if (!in_file(base, f))
            return 0;
        std::memcpy(raw, bytes.data() + static_cast<size_t>(base) + f.offset,
                    f.size);
        uint64_t value = 0;
        for (size_t i = 0; i < f.size; ++i) {
            size_t at = big_endian ? i : f.size - 1 - i;
            value = (value << 8) | raw[at];
        }
        return value;
    }

    void put(uint64_t base, Field f, uint64_t value)
    {
        if (!in_file(base, f) || get(base, f) == value)
            return;
        unsigned char raw[8];
        for (size_t i = 0; i < f.size; ++i) {
            size_t at = big_endian ? f.size - 1 - i : i;
            raw[at] = static_cast<unsigned char>(value & 0xff);
            value >>= 8;
        }
        std::memcpy(bytes.data() + static_cast<size_t>(base) + f.offset, raw,
                    f.size);
        changed = true;
    }

  private:
    bool in_file(uint64_t base, Field f)
    {
        if (f.size > 8 || base > bytes.size() ||
            f.offset + f.size > bytes.size() - base) {
            bad = true;
            return false;
        }
        return true;
    }
};

bool read_file(const char *path, std::vector<unsigned char> &out)
{
    FILE *f = std::fopen(path, "rb");
    if (!f)
        return false;
    unsigned char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    bool ok = !std::ferror(f);
    std::fclose(f);
    return ok;
}

// Rewrites the file in place, which keeps its inode and mode.
bool write_file(const char *path, const std::vector<unsigned char> &data)
{
    FILE *f = std::fopen(path, "r+b");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return (std::fclose(f) == 0) && ok;
}

struct Section {
    uint64_t type, link, offset, size;
};

// Unlinks from .gnu.version_r every requirement whose version index is in
// `dropped`. Returns false, naming the reason, when that would leave a
// needed library with no requirement at all.
bool drop_requirements(ElfFile &elf, uint64_t vn_off,
                       const std::set<uint64_t> &dropped, const char *path)
{
    for (;;) {
        uint64_t count = elf.get(vn_off, vn_cnt);
        uint64_t aux_off = vn_off + elf.get(vn_off, vn_aux);
        uint64_t prev_off = 0;
        bool have_prev = false;
        for (uint64_t kept = 0; kept < count && !elf.bad;) {
            uint64_t next = elf.get(aux_off, vna_next);
            if (dropped.count(elf.get(aux_off, vna_other))) {
                if (count == 1) {
                    std::fprintf(stderr,
                                 "%s: cannot drop the only version needed "
                                 "from a library\n",
                                 path);
                    return false;
                }
                if (have_prev)
                    elf.put(prev_off, vna_next,
                            next ? elf.get(prev_off, vna_next) + next : 0);
                else
                    elf.put(vn_off, vn_aux, elf.get(vn_off, vn_aux) + next);
                elf.put(vn_off, vn_cnt, --count);
            } else {
                prev_off = aux_off;
                have_prev = true;
                ++kept;
            }
            if (!next)
                break;
            aux_off += next;
        }
        uint64_t next_vn = elf.get(vn_off, vn_next);
        if (!next_vn || elf.bad)
            break;
        vn_off += next_vn;
    }
    return true;
}

int unversion(ElfFile &elf, const Layout &l,
              const std::set<std::string> &wanted, const char *path)
{
    if (elf.get(0, l.e_shentsize) != l.shdr_size) {
        std::fprintf(stderr, "%s: bad ELF header\n", path);
        return 1;
    }
    const uint64_t shoff = elf.get(0, l.e_shoff);
    const uint64_t shnum = elf.get(0, l.e_shnum);
    std::vector<Section> sections;
    for (uint64_t i = 0; i < shnum; ++i) {
        uint64_t sh = shoff + i * l.shdr_size;
        sections.push_back({elf.get(sh, l.sh_type), elf.get(sh, l.sh_link),
                            elf.get(sh, l.sh_offset), elf.get(sh, l.sh_size)});
    }
    if (elf.bad) {
        std::fprintf(stderr, "%s: truncated section table\n", path);
        return 1;
    }
    const Section *dynsym = nullptr, *versym = nullptr, *verneed = nullptr;
    for (const Section &sh : sections) {
        if (sh.type == SHT_DYNSYM)
            dynsym = &sh;
        else if (sh.type == SHT_GNU_versym)
            versym = &sh;
        else if (sh.type == SHT_GNU_verneed)
            verneed = &sh;
    }
    if (!dynsym || dynsym->link >= sections.size()) {
        std::fprintf(stderr, "%s: no dynamic symbol table\n", path);
        return 1;
    }
    const Section &dynstr = sections[static_cast<size_t>(dynsym->link)];
    const uint64_t nsyms = dynsym->size / l.sym_size;
    const Field version_of = {0, versym_size};

    auto name_at = [&](uint64_t st_name) -> std::string {
        uint64_t off = dynstr.offset + st_name;
        if (off >= elf.bytes.size())
            return {};
        auto first = elf.bytes.begin() + static_cast<std::ptrdiff_t>(off);
        return std::string(first, std::find(first, elf.bytes.end(), 0));
    };

    std::set<std::string> found;
    std::set<uint64_t> dropped;
    for (uint64_t i = 0; i < nsyms; ++i) {
        uint64_t sym = dynsym->offset + i * l.sym_size;
        if (elf.get(sym, l.st_shndx) != SHN_UNDEF)
            continue;
        std::string name = name_at(elf.get(sym, l.st_name));
        if (!wanted.count(name))
            continue;
        found.insert(name);
        if (!versym)
            continue;
        uint64_t v = versym->offset + i * versym_size;
        uint64_t index = elf.get(v, version_of) & 0x7fff;
        if (index > VER_NDX_GLOBAL) {
            dropped.insert(index);
            elf.put(v, version_of, VER_NDX_GLOBAL);
        }
    }
    if (elf.bad) {
        std::fprintf(stderr, "%s: truncated symbol table\n", path);
        return 1;
    }
    for (const std::string &name : wanted) {
        if (!found.count(name)) {
            std::fprintf(stderr, "%s: %s is not an undefined dynamic symbol\n",
                         path, name.c_str());
            return 1;
        }
    }

    // Keep every requirement that some other symbol still uses.
    for (uint64_t i = 0; versym && i < nsyms; ++i)
        dropped.erase(elf.get(versym->offset + i * versym_size, version_of) &
                      0x7fff);
    if (!dropped.empty() && verneed &&
        !drop_requirements(elf, verneed->offset, dropped, path))
        return 1;
    if (elf.bad) {
        std::fprintf(stderr, "%s: truncated version requirements\n", path);
        return 1;
    }
    if (!elf.changed)
        return 0;
    return write_file(path, elf.bytes) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FILE SYMBOL...\n", argv[0]);
        return 2;
    }
    ElfFile elf;
    const char *path = argv[1];
    if (!read_file(path, elf.bytes) || elf.bytes.size() < EI_NIDENT ||
        std::memcmp(elf.bytes.data(), ELFMAG, SELFMAG) != 0) {
        std::fprintf(stderr, "%s: not an ELF file\n", path);
        return 1;
    }
    const unsigned char data = elf.bytes[EI_DATA];
    const unsigned char cls = elf.bytes[EI_CLASS];
    if ((data != ELFDATA2LSB && data != ELFDATA2MSB) ||
        (cls != ELFCLASS32 && cls != ELFCLASS64)) {
        std::fprintf(stderr, "%s: unknown ELF class or byte order\n", path);
        return 1;
    }
    elf.big_endian = data == ELFDATA2MSB;
    const Layout layout = cls == ELFCLASS64
                              ? layout_of<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>()
                              : layout_of<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>();
    std::set<std::string> wanted(argv + 2, argv + argc);
    return unversion(elf, layout, wanted, path);
}
