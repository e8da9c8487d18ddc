/*
 * Tests the fls maker end to end: index_library on small CR LF libraries, and flsmake_main run
 * inside a fresh temporary directory with its standard output, standard error and exit code
 * captured. The checks pin the byte layout of both index files, the odd libraries the indexer
 * still accepts, each failure's message and status, and that a split only creates files, never
 * writing over or through what already has a part's name.
 */
#include "flsmake/fls_file.h"
#include "flsmake/fls_maker.h"
#include "platform/byte_file.h"
#include "platform/byte_order.h"
#include "platform/testing/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

// Library text from lines, each ended with CR LF as the library files are.
std::string crlf(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\r\n";
    return text;
}

// "'[COMMON]\r\n" is 11 bytes and each "DIM x\r\n" 7, so the common part is 21 bytes with 3 line
// feeds, "'[END COMMON]" sits at 32 and the first FUNCTION at 47.
const std::string kLibrary = crlf({
    "'[COMMON]",
    "DIM a",
    "DIM b",
    "DIM c",
    "'[END COMMON]",
    "FUNCTION max(a, b)",
    "  max = a",
    "END FUNCTION",
    "FUNCTION min (a, b)",
    "END FUNCTION",
});

std::string read_text(const std::string& path) {
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(read_whole_file(path, bytes)) << path;
    return std::string(bytes.begin(), bytes.end());
}

void write_text(const std::string& path, const std::string& text) {
    ASSERT_TRUE(write_whole_file(path, text.data(), text.size()));
}

// Runs the command line in dir and returns what it printed on standard output.
std::string run(const TempDir& dir, std::vector<const char*> args, int* exit_code = nullptr,
                std::string* errors = nullptr) {
    // Part names and the relative paths given are resolved against the working directory, so the
    // call runs from dir.
    ScopedChdir here(dir.path());
    args.insert(args.begin(), "flsmake");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    int code = flsmake_main(int(args.size()), args.data());
    if (exit_code) *exit_code = code;
    // Each capture started above is ended here, even when the caller does not want standard error.
    std::string error_text = testing::internal::GetCapturedStderr();
    if (errors) *errors = error_text;
    return testing::internal::GetCapturedStdout();
}

FlsIndex index_of(const std::string& text) {
    FlsIndex index;
    EXPECT_TRUE(index_library(std::vector<uint8_t>(text.begin(), text.end()), index));
    return index;
}

} // namespace

TEST(FlsMake, WritesHeaderEntriesAndTheBigEndianVariant) {
    TempDir dir;
    write_text(dir.file("lib.txt"), kLibrary);
    int code = -1;
    EXPECT_EQ(run(dir, {"lib.txt", "lib.fls"}, &code), "Make fls ok.\n");
    EXPECT_EQ(code, 0);

    std::string fls = read_text(dir.file("lib.fls"));
    // One 16-byte header and one 144-byte entry for each of the two functions.
    ASSERT_EQ(fls.size(), 16u + 2 * 144);
    auto le = [&](size_t at) { return get_le32(reinterpret_cast<const uint8_t*>(&fls[at])); };
    const size_t first = kLibrary.find("FUNCTION max");
    const size_t second = kLibrary.find("FUNCTION min");
    EXPECT_EQ(le(0), 2u);
    EXPECT_EQ(le(4), 11u);
    EXPECT_EQ(le(8), kLibrary.find("'[END COMMON]") - 11);
    EXPECT_EQ(le(12), 3u);
    EXPECT_EQ(std::string(fls.c_str() + 16), "max");
    // The first non-NUL byte after "max" is the low byte of the offset field at 128, so the rest
    // of the name field is zeros.
    EXPECT_EQ(fls.find_first_not_of('\0', 16 + 3), 16u + 128) << "name field zero-filled";
    EXPECT_EQ(le(16 + 128), first);
    // The length runs from the opening keyword through END FUNCTION's "FUNCTION" and its CR LF,
    // hence the +10 from that keyword's position.
    EXPECT_EQ(le(16 + 132), kLibrary.find("FUNCTION", first + 9) + 10 - first);
    EXPECT_EQ(le(16 + 136), 3u);
    EXPECT_EQ(le(16 + 140), 0u);
    EXPECT_EQ(std::string(fls.c_str() + 160), "min ");
    EXPECT_EQ(le(160 + 128), second);
    // The last function ends with the library's final CR LF, so its length reaches exactly the
    // text's end.
    EXPECT_EQ(le(160 + 132), kLibrary.size() - second);
    EXPECT_EQ(le(160 + 136), 2u);

    // Same bytes, each number's four reversed, names untouched.
    std::string variant = read_text(dir.file("lib.T510"));
    std::string expected = fls;
    // Header numbers sit at 0..12, each entry's number fields at 128..140 from its start, 16 or
    // 160; reversing the zeros of bytes 140..143 leaves zeros.
    for (size_t at : {0, 4, 8, 12, 144, 148, 152, 156, 288, 292, 296, 300})
        std::reverse(expected.begin() + long(at), expected.begin() + long(at) + 4);
    EXPECT_EQ(variant, expected);
}

