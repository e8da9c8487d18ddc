// The example programs draw what they mean to.
#include "halden/cli/tests/run_fixture.h"

#include "platform/byte_file.h"

namespace {

class ExampleRun : public InterpRun {
protected:
    RunResult run_example(const std::string& name, const std::string& keys) {
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(read_whole_file(std::string(QUILLO_EXAMPLES_DIR) + "/" + name, bytes));
        return run(std::string(bytes.begin(), bytes.end()), keys);
    }
};

TEST_F(ExampleRun, ShapesDrawsItsSmiley) {
    // The key ends the animation at once; the screen is then shown reversed.
    RunResult result = run_example("shapes.bas", "a");
    EXPECT_EQ(result.exit_status, 0);
    EXPECT_EQ(area(64, 44, 8, 8), "##....##\n"
                                  "#.####.#\n"
                                  ".#.##.#.\n"
                                  ".######.\n"
                                  ".#.##.#.\n"
                                  ".##..##.\n"
                                  "#.####.#\n"
                                  "##....##\n");
}

} // namespace
