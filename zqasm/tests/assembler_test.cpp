/*
 * Checks the assembler against bytes worked out by hand: the encoding of each instruction shape,
 * label and data layout, error messages with line numbers, and listing text. The .incbin and
 * .include tests use stub resolvers that record each name they are asked for, which shows which
 * names the assembler lets through and how often a file is read. The folder resolver is tried on a
 * real temporary tree of links and a FIFO, under both look-up strategies. The last test checks the
 * constants that the services include defines.
 */
#include "zqasm/zqasm.h"

#include "machine_code/service_constants.h"
#include "platform/beneath_file.h"
#include "platform/byte_file.h"
#include "platform/testing/temp_dir.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>

namespace {

// EXPECT rather than ASSERT lets a failing case report its first error and still return whatever
// image was built, so the table loop goes on to the next case; with the default empty resolver any
// .incbin fails.
std::vector<uint8_t> bytes_of(const std::string& source, const IncludeResolver& resolver = {}) {
    Assembly a;
    EXPECT_TRUE(assemble(source, a, resolver)) << (a.errors.empty() ? "" : a.errors[0]);
    return a.image;
}

using Bytes = std::vector<uint8_t>;

// Four byte shapes appear: an opcode alone (nop, exit, ret); opcode, mode byte and two 4-byte
// little-endian fields (mov, arithmetic, cmp, sva, svb); opcode and one field (push, pop, jmp,
// call); and opcode, mode byte and one field (jne, jany). For example, mov r3, #0x12345678 puts 3
// in the first field and 78 56 34 12 in the second.
TEST(Assembler, EncodesEveryLayoutAndMode) {
    struct Case {
        const char* source;
        Bytes bytes;
    } cases[] = {
        {"nop", {0x00}},
        {"exit", {0xF0}},
        {"ret", {0x90}},
        {"mov r3, #0x12345678", {0x10, 0x02, 3, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}},
        {"mov.u8 [r4], r5", {0x12, 0x04, 4, 0, 0, 0, 5, 0, 0, 0}},
        {"mov.u16 [0x100], [sp]", {0x11, 0x0D, 0, 1, 0, 0, 2, 0, 0, 0}},
        {"add.i32 r3, #-1", {0xB4, 0x02, 3, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"rem.u32 r1, r2", {0xB0, 0x40, 1, 0, 0, 0, 2, 0, 0, 0}},
        {"div.f32 r7, #1.5", {0xB3, 0x32, 7, 0, 0, 0, 0x00, 0x00, 0xC0, 0x3F}},
        {"cmp.t9 pc, fl", {0xA9, 0x00, 0, 0, 0, 0, 1, 0, 0, 0}},
        {"sva r7, #2", {0x40, 0x02, 7, 0, 0, 0, 2, 0, 0, 0}},
        {"svb #1, r7", {0x50, 0x08, 1, 0, 0, 0, 7, 0, 0, 0}},
        {"push all", {0x2F, 0, 0, 0, 0}},
        {"pop ALL", {0x3F, 0, 0, 0, 0}},
        {"push [r6]", {0x21, 6, 0, 0, 0}},
        {"pop [0x20]", {0x33, 0x20, 0, 0, 0}},
        {"jmp #7", {0x62, 7, 0, 0, 0}},
        {"call r4", {0x80, 4, 0, 0, 0}},
        {"jne [r3]", {0x76, 0x01, 3, 0, 0, 0}},
        {"jany #'A'", {0x77, 0x02, 'A', 0, 0, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bytes_of(c.source), c.bytes) << c.source;
}

TEST(Assembler, LabelsDataAndConstants) {
    Assembly a;
    ASSERT_TRUE(assemble("        jmp #start      ; forward\n"
                         ".equ TEN, 10\n"
                         "table:  .word start, TEN + 2, $\n"
                         "        .half -1, 0x1234\n"
                         "        .byte 255, -128, 'z'\n"
                         "        .float 1, -2.0\n"
                         "text:   .string \"a;b\\n中\"\n"
                         "        .zero 2\n"
                         "start:  exit\n",
                         a))
        << a.errors[0];
    // jmp takes 5 bytes, so table is at 5; three words, two halves, three bytes and two floats add
    // 12 + 4 + 3 + 8 = 27, which puts text at 32.
    EXPECT_EQ(a.symbols.at("table"), 5u);
    EXPECT_EQ(a.symbols.at("text"), 32u);
    uint32_t start = a.symbols.at("start");
    // The string takes 7 bytes: four ASCII characters, two for the one non-ASCII character, and a
    // closing zero; .zero adds 2, so start is 41, and the jmp above still gets it although start
    // is defined later.
    EXPECT_EQ(start, 32u + 7 + 2);
    // The third word, $, comes out as 5, the offset where the .word line starts rather than the
    // offset of that word. -1 and -128 wrap to their unsigned bytes, and the ';' inside quotes
    // stays text instead of starting a comment.
    Bytes expect = {0x62, uint8_t(start),
                    0,    0,
                    0,    uint8_t(start),
                    0,    0,
                    0,    12,
                    0,    0,
                    0,    5,
                    0,    0,
                    0,    0xFF,
                    0xFF, 0x34,
                    0x12, 0xFF,
                    0x80, 'z',
                    0,    0,
                    0x80, 0x3F,
                    0,    0,
                    0,    0xC0,
                    'a',  ';',
                    'b',  '\n',
                    0xD6, 0xD0,
                    0,    0,
                    0,    0xF0};
    EXPECT_EQ(a.image, expect);

    // The image bytes 1 and 2 land right after the 16-byte header, at file offsets 16 and 17.
    std::vector<uint8_t> file = program_file({1, 2});
    EXPECT_EQ(file, (Bytes{'Z', 'Q', 'E', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2}));
}

TEST(Assembler, ReportsErrorsWithLineNumbers) {
    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"nop\nfrob r1", "line 2: unknown instruction 'frob'"},
        {"jmp #nowhere", "line 1: undefined symbol 'nowhere'"},
        {"a: nop\na: nop", "line 2: 'a' is defined twice"},
        {"mov r8, r1", "line 1: bad operand 'r8' (write rN, [rN], #value or [address])"},
        {"mov r1", "line 1: 'mov' takes 2 operands"},
        {"mov.q r1, r2", "line 1: unknown type suffix '.q' (u32, u16, u8, f32, i32 or t0-t15)"},
        {"jmp.u8 r1", "line 1: 'jmp' takes no type suffix"},
        {".byte 256", "line 1: value out of range: 256"},
        {".word 0x100000000", "line 1: bad number '0x100000000'"},
        {".string \"abc", "line 1: unterminated quote"},
        {".string \"\xE2\x82\xAC\"", "line 1: text has characters outside GB2312"},
        {"jmp all", "line 1: only push and pop take 'all'"},
        {".zero later\nlater: nop", "line 1: not defined above: 'later'"},
        {"nop r1", "line 1: 'nop' takes 0 operands"},
    };
    // Only the first error is checked. 0x100000000 fails as a number because it does not fit 32
    // bits, while 256 parses but is too big for a byte. A symbol sized by .zero must be defined
    // above it, unlike the forward jmp target in the test above.
    for (const Case& c : cases) {
        Assembly a;
        EXPECT_FALSE(assemble(c.source, a)) << c.source;
        ASSERT_FALSE(a.errors.empty()) << c.source;
        EXPECT_EQ(a.errors[0], c.error);
    }
}

TEST(Assembler, ListingShowsOffsetsBytesAndSource) {
    std::string source = "start: mov r3, #1 ; one\n\n  .string \"abcdefghijkl\"\n";
    Assembly a;
    ASSERT_TRUE(assemble(source, a));
    // The 10-byte mov fills one row at offset 0, and the blank line gets no row. The 13-byte
    // .string (12 letters and a zero) fills a row at 0x0A and spills its last 3 bytes into a row
    // at 0x14 with no source text. Source lines keep their indentation and comments.
    EXPECT_EQ(listing_text(a, source),
              "000000  10 02 03 00 00 00 01 00 00 00  start: mov r3, #1 ; one\n"
              "00000A  61 62 63 64 65 66 67 68 69 6A    .string \"abcdefghijkl\"\n"
              "000014  6B 6C 00\n");
}

} // namespace

namespace {

// The resolver sees only names the assembler let through and records them.
TEST(Assembler, IncbinTakesTheResolversBytesAndRefusesEscapingNames) {
    std::vector<std::string> asked;
    IncludeResolver resolver = [&](const std::string& name, std::vector<uint8_t>& bytes,
                                   std::string& error) {
        asked.push_back(name);
        if (name == "missing.bin") {
            error = "not found";
            return false;
        }
        // Every other name gets the same three bytes.
        bytes = {1, 2, 3};
        return true;
    };
    Assembly a;
    ASSERT_TRUE(assemble("data: .incbin \"fonts/a.bin\"\nend: .byte 9\n"
                         "size: .word end - data\n",
                         a, resolver))
        << a.errors[0];
    // end is 3 past data, so the .word end - data emits 03 00 00 00 after the included bytes and
    // the 9.
    EXPECT_EQ(a.image, (Bytes{1, 2, 3, 9, 3, 0, 0, 0}));
    EXPECT_EQ(asked, std::vector<std::string>{"fonts/a.bin"});

    const struct {
        const char* source;
        const char* error;
    } refused[] = {
        {".incbin \"/etc/passwd\"",
         "line 1: bad file name '/etc/passwd' (a relative name without '..')"},
        {".incbin \"../secret\"",
         "line 1: bad file name '../secret' (a relative name without '..')"},
        {".incbin \"a/../../b\"",
         "line 1: bad file name 'a/../../b' (a relative name without '..')"},
        {".incbin \"\"", "line 1: bad file name '' (a relative name without '..')"},
        {".incbin \"missing.bin\"", "line 1: cannot include 'missing.bin': not found"},
        {".incbin name", "line 1: expected a text in double quotes"},
    };
    // asked is cleared so the check below can show that, of the refused sources, only missing.bin
    // reached the resolver; the bad and unquoted names are turned away first.
    asked.clear();
    for (const auto& c : refused) {
        Assembly b;
        EXPECT_FALSE(assemble(c.source, b, resolver)) << c.source;
        ASSERT_FALSE(b.errors.empty());
        EXPECT_EQ(b.errors[0], c.error);
    }
    EXPECT_EQ(asked, std::vector<std::string>{"missing.bin"});
    Assembly none;
    // Without a resolver even a well-formed name fails.
    EXPECT_FALSE(assemble(".incbin \"a.bin\"", none));
}

// The assembler's own resolver keeps every name beneath its folders: a link to
// a file or a folder outside, or to nothing, is passed over as a missing file,
// and a FIFO neither blocks nor is read. The folder itself may be a link. The
// kernel's look-up and the walk a part at a time behave alike.
TEST(Assembler, FolderResolverStaysInsideItsFolders) {
    namespace fs = std::filesystem;
    TempDir root;
    fs::create_directories(root.file("src/data"));
    fs::create_directories(root.file("outside"));
    const Bytes secret{'s', 'e', 'c'};
    ASSERT_TRUE(write_whole_file(root.file("outside/secret.bin"), secret.data(), secret.size()));
    ASSERT_TRUE(write_whole_file(root.file("src/data/ok.bin"), "ok", 2));
    // Each name leaves src its own way: a relative link to an outside file, an absolute link, a
    // link to an outside folder, a link to nothing, and a FIFO. linked-src is itself a link to src
    // and is the folder handed to the resolver.
    fs::create_symlink("../outside/secret.bin", root.file("src/link.bin"));
    fs::create_symlink(root.file("outside/secret.bin"), root.file("src/absolute.bin"));
    fs::create_symlink("../outside", root.file("src/folder"));
    fs::create_symlink("../outside/none.bin", root.file("src/dangling.bin"));
    ASSERT_EQ(mkfifo(root.file("src/fifo.bin").c_str(), 0600), 0);
    fs::create_symlink("src", root.file("linked-src"));
    // Both look-up strategies must refuse the same five names and still read data/ok.bin through
    // the linked folder.
    for (bool walk : {false, true}) {
        force_beneath_walk(walk);
        IncludeResolver resolver = folder_resolver({root.file("linked-src")});
        for (const char* name :
             {"link.bin", "absolute.bin", "folder/secret.bin", "dangling.bin", "fifo.bin"}) {
            Assembly a;
            EXPECT_FALSE(assemble(std::string(".incbin \"") + name + "\"", a, resolver))
                << name << (walk ? " walking" : "");
            ASSERT_FALSE(a.errors.empty());
            EXPECT_EQ(a.errors[0], std::string("line 1: cannot include '") + name + "': not found");
        }
        EXPECT_EQ(bytes_of(".incbin \"data/ok.bin\"", resolver), (Bytes{'o', 'k'}));
    }
    // Turns the walk back off so that later tests do not inherit it.
    force_beneath_walk(false);
    // Trying dangling.bin left nothing at its target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root.file("outside/none.bin"))));
}

// Included files are read in place, once each, from the resolver; their errors
// name the including line, the file and its own line.
TEST(Assembler, IncludeReadsAFileOnceInPlace) {
    // consts.inc and more.inc include each other; because each file is read only once, the cycle
    // ends after one visit.
    std::map<std::string, std::string> files = {
        {"consts.inc", "; constants\n.equ SEVEN, 7\n.include \"more.inc\"\n"},
        {"more.inc", ".equ EIGHT, SEVEN + 1\n.include \"consts.inc\"\n"},
        {"code.inc", "        .byte 1\n        .byte EIGHT\n"},
        {"bad.inc", "; fine\n        frob r1\n"},
        {"late.inc", "        .word nowhere\n"},
    };
    std::vector<std::string> asked;
    IncludeResolver resolver = [&](const std::string& name, std::vector<uint8_t>& bytes,
                                   std::string& error) {
        asked.push_back(name);
        auto found = files.find(name);
        if (found == files.end()) {
            error = "not found";
            return false;
        }
        bytes.assign(found->second.begin(), found->second.end());
        return true;
    };
    Assembly a;
    ASSERT_TRUE(assemble(".include \"consts.inc\"\n"
                         "        .byte SEVEN\n"
                         "here:   .include \"code.inc\"\n"
                         ".include \"consts.inc\"\n"
                         "        .include \"code.inc\"\n"
                         "        .half here\n",
                         a, resolver))
        << a.errors[0];
    // SEVEN gives 7 and the first code.inc gives 1 and EIGHT = 8, while the repeated includes of
    // consts.inc and code.inc emit nothing. here marks offset 1, so .half here adds 01 00.
    EXPECT_EQ(a.image, (Bytes{7, 1, 8, 1, 0}));
    // Each name reaches the resolver once, in the order of first inclusion.
    EXPECT_EQ(asked, (std::vector<std::string>{"consts.inc", "more.inc", "code.inc"}));

    const struct {
        const char* source;
        const char* error;
    } refused[] = {
        {"nop\n.include \"bad.inc\"", "line 2: bad.inc, line 2: unknown instruction 'frob'"},
        {".include \"late.inc\"", "line 1: late.inc, line 1: undefined symbol 'nowhere'"},
        {".include \"../x.inc\"",
         "line 1: bad file name '../x.inc' (a relative name without '..')"},
        {".include \"gone.inc\"", "line 1: cannot include 'gone.inc': not found"},
        {".include", "line 1: .include needs one quoted file name"},
    };
    for (const auto& c : refused) {
        Assembly b;
        EXPECT_FALSE(assemble(c.source, b, resolver)) << c.source;
        ASSERT_FALSE(b.errors.empty()) << c.source;
        EXPECT_EQ(b.errors[0], c.error);
    }
}

// The services' names for device assembly, against the numbers of the service
// tables of the machine's documentation.
TEST(Assembler, ServicesIncludeNamesTheServiceNumbers) {
    // The bytes are filled for any name, but success is returned only for kServicesIncludeName, so
    // the include below succeeds only if that constant names services.inc.
    IncludeResolver resolver = [](const std::string& name, std::vector<uint8_t>& bytes,
                                  std::string&) {
        std::string text = services_include_text();
        bytes.assign(text.begin(), text.end());
        return name == kServicesIncludeName;
    };
    Assembly a;
    ASSERT_TRUE(assemble(".include \"services.inc\"\n", a, resolver)) << a.errors[0];
    const std::pair<const char*, uint32_t> expected[] = {
        {"SVA_FLOAT_TO_INTEGER", 0},
        {"SVA_NEW_STRING", 2},
        {"SVA_TICK_COUNT", 15},
        {"SVA_ZERO", 25},
        {"SVA_INTEGER_TO_TEXT_IN_PLACE", 32},
        {"SVA_TEXT_TO_INTEGER_SIMPLE", 33},
        {"SVA_STRING_LENGTH_SIMPLE", 39},
        {"SVB_WRITE_INTEGER_LINE", 0},
        {"SVB_MESSAGE_LINE", 9},
        {"SVB_SET_SCREEN_SIZE", 16},
        {"SVB_SURFACE_CREATE", 17},
        {"SVB_SURFACE_TO_SCREEN", 21},
        {"SVB_FILL_RECTANGLE", 23},
        {"SVB_SET_PIXEL", 24},
        {"SVB_GET_PIXEL", 25},
        {"SVB_PAUSE", 27},
        {"SVB_SEED_RANDOM", 32},
        {"SVB_NEXT_RANDOM", 33},
        {"SVB_WAIT_KEY_OR_CLICK", 39},
        {"SVB_CURSOR_BY_PIXEL", 42},
        {"SVB_NEXT_KEY", 46},
        {"SVB_FILE_SEEK", 55},
        {"SVB_PEN_CIRCLE", 69},
        {"SVB_PROGRAM_END", 8},
        {"SVB_WAIT_INPUT", 28},
    };
    // ASSERT on count comes first, so a missing name stops the test instead of letting at() throw.
    for (const auto& [name, number] : expected) {
        ASSERT_TRUE(a.symbols.count(name)) << name;
        EXPECT_EQ(a.symbols.at(name), number) << name;
    }
    // 34 services of group A and 56 of group B, nothing else.
    EXPECT_EQ(a.symbols.size(), 34u + 56u);
}

} // namespace