TEST(FlsMake, EveryUpperCaseFunctionWordCounts) {
    // A FUNCTION in a comment shifts the index; a lower-case keyword is not seen.
    FlsIndex index = index_of(crlf({"'[COMMON]", "'[END COMMON]", "' FUNCTION (x)", "FUNCTION f(a)",
                                    "END FUNCTION", "function g(a)", "end function"}));
    // Three upper-case keywords, the commented one included, halve to one entry; the markers are
    // adjacent, so the common part is empty.
    EXPECT_EQ(index.header.count, 1u);
    EXPECT_EQ(index.header.common_length, 0u);
    EXPECT_EQ(index.header.common_lines, 0u);
    ASSERT_EQ(index.entries.size(), 1u);
    EXPECT_STREQ(index.entries[0].name, "");
    // The marker lines take 26 bytes and "' " two more; the name starts at "(" and is empty, and
    // the entry ends at f's opening keyword, the next FUNCTION after it.
    EXPECT_EQ(index.entries[0].offset, 28u); // the commented one
}

TEST(FlsMake, SplitWritesCommonAndOneFilePerFunction) {
    TempDir dir;
    write_text(dir.file("lib.txt"), kLibrary);
    EXPECT_EQ(run(dir, {"-d", "lib.txt", "out.fls"}), "Make fls ok.\n");
    // comm holds only what lies between the marker lines.
    EXPECT_EQ(read_text(dir.file("comm")), crlf({"DIM a", "DIM b", "DIM c"}));
    EXPECT_EQ(read_text(dir.file("max")),
              crlf({"FUNCTION max(a, b)", "  max = a", "END FUNCTION"}));
    EXPECT_EQ(read_text(dir.file("min ")), crlf({"FUNCTION min (a, b)", "END FUNCTION"}));
    // The split runs between the two index saves, so the variant is still written after it.
    EXPECT_TRUE(std::filesystem::exists(dir.file("out.T510")));
}

