// SPDX-FileCopyrightText: 2026 the libtobri authors
// SPDX-License-Identifier: MIT
// The post-link tool's edit (tools/unversion.cpp) on corrupt images: each
// is made from a library as the linker left it, with one field changed,
// and must be refused with its reason named, before any byte is changed.
// tests/unversion_check.cmake runs the tool itself on files.
#include "support/test_name.h"
#include "unversion.h"

#include <gtest/gtest.h>

#include <elf.h>
#include <link.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace
{

// Drives unversion::edit on a library image held in memory. Elf loads the fixture library afresh
// for each object and gives copies of its headers, which a caller changes and writes back. Each
// row of corrupt_cases pairs such a change with the text its refusal must contain, and the
// parameterised test applies the row, calls edit and compares the bytes before and after. The last
// test passes the intact image to edit twice, then asks for a symbol the image lacks.
const std::set<std::string> dl_names = {"dlopen", "dlsym", "dlclose"};

// Returns an empty vector when the file can't be opened; the tests check the size before they read
// a header from the result.
std::vector<unsigned char> read_file(const char *path)
{
    std::vector<unsigned char> out;
    if (FILE *f = std::fopen(path, "rb")) {
        unsigned char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            out.insert(out.end(), buf, buf + n);
        std::fclose(f);
    }
    return out;
}

// The fixture library, as the linker wrote it for this machine: its
// records are this machine's, so <elf.h>'s native types read them.
struct Elf {
    // Read anew for each object, so one case's damage can't reach the next.
    std::vector<unsigned char> bytes = read_file(TOBRI_DL_USER_LIBRARY);

    ElfW(Ehdr) header() const
    {
        ElfW(Ehdr) h;
        std::memcpy(&h, bytes.data(), sizeof h);
        return h;
    }
    void set_header(const ElfW(Ehdr) & h)
    {
        std::memcpy(bytes.data(), &h, sizeof h);
    }
    // Neither the index nor e_shoff is checked, so the image must still hold its section table.
    // The stride is the native header size, not e_shentsize: with 64-byte headers, section 3
    // starts 192 bytes behind e_shoff.
    ElfW(Shdr) section(size_t i) const
    {
        ElfW(Shdr) s;
        std::memcpy(&s, bytes.data() + header().e_shoff + i * sizeof s,
                    sizeof s);
        return s;
    }
    void set_section(size_t i, const ElfW(Shdr) & s)
    {
        std::memcpy(bytes.data() + header().e_shoff + i * sizeof s, &s,
                    sizeof s);
    }
    // The index of the first section of the type; 0 when there is none.
    size_t find(uint32_t type) const
    {
        // Entry 0 of a section table is the reserved null section, which leaves 0 free to mean
        // that nothing was found.
        for (size_t i = 1; i < header().e_shnum; ++i) {
            if (section(i).sh_type == type)
                return i;
        }
        return 0;
    }
    // Changes one field of the section of the type.
    void change(uint32_t type, const std::function<void(ElfW(Shdr) &)> &how)
    {
        // The type must be present: a result of 0 would turn the edit on the null section. With
        // several sections of the type, the first is changed.
        size_t i = find(type);
        ElfW(Shdr) s = section(i);
        how(s);
        set_section(i, s);
    }
    // The index of the section named `name`.
    size_t named(const char *name) const
    {
        // A section header holds its name as an offset into the string table that e_shstrndx
        // selects.
        ElfW(Shdr) names = section(header().e_shstrndx);
        for (size_t i = 1; i < header().e_shnum; ++i) {
            const char *n = reinterpret_cast<const char *>(bytes.data()) +
                            names.sh_offset + section(i).sh_name;
            if (std::strcmp(n, name) == 0)
                return i;
        }
        return 0;
    }
};

struct Corrupt {
    const char *label;
    std::function<void(Elf &)> corrupt;
    std::string error; // what the reason must contain
};

// Found by GoogleTest through the parameter's namespace; without it a failing case would be shown
// as raw bytes.
void PrintTo(const Corrupt &c, std::ostream *os)
{
    *os << c.label;
}

// Sizes and offsets far beyond any file, in the fields' own width; the
// refusal names them, whichever section's check meets them first.
using Size = decltype(ElfW(Shdr)::sh_size);
using Offset = decltype(ElfW(Shdr)::sh_offset);
// Half the maximum is far past the file's end, yet adding an ordinary file offset to it doesn't
// wrap round to a small number.
const Size huge = std::numeric_limits<Size>::max() / 2;
// Rounded down to whole symbols, so that the size isn't refused as no multiple of one. With 64-bit
// fields and 24-byte symbols, 9223372036854775807 becomes 9223372036854775800.
const Size huge_symbols = sizeof(ElfW(Sym)) * (huge / sizeof(ElfW(Sym)));
const Offset huge_offset = std::numeric_limits<Offset>::max() / 2;
// Must stay defined ahead of corrupt_cases, which copies it during initialisation.
const std::string huge_size_text = "size " + std::to_string(huge);

const Corrupt corrupt_cases[] = {
    {"empty", [](Elf &e) { e.bytes.clear(); }, "not an ELF file"},
    {"text", [](Elf &e) { e.bytes.assign(100, 'x'); }, "not an ELF file"},
    {"unknown class", [](Elf &e) { e.bytes[EI_CLASS] = 7; },
     "unknown ELF class or byte order"},
    {"truncated in the header", [](Elf &e) { e.bytes.resize(EI_NIDENT + 4); },
     "truncated ELF header"},
    {"truncated in the section table",
     [](Elf &e) { e.bytes.resize(e.header().e_shoff + 10); }, "section table"},
    {"section header size",
     [](Elf &e) {
         ElfW(Ehdr) h = e.header();
         h.e_shentsize = 12;
         e.set_header(h);
     },
     "section header size 12"},
    {"no section table",
     [](Elf &e) {
         ElfW(Ehdr) h = e.header();
         // Only the count is cleared; e_shoff still points at the headers.
         h.e_shnum = 0;
         e.set_header(h);
     },
     "no section table"},
    {"section table past the end",
     [](Elf &e) {
         ElfW(Ehdr) h = e.header();
         // The table now starts 8 bytes before the end, too few for even one section header.
         h.e_shoff = static_cast<decltype(h.e_shoff)>(e.bytes.size() - 8);
         e.set_header(h);
     },
     "lies outside the file"},
    {"huge .dynsym size",
     [](Elf &e) {
         e.change(SHT_DYNSYM, [](ElfW(Shdr) & s) { s.sh_size = huge_symbols; });
     },
     "size " + std::to_string(huge_symbols)},
    {"huge .dynsym offset",
     [](Elf &e) {
         e.change(SHT_DYNSYM,
                  [](ElfW(Shdr) & s) { s.sh_offset = huge_offset; });
     },
     "offset " + std::to_string(huge_offset)},
    {".dynsym size no multiple of a symbol",
     [](Elf &e) {
         // One byte less keeps the section inside the file, so only the division into symbols is
         // broken.
         e.change(SHT_DYNSYM, [](ElfW(Shdr) & s) { s.sh_size -= 1; });
     },
     "no multiple"},
    {".dynsym into the next section",
     [](Elf &e) {
         // Grows by four whole symbols, which keeps the size a multiple of one.
         e.change(SHT_DYNSYM,
                  [](ElfW(Shdr) & s) { s.sh_size += sizeof(ElfW(Sym)) * 4; });
     },
     "overlaps section"},
    {".dynsym without a string table",
     [](Elf &e) {
         e.change(SHT_DYNSYM, [&](ElfW(Shdr) & s) {
             // The link is a valid section index, but it leads to .dynsym itself, which isn't of
             // the string table type.
             s.sh_link = static_cast<uint32_t>(e.find(SHT_DYNSYM));
         });
     },
     "names no string table"},
    {"huge .dynstr size",
     [](Elf &e) {
         // Reached through sh_link, because other string tables, such as the one for section
         // names, have the same type.
         size_t i = e.section(e.find(SHT_DYNSYM)).sh_link;
         ElfW(Shdr) s = e.section(i);
         s.sh_size = huge;
         e.set_section(i, s);
     },
     huge_size_text},
    {"symbol names outside .dynstr",
     [](Elf &e) {
         ElfW(Shdr) dynstr = e.section(e.section(e.find(SHT_DYNSYM)).sh_link);
         // One byte leaves just the leading NUL, so the empty name at offset 0 still fits and
         // every real name falls outside.
         dynstr.sh_size = 1;
         e.set_section(e.section(e.find(SHT_DYNSYM)).sh_link, dynstr);
     },
     "has a name outside .dynstr"},
    {".gnu.version in .text",
     [](Elf &e) {
         // Looked up by name, as other sections share its type.
         ElfW(Shdr) text = e.section(e.named(".text"));
         e.change(SHT_GNU_versym,
                  [&](ElfW(Shdr) & s) { s.sh_offset = text.sh_offset; });
     },
     ".gnu.version (section"},
    {".gnu.version on the ELF header",
     [](Elf &e) {
         e.change(SHT_GNU_versym, [](ElfW(Shdr) & s) { s.sh_offset = 2; });
     },
     "overlaps the ELF header"},
    {".gnu.version_r on the section headers",
     [](Elf &e) {
         e.change(SHT_GNU_verneed,
                  [&](ElfW(Shdr) & s) { s.sh_offset = e.header().e_shoff; });
     },
     "overlaps the section headers"},
    {".gnu.version past the end",
     [](Elf &e) {
         e.change(SHT_GNU_versym, [&](ElfW(Shdr) & s) {
             // Leaves room for a single 2-byte version entry, while the section has one for each
             // symbol.
             s.sh_offset =
                 static_cast<decltype(s.sh_offset)>(e.bytes.size() - 2);
         });
     },
     "lies outside the file"},
    {".gnu.version of another size",
     [](Elf &e) {
         // Drops exactly one 2-byte entry, so the count is one short of the symbols.
         e.change(SHT_GNU_versym, [](ElfW(Shdr) & s) { s.sh_size -= 2; });
     },
     "entries for"},
    {".gnu.version of another table",
     [](Elf &e) {
         e.change(SHT_GNU_versym, [](ElfW(Shdr) & s) { s.sh_link = 0; });
     },
     "does not belong to .dynsym"},
    {"huge .gnu.version_r",
     [](Elf &e) {
         e.change(SHT_GNU_verneed, [](ElfW(Shdr) & s) { s.sh_size = huge; });
     },
     huge_size_text},
    {".gnu.version_r record outside it",
     [](Elf &e) {
         ElfW(Shdr) s = e.section(e.find(SHT_GNU_verneed));
         ElfW(Verneed) vn;
         std::memcpy(&vn, e.bytes.data() + s.sh_offset, sizeof vn);
         // vn_aux counts from the start of its own record. For the first record, at offset 0, the
         // section's size therefore points at the first byte behind the section, while the section
         // header itself stays intact.
         vn.vn_aux = static_cast<uint32_t>(s.sh_size);
         std::memcpy(e.bytes.data() + s.sh_offset, &vn, sizeof vn);
     },
     ".gnu.version_r has a record outside the section"},
};

class UnversionCorrupt : public testing::TestWithParam<Corrupt>
{
};

TEST_P(UnversionCorrupt, RefusedWithItsReasonAndNothingChanged)
{
    Elf elf;
    ASSERT_GT(elf.bytes.size(), sizeof(ElfW(Ehdr))) << TOBRI_DL_USER_LIBRARY;
    GetParam().corrupt(elf);
    // Taken after the corruption, since the damaged image is what edit must leave as it was.
    const std::vector<unsigned char> before = elf.bytes;
    // Starts as true so that the check below proves edit itself cleared it on refusal.
    bool changed = true;
    std::string error;
    EXPECT_FALSE(unversion::edit(elf.bytes, dl_names, changed, error));
    EXPECT_FALSE(changed);
    EXPECT_NE(error.find(GetParam().error), std::string::npos) << error;
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(elf.bytes == before) << "the image was changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, UnversionCorrupt,
                         testing::ValuesIn(corrupt_cases),
                         [](const auto &test_info) {
                             // Labels contain spaces and dots, which GoogleTest doesn't accept in
                             // the name of a parameterised test.
                             return test_name(test_info.param.label);
                         });

// The intact library is edited once: a second edit finds nothing to do,
// and the size stays.
TEST(Unversion, EditsOnceThenLeavesAlone)
{
    Elf elf;
    ASSERT_GT(elf.bytes.size(), sizeof(ElfW(Ehdr))) << TOBRI_DL_USER_LIBRARY;
    const size_t size = elf.bytes.size();
    bool changed = false;
    std::string error;
    ASSERT_TRUE(unversion::edit(elf.bytes, dl_names, changed, error)) << error;
    EXPECT_TRUE(changed);
    EXPECT_EQ(elf.bytes.size(), size);
    const std::vector<unsigned char> edited = elf.bytes;
    // Here changed is still true from the first edit, so the check that follows also shows that
    // edit resets it.
    ASSERT_TRUE(unversion::edit(elf.bytes, dl_names, changed, error)) << error;
    EXPECT_FALSE(changed);
    EXPECT_TRUE(elf.bytes == edited);

    // One unknown name is enough for a refusal, even beside dlopen, which the library does use.
    EXPECT_FALSE(unversion::edit(elf.bytes, {"dlopen", "no_such_symbol"},
                                 changed, error));
    EXPECT_NE(error.find("no_such_symbol is not an undefined dynamic symbol"),
              std::string::npos)
        << error;
}

} // namespace
