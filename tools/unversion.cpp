// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// The edit of the post-link tool (unversion_symbols.cpp), on an image in
// memory.
//
// Each named undefined symbol gets the version index VER_NDX_GLOBAL (no
// version) in .gnu.version, and every version requirement in
// .gnu.version_r that no symbol uses any more is unlinked from its chain.
// Nothing moves and no size changes, so the rest of the file stays valid.
//
// The image is the target's: ELF32 or ELF64, little- or big-endian,
// whatever the build machine is. Every field is read and written byte by
// byte in the image's own order. Nothing that the image says about itself
// is trusted: every record is checked to lie inside the image, and the
// sections that the edit reads or writes to lie inside it and overlap no
// other section, before a byte is changed.
#include "unversion.h"

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace unversion
{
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

// The records and fields this edit touches, for one ELF class. The
// records of .gnu.version_r have the same layout in both classes.
struct Layout {
    size_t ehdr_size;
    Field e_phoff, e_phentsize, e_phnum;
    Field e_shoff, e_shentsize, e_shnum;
    size_t shdr_size;
    Field sh_type, sh_link, sh_offset, sh_size;
    size_t sym_size;
    Field st_name, st_shndx;
};

template <typename Ehdr, typename Shdr, typename Sym>
Layout layout_of()
{
    return Layout{sizeof(Ehdr),
                  TOBRI_FIELD(Ehdr, e_phoff),
                  TOBRI_FIELD(Ehdr, e_phentsize),
                  TOBRI_FIELD(Ehdr, e_phnum),
                  TOBRI_FIELD(Ehdr, e_shoff),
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

const size_t verneed_size = sizeof(Elf64_Verneed);
const size_t vernaux_size = sizeof(Elf64_Vernaux);
const Field vn_cnt = TOBRI_FIELD(Elf64_Verneed, vn_cnt);
const Field vn_aux = TOBRI_FIELD(Elf64_Verneed, vn_aux);
const Field vn_next = TOBRI_FIELD(Elf64_Verneed, vn_next);
const Field vna_other = TOBRI_FIELD(Elf64_Vernaux, vna_other);
const Field vna_next = TOBRI_FIELD(Elf64_Vernaux, vna_next);
const Field version_of = {0, sizeof(Elf64_Versym)};

// The image's bytes, read and written in its byte order. Callers check
// that a record lies in the image before they read it; an access outside
// it all the same reads 0, writes nothing and marks the image bad.
class Image
{
  public:
    Image(std::vector<unsigned char> &bytes, bool big_endian)
        : bytes_(bytes), big_endian_(big_endian)
    {
    }

    bool bad = false;
    bool changed = false;

    uint64_t size() const
    {
        return bytes_.size();
    }

    // Whether the len bytes from offset lie in the image.
    bool holds(uint64_t offset, uint64_t len) const
    {
        return offset <= size() && len <= size() - offset;
    }

    uint64_t get(uint64_t base, Field f)
    {
        if (!in_image(base, f))
            return 0;
        uint64_t value = 0;
        for (size_t i = 0; i < f.size; ++i) {
            size_t at = big_endian_ ? i : f.size - 1 - i;
            value = (value << 8) | byte(base, f, at);
        }
        return value;
    }

    void put(uint64_t base, Field f, uint64_t value)
    {
        if (!in_image(base, f) || get(base, f) == value)
            return;
        for (size_t i = 0; i < f.size; ++i) {
            size_t at = big_endian_ ? f.size - 1 - i : i;
            bytes_[size_t(base) + f.offset + at] =
                static_cast<unsigned char>(value & 0xff);
            value >>= 8;
        }
        changed = true;
    }

    // The NUL-terminated string at offset, which must end before `end`;
    // false when it does not.
    bool string_at(uint64_t offset, uint64_t end, std::string &out) const
    {
        if (offset >= end || end > size())
            return false;
        const unsigned char *first = bytes_.data() + size_t(offset);
        const void *nul = std::memchr(first, 0, size_t(end - offset));
        if (!nul)
            return false;
        out.assign(reinterpret_cast<const char *>(first),
                   static_cast<const char *>(nul));
        return true;
    }

  private:
    bool in_image(uint64_t base, Field f)
    {
        if (f.size > 8 || !holds(base, f.offset + f.size)) {
            bad = true;
            return false;
        }
        return true;
    }

    unsigned char byte(uint64_t base, Field f, size_t at) const
    {
        return bytes_[size_t(base) + f.offset + at];
    }

    std::vector<unsigned char> &bytes_;
    bool big_endian_;
};

struct Section {
    uint64_t type, link, offset, size;
};

// Bytes of the file that are no section's: the ELF header and the tables
// of program and section headers.
struct Span {
    const char *what;
    uint64_t offset, size;
};

// Whether [a, a + a_size) and [b, b + b_size) share a byte; a lies in the
// image, b may be anything.
bool overlap(uint64_t a, uint64_t a_size, uint64_t b, uint64_t b_size)
{
    return a_size != 0 && b_size != 0 && b < a + a_size &&
           (b >= a || a - b < b_size);
}

std::string number(uint64_t n)
{
    return std::to_string(static_cast<unsigned long long>(n));
}

// The reasons for refusing an image, each naming what is wrong.
class Checks
{
  public:
    Checks(const Image &image, const std::vector<Section> &sections,
           const std::vector<Span> &others, std::string &error)
        : image_(image), sections_(sections), others_(others), error_(error)
    {
    }

    // Section `index`, named `what`, holds bytes of the image and overlaps
    // no other section that does, nor the headers.
    bool section(size_t index, const char *what)
    {
        const Section &s = sections_[index];
        std::string where = std::string(what) + " (section " + number(index) +
                            ", offset " + number(s.offset) + ", size " +
                            number(s.size) + ")";
        if (s.type == SHT_NOBITS)
            return fail(where + " holds no bytes of the file");
        if (!image_.holds(s.offset, s.size))
            return fail(where + " lies outside the file of " +
                        number(image_.size()) + " bytes");
        for (size_t i = 0; i < sections_.size(); ++i) {
            const Section &o = sections_[i];
            if (i != index && o.type != SHT_NOBITS &&
                overlap(s.offset, s.size, o.offset, o.size))
                return fail(where + " overlaps section " + number(i) +
                            " (offset " + number(o.offset) + ", size " +
                            number(o.size) + ")");
        }
        for (const Span &o : others_) {
            if (overlap(s.offset, s.size, o.offset, o.size))
                return fail(where + " overlaps the " + o.what);
        }
        return true;
    }

    bool fail(const std::string &why)
    {
        error_ = why;
        return false;
    }

  private:
    const Image &image_;
    const std::vector<Section> &sections_;
    const std::vector<Span> &others_;
    std::string &error_;
};

// Unlinks from .gnu.version_r every requirement whose version index is in
// `dropped`. Every record must lie in the section; false, naming the
// reason, when one does not, or when a needed library would be left with
// no requirement at all.
bool drop_requirements(Image &image, const Section &verneed,
                       const std::set<uint64_t> &dropped, std::string &error)
{
    const uint64_t end = verneed.offset + verneed.size;
    auto inside = [&](uint64_t at, uint64_t len) {
        return at >= verneed.offset && at <= end && len <= end - at;
    };
    const char *outside = ".gnu.version_r has a record outside the section";
    uint64_t vn_off = verneed.offset;
    for (;;) {
        if (!inside(vn_off, verneed_size)) {
            error = outside;
            return false;
        }
        uint64_t count = image.get(vn_off, vn_cnt);
        uint64_t aux_off = vn_off + image.get(vn_off, vn_aux);
        uint64_t prev_off = 0;
        bool have_prev = false;
        for (uint64_t kept = 0; kept < count;) {
            if (!inside(aux_off, vernaux_size)) {
                error = outside;
                return false;
            }
            uint64_t next = image.get(aux_off, vna_next);
            if (dropped.count(image.get(aux_off, vna_other))) {
                if (count == 1) {
                    error = "cannot drop the only version needed from a "
                            "library";
                    return false;
                }
                // The record before this one, or the chain's head, skips
                // it; the new link must still fit its 32-bit field.
                uint64_t at = have_prev ? prev_off : vn_off;
                Field link = have_prev ? vna_next : vn_aux;
                uint64_t skipped =
                    have_prev && !next ? 0 : image.get(at, link) + next;
                if (skipped > UINT32_MAX) {
                    error = ".gnu.version_r has a link out of range";
                    return false;
                }
                image.put(at, link, skipped);
                image.put(vn_off, vn_cnt, --count);
            } else {
                prev_off = aux_off;
                have_prev = true;
                ++kept;
            }
            if (!next)
                break;
            aux_off += next;
        }
        uint64_t next_vn = image.get(vn_off, vn_next);
        if (!next_vn)
            break;
        vn_off += next_vn;
    }
    return true;
}

bool edit_image(Image &image, const Layout &l,
                const std::set<std::string> &names, std::string &error)
{
    std::vector<Section> sections;
    std::vector<Span> others;
    Checks checks(image, sections, others, error);
    if (!image.holds(0, l.ehdr_size))
        return checks.fail("truncated ELF header");
    if (image.get(0, l.e_shentsize) != l.shdr_size)
        return checks.fail("bad ELF header: section header size " +
                           number(image.get(0, l.e_shentsize)) + ", expected " +
                           number(l.shdr_size));
    const uint64_t shoff = image.get(0, l.e_shoff);
    const uint64_t shnum = image.get(0, l.e_shnum);
    if (shnum == 0)
        return checks.fail("no section table");
    if (!image.holds(shoff, shnum * l.shdr_size))
        return checks.fail("section table (offset " + number(shoff) + ", " +
                           number(shnum) +
                           " entries) lies outside the file of " +
                           number(image.size()) + " bytes");
    others.push_back({"ELF header", 0, l.ehdr_size});
    others.push_back({"section headers", shoff, shnum * l.shdr_size});
    others.push_back({"program headers", image.get(0, l.e_phoff),
                      image.get(0, l.e_phnum) * image.get(0, l.e_phentsize)});
    for (uint64_t i = 0; i < shnum; ++i) {
        uint64_t sh = shoff + i * l.shdr_size;
        sections.push_back({image.get(sh, l.sh_type), image.get(sh, l.sh_link),
                            image.get(sh, l.sh_offset),
                            image.get(sh, l.sh_size)});
    }

    size_t dynsym = 0, versym = 0, verneed = 0;
    for (size_t i = 0; i < sections.size(); ++i) {
        uint64_t type = sections[i].type;
        size_t *slot = type == SHT_DYNSYM        ? &dynsym
                       : type == SHT_GNU_versym  ? &versym
                       : type == SHT_GNU_verneed ? &verneed
                                                 : nullptr;
        if (slot && !*slot)
            *slot = i;
    }
    if (!dynsym)
        return checks.fail("no dynamic symbol table");
    const Section &syms = sections[dynsym];
    if (!checks.section(dynsym, ".dynsym"))
        return false;
    if (syms.size % l.sym_size != 0)
        return checks.fail(".dynsym size " + number(syms.size) +
                           " is no multiple of its entries' " +
                           number(l.sym_size));
    if (syms.link >= sections.size() || syms.link == 0 ||
        sections[size_t(syms.link)].type != SHT_STRTAB)
        return checks.fail(".dynsym names no string table");
    const size_t strtab = size_t(syms.link);
    if (!checks.section(strtab, ".dynstr"))
        return false;
    const Section &strings = sections[strtab];
    const uint64_t nsyms = syms.size / l.sym_size;
    if (versym) {
        if (!checks.section(versym, ".gnu.version"))
            return false;
        if (sections[versym].link != dynsym)
            return checks.fail(".gnu.version does not belong to .dynsym");
        if (sections[versym].size != nsyms * version_of.size)
            return checks.fail(".gnu.version holds " +
                               number(sections[versym].size / version_of.size) +
                               " entries for " + number(nsyms) + " symbols");
    }
    if (verneed && !checks.section(verneed, ".gnu.version_r"))
        return false;

    std::set<std::string> found;
    std::set<uint64_t> dropped;
    const uint64_t strings_end = strings.offset + strings.size;
    for (uint64_t i = 0; i < nsyms; ++i) {
        uint64_t sym = syms.offset + i * l.sym_size;
        if (image.get(sym, l.st_shndx) != SHN_UNDEF)
            continue;
        std::string name;
        if (!image.string_at(strings.offset + image.get(sym, l.st_name),
                             strings_end, name))
            return checks.fail("symbol " + number(i) +
                               " has a name outside .dynstr");
        if (!names.count(name))
            continue;
        found.insert(name);
        if (!versym)
            continue;
        uint64_t v = sections[versym].offset + i * version_of.size;
        uint64_t index = image.get(v, version_of) & 0x7fff;
        if (index > VER_NDX_GLOBAL) {
            dropped.insert(index);
            image.put(v, version_of, VER_NDX_GLOBAL);
        }
    }
    for (const std::string &name : names) {
        if (!found.count(name))
            return checks.fail(name + " is not an undefined dynamic symbol");
    }

    // Keep every requirement that some other symbol still uses.
    for (uint64_t i = 0; versym && i < nsyms; ++i)
        dropped.erase(image.get(sections[versym].offset + i * version_of.size,
                                version_of) &
                      0x7fff);
    if (!dropped.empty() && verneed &&
        !drop_requirements(image, sections[verneed], dropped, error))
        return false;
    if (image.bad)
        return checks.fail("a record lies outside the file");
    return true;
}

} // namespace

bool edit(std::vector<unsigned char> &image, const std::set<std::string> &names,
          bool &changed, std::string &error)
{
    changed = false;
    if (image.size() < EI_NIDENT ||
        std::memcmp(image.data(), ELFMAG, SELFMAG) != 0) {
        error = "not an ELF file";
        return false;
    }
    const unsigned char data = image[EI_DATA];
    const unsigned char cls = image[EI_CLASS];
    if ((data != ELFDATA2LSB && data != ELFDATA2MSB) ||
        (cls != ELFCLASS32 && cls != ELFCLASS64)) {
        error = "unknown ELF class or byte order";
        return false;
    }
    // The edit works on a copy, which replaces the image only once the
    // whole edit has succeeded.
    std::vector<unsigned char> copy = image;
    Image elf(copy, data == ELFDATA2MSB);
    const Layout layout = cls == ELFCLASS64
                              ? layout_of<Elf64_Ehdr, Elf64_Shdr, Elf64_Sym>()
                              : layout_of<Elf32_Ehdr, Elf32_Shdr, Elf32_Sym>();
    if (!edit_image(elf, layout, names, error))
        return false;
    changed = elf.changed;
    if (changed)
        image.swap(copy);
    return true;
}

} // namespace unversion