TEST(FlsMake, IndexesTheOddLibrariesItCan) {
    // A function line without "(" names the function up to the line's end.
    FlsIndex index =
        index_of(crlf({"'[COMMON]", "'[END COMMON]", "FUNCTION noargs", "END FUNCTION"}));
    ASSERT_EQ(index.entries.size(), 1u);
    EXPECT_STREQ(index.entries[0].name, "noargs");

    // END FUNCTION as the last bytes, with no line break: the length still counts
    // the missing two bytes, and the split writes only what exists.
    const std::string text = crlf({"'[COMMON]", "'[END COMMON]", "FUNCTION f()"}) + "END FUNCTION";
    index = index_of(text);
    // The function starts at 26, after the marker lines; its length counts through where the
    // closing CR LF would be, 2 bytes past the text.
    EXPECT_EQ(index.entries[0].length, text.size() - 26 + 2);
    TempDir dir;
    write_text(dir.file("lib"), text);
    EXPECT_EQ(run(dir, {"-d", "lib", "lib.fls"}), "Make fls ok.\n");
    // The part is clamped to the text, so the file holds the function up to the text's end.
    EXPECT_EQ(read_text(dir.file("f")), text.substr(26));

    // The end marker before the start: the length is negative and kept as such,
    // with no lines, and "comm" is empty.
    index = index_of(crlf({"'[END COMMON]", "'[COMMON]"}));
    // The end marker is at 0 and the common part would start at 15 + 9 + 2 = 26, giving -26 stored
    // as a uint32_t.
    EXPECT_EQ(int32_t(index.header.common_length), 0 - 26);
    EXPECT_EQ(index.header.common_lines, 0u);
}

// Every failure ends with a non-zero status; a failed make says why in one line
// on standard error.
TEST(FlsMake, FailuresAndTheirMessages) {
    const std::string usage = "Usage:cmd + [-d] + libfilename + flsfilename\n";
    const std::string fail = "Make fls fail.\n";
    // A 128-byte name leaves no room for its NUL in the 128-byte field, so one byte past the limit
    // is refused.
    const std::string long_name(128, 'n');
    const std::string too_long(256, 'p');
    // In the unclosed case the joined keywords count as one function, but the end search starts at
    // its name, past the second keyword, and finds none.
    struct Case {
        const char* what;
        std::string library;
        std::vector<const char*> args;
        std::string output;
        int code;
        std::string error; // standard error
    } cases[] = {
        {"no arguments", kLibrary, {}, usage, 1, ""},
        {"one argument", kLibrary, {"lib"}, usage, 1, ""},
        {"three without -d", kLibrary, {"-x", "lib", "a.fls"}, usage, 1, ""},
        {"four arguments", kLibrary, {"-d", "lib", "a.fls", "b"}, usage, 1, ""},
        {"library unreadable",
         kLibrary,
         {"absent", "a.fls"},
         fail,
         1,
         "flsmake: cannot read absent: No such file or directory\n"},
        {"no common marker",
         crlf({"'[END COMMON]"}),
         {"lib", "a.fls"},
         fail,
         1,
         "flsmake: lib: no '[COMMON] line\n"},
        {"no end marker",
         crlf({"'[COMMON]", "x"}),
         {"lib", "a.fls"},
         fail,
         1,
         "flsmake: lib: no '[END COMMON] line\n"},
        {"unclosed function",
         crlf({"'[COMMON]", "'[END COMMON]", "FUNCTIONFUNCTION(x)"}),
         {"lib", "a.fls"},
         fail,
         1,
         "flsmake: lib: function 1 has no END FUNCTION\n"},
        {"name of 128 bytes",
         crlf({"'[COMMON]", "'[END COMMON]", ("FUNCTION " + long_name + "()").c_str(),
               "END FUNCTION"}),
         {"lib", "a.fls"},
         fail,
         1,
         "flsmake: lib: the name of function 1 is longer than 127 bytes\n"},
        {"fls path too short",
         kLibrary,
         {"lib", "ab"},
         fail,
         1,
         "flsmake: ab: an fls path needs more than 3 characters\n"},
        {"fls path too long",
         kLibrary,
         {"lib", too_long.c_str()},
         fail,
         1,
         "flsmake: " + too_long + ": an fls path is at most 255 bytes\n"},
        {"fls file cannot be created",
         kLibrary,
         {"lib", "no/dir.fls"},
         fail,
         1,
         "flsmake: cannot write no/dir.fls\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        write_text(dir.file("lib"), c.library);
        int code = -1;
        std::string errors;
        EXPECT_EQ(run(dir, c.args, &code, &errors), c.output);
        EXPECT_EQ(code, c.code);
        EXPECT_EQ(errors, c.error);
        // Only both files together are ruled out; in the path cases neither of these names is
        // used.
        EXPECT_FALSE(std::filesystem::exists(dir.file("a.fls")) &&
                     std::filesystem::exists(dir.file("a.T510")))
            << "a failed make left both files";
    }
}

TEST(FlsMake, AFunctionFileThatCannotBeCreatedStopsTheSplitOnly) {
    TempDir dir;
    // "max" is taken by a directory; a name with a slash would leave the directory.
    std::filesystem::create_directory(dir.file("max"));
    write_text(dir.file("lib"), kLibrary);
    int code = -1;
    std::string errors;
    // The split prints its failure with no line break, so the outcome line follows on the same
    // line; both index files are still made, but the problem makes the status 1.
    EXPECT_EQ(run(dir, {"-d", "lib", "lib.fls"}, &code, &errors),
              "Dvide functions fail.Make fls ok.\n");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(errors, "flsmake: max exists already and is not replaced\n");
    // The split stops at its first failed function, so "min ", next in order, is never written.
    EXPECT_FALSE(std::filesystem::exists(dir.file("min ")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("lib.T510")));

    TempDir other;
    write_text(other.file("lib"),
               crlf({"'[COMMON]", "'[END COMMON]", "FUNCTION ../up()", "END FUNCTION"}));
    EXPECT_EQ(run(other, {"-d", "lib", "lib.fls"}, &code, &errors),
              "Dvide functions fail.Make fls ok.\n");
    EXPECT_EQ(code, 1);
    EXPECT_EQ(errors, "flsmake: function 1: ../up cannot be a file name\n");
    // A "/" in the name is refused before any file is opened, so nothing appears in the parent
    // directory.
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::path(other.path()).parent_path() / "up"));
    // comm is written before any function, so it exists although the first function failed.
    EXPECT_TRUE(std::filesystem::exists(other.file("comm")));

    // A name is shown with its control characters escaped.
    TempDir third;
    write_text(third.file("lib"),
               crlf({"'[COMMON]", "'[END COMMON]", "FUNCTION \x1b[2J/\t\x7f()", "END FUNCTION"}));
    EXPECT_EQ(run(third, {"-d", "lib", "lib.fls"}, &code, &errors),
              "Dvide functions fail.Make fls ok.\n");
    EXPECT_EQ(errors, "flsmake: function 1: \\x1b[2J/\\t\\x7f cannot be a file name\n");
}

