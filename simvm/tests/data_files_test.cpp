/*
 * Runs short assembled programs against the simulated machine's data-area and file services, then
 * checks registers, memory words and the files left in the Quillo folder under the fixture's root.
 * Each program sets r4 to r7 before an svb call, and the test looks at slots through FileAt and at
 * disk bytes through Contents. The cases cover handing out data-area values in turn, a write, read
 * and seek round trip, reopening in mode 2, names that must stay inside the folder, and slot
 * numbers or names that open nothing.
 */
#include "platform/beneath_file.h"
#include "platform/byte_file.h"
#include "simvm/data_files.h"
#include "simvm/services.h"
#include "simvm/tests/machine_fixture.h"

#include <filesystem>
#include <sys/stat.h>

namespace {

class DataFilesTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        // Program names resolve inside this folder, so Quillo must exist before any open; the
        // tests make their own subfolders.
        std::filesystem::create_directory(m_root.file("Quillo"));
    }
    void Step(const std::string& source) {
        // A program that fails to load is not stepped, yet the fault check below still runs; the
        // step cap bounds a program that never reaches exit.
        if (Load(source)) StepMachine(100000);
        EXPECT_EQ(Machine.Fault, MachineFault::None);
    }
    std::string Contents(const std::string& name) {
        std::vector<uint8_t> bytes;
        // A missing or unreadable file gives the marker <missing>, which no test writes, so an
        // absent file is told apart from an empty one.
        if (!read_whole_file(m_root.file("Quillo/" + name), bytes)) return "<missing>";
        return std::string(bytes.begin(), bytes.end());
    }
};

TEST_F(DataFilesTest, DataAreaHandsOutItsValuesInTurn) {
    // r3 copies r7 right after the first service 13, so its 5 shows that a call made before the
    // area is set leaves r7 alone.
    Step("        mov r7, #5\n"
         "        svb #13, #0              ; before the area is set: nothing\n"
         "        mov r3, r7\n"
         "        sva r4, #2\n"
         "        mov r6, #data\n"
         "        sva r5, #22\n"
         "        svb #13, #0\n"
         "        mov [out], r7\n"
         "        svb #15, #0\n"
         "        mov [out+4], r7\n"
         "        mov r7, r4\n"
         "        svb #14, #0\n"
         "        exit\n"
         "out:    .zero 8\n"
         "data:   .word -7\n"
         "        .float 2.5\n"
         "        .string \"x\"\n"
         "        .byte 1, 2\n");
    EXPECT_EQ(R(3), 5u);
    EXPECT_EQ(Word(Symbol("out")), uint32_t(-7));
    // 0x40200000 is the IEEE 754 single-precision pattern of 2.5, so service 15 hands the float's
    // bits over unchanged.
    EXPECT_EQ(Word(Symbol("out") + 4), 0x40200000u);
    EXPECT_EQ(Text(R(4)), "x");
    // The cursor moves 4 for the word, 4 for the float and 2 for "x" with its terminator, stopping
    // at data+10 with both .byte values unread.
    EXPECT_EQ(Machine.Data.Cursor, Symbol("data") + 10);
    // Fewer than 4 bytes left: R7 stays, the cursor too.
    Machine.Data.Cursor = Machine.Data.Start + uint32_t(Machine.Data.Size) - 3;
    R(7) = 9;
    // Calls service 13 directly on the machine as it stands; a word needs 4 bytes and only 3
    // remain.
    ServiceB(13, 0);
    EXPECT_EQ(R(7), 9u);
    EXPECT_EQ(Machine.Data.Cursor, Machine.Data.Start + uint32_t(Machine.Data.Size) - 3);
}

