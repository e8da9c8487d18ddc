// A program directory with stand-in tools written by the tests: tool/Quillo and
// tool/Mordo record their arguments and current directory, then write the object
// file or the program, or the error file when the test has left the error text
// for them. runsim.sh records that it ran.
#pragma once

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "platform/gb2312.h"
#include "platform/testing/temp_dir.h"
#include "ventra/build_pipeline.h"

namespace build_fixture {

inline void write_file(const std::string& path, const std::string& text, bool executable = false) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << text;
    if (executable)
        std::filesystem::permissions(path, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::add);
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline bool exists(const std::string& path) {
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::symlink_status(path, ignored));
}

class StandInTools {
public:
    StandInTools() {
        // A simulator build closes the user's running simulator: the tests' builds
        // meet only the windows of their own namespace.
        const char* space = std::getenv("QUILLO_NAMESPACE");
        if (space) m_space = space;
        m_hadSpace = space != nullptr;
        static int count = 0;
        setenv("QUILLO_NAMESPACE",
               ("ventra-test-" + std::to_string(getpid()) + "-" + std::to_string(++count)).c_str(),
               1);
        const std::string root = m_root.path();
        program = root + "/prog/";
        sources = root + "/src/";
        temp = root + "/tmp/";
        std::filesystem::create_directories(program + "sim/Quillo");
        std::filesystem::create_directories(sources);
        std::filesystem::create_directories(temp);
        // The compiler: the object file is the last argument with ".obj" for its
        // extension; it also leaves temp.bas beside the source when none is there.
        write_tool("tool/Quillo", "compiler", COMPILER_ERROR_TEXT, "compiler.err",
                   "src=$last; printf OBJ > \"${src%.*}.obj\"; "
                   "[ -e \"${src%/*}/temp.bas\" ] || printf x > \"${src%/*}/temp.bas\"");
        // The linker: writes the program under the target name, in its current directory.
        write_tool("tool/Mordo", "linker", LINKER_ERROR_TEXT, "linker.err",
                   "printf 'BIN %s' \"$last\" > \"$last\"");
        write_file(program + "runsim.sh", "pwd > '" + root + "/runsim.ran'\n");
    }

    // The stand-in fails, leaving this text (UTF-8 here, GB2312 in the file).
    void fail_compile(const std::string& utf8) { write_gb2312(COMPILER_ERROR_TEXT, utf8); }
    void fail_link(const std::string& utf8) { write_gb2312(LINKER_ERROR_TEXT, utf8); }
    std::string file(const std::string& name) const { return m_root.file(name); }
    // Each argument on a line of its own, the current directory on the first.
    std::string compiler_log() const { return read_file(file("compiler.log")); }
    std::string linker_log() const { return read_file(file("linker.log")); }
    bool simulator_started() const { return exists(file("runsim.ran")); }
    // runsim.sh is not waited for: its record appears a little later.
    std::string wait_for_simulator() const {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (read_file(file("runsim.ran")).empty() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return read_file(file("runsim.ran"));
    }

    ~StandInTools() {
        if (m_hadSpace)
            setenv("QUILLO_NAMESPACE", m_space.c_str(), 1);
        else
            unsetenv("QUILLO_NAMESPACE");
    }
    StandInTools(const StandInTools&) = delete;
    StandInTools& operator=(const StandInTools&) = delete;

    std::string program, sources, temp;

    static constexpr char COMPILER_ERROR_TEXT[] = "compiler.text";
    static constexpr char LINKER_ERROR_TEXT[] = "linker.text";

private:
    void write_gb2312(const char* name, const std::string& utf8) {
        std::string bytes;
        utf8_to_gb2312(utf8, bytes);
        write_file(file(name), bytes);
    }
    void write_tool(const std::string& name, const std::string& log, const std::string& error_text,
                    const std::string& error_file, const std::string& success) {
        const std::string root = m_root.path();
        write_file(program + name,
                   "#!/bin/sh\n"
                   "{ pwd; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > '" +
                       root + "/" + log + ".log'\n" + "for last in \"$@\"; do :; done\n" +
                       "if [ -f '" + root + "/" + error_text + "' ]; then cp '" + root + "/" +
                       error_text + "' '" + temp + error_file + "'; exit 1; fi\n" + success + "\n",
                   true);
    }

    TempDir m_root;
    std::string m_space;
    bool m_hadSpace = false;
};

} // namespace build_fixture
