// runsim.sh starts the simulator's window program in its own folder and returns
// at once.
#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "platform/process.h"
#include "ventra/tests/build_fixture.h"

using namespace build_fixture;

TEST(RunsimScript, StartsSimvmInItsFolderWithoutWaiting) {
    TempDir dir;
    const std::string program = dir.file("prog");
    std::filesystem::create_directories(program);
    std::filesystem::copy_file(VENTRA_RUNSIM_SCRIPT, program + "/runsim.sh");
    // The stand-in simulator records where it runs and its argument count, and
    // stays running for a while.
    write_file(program + "/sim/simvm/simvm",
               "#!/bin/sh\n{ pwd; echo $#; } > ../started.tmp; mv ../started.tmp ../started\n"
               "i=0\nwhile [ ! -e ../go ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n"
               "touch ../finished\n",
               true);

    // runsim.sh returns while the simulator still runs (until the test lets it go,
    // 30 s at most).
    ChildProcess script;
    ASSERT_TRUE(script.start("/bin/sh", {"sh", program + "/runsim.sh"}, dir.path()));
    EXPECT_TRUE(script.wait(20000));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!exists(program + "/sim/started") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(read_file(program + "/sim/started"), program + "/sim/simvm\n0\n");
    EXPECT_FALSE(exists(program + "/sim/finished"));
    write_file(program + "/sim/go", "");
}
