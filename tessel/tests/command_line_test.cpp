// The tessel program's command line, run as a build script runs it.
#include <cstdio>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/byte_file.h"
#include "platform/byte_order.h"
#include "platform/testing/temp_dir.h"
#include "tessel/bmp_writer.h"
#include "tessel/rlb_file.h"

namespace {
// status stays -1 when popen fails or the program did not exit normally.
struct Outcome {
    int status = -1;
    std::string out, err;
};

// Runs tessel in dir with the arguments (no quoting needed for the names used here).
Outcome run(const TempDir& dir, const std::string& arguments) {
    const std::string err_path = dir.file("stderr.txt");
    // Standard output comes back through the pipe while standard error goes to a file;
    // TESSEL_PROGRAM is a string literal joined into the command.
    const std::string command =
        "cd '" + dir.path() + "' && '" TESSEL_PROGRAM "' " + arguments + " 2>'" + err_path + "'";
    Outcome outcome;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return outcome;
    char buffer[4096];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        outcome.out.append(buffer, got);
    int status = pclose(pipe);
    // pclose gives a wait status, from which only a normal exit's code is taken.
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::vector<uint8_t> err;
    // err stays empty when the file cannot be read.
    if (read_whole_file(err_path, err)) outcome.err.assign(err.begin(), err.end());
    return outcome;
}

void write_bmp(const TempDir& dir, const std::string& name, int width, int height, uint32_t pixel) {
    // Every pixel gets the same value.
    std::vector<uint32_t> pixels(size_t(width) * size_t(height), pixel);
    std::vector<uint8_t> file = encode_bmp24(width, height, pixels.data());
    ASSERT_TRUE(write_whole_file(dir.file(name), file.data(), file.size()));
}

std::vector<uint8_t> bytes_of(const std::string& path) {
    std::vector<uint8_t> bytes;
    read_whole_file(path, bytes);
    return bytes;
}

// A 1 x 1 GIF of one red pixel.
const uint8_t RED_GIF[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0, 0, 0,  0,
                           0,   ',', 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 'D',  1, 0, ';'};
} // namespace

TEST(CommandLine, NewAddListConvertAndExport) {
    TempDir dir;
    write_bmp(dir, "moon.bmp", 32, 16, 0xFFFFFF);
    write_bmp(dir, "sun.bmp", 3, 2, 0x000000);
    ASSERT_TRUE(write_whole_file(dir.file("dot.gif"), RED_GIF, sizeof RED_GIF));

    Outcome made = run(dir, "--new lib.rlb moon.bmp dot.gif");
    ASSERT_EQ(made.status, 0) << made.err;
    ASSERT_EQ(run(dir, "--add lib.rlb sun.bmp").status, 0);
    Outcome listed = run(dir, "--list lib.rlb");
    EXPECT_EQ(listed.status, 0);
    // The GIF is listed under a .bmp name, and pictures added from the command line are untiled.
    EXPECT_EQ(listed.out, "0001 moon.bmp\t32x16\ttile 0x0\n"
                          "0002 dot.bmp\t1x1\ttile 0x0\n"
                          "0003 sun.bmp\t3x2\ttile 0x0\n");

    Outcome converted = run(dir, "--convert T510 lib.rlb t510.lib");
    EXPECT_EQ(converted.status, 0);
    EXPECT_EQ(converted.err, "转换成功！\n");
    std::vector<uint8_t> target = bytes_of(dir.file("t510.lib"));
    ASSERT_GE(target.size(), 16u);
    // The converted file starts with the picture count as a big-endian 32-bit number.
    EXPECT_EQ(get_be32(target.data()), 3u);

    ASSERT_EQ(run(dir, "--export lib.rlb 3 copy.bmp").status, 0);
    // An exported picture has exactly the bytes of the bitmap file that was added.
    EXPECT_EQ(bytes_of(dir.file("copy.bmp")), bytes_of(dir.file("sun.bmp")));
    // The GIF went in as a bitmap file.
    ASSERT_EQ(run(dir, "--export lib.rlb 2 dot.bmp").status, 0);
    std::vector<uint8_t> dot = bytes_of(dir.file("dot.bmp"));
    // 58 bytes are the 54-byte bitmap headers plus one row of a single 3-byte pixel, padded to 4.
    ASSERT_EQ(dot.size(), 58u);
    EXPECT_EQ(dot[54], 0x00); // blue, green, red
    EXPECT_EQ(dot[56], 0xFF);
}