TEST_F(DataFilesTest, FilesRoundTrip) {
    // Backslashes separate folders; a folder that does not exist opens nothing.
    const std::string open = "        mov r4, #1\n"
                             "        mov r5, #3\n"
                             "        mov r7, #name\n"
                             "        svb #48, #0\n"
                             "        exit\n"
                             "name:   .string \"data\\\\f.dat\"\n";
    Step(open);
    EXPECT_EQ(FileAt(3), nullptr);
    std::filesystem::create_directory(m_root.file("Quillo/data"));
    // Writes abc with its terminator (form 18) then 0x44434241 (form 16), stored as ABCD, 8 bytes
    // in all. Reading form 18 from 0 returns abc, and r6 = 0x7FFFFFFF then reads on from byte 4.
    Step("        mov r4, #1\n"
         "        mov r5, #3\n"
         "        mov r7, #name\n"
         "        svb #48, #0              ; created empty\n"
         "        mov r7, #3\n"
         "        svb #52, #0\n"
         "        mov [out], r7            ; at the end at once\n"
         "        mov r6, #0x7FFFFFFF\n"
         "        mov r7, #abc\n"
         "        svb #51, #18\n"
         "        mov r7, #0x44434241\n"
         "        svb #51, #16\n"
         "        mov r7, #3\n"
         "        svb #53, #0\n"
         "        mov [out+4], r7\n"
         "        sva r4, #2\n"
         "        mov r6, #0\n"
         "        mov r7, r4\n"
         "        svb #50, #18\n"
         "        mov r7, #3\n"
         "        svb #54, #0\n"
         "        mov [out+8], r7\n"
         "        mov r6, #0x7FFFFFFF\n"
         "        svb #50, #17\n"
         "        mov [out+12], r7\n"
         "        mov r7, #3\n"
         "        svb #52, #0\n"
         "        mov [out+16], r7\n"
         "        mov r6, #3\n"
         "        mov r7, #6\n"
         "        svb #55, #0\n"
         "        mov r6, #0x7FFFFFFF\n"
         "        mov r7, #0x11111111\n"
         "        svb #50, #16\n"
         "        mov [out+20], r7\n"
         "        svb #49, #3\n"
         "        exit\n"
         "name:   .string \"data\\\\f.dat\"\n"
         "abc:    .string \"abc\"\n"
         "out:    .zero 24\n");
    EXPECT_EQ(Word(Symbol("out")), 1u);
    EXPECT_EQ(Word(Symbol("out") + 4), 8u);
    EXPECT_EQ(Text(R(4)), "abc");
    EXPECT_EQ(Word(Symbol("out") + 8), 4u);
    EXPECT_EQ(Word(Symbol("out") + 12), 0x44434241u);
    EXPECT_EQ(Word(Symbol("out") + 16), 1u);
    // Service 55 moved slot 3 to 6, so only C and D were left: the low two bytes become 0x4443,
    // and the upper ones keep 0x1111 from r7.
    EXPECT_EQ(Word(Symbol("out") + 20), 0x11114443u); // as far as the stream filled it
    EXPECT_EQ(Contents("data/f.dat"), std::string("abc\0ABCD", 8));
    // Service 49 with slot 3 as its operand left that slot empty.
    EXPECT_EQ(FileAt(3), nullptr);
}

TEST_F(DataFilesTest, ReopeningKeepsContentsAndModeTwoOnlyReads) {
    ASSERT_TRUE(write_whole_file(m_root.file("Quillo/keep.dat"), "WXYZ", 4));
    // keep.dat is opened in slot 0 and, without a close, again in slot 9, so one file may sit in
    // two slots at once.
    Step("        mov r4, #1\n"
         "        mov r5, #0\n"
         "        mov r7, #name\n"
         "        svb #48, #0\n"
         "        mov r6, #0x7FFFFFFF\n"
         "        svb #50, #16\n"
         "        mov [out], r7\n"
         "        mov r4, #2\n"
         "        mov r5, #9\n"
         "        mov r7, #name\n"
         "        svb #48, #0\n"
         "        mov r5, #9\n"
         "        mov r6, #0\n"
         "        mov r7, #0x31313131\n"
         "        svb #51, #16             ; read only: not written\n"
         "        mov r5, #9\n"
         "        mov r6, #1\n"
         "        svb #50, #16\n"
         "        mov [out+4], r7\n"
         "        mov r4, #2\n"
         "        mov r5, #1\n"
         "        mov r7, #missing\n"
         "        svb #48, #0              ; mode 2 creates nothing\n"
         "        exit\n"
         "name:   .string \"keep.dat\"\n"
         "missing: .string \"missing.dat\"\n"
         "out:    .zero 8\n");
    // 0x5A595857 is WXYZ read little-endian, so the mode-1 open kept the existing bytes instead of
    // emptying the file.
    EXPECT_EQ(Word(Symbol("out")), 0x5A595857u);
    // From offset 1 only XYZ remain, filling three low bytes; the top 0x31 is left from the value
    // the refused write was given.
    EXPECT_EQ(Word(Symbol("out") + 4), 0x315A5958u);
    EXPECT_EQ(Contents("keep.dat"), "WXYZ");
    EXPECT_EQ(Contents("missing.dat"), "<missing>");
    EXPECT_EQ(FileAt(1), nullptr);
}

