#include "quillo/device_codegen.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <string_view>

#include "icode/builtins.h"
#include "icode/instruction_decoder.h"
#include "icode/intermediate_code.h"
#include "platform/byte_order.h"

// Register use of generated code: R3 holds the current frame base (an offset in
// machine memory) at every instruction boundary; R4 ... R7 are scratch; the
// machine stack holds nothing of ours between two intermediate instructions
// except the return addresses of GOSUB and procedure calls.
//
// Numbers live in memory as 16-bit words and are worked on with the machine's
// 16-bit operations, which wrap as the interpreter does; signed comparisons bias
// both sides by 0x8000 and compare unsigned. Everything else calls the runtime.
namespace {

// The interpreter's variable memory (cd_vars): the global area, then the frames.
constexpr uint32_t VARIABLE_MEMORY = 9216;

std::string hex(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", unsigned(v));
    return text;
}

// Where a frame-relative operand's frame lies.
// current: the running code's; callee: a new frame after OP_FRAME (R3 always);
// caller: the frame an OP_ARG reads from; left: the frame an OP_RESULT reads from.
enum class Frame { current, callee, caller, left };

class Generator {
public:
    Generator(const std::vector<uint8_t>& bsc) : m_bsc(bsc) {}
    DeviceCode run();

private:
    void line(const std::string& text) { m_out += "        " + text + "\n"; }
    void label(const std::string& name) { m_out += name + ":\n"; }
    std::string fresh() { return "q_" + std::to_string(m_next++); }
    std::string at(uint32_t pos) const;
    bool in_main(uint32_t pos) const { return pos < m_mainEnd; }
    void base_into(Frame f, const std::string& reg);
    void address_into(const CodeOperand& o, Frame f, const std::string& reg, int size);
    std::string location(const CodeOperand& o, Frame f, const std::string& reg, int size);
    void bounds_check(const CodeOperand& o, int size);
    void number_into(const CodeOperand& o, const std::string& reg);
    void store_number_from_r7(const CodeOperand& d, Frame f = Frame::current);
    void translate(const Instruction& in);
    void operator_code(const Instruction& in);
    void test_code(const Instruction& in, const char* jump_when_taken);
    void skip_jump(const std::string& skip_when);
    bool fusable() const;
    CodeOperand known_value(const CodeOperand& o) const;
    std::string jump_not_skipped() const;
    // keep: the biased right side stays in cd_t0 for a second compare.
    void biased_compare(const CodeOperand& left, const CodeOperand& right, const std::string& l,
                        const std::string& r, bool keep = false);
    void builtin_code(const Instruction& in);
    void print_list(const Instruction& in, bool xprint);
    uint32_t frame_extent(uint32_t entry);
    size_t index_at(uint32_t pos) const;

    const std::vector<uint8_t>& m_bsc;
    std::vector<Instruction> m_code;
    std::vector<uint32_t> m_positions;
    std::set<uint32_t> m_entries; // procedure entries
    uint32_t m_mainEnd = 0;
    bool m_mainFixed = true; // main code always runs in frame 0
    uint16_t m_globals = 0;
    uint32_t m_pos = 0;               // the instruction being translated
    std::set<uint32_t> m_jumpTargets; // where JMP, CALL and ON ... GOSUB lead
    std::set<uint32_t> m_entries_all; // every place control can come from elsewhere
    size_t m_index = 0;               // the instruction being translated
    bool m_fused = false;             // its OP_JMP is already translated
    uint32_t m_pendingExtent = 0;     // the frame size the next OP_FRAME checks
    int m_next = 0;
    std::string m_out;