TEST(CommandLine, ErrorsGoToStandardErrorWithStatus1) {
    TempDir dir;
    write_bmp(dir, "a.bmp", 2, 2, 0);
    // A count of 0xFFFFFFFF in a 4-byte file, whose table cannot fit.
    const uint8_t malformed[] = {0xFF, 0xFF, 0xFF, 0xFF};
    ASSERT_TRUE(write_whole_file(dir.file("bad.rlb"), malformed, sizeof malformed));
    ASSERT_EQ(run(dir, "--new lib.rlb a.bmp").status, 0);

    struct Case {
        const char* arguments;
        int status;
        const char* error; // a part of standard error
    };
    // Pictures are numbered from 1 and the library holds one, so 0 and 2 both name no picture.
    const Case cases[] = {
        {"--list missing.rlb", 1, "cannot open missing.rlb"},
        {"--list bad.rlb", 1, "资源库文件已损坏"},
        {"--add lib.rlb missing.bmp", 1, "cannot read missing.bmp"},
        {"--convert T9 lib.rlb x.lib", 1, "no device model T9"},
        {"--convert T520 missing.rlb x.lib", 1, "打开PC资源库文件失败！"},
        {"--convert T530 lib.rlb no/dir/x.lib", 1, "打开目标机型库文件失败！"},
        {"--export lib.rlb 0 x.bmp", 1, "no picture 0"},
        {"--export lib.rlb 2 x.bmp", 1, "no picture 2"},
        {"--export lib.rlb 1 no/dir/x.bmp", 1, "创建失败!"},
        {"--list", 2, "usage:"},
        {"--frobnicate lib.rlb", 2, "usage:"},
    };
    for (const Case& c : cases) {
        Outcome outcome = run(dir, c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments;
        EXPECT_NE(outcome.err.find(c.error), std::string::npos)
            << c.arguments << ": " << outcome.err;
        // A failure writes nothing to standard output.
        EXPECT_TRUE(outcome.out.empty()) << c.arguments;
    }
    // A failed --add leaves the library as it was.
    EXPECT_EQ(run(dir, "--list lib.rlb").out, "0001 a.bmp\t2x2\ttile 0x0\n");
}

// Saving writes through a link to the file it names and leaves the link; what is
// no plain file (a device, a FIFO, a directory) is refused and left as it was.
TEST(CommandLine, SavesThroughLinksAndRefusesWhatIsNoFile) {
    TempDir dir;
    write_bmp(dir, "a.bmp", 2, 2, 0);
    write_bmp(dir, "b.bmp", 3, 3, 0);
    ASSERT_EQ(mkdir(dir.file("real").c_str(), 0755), 0);
    ASSERT_EQ(run(dir, "--new real/lib.rlb a.bmp").status, 0);
    // A mode other than the usual default shows whether saving keeps the file's own permissions.
    ASSERT_EQ(chmod(dir.file("real/lib.rlb").c_str(), 0640), 0);
    ASSERT_EQ(symlink("real/lib.rlb", dir.file("link.rlb").c_str()), 0);

    ASSERT_EQ(run(dir, "--add link.rlb b.bmp").status, 0);
    char named[64] = {};
    // readlink does not end the text with a zero; the zeroed buffer and the size minus one make
    // sure one is there.
    ASSERT_GT(readlink(dir.file("link.rlb").c_str(), named, sizeof named - 1), 0);
    EXPECT_STREQ(named, "real/lib.rlb");
    // The added picture reached the file the link names.
    EXPECT_EQ(run(dir, "--list real/lib.rlb").out, "0001 a.bmp\t2x2\ttile 0x0\n"
                                                   "0002 b.bmp\t3x3\ttile 0x0\n");
    struct stat status;
    ASSERT_EQ(stat(dir.file("real/lib.rlb").c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u);

    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    // device is a link to /dev/null, so the refusal has to look through links.
    ASSERT_EQ(symlink("/dev/null", dir.file("device").c_str()), 0);
    for (const char* arguments :
         {"--export link.rlb 2 device", "--export link.rlb 2 fifo", "--export link.rlb 1 real",
          "--convert T510 link.rlb fifo", "--new device a.bmp", "--new fifo a.bmp"}) {
        Outcome outcome = run(dir, arguments);
        EXPECT_EQ(outcome.status, 1) << arguments;
        EXPECT_NE(outcome.err.find("不是普通文件"), std::string::npos)
            << arguments << ": " << outcome.err;
    }
    struct stat fifo, device;
    // lstat looks at the names themselves: the FIFO is still a FIFO and device is still a link.
    ASSERT_EQ(lstat(dir.file("fifo").c_str(), &fifo), 0);
    EXPECT_TRUE(S_ISFIFO(fifo.st_mode));
    ASSERT_EQ(lstat(dir.file("device").c_str(), &device), 0);
    EXPECT_TRUE(S_ISLNK(device.st_mode));
}

// Stored names come from any library: a terminal sees their control characters
// as escapes, never as commands or line breaks; GB2312 names arrive as UTF-8.
TEST(CommandLine, ListEscapesControlCharactersInNames) {
    TempDir dir;
    std::vector<uint32_t> pixels(4, 0);
    const std::vector<uint8_t> bitmap = encode_bmp24(2, 2, pixels.data());
    std::vector<PictureEntry> entries;
    // The names hold ESC, BEL, newline, DEL, tab and CR, and the last one starts with a two-byte
    // GB2312 character.
    for (const char* name :
         {"\x1b]0;owned\x07x.bmp", "two\nlines.bmp", "del\x7f\ttab\r.bmp", "\xD4\xC2\x1b[2J.bmp"})
        entries.push_back(PictureEntry{name, 0, 0, bitmap});
    // write_library is called directly, so these names never pass through the command line's own
    // checks on names.
    ASSERT_TRUE(write_library(dir.file("odd.rlb"), entries));
    Outcome listed = run(dir, "--list odd.rlb");
    EXPECT_EQ(listed.status, 0) << listed.err;
    // Control characters appear as \x and two hex digits, except newline, tab and CR, which appear
    // as \n, \t and \r.
    EXPECT_EQ(listed.out, "0001 \\x1b]0;owned\\x07x.bmp\t2x2\ttile 0x0\n"
                          "0002 two\\nlines.bmp\t2x2\ttile 0x0\n"
                          "0003 del\\x7f\\ttab\\r.bmp\t2x2\ttile 0x0\n"
                          "0004 月\\x1b[2J.bmp\t2x2\ttile 0x0\n");
}