// A program's files stay inside its folder. A link (to a file, to a folder, to
// nothing yet, or to a device) opens nothing in either mode, as a missing file
// does, and makes nothing outside; neither does a directory or a FIFO, whose
// open must not wait for a writer. Plain files in real subfolders open. The
// kernel's look-up and the walk a part at a time behave alike.
TEST_F(DataFilesTest, NamesStayInsideTheFolderAndOpenOnlyPlainFiles) {
    namespace fs = std::filesystem;
    fs::create_directories(m_root.file("real/sub"));
    ASSERT_TRUE(write_whole_file(m_root.file("real/f.dat"), "WXYZ", 4));
    ASSERT_TRUE(write_whole_file(m_root.file("real/sub/g.dat"), "WXYZ", 4));
    fs::create_symlink("../real/f.dat", m_root.file("Quillo/link.dat"));
    fs::create_symlink(m_root.file("real/f.dat"), m_root.file("Quillo/absolute.dat"));
    fs::create_symlink("../real/new.dat", m_root.file("Quillo/dangling.dat"));
    fs::create_symlink("../real/sub", m_root.file("Quillo/folder"));
    fs::create_symlink("/dev/null", m_root.file("Quillo/device.dat"));
    // dir.dat is a directory with a file's name, while in is a real subfolder for the one open
    // that must succeed.
    fs::create_directory(m_root.file("Quillo/dir.dat"));
    fs::create_directory(m_root.file("Quillo/in"));
    // Opening a FIFO without O_NONBLOCK can block until the other end opens, which is why one is
    // among the names tried.
    ASSERT_EQ(mkfifo(m_root.file("Quillo/fifo.dat").c_str(), 0600), 0);
    // Opens the name in slot 4 and writes "1111" at its start.
    auto open = [&](const std::string& name, int mode) {
        Step("        mov r4, #" + std::to_string(mode) +
             "\n"
             "        mov r5, #4\n"
             "        mov r7, #name\n"
             "        svb #48, #0\n"
             "        mov r5, #4\n"
             "        mov r6, #0\n"
             "        mov r7, #0x31313131\n"
             "        svb #51, #16\n"
             "        exit\n"
             "name:   .string \"" +
             name + "\"\n");
        // The slot is checked before CloseFiles empties the slots, so each call starts with slot 4
        // free and judges its name alone.
        const bool opened = FileAt(4) != nullptr;
        CloseFiles();
        return opened;
    };
    for (bool walk : {false, true}) {
        // The look-up mode is set back to false after the loop, so it does not carry past this
        // test.
        force_beneath_walk(walk);
        for (const char* name : {"link.dat", "absolute.dat", "dangling.dat", "folder\\\\g.dat",
                                 "device.dat", "dir.dat", "fifo.dat"})
            for (int mode : {1, 2})
                EXPECT_FALSE(open(name, mode))
                    << name << " mode " << mode << (walk ? " walking" : "");
        EXPECT_TRUE(open("in\\\\ok.dat", 1));
        EXPECT_EQ(Contents("in/ok.dat"), "1111");
        // Removing ok.dat makes the walking pass create it afresh, so its 1111 shows that the
        // second open worked too.
        ASSERT_TRUE(fs::remove(m_root.file("Quillo/in/ok.dat")));
    }
    force_beneath_walk(false);
    // Contents resolves under Quillo, so ../real reaches the link targets; their unchanged WXYZ
    // shows no 1111 went through a link.
    EXPECT_EQ(Contents("../real/f.dat"), "WXYZ");
    EXPECT_EQ(Contents("../real/sub/g.dat"), "WXYZ");
    // symlink_status follows no link, so any entry at real/new.dat, of whatever kind, fails this
    // check.
    EXPECT_FALSE(fs::exists(fs::symlink_status(m_root.file("real/new.dat"))));
    EXPECT_TRUE(fs::is_symlink(m_root.file("Quillo/dangling.dat")));
    EXPECT_TRUE(fs::is_fifo(m_root.file("Quillo/fifo.dat")));
}

TEST_F(DataFilesTest, NumbersAndNamesThatOpenNothing) {
    // Tries a backslashed parent, a slashed parent, an absolute path, a drive prefix and the empty
    // name.
    for (const char* name : {"..\\\\up.dat", "../up.dat", "/tmp/abs.dat", "C:drive.dat", ""}) {
        SCOPED_TRACE(name);
        Step(std::string("        mov r4, #1\n"
                         "        mov r5, #4\n"
                         "        mov r7, #name\n"
                         "        svb #48, #0\n"
                         "        exit\n"
                         "name:   .string \"") +
             name + "\"\n");
        EXPECT_EQ(FileAt(4), nullptr);
    }
    // Neither parent form may have made up.dat in the root above Quillo.
    EXPECT_FALSE(std::filesystem::exists(m_root.file("up.dat")));
    // Numbers outside 0 … 9, and empty slots: nothing happens, R7 keeps its value.
    Step("        mov r4, #1\n"
         "        mov r5, #10\n"
         "        mov r7, #name\n"
         "        svb #48, #0\n"
         "        mov r5, #-1\n"
         "        mov r7, #name\n"
         "        svb #48, #0\n"
         "        mov r5, #5\n"
         "        mov r6, #0\n"
         "        mov r7, #77\n"
         "        svb #50, #16\n"
         "        svb #52, #0\n"
         "        svb #53, #0\n"
         "        svb #54, #0\n"
         "        mov r6, #5\n"
         "        svb #55, #0\n"
         "        svb #49, #5\n"
         "        exit\n"
         "name:   .string \"n.dat\"\n");
    // Slots 10 and -1 lie outside 0 … 9 and slot 5 was never opened, so services 50, 52, 53, 54,
    // 55 and 49 all left 77 in r7.
    EXPECT_EQ(R(7), 77u);
    // No n.dat shows that neither out-of-range open created a file.
    EXPECT_FALSE(std::filesystem::exists(m_root.file("Quillo/n.dat")));
}

} // namespace
