// interp_reset_state puts every piece of the interpreter's state back as the
// process started it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "interp/interp.h"
#include "interp/interp_state.h"
#include "interp/operands.h"

namespace {
struct Piece {
    const char* name;
    void* at;
    size_t size;
    bool owned; // a buffer the reset gives back
};

#define PIECE(name, owned)                                                                         \
    Piece {                                                                                        \
#name, &name, sizeof name, owned                                                           \
    }
const Piece g_pieces[] = {
    PIECE(g_image, true),      PIECE(g_ip, false),          PIECE(g_instruction, false),
    PIECE(g_vars, true),       PIECE(g_frames, false),      PIECE(g_depth, false),
    PIECE(g_frameBase, false), PIECE(g_frame, false),       PIECE(g_frameRoom, false),
    PIECE(g_returns, false),   PIECE(g_returnCount, false), PIECE(g_dataPtrs, false),
    PIECE(g_dataTop, false),   PIECE(g_selects, false),     PIECE(g_selectCount, false),
    PIECE(g_cursorRow, false), PIECE(g_cursorCol, false),   PIECE(g_work, true),
    PIECE(g_status, false),    PIECE(g_endOffset, false),   PIECE(g_scratch, false),
};
#undef PIECE

// Each piece's bytes in hex, by name.
std::map<std::string, std::string> state() {
    std::map<std::string, std::string> all;
    for (const Piece& p : g_pieces) {
        std::string hex;
        for (size_t i = 0; i < p.size; ++i) {
            static const char digits[] = "0123456789abcdef";
            uint8_t b = static_cast<const uint8_t*>(p.at)[i];
            hex += digits[b >> 4];
            hex += digits[b & 15];
        }
        all[p.name] = hex;
    }
    return all;
}

// Taken before main: the state is constant-initialised, so no other initialiser
// can have run before this one and changed it.
const std::map<std::string, std::string> g_atStart = state();

TEST(InterpState, ResetGivesTheStateOfAFreshProcess) {
    for (const Piece& p : g_pieces) {
        if (p.owned)
            *static_cast<void**>(p.at) = std::malloc(16);
        else
            std::memset(p.at, 0xA5, p.size);
    }
    for (const auto& [name, bytes] : state())
        ASSERT_NE(bytes, g_atStart.at(name)) << name << " was not changed";
    interp_reset_state();
    for (const auto& [name, bytes] : state())
        EXPECT_EQ(bytes, g_atStart.at(name)) << name;
}
} // namespace
