// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// The post-link tool's edit (tools/unversion.cpp) on any image: it must
// never read or write outside the image, nor loop without end, and must
// either refuse the image, leaving it as it was, or edit it without
// changing its size, so that a second edit finds nothing left to do.
//
// The first byte picks the image: odd, the rest of the input itself; even,
// a small well-formed library of the ELF class and byte order that its
// next bits choose, with the rest of the input as patches of three bytes
// each (a 16-bit offset, in the image's order, and a byte to store).
#include "harness.h"
#include "unversion.h"

#include <elf.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

const std::set<std::string> dl_names = {"dlopen", "dlsym", "dlclose"};

// Writes fields of a fresh image in its class and byte order.
class Builder
{
  public:
    Builder(bool is64, bool big) : is64_(is64), big_(big), image_(0x700, 0) {}

    void put(size_t at, size_t size, uint64_t value)
    {
        for (size_t i = 0; i < size; ++i) {
            size_t pos = big_ ? at + size - 1 - i : at + i;
            image_[pos] = static_cast<unsigned char>(value >> (8 * i));
        }
    }

#define FIELD(Rec, m) offsetof(Rec, m), sizeof(Rec::m)
    // One section header; fields by their class's layout.
    void section(size_t index, uint32_t type, uint32_t link, uint64_t offset,
                 uint64_t size, uint64_t entsize)
    {
        if (is64_)
            section_as<Elf64_Shdr>(index, type, link, offset, size, entsize);
        else
            section_as<Elf32_Shdr>(index, type, link, offset, size, entsize);
    }

    template <class Shdr>
    void section_as(size_t index, uint32_t type, uint32_t link, uint64_t offset,
                    uint64_t size, uint64_t entsize)
    {
        size_t at = shoff + index * sizeof(Shdr);
        put(at + offsetof(Shdr, sh_type), 4, type);
        put(at + offsetof(Shdr, sh_link), 4, link);
        put(at + FIELD(Shdr, sh_offset), offset);
        put(at + FIELD(Shdr, sh_size), size);
        put(at + FIELD(Shdr, sh_entsize), entsize);
    }

    // Undefined dynamic symbol `index` named at `name` in .dynstr.
    void symbol(size_t index, uint32_t name)
    {
        size_t at = dynsym + index * sym_size();
        if (is64_)
            put(at + offsetof(Elf64_Sym, st_name), 4, name);
        else
            put(at + offsetof(Elf32_Sym, st_name), 4, name);
    }
#undef FIELD

    size_t sym_size() const
    {
        return is64_ ? sizeof(Elf64_Sym) : sizeof(Elf32_Sym);
    }

    std::vector<unsigned char> build();

    static constexpr size_t dynstr = 0x100, dynsym = 0x200, versym = 0x300,
                            verneed = 0x340, text = 0x400, shoff = 0x500;

  private:
    bool is64_, big_;
    std::vector<unsigned char> image_;
};

std::vector<unsigned char> Builder::build()
{
    std::memcpy(image_.data(), ELFMAG, SELFMAG);
    image_[EI_CLASS] = is64_ ? ELFCLASS64 : ELFCLASS32;
    image_[EI_DATA] = big_ ? ELFDATA2MSB : ELFDATA2LSB;
    image_[EI_VERSION] = EV_CURRENT;
    if (is64_) {
        put(offsetof(Elf64_Ehdr, e_shoff), 8, shoff);
        put(offsetof(Elf64_Ehdr, e_shentsize), 2, sizeof(Elf64_Shdr));
        put(offsetof(Elf64_Ehdr, e_shnum), 2, 6);
    } else {
        put(offsetof(Elf32_Ehdr, e_shoff), 4, shoff);
        put(offsetof(Elf32_Ehdr, e_shentsize), 2, sizeof(Elf32_Shdr));
        put(offsetof(Elf32_Ehdr, e_shnum), 2, 6);
    }
    static const char strings[] =
        "\0dlopen\0dlsym\0dlclose\0puts\0libc.so.6\0GLIBC_2.34\0GLIBC_2.2.5";
    std::memcpy(image_.data() + dynstr, strings, sizeof strings);
    auto at = [](const char *s) {
        for (uint32_t i = 1; i < sizeof strings; ++i) {
            if (std::strcmp(strings + i, s) == 0)
                return i;
        }
        return uint32_t(0);
    };
    const char *names[] = {"dlopen", "dlsym", "dlclose", "puts"};
    for (size_t i = 0; i < 4; ++i)
        symbol(i + 1, at(names[i]));
    // Versions: dlopen, dlsym, dlclose at GLIBC_2.34 (index 2), puts at
    // GLIBC_2.2.5 (index 3).
    const uint16_t versions[] = {0, 2, 2, 2, 3};
    for (size_t i = 0; i < 5; ++i)
        put(versym + 2 * i, 2, versions[i]);
    // One library needed, with two versions.
    put(verneed + offsetof(Elf64_Verneed, vn_version), 2, 1);
    put(verneed + offsetof(Elf64_Verneed, vn_cnt), 2, 2);
    put(verneed + offsetof(Elf64_Verneed, vn_file), 4, at("libc.so.6"));
    put(verneed + offsetof(Elf64_Verneed, vn_aux), 4, sizeof(Elf64_Verneed));
    size_t aux = verneed + sizeof(Elf64_Verneed);
    const char *needed[] = {"GLIBC_2.2.5", "GLIBC_2.34"};
    for (uint16_t i = 0; i < 2; ++i, aux += sizeof(Elf64_Vernaux)) {
        put(aux + offsetof(Elf64_Vernaux, vna_other), 2, 3u - i);
        put(aux + offsetof(Elf64_Vernaux, vna_name), 4, at(needed[i]));
        put(aux + offsetof(Elf64_Vernaux, vna_next), 4,
            i == 0 ? sizeof(Elf64_Vernaux) : 0);
    }
    std::memset(image_.data() + text, 0x90, 0x40);
    section(1, SHT_DYNSYM, 2, dynsym, 5 * sym_size(), sym_size());
    section(2, SHT_STRTAB, 0, dynstr, sizeof strings, 0);
    section(3, SHT_GNU_versym, 1, versym, 10, 2);
    section(4, SHT_GNU_verneed, 2, verneed, 3 * sizeof(Elf64_Vernaux), 0);
    section(5, SHT_PROGBITS, 0, text, 0x40, 0);
    return image_;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    std::vector<unsigned char> image;
    if (data[0] & 1) {
        image.assign(data + 1, data + size);
    } else {
        bool big = data[0] & 2;
        Builder builder(data[0] & 4, big);
        image = builder.build();
        for (size_t i = 1; i + 3 <= size; i += 3) {
            size_t at = big ? size_t(data[i]) << 8 | data[i + 1]
                            : size_t(data[i + 1]) << 8 | data[i];
            if (at < image.size())
                image[at] = data[i + 2];
        }
    }

    const std::vector<unsigned char> before = image;
    bool changed = false;
    std::string error;
    if (!unversion::edit(image, dl_names, changed, error)) {
        FUZZ_CHECK(!error.empty());
        FUZZ_CHECK(!changed);
        FUZZ_CHECK(image == before);
        return 0;
    }
    FUZZ_CHECK(image.size() == before.size());
    FUZZ_CHECK(changed == (image != before));
    const std::vector<unsigned char> edited = image;
    bool again = unversion::edit(image, dl_names, changed, error);
    if (!again)
        std::fprintf(stderr, "second: %s\n", error.c_str());
    FUZZ_CHECK(again);
    FUZZ_CHECK(!changed);
    FUZZ_CHECK(image == edited);
    return 0;
}
