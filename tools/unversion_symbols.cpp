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
// file stays valid. Works on ELF32 and ELF64, little-endian.
//
// Fails (exit 1) when a named symbol is not an undefined dynamic symbol of
// the file, so a changed toolchain cannot slip through silently.
#include <elf.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

struct ElfFile {
    std::vector<unsigned char> bytes;

    template <typename T>
    T *at(size_t offset)
    {
        if (offset + sizeof(T) > bytes.size())
            return nullptr;
        return reinterpret_cast<T *>(bytes.data() + offset);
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
bool write_file(const std::string &path, const std::vector<unsigned char> &data)
{
    FILE *f = std::fopen(path.c_str(), "r+b");
    if (!f)
        return false;
    bool ok = std::fwrite(data.data(), 1, data.size(), f) == data.size();
    return (std::fclose(f) == 0) && ok;
}

template <typename Ehdr, typename Shdr, typename Sym>
int unversion(ElfFile &elf, const std::set<std::string> &wanted,
              const char *path)
{
    Ehdr *eh = elf.at<Ehdr>(0);
    if (!eh || eh->e_shentsize != sizeof(Shdr)) {
        std::fprintf(stderr, "%s: bad ELF header\n", path);
        return 1;
    }
    std::vector<Shdr *> sections;
    for (unsigned i = 0; i < eh->e_shnum; ++i) {
        Shdr *sh = elf.at<Shdr>(eh->e_shoff + size_t(i) * sizeof(Shdr));
        if (!sh) {
            std::fprintf(stderr, "%s: truncated section table\n", path);
            return 1;
        }
        sections.push_back(sh);
    }
    Shdr *dynsym = nullptr, *versym = nullptr, *verneed = nullptr;
    for (Shdr *sh : sections) {
        if (sh->sh_type == SHT_DYNSYM)
            dynsym = sh;
        else if (sh->sh_type == SHT_GNU_versym)
            versym = sh;
        else if (sh->sh_type == SHT_GNU_verneed)
            verneed = sh;
    }
    if (!dynsym || dynsym->sh_link >= sections.size()) {
        std::fprintf(stderr, "%s: no dynamic symbol table\n", path);
        return 1;
    }
    Shdr *dynstr = sections[dynsym->sh_link];
    size_t nsyms = dynsym->sh_size / sizeof(Sym);

    auto name_of = [&](const Sym *s) -> std::string {
        size_t off = dynstr->sh_offset + s->st_name;
        if (off >= elf.bytes.size())
            return {};
        const char *p = reinterpret_cast<const char *>(elf.bytes.data() + off);
        return std::string(p, strnlen(p, elf.bytes.size() - off));
    };
    auto versym_of = [&](size_t i) -> Elf32_Half * {
        return versym ? elf.at<Elf32_Half>(versym->sh_offset +
                                           i * sizeof(Elf32_Half))
                      : nullptr;
    };

    std::set<std::string> found;
    std::set<unsigned> dropped;
    for (size_t i = 0; i < nsyms; ++i) {
        Sym *s = elf.at<Sym>(dynsym->sh_offset + i * sizeof(Sym));
        if (!s || s->st_shndx != SHN_UNDEF)
            continue;
        std::string name = name_of(s);
        if (!wanted.count(name))
            continue;
        found.insert(name);
        Elf32_Half *v = versym_of(i);
        if (v && (*v & 0x7fff) > VER_NDX_GLOBAL) {
            dropped.insert(*v & 0x7fff);
            *v = VER_NDX_GLOBAL;
        }
    }
    for (const std::string &name : wanted) {
        if (!found.count(name)) {
            std::fprintf(stderr, "%s: %s is not an undefined dynamic symbol\n",
                         path, name.c_str());
            return 1;
        }
    }

    // Keep every requirement that some other symbol still uses.
    for (size_t i = 0; i < nsyms; ++i) {
        Elf32_Half *v = versym_of(i);
        if (v)
            dropped.erase(*v & 0x7fff);
    }
    if (dropped.empty() || !verneed)
        return write_file(path, elf.bytes) ? 0 : 1;

    size_t vn_off = verneed->sh_offset;
    for (;;) {
        Elf32_Verneed *vn = elf.at<Elf32_Verneed>(vn_off);
        if (!vn)
            break;
        size_t aux_off = vn_off + vn->vn_aux;
        Elf32_Vernaux *prev = nullptr;
        for (unsigned k = 0; k < vn->vn_cnt;) {
            Elf32_Vernaux *aux = elf.at<Elf32_Vernaux>(aux_off);
            if (!aux)
                break;
            size_t next_off = aux->vna_next ? aux_off + aux->vna_next : 0;
            if (dropped.count(aux->vna_other)) {
                if (vn->vn_cnt == 1) {
                    std::fprintf(stderr,
                                 "%s: cannot drop the only version needed "
                                 "from a library\n",
                                 path);
                    return 1;
                }
                if (prev)
                    prev->vna_next =
                        aux->vna_next ? prev->vna_next + aux->vna_next : 0;
                else
                    vn->vn_aux += aux->vna_next;
                vn->vn_cnt--;
            } else {
                prev = aux;
                ++k;
            }
            if (!next_off)
                break;
            aux_off = next_off;
        }
        if (!vn->vn_next)
            break;
        vn_off += vn->vn_next;
    }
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
    if (!read_file(argv[1], elf.bytes) || elf.bytes.size() < EI_NIDENT ||
        std::memcmp(elf.bytes.data(), ELFMAG, SELFMAG) != 0 ||
        elf.bytes[EI_DATA] != ELFDATA2LSB) {
        std::fprintf(stderr, "%s: not a little-endian ELF file\n", argv[1]);
        return 1;
    }
    std::set<std::string> wanted(argv + 2, argv + argc);
    if (elf.bytes[EI_CLASS] == ELFCLASS64)
        return unversion<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>(elf, wanted,
                                                            argv[1]);
    return unversion<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>(elf, wanted, argv[1]);
}