// The split writes new files only: whatever already has a part's name (a user's
// .profile, the library itself, a link to a file elsewhere or to nothing yet)
// stays exactly as it was, and the status and standard error say so.
TEST(FlsMake, SplitNeverReplacesAnExistingFile) {
    namespace fs = std::filesystem;
    const std::string profile = "export PATH=$HOME/bin:$PATH\n";
    // Adds functions named ".profile" and "lib", so the split reaches a dot file's name and the
    // library's own name after max and min.
    const std::string library =
        kLibrary + crlf({"FUNCTION .profile()", "END FUNCTION", "FUNCTION lib()", "END FUNCTION"});
    struct Case {
        const char* what;
        const char* name; // the part's name, taken before the split
        const char* kind; // "file", or a "link" or "dangling" link to a file elsewhere
        std::string output;
        std::string error;
    } cases[] = {
        {"a dot file", ".profile", "file", "Dvide functions fail.Make fls ok.\n",
         "flsmake: .profile exists already and is not replaced\n"},
        {"a link to a file elsewhere", ".profile", "link", "Dvide functions fail.Make fls ok.\n",
         "flsmake: .profile exists already and is not replaced\n"},
        {"a link to nothing yet", ".profile", "dangling", "Dvide functions fail.Make fls ok.\n",
         "flsmake: .profile exists already and is not replaced\n"},
        {"the common part", "comm", "file", "Dvide functions fail.Make fls ok.\n",
         "flsmake: comm exists already and is not replaced\n"
         "flsmake: lib exists already and is not replaced\n"},
    };
    // In the first three cases the split stops at ".profile" and never reaches "lib"; in the last,
    // the failed comm does not stop it, ".profile" is made new, and "lib", the library itself,
    // stops it, hence two lines.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir outside, dir;
        const std::string kind = c.kind;
        // For a plain file the part's name is the kept file itself; for a link, the kept file lies
        // in a second directory the link points into.
        const std::string kept = kind == "file" ? dir.file(c.name) : outside.file("kept");
        if (kind != "dangling") write_text(kept, profile);
        if (kind != "file") fs::create_symlink(kept, dir.file(c.name));
        write_text(dir.file("lib"), library);
        int code = -1;
        std::string errors;
        EXPECT_EQ(run(dir, {"-d", "lib", "lib.fls"}, &code, &errors), c.output);
        EXPECT_EQ(code, 1);
        EXPECT_EQ(errors, c.error);
        // An O_EXCL create fails on any existing name, a dangling link included, so nothing is
        // made at the link's target.
        if (kind == "dangling")
            EXPECT_FALSE(fs::exists(kept)) << "a file made through the link";
        else
            EXPECT_EQ(read_text(kept), profile);
        EXPECT_EQ(read_text(dir.file("lib")), library);
        // max comes before every refused name except comm, whose failure does not stop the split,
        // so it is written in full.
        EXPECT_EQ(read_text(dir.file("max")),
                  crlf({"FUNCTION max(a, b)", "  max = a", "END FUNCTION"}));
        EXPECT_TRUE(fs::exists(dir.file("lib.T510")));
    }
}