    std::set<uint32_t> m_procedureCalls;    // OP_CALLs that an OP_FRAME prepared
    std::map<uint32_t, uint32_t> m_extents; // frame extents by procedure entry
};

std::string Generator::at(uint32_t pos) const {
    auto it = std::lower_bound(m_positions.begin(), m_positions.end(), pos);
    if (it == m_positions.end()) return "rt_fall_off";
    return code_label(*it);
}

// The frame's base into reg; only R7 and reg change. The frame left is the
// entry above the current one in the frame table, as the interpreter reads it.
void Generator::base_into(Frame f, const std::string& reg) {
    switch (f) {
    case Frame::caller:
        line("mov " + reg + ", [cd_prevfp]");
        return;
    case Frame::left:
        line("call #rt_left_frame");
        if (reg != "r7") line("mov " + reg + ", r7");
        return;
    default:
        line("mov " + reg + ", r3");
    }
}

// The operand's address (an offset in machine memory) into reg. Only R7 and
// reg change.
void Generator::address_into(const CodeOperand& o, Frame f, const std::string& reg, int size) {
    bounds_check(o, size);
    bool fixed = (f == Frame::current || f == Frame::caller) && m_mainFixed && in_main(m_pos);
    std::string main = "cd_vars+q_globals";
    switch (o.form) {
    case OperandForm::global:
        line("mov " + reg + ", #cd_vars+" + std::to_string(o.value));
        return;
    case OperandForm::image:
        line("mov " + reg + ", #q_img+" + std::to_string(o.address));
        return;
    case OperandForm::local:
        if (fixed) {
            line("mov " + reg + ", #" + main + "+" + std::to_string(o.value));
        } else {
            base_into(f, reg);
            line("add " + reg + ", #" + std::to_string(o.value));
        }
        return;
    case OperandForm::local_indirect:
    case OperandForm::global_indirect: {
        line("push r6");
        line("push r5");
        if (fixed) {
            line("mov r6, #" + main);
        } else {
            base_into(f, "r6");
        }
        line("mov r7, r6");
        line("add r7, #" + std::to_string(o.value));
        if (o.form == OperandForm::global_indirect) line("mov r6, #cd_vars");
        line("mov r5, #" + std::to_string(size));
        line("call #rt_indirect");
        line("pop r5");
        line("pop r6");
        if (reg != "r7") line("mov " + reg + ", r7");
        return;
    }
    default:
        line("mov " + reg + ", #0");
    }
}

// An operand text for a 16-bit access: an immediate, a direct address, or
// [reg] after its address has been put there.
std::string Generator::location(const CodeOperand& o, Frame f, const std::string& reg, int size) {
    bool fixed = (f == Frame::current || f == Frame::caller) && m_mainFixed && in_main(m_pos);
    switch (o.form) {
    case OperandForm::immediate:
        return "#" + std::to_string(o.value);
    case OperandForm::global:
        bounds_check(o, size);
        return "[cd_vars+" + std::to_string(o.value) + "]";
    case OperandForm::image:
        return "[q_img+" + std::to_string(o.address) + "]";
    case OperandForm::local:
        if (fixed) {
            bounds_check(o, size);
            return "[cd_vars+q_globals+" + std::to_string(o.value) + "]";
        }
        [[fallthrough]];
    default:
        address_into(o, f, reg, size);
        return "[" + reg + "]";
    }
}

// Every frame lies behind the global area, so an operand that does not fit
// behind the global area in the variable memory fits in no frame: the run ends
// where it is touched, as the interpreter ends it, with "Memory Full!" for a
// frame slot and "ERROR" for a global one or an indirect operand's slot, called
// so that the end is told with its line. This is the main program's only check;
// a procedure's frame is checked at its call.
void Generator::bounds_check(const CodeOperand& o, int size) {
    uint32_t limit = VARIABLE_MEMORY, globals = m_globals;
    switch (o.form) {
    case OperandForm::local:
        if (globals + o.value + size > limit) line("call #rt_memory_full");
        return;
    case OperandForm::global:
        if (uint32_t(o.value) + size > limit) line("call #rt_bad_instruction");
        return;
    case OperandForm::local_indirect:
    case OperandForm::global_indirect:
        if (globals + o.value + NUMBER_SIZE > limit) line("call #rt_bad_instruction");
        return;
    default:
        return;
    }
}

// A numeric operand's value, sign-extended to 32 bits, into reg (R7 changes too).
void Generator::number_into(const CodeOperand& o, const std::string& reg) {
    if (o.form == OperandForm::immediate) {
        line("mov " + reg + ", #" + hex(uint32_t(int32_t(int16_t(o.value)))));
        return;
    }
    std::string loc = location(o, Frame::current, reg, NUMBER_SIZE);
    line("mov.u16 [cd_t0], " + loc);
    line("mov " + reg + ", #0");
    line("mov.u16 " + reg + ", [cd_t0]");
    line("add.u16 " + reg + ", #0x8000");
    line("sub " + reg + ", #0x8000");
}

// Stores the low 16 bits of R7 at d.
void Generator::store_number_from_r7(const CodeOperand& d, Frame f) {
    if (d.form == OperandForm::local_indirect || d.form == OperandForm::global_indirect) {
        line("mov.u16 [cd_t1], r7");
        std::string loc = location(d, f, "r4", NUMBER_SIZE);
        line("mov.u16 " + loc + ", [cd_t1]");
        return;
    }
    line("mov.u16 " + location(d, f, "r4", NUMBER_SIZE) + ", r7");
}

size_t Generator::index_at(uint32_t pos) const {
    return size_t(std::lower_bound(m_positions.begin(), m_positions.end(), pos) -
                  m_positions.begin());
}

// The bytes an instruction's operand k touches, and whether they lie in the
// running code's own frame (an argument goes to the callee's, a result comes
// from the frame just left).
struct OperandUse {
    uint32_t size = NUMBER_SIZE;
    bool own_frame = true;
};

OperandUse operand_use(const Instruction& in, size_t k) {
    OperandUse use;
    bool string_operator =
        in.string && (in.op == OP_ADD || in.op == OP_LE || in.op == OP_NE || in.op == OP_LT ||
                      in.op == OP_EQ || in.op == OP_GE || in.op == OP_GT);
    switch (in.op) {
    case OP_MOV:
    case OP_ARG:
    case OP_RESULT:
        if (in.string) use.size = STRING_SIZE;
        use.own_frame = !(in.op == OP_ARG && k == 1) && !(in.op == OP_RESULT && k == 0);
        break;
    case OP_LDCONST:
        if (in.string && k == 1) use.size = STRING_SIZE;
        break;
    case OP_BUILTIN:
        if (k < in.string_args.size()) {
            if (in.string_args[k]) use.size = STRING_SIZE;
        } else if (g_builtinList[in.form - 1].result == 2) {
            use.size = STRING_SIZE;
        }
        break;
    default:
        if (string_operator && (k < 2 || in.op == OP_ADD)) use.size = STRING_SIZE;
        break;
    }
    return use;
}

// How far a procedure's frame reaches: the end of the highest slot that code
// reachable from its entry touches in its own frame. Control is followed
// through jumps, tests, GOSUB and ON ... GOSUB, but not into the procedures it
// calls (they get frames of their own) and not past END or the procedure's
// return, so main code written around a procedure is not counted as its slots.
uint32_t Generator::frame_extent(uint32_t entry) {
    auto known = m_extents.find(entry);
    if (known != m_extents.end()) return known->second;
    uint32_t extent = 0;
    auto see = [&](const CodeOperand& o, uint32_t size) {
        if (o.form == OperandForm::local)
            extent = std::max<uint32_t>(extent, o.value + size);
        else if (o.form == OperandForm::local_indirect || o.form == OperandForm::global_indirect)
            extent = std::max<uint32_t>(extent, o.value + NUMBER_SIZE);
    };
    std::vector<bool> seen(m_code.size(), false);
    std::vector<size_t> todo{index_at(entry)};
    auto go = [&](uint32_t pos) { todo.push_back(index_at(pos)); };
    while (!todo.empty()) {
        size_t i = todo.back();
        todo.pop_back();
        if (i >= m_code.size() || seen[i]) continue;
        seen[i] = true;
        const Instruction& in = m_code[i];
        for (size_t k = 0; k < in.operands.size(); ++k) {
            OperandUse use = operand_use(in, k);
            if (use.own_frame) see(in.operands[k], use.size);
        }
        for (const ListItem& item : in.items)
            see(item.operand, item.string ? STRING_SIZE : NUMBER_SIZE);
        switch (in.op) {
        case OP_END:
        case OP_RETPROC:
        case OP_STOP:
        case OP_ENDPROG:
            continue;
        case OP_JMP:
            go(in.targets[0]);
            continue;
        case OP_CALL:
            if (!m_procedureCalls.count(in.pos)) go(in.targets[0]);
            break;
        case OP_ONGOSUB:
            for (uint32_t t : in.targets)
                go(t);
            break;
        case OP_IF:
        case OP_ELSEIF:
        case OP_WHILE:
        case OP_DOWHILE:
        case OP_DOUNTIL:
        case OP_LOOPWHILE:
        case OP_LOOPUNTIL:
        case OP_CASEEQ:
        case OP_FORTEST:
            go(in.end + 4); // the jump behind the test skipped
            break;
        default:
            break;
        }
        todo.push_back(i + 1);
    }
    m_extents[entry] = extent;
    return extent;
}

const char* relation_jump(uint8_t op) {
    switch (op) {
    case OP_LE:
        return "jle";
    case OP_NE:
        return "jne";
    case OP_LT:
        return "jlt";
    case OP_EQ:
        return "jeq";
    case OP_GE:
        return "jge";
    default:
        return "jgt";
    }
}

// Two-operand and unary operators: R, L, D (or X, D).
void Generator::operator_code(const Instruction& in) {
    const std::vector<CodeOperand>& o = in.operands;
    const uint8_t op = in.op;
    if (op == OP_POS || op == OP_NEG || op == OP_NOT) {
        std::string x = location(o[0], Frame::current, "r5", NUMBER_SIZE);
        std::string d = location(o[1], Frame::current, "r4", NUMBER_SIZE);
        if (op == OP_POS) {
            line("mov.u16 " + d + ", " + x);
        } else if (op == OP_NEG) {
            line("mov.u16 r7, #0");
            line("sub.u16 r7, " + x);
            line("mov.u16 " + d + ", r7");
        } else {
            std::string done = fresh();
            line("cmp.u16 " + x + ", #0");
            line("mov r7, #1");
            line("jeq #" + done);
            line("mov r7, #0");
            label(done);
            line("mov.u16 " + d + ", r7");
        }
        return;
    }
    bool compare =
        op == OP_LE || op == OP_NE || op == OP_LT || op == OP_EQ || op == OP_GE || op == OP_GT;
    if (in.string && (compare || op == OP_ADD)) {
        address_into(o[0], Frame::current, "r5", STRING_SIZE);
        address_into(o[1], Frame::current, "r6", STRING_SIZE);
        if (op == OP_ADD) {
            address_into(o[2], Frame::current, "r4", STRING_SIZE);
            line("mov r7, r4");
            line("call #str_concat");
            return;
        }
        line("mov r7, r6");
        line("mov r6, r5");
        line("call #str_compare");
        line("cmp.i32 r7, #0");
        std::string done = fresh();
        line("mov r7, #1");
        line(std::string(relation_jump(op)) + " #" + done);
        line("mov r7, #0");
        label(done);
        store_number_from_r7(o[2]);
        return;
    }
    std::string r = location(o[0], Frame::current, "r5", NUMBER_SIZE);
    std::string l = location(o[1], Frame::current, "r6", NUMBER_SIZE);
    std::string d = location(o[2], Frame::current, "r4", NUMBER_SIZE);
    bool in_place =
        o[1].form == o[2].form && o[1].value == o[2].value && o[1].form != OperandForm::immediate &&
        o[1].form != OperandForm::local_indirect && o[1].form != OperandForm::global_indirect;
    auto simple = [&](const char* mnemonic) {
        if (in_place) {
            // D is L: one instruction on the variable itself.
            line(std::string(mnemonic) + ".u16 " + d + ", " + r);
            return;
        }
        line("mov.u16 r7, " + l);
        line(std::string(mnemonic) + ".u16 r7, " + r);
        line("mov.u16 " + d + ", r7");
    };
    auto routine = [&](const char* name) {
        line("mov.u16 r7, " + l);
        line("mov.u16 r6, " + r);
        line(std::string("call #") + name);
        line("mov.u16 " + d + ", r7");
    };
    auto flag = [&](const char* jump_true) {
        std::string done = fresh();
        line("mov r7, #1");
        line(std::string(jump_true) + " #" + done);
        line("mov r7, #0");
        label(done);
        line("mov.u16 " + d + ", r7");
    };
    switch (op) {
    case OP_ADD:
        simple("add");
        return;
    case OP_SUB:
        simple("sub");
        return;
    case OP_MUL:
        simple("mul");
        return;
    case OP_DIV:
    case OP_IDIV:
        routine("num_div");
        return;
    case OP_MOD:
        routine("num_mod");
        return;
    case OP_SHL:
        routine("num_shl");
        return;
    case OP_SHR:
        routine("num_shr");
        return;
    case OP_BAND:
        routine("num_band");
        return;
    case OP_BOR:
        routine("num_bor");
        return;
    case OP_XOR:
        routine("num_xor");
        return;
    case OP_IMP:
        routine("num_imp");
        return;
    case OP_EQV:
        line("cmp.u16 " + l + ", " + r);
        flag("jeq");
        return;
    case OP_AND:
    case OP_OR: {
        std::string decided = fresh(), done = fresh();
        bool is_and = op == OP_AND;
        line("cmp.u16 " + l + ", #0");
        line(std::string(is_and ? "jeq" : "jne") + " #" + decided);
        line("cmp.u16 " + r + ", #0");
        line(std::string(is_and ? "jeq" : "jne") + " #" + decided);
        line(std::string("mov r7, #") + (is_and ? "1" : "0"));
        line("jmp #" + done);
        label(decided);
        line(std::string("mov r7, #") + (is_and ? "0" : "1"));
        label(done);
        line("mov.u16 " + d + ", r7");
        return;
    }
    default:
        break;
    }
    // Numeric comparisons.
    if (op == OP_EQ || op == OP_NE) {
        line("cmp.u16 " + l + ", " + r);
    } else {
        biased_compare(o[1], o[0], l, r);
    }
    flag(relation_jump(op));
}

// Compares two numbers as signed 16-bit values: both biased by 0x8000 and
// compared unsigned (the machine's signed compare is 32-bit only).
void Generator::biased_compare(const CodeOperand& left, const CodeOperand& right,
                               const std::string& l, const std::string& r, bool keep) {
    (void)left;
    line("mov.u16 r7, " + l);
    line("add.u16 r7, #0x8000");
    if (right.form == OperandForm::immediate && !keep) {
        line("cmp.u16 r7, #" + std::to_string(uint16_t(right.value + 0x8000)));
        return;
    }
    if (right.form == OperandForm::immediate) {
        line("mov.u16 [cd_t0], #" + std::to_string(uint16_t(right.value + 0x8000)));
    } else {
        line("mov.u16 [cd_t0], " + r);
        line("add.u16 [cd_t0], #0x8000");
    }
    line("cmp.u16 r7, [cd_t0]");
}

// A test followed by its OP_JMP: the jump is skipped when the test says so.
// The jump that skips the OP_JMP behind a test. When nothing else jumps to
// that OP_JMP, the two become one jump on the opposite condition.
// The operand itself, or the immediate an OP_MOV right before this instruction
// stored in it, when no jump can enter between the two.
CodeOperand Generator::known_value(const CodeOperand& o) const {
    if (o.form != OperandForm::local && o.form != OperandForm::global) return o;
    for (size_t i = m_index; i-- > 0;) {
        if (m_entries_all.count(m_code[i + 1].pos)) break;
        const Instruction& in = m_code[i];
        if (in.op != OP_MOV || in.string || in.operands[0].form != OperandForm::immediate) break;
        const CodeOperand& d = in.operands[1];
        if (d.form == o.form && d.value == o.value) return in.operands[0];
        // A store to an overlapping slot would change the value: stop there.
        if (d.form == o.form && d.value + 1 >= o.value && d.value <= o.value + 1) break;
    }
    return o;
}

bool Generator::fusable() const {
    const Instruction& in = m_code[m_index];
    return m_index + 1 < m_code.size() && m_code[m_index + 1].op == OP_JMP &&
           m_code[m_index + 1].pos == in.end && !m_jumpTargets.count(in.end);
}

// Where the test's OP_JMP leads when it is not skipped.
std::string Generator::jump_not_skipped() const {
    return fusable() ? at(m_code[m_index + 1].targets[0]) : at(m_code[m_index].end);
}

void Generator::skip_jump(const std::string& skip_when) {
    const Instruction& in = m_code[m_index];
    if (fusable()) {
        static const std::map<std::string, std::string> opposite = {{"jeq", "jne"}, {"jne", "jeq"},
                                                                    {"jlt", "jge"}, {"jge", "jlt"},
                                                                    {"jle", "jgt"}, {"jgt", "jle"}};
        line(opposite.at(skip_when) + " #" + at(m_code[m_index + 1].targets[0]));
        m_fused = true;
        return;
    }
    line(skip_when + " #" + at(in.end + 4));
}

void Generator::test_code(const Instruction& in, const char* skip_when) {
    std::string x = location(in.operands[0], Frame::current, "r5", NUMBER_SIZE);
    line("cmp.u16 " + x + ", #0");
    skip_jump(skip_when);
}

void Generator::print_list(const Instruction& in, bool xprint) {
    if (xprint) line("call #rt_xp_begin");
    for (const ListItem& item : in.items) {
        if (item.string) {
            address_into(item.operand, Frame::current, "r7", STRING_SIZE);
            line(xprint ? "call #rt_xp_str" : "call #rt_print_str");
        } else {
            number_into(item.operand, "r7");
            line(xprint ? "call #rt_xp_num" : "call #rt_print_num");
        }
    }
    line(xprint ? "call #rt_xp_end" : "call #rt_print_end");
}

const char* const kBuiltinLabels[] = {
#define QUILLO_BUILTIN_LABEL(id, name, result, pattern, handler) "bi_" #handler,
    QUILLO_BUILTINS(QUILLO_BUILTIN_LABEL)
#undef QUILLO_BUILTIN_LABEL
};

// The routines of the core runtime; the rest are the screen half's bi_ routines.
std::string builtin_label(int number) {
    switch (number) {
    case BI_STRCMP:
        return "str_strcmp";
    case BI_STRCPY:
        return "str_copy";
    case BI_STRLEN:
        return "str_length";
    case BI_STRNCAT:
        return "str_strncat";
    case BI_STRNCMP:
        return "str_strncmp";
    case BI_STRCAT:
        return "str_strcat";
    case BI_VAL:
        return "num_val";
    case BI_CHR:
        return "str_chr";
    case BI_ABS:
        return "num_abs";
    case BI_INT:
        return "num_int";
    case BI_RND:
        return "num_rnd";
    default:
        return kBuiltinLabels[number - 1];
    }
}

// Built-ins: arguments in R7, R6, R5, R4 (R3, the frame base, is saved around a
// fifth); numbers sign-extended, strings as addresses; a number result in R7.
// The core half's string routines are given the result's address instead.
void Generator::builtin_code(const Instruction& in) {
    const BuiltinInfo& b = g_builtinList[in.form - 1];
    const char* regs[] = {"r7", "r6", "r5", "r4"};
    size_t args = in.string_args.size();
    bool has_result = b.result != 0;
    bool string_result = b.result == 2;
    // CHR$ writes its string: the result's address goes in as a second argument.
    std::vector<std::pair<CodeOperand, bool>> list; // operand, string
    for (size_t i = 0; i < args; ++i)
        list.push_back({in.operands[i], in.string_args[i]});
    if (string_result) list.push_back({in.operands[args], true});
    // Load the last argument first: only R7 is scratch for the ones after it.
    for (size_t i = list.size(); i-- > 0;) {
        std::string reg = regs[i];
        const CodeOperand& o = list[i].first;
        if (list[i].second)
            address_into(o, Frame::current, reg, STRING_SIZE);
        else
            number_into(o, reg);
    }
    if (in.form == BI_SYSPRTSTRG) {
        // The third argument moves to R4, its kind (0 number, 1 string) into R5.
        line("mov r4, r5");
        line(std::string("mov r5, #") + (in.string_args[2] ? "1" : "0"));
    }
    std::string target = builtin_label(in.form);
    if (in.form == BI_PUTPCT) {
        line("push r3");
        line("mov r3, #q_img+" + std::to_string(in.targets[0]));
        line("call #" + target);
        line("pop r3");
    } else {
        line("call #" + target);
    }
    if (has_result && !string_result) store_number_from_r7(in.operands[args]);
}

void Generator::translate(const Instruction& in) {
    const std::vector<CodeOperand>& o = in.operands;
    switch (in.op) {
    case OP_CLS:
        line("call #txt_cls");
        return;
    case OP_END:
        line("mov r7, #0");
        line("jmp #rt_end");
        return;
    case OP_RETPROC:
        line("jmp #rt_retproc");
        return;
    case OP_ENDSELECT:
        line("call #rt_endselect");
        return;
    case OP_DEC:
    case OP_INC:
        line(std::string(in.op == OP_INC ? "add" : "sub") + ".u16 " +
             location(o[0], Frame::current, "r4", NUMBER_SIZE) + ", #1");
        return;
    case OP_ADDTO: {
        std::string x = location(o[0], Frame::current, "r5", NUMBER_SIZE);
        line("add.u16 " + location(o[1], Frame::current, "r4", NUMBER_SIZE) + ", " + x);
        return;
    }
    case OP_IF:
    case OP_ELSEIF:
    case OP_WHILE:
    case OP_DOWHILE:
    case OP_LOOPUNTIL:
        test_code(in, "jne");
        return;
    case OP_DOUNTIL:
    case OP_LOOPWHILE:
        test_code(in, "jeq");
        return;
    case OP_FORTEST: {
        // Skip when S >= 0 and A <= B, or S < 0 and A >= B (signed).
        std::string a = location(o[0], Frame::current, "r4", NUMBER_SIZE);
        std::string bb = location(o[1], Frame::current, "r5", NUMBER_SIZE);
        // The compiler sets the bound and the step just before the test; when
        // nothing jumps in between, their values are known here.
        CodeOperand bound = known_value(o[1]);
        CodeOperand step = known_value(o[2]);
        if (step.form == OperandForm::immediate) {
            // A constant step: the direction is known.
            biased_compare(o[0], bound, a, bb);
            skip_jump(int16_t(step.value) >= 0 ? "jle" : "jge");
            return;
        }
        std::string s = location(o[2], Frame::current, "r6", NUMBER_SIZE);
        // A and B biased once; the step's sign picks the comparison. The
        // counting-up path falls through to what follows the test's jump.
        std::string up = fresh();
        biased_compare(o[0], bound, a, bb, true);
        line("cmp.u16 " + s + ", #0x8000");
        line("jlt #" + up);
        line("cmp.u16 r7, [cd_t0]");
        line("jge #" + at(in.end + 4));
        line("jmp #" + jump_not_skipped());
        label(up);
        line("cmp.u16 r7, [cd_t0]");
        skip_jump("jle");
        return;
    }
    case OP_CASEEQ:
        number_into(o[0], "r7");
        line("call #rt_caseeq");
        line("cmp r7, #0");
        skip_jump("jne");
        return;
    case OP_SELECT:
        number_into(o[0], "r7");
        line("call #rt_select");
        return;
    case OP_JMP:
        line("jmp #" + at(in.targets[0]));
        return;
    case OP_CALL:
        line("call #rt_push_return");
        line("call #" + at(in.targets[0]));
        return;
    case OP_ONGOSUB: {
        std::string after = at(in.end);
        line("mov r7, #0");
        line("mov.u16 r7, " + location(o[0], Frame::current, "r4", NUMBER_SIZE));
        line("cmp r7, #1");
        line("jlt #" + after);
        line("cmp r7, #" + std::to_string(in.targets.size()));
        line("jgt #" + after);
        line("push r7");
        line("call #rt_push_return");
        line("pop r7");
        for (size_t i = 0; i < in.targets.size(); ++i) {
            std::string next = fresh();
            line("cmp r7, #" + std::to_string(i + 1));
            line("jne #" + next);
            line("call #" + at(in.targets[i]));
            line("jmp #" + after);
            label(next);
        }
        return;
    }
    case OP_RETURN: {
        std::string none = fresh();
        line("cmp.u16 [cd_returns], #0");
        line("jeq #" + none);
        line("sub.u16 [cd_returns], #1");
        line("ret");
        label(none);
        return;
    }
    case OP_PRINT:
        print_list(in, false);
        return;
    case OP_XPRINT:
        print_list(in, true);
        return;
    case OP_INPUT:
    case OP_READ:
        for (const ListItem& item : in.items) {
            address_into(item.operand, Frame::current, "r7",
                         item.string ? STRING_SIZE : NUMBER_SIZE);
            if (in.op == OP_READ)
                line(item.string ? "call #rt_read_str" : "call #rt_read_num");
            else
                line(item.string ? "call #rt_input_str" : "call #rt_input_num");
        }
        return;
    case OP_RESTORE:
        line("mov r7, #q_img+" + std::to_string(in.targets[0]));
        line("call #rt_restore");
        return;
    case OP_PAUSE:
        line("call #key_pause");
        return;
    case OP_MOV:
    case OP_ARG:
    case OP_RESULT: {
        Frame from = in.op == OP_ARG      ? Frame::caller
                     : in.op == OP_RESULT ? Frame::left
                                          : Frame::current;
        Frame to = in.op == OP_ARG ? Frame::callee : Frame::current;
        if (in.string) {
            address_into(o[0], from, "r6", STRING_SIZE);
            address_into(o[1], to, "r4", STRING_SIZE);
            line("mov r7, r4");
            // A result is copied as the whole slot, bytes behind its end too.
            line(in.op == OP_RESULT ? "call #str_copy_slot" : "call #str_copy");
        } else {
            std::string s = location(o[0], from, "r5", NUMBER_SIZE);
            line("mov.u16 " + location(o[1], to, "r4", NUMBER_SIZE) + ", " + s);
        }
        return;
    }
    case OP_INDEX: {
        int element = (in.form == 3 || in.form == 4 || in.form == 7 || in.form == 8) ? 32 : 2;
        std::string d = location(o[0], Frame::current, "r4", NUMBER_SIZE);
        line("mov.u16 r7, " + d);
        if (in.form % 2 == 0) {
            line("mul.u16 r7, #" + std::to_string(in.words[0]));
            line("mov.u16 [cd_t1], r7");
            std::string j = location(o[1], Frame::current, "r5", NUMBER_SIZE);
            line("mov.u16 r7, [cd_t1]");
            line("add.u16 r7, " + j);
        }
        line("mul.u16 r7, #" + std::to_string(element));
        if (in.form <= 4) line("add.u16 r7, #" + std::to_string(in.words[1]));
        line("mov.u16 " + d + ", r7");
        return;
    }
    case OP_FRAME:
        line("mov r7, #" + std::to_string(in.words[1]));
        line("mov r6, #" + std::to_string(std::max<uint32_t>(in.words[0], m_pendingExtent)));
        line("mov r5, #q_img+" + std::to_string(in.pos + 5));
        line("call #rt_frame");
        return;
    case OP_LDCONST: {
        std::string done = fresh();
        line("mov r4, #0");
        line("mov.u16 r4, " + location(o[0], Frame::current, "r4", NUMBER_SIZE));
        line("add r4, #q_img+" + std::to_string(in.targets[0]));
        if (in.string) {
            line("mov r6, r4");
            address_into(o[1], Frame::current, "r4", STRING_SIZE);
            line("mov r7, r4");
            line("call #str_copy_const");
        } else {
            line("mov.u16 [cd_t1], [r4]");
            line("mov.u16 " + location(o[1], Frame::current, "r4", NUMBER_SIZE) + ", [cd_t1]");
        }
        return;
    }
    case OP_BUILTIN:
        builtin_code(in);
        return;
    case OP_STOP:
    case OP_ENDPROG:
        line("call #rt_bad_instruction"); // the call tells the runtime where
        return;
    default:
        operator_code(in);
        return;
    }
}

DeviceCode Generator::run() {
    DeviceCode result;
    if (m_bsc.size() < BSC_CODE_START + 1) {
        result.error = "the intermediate code is too short";
        return result;
    }
    m_globals = get_le16(&m_bsc[BSC_GLOBAL_SIZE]);
    uint64_t constants_end = uint64_t(BSC_MAIN_DATA) + get_le32(&m_bsc[BSC_LENGTH]);
    uint32_t end = uint32_t(
        std::min<uint64_t>(m_bsc.size(), std::max<uint64_t>(constants_end, BSC_CODE_START)));
    // Code from behind the header up to OP_ENDPROG; the zero bytes behind a
    // page-break jump are skipped.
    uint32_t pos = BSC_CODE_START;
    for (;;) {
        while (pos < end && m_bsc[pos] == 0)
            ++pos;
        if (pos >= end) {
            result.error = "the intermediate code has no end";
            return result;
        }
        Instruction in = decode_instruction(m_bsc.data(), end, pos);
        if (!in.sound()) {
            result.error = decode_fault_text(in);
            return result;
        }
        m_code.push_back(in);
        m_positions.push_back(in.pos);
        pos = in.end;
        if (in.op == OP_ENDPROG) break;
    }
    // Procedure entries: the targets of calls that an OP_FRAME prepared.
    bool framed = false;
    for (const Instruction& in : m_code) {
        if (in.op == OP_FRAME) framed = true;
        if (in.op == OP_CALL) {
            if (framed) {
                m_entries.insert(in.targets[0]);
                m_procedureCalls.insert(in.pos);
            }
            framed = false;
        }
    }
    m_mainEnd = m_entries.empty() ? UINT32_MAX : *m_entries.begin();
    // Main code may address its variables directly unless a procedure can jump
    // into it (labels are global) or return to it with RETURN, either of which
    // would run main code in another frame.
    for (const Instruction& in : m_code)
        if (!in_main(in.pos) && in.op == OP_RETURN)
            m_mainFixed = false; // it can pop the call's own return
    for (const Instruction& in : m_code)
        if (!in_main(in.pos))
            for (uint32_t t : in.targets)
                if (t < m_mainEnd && in.op != OP_FRAME && in.op != OP_RESTORE &&
                    in.op != OP_LDCONST && in.op != OP_BUILTIN)
                    m_mainFixed = false;

    m_out += "; generated from intermediate code\n";
    m_out += ".equ q_globals, " + std::to_string(m_globals) + "\n";
    label("q_main");
    for (const Instruction& in : m_code)
        if (in.op == OP_JMP || in.op == OP_CALL || in.op == OP_ONGOSUB)
            m_jumpTargets.insert(in.targets.begin(), in.targets.end());
    m_entries_all = m_jumpTargets;
    for (const Instruction& in : m_code) {
        bool test = in.op == OP_IF || in.op == OP_ELSEIF || in.op == OP_WHILE ||
                    in.op == OP_DOWHILE || in.op == OP_DOUNTIL || in.op == OP_LOOPWHILE ||
                    in.op == OP_LOOPUNTIL || in.op == OP_CASEEQ || in.op == OP_FORTEST;
        if (test) m_entries_all.insert(in.end + 4);
        if (in.op == OP_CALL || in.op == OP_ONGOSUB)
            m_entries_all.insert(in.end); // returns land here
    }
    for (size_t i = 0; i < m_code.size(); ++i) {
        const Instruction& in = m_code[i];
        m_pos = in.pos;
        m_index = i;
        label(at(in.pos));
        if (m_fused) {
            // The OP_JMP the test before it took over.
            m_fused = false;
            continue;
        }
        if (in.op == OP_FRAME) {
            // The callee's frame reaches as far as its highest slot.
            m_pendingExtent = 0;
            for (size_t j = i + 1; j < m_code.size(); ++j)
                if (m_code[j].op == OP_CALL) {
                    m_pendingExtent = frame_extent(m_code[j].targets[0]);
                    break;
                }
        }
        translate(in);
    }
    label("rt_fall_off");
    line("call #rt_bad_instruction");
    // The intermediate image itself: constants, DATA and tables are read from it
    // at their code addresses. The whole file, as the interpreter loads it, then
    // zeros as it has behind the file: a PUTPCT larger than its table reads on into the bytes that
    // follow it (at most 255 rows of 32 bytes behind its 12-byte header), and a
    // string constant read at the very end stops at a zero.
    m_out += "q_img:\n";
    for (size_t i = 0; i < m_bsc.size(); i += 32) {
        std::string row = "        .byte ";
        for (size_t j = i; j < std::min<size_t>(m_bsc.size(), i + 32); ++j) {
            if (j > i) row += ',';
            row += std::to_string(m_bsc[j]);
        }
        m_out += row + "\n";
    }
    m_out += "        .zero 8192\n";
    result.assembly = std::move(m_out);
    return result;
}

} // namespace

std::string code_label(uint32_t pos) {
    char name[16];
    std::snprintf(name, sizeof name, "L%X", unsigned(pos));
    return name;
}

DeviceCode generate_device_code(const std::vector<uint8_t>& bsc) {
    Generator g(bsc);
    return g.run();
}