// The index files are saved through links to the files they name; a device or a
// FIFO in their place is refused, named, and the status says so.
TEST(FlsMake, SavesThroughLinksAndRefusesWhatIsNoFile) {
    namespace fs = std::filesystem;
    TempDir dir;
    write_text(dir.file("lib"), kLibrary);
    fs::create_directory(dir.file("real"));
    write_text(dir.file("real/a.fls"), "old");
    // a.fls links to a file holding "old" and a.T510 to one not yet made; both saves must go
    // through the links and leave them links.
    fs::create_symlink("real/a.fls", dir.file("a.fls"));
    fs::create_symlink("real/a.T510", dir.file("a.T510"));
    int code = -1;
    EXPECT_EQ(run(dir, {"lib", "a.fls"}, &code), "Make fls ok.\n");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::is_symlink(dir.file("a.fls")));
    EXPECT_TRUE(fs::is_symlink(dir.file("a.T510")));
    // Both targets hold a whole two-entry index, so the old bytes were replaced and the missing
    // target created.
    EXPECT_EQ(fs::file_size(dir.file("real/a.fls")), kFlsHeaderSize + 2 * kFlsEntrySize);
    EXPECT_EQ(fs::file_size(dir.file("real/a.T510")), kFlsHeaderSize + 2 * kFlsEntrySize);

    std::string errors;
    fs::create_symlink("/dev/null", dir.file("b.fls"));
    // /dev/null is a device behind a link; the first save is refused and the make stops before the
    // variant.
    EXPECT_EQ(run(dir, {"lib", "b.fls"}, &code, &errors), "Make fls fail.\n");
    EXPECT_EQ(errors, "flsmake: b.fls is not a plain file\n");
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(fs::is_symlink(dir.file("b.fls")));
    // c.fls is saved first, so only the variant, a FIFO, is refused, and made stays false.
    ASSERT_EQ(mkfifo(dir.file("c.T510").c_str(), 0600), 0);
    EXPECT_EQ(run(dir, {"lib", "c.fls"}, &code, &errors), "Make fls fail.\n");
    EXPECT_EQ(errors, "flsmake: c.T510 is not a plain file\n");
    EXPECT_EQ(code, 1);
    EXPECT_TRUE(fs::is_fifo(dir.file("c.T510")));
}
