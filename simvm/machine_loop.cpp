// The execution loop. Every instruction is decoded afresh from memory (a program
// may write into its own instructions), and every access is bounds-checked; the
// checks are written so that the common register and immediate operands cost a
// compare or two.
#include "simvm/machine_loop.h"

#include "simvm/console.h"
#include "simvm/machine.h"
#include "simvm/pictures.h"
#include "simvm/services.h"
#include "simvm/string_table.h"
#include "simvm/surfaces.h"

#include <climits>
#include <cstdio>
#include <cstring>

namespace {

// Operand width by data type: 8 bits for type 2, 16 for type 1, 32 for the rest.
constexpr uint32_t kWidth[16] = {4, 2, 1, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};

// One-operand layout: the low four bits of the opcode; 0, 1 and 3 name their
// mode, anything else is immediate (15, all registers, is handled by push and pop).
constexpr uint8_t kOneOperandMode[16] = {0, 1, 2, 3, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2};

inline uint32_t Load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store32(uint8_t* p, uint32_t v) {
    std::memcpy(p, &v, 4);
}
inline float LoadFloat(const uint8_t* p) {
    float f;
    std::memcpy(&f, p, 4);
    return f;
}
inline void StoreFloat(uint8_t* p, float f) {
    std::memcpy(p, &f, 4);
}

inline uint32_t LoadWidth(const uint8_t* p, uint32_t width) {
    if (width == 1) return p[0];
    if (width == 2) return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    return Load32(p);
}
inline void StoreWidth(uint8_t* p, uint32_t v, uint32_t width) {
    if (width == 1) {
        p[0] = uint8_t(v);
    } else if (width == 2) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    } else {
        Store32(p, v);
    }
}

[[gnu::cold, gnu::noinline]] uint8_t* Refuse(MachineFault fault) {
    Machine.Fault = fault;
    return nullptr;
}

// ResolveOperand with the memory bounds held in locals of the loop.
inline uint8_t* Locate(uint32_t mode, uint8_t* field, uint32_t width, uint8_t* mem, uint32_t size) {
    uint32_t offset;
    switch (mode & 3) {
    case ModeRegister:
        if (field[0] > 7) return Refuse(MachineFault::Register);
        return reinterpret_cast<uint8_t*>(&Machine.R[field[0]]);
    case ModeIndirect:
        if (field[0] > 7) return Refuse(MachineFault::Register);
        offset = Machine.R[field[0]];
        break;
    case ModeImmediate:
        return field;
    default:
        offset = Load32(field);
        break;
    }
    if (offset > size - width) return Refuse(MachineFault::Memory);
    return mem + offset;
}

// The two operands of a ten-byte instruction: the mode byte's upper bits give the
// first one's mode, its low bits the second's.
inline bool LocatePair(uint8_t* ins, uint32_t width, uint8_t* mem, uint32_t size, uint8_t*& a,
                       uint8_t*& b) {
    a = Locate(ins[1] >> 2, ins + 2, width, mem, size);
    b = Locate(ins[1], ins + 6, width, mem, size);
    return a && b;
}

// Loads and stores of a width known when the loop is compiled: the two-operand
// steps switch on the data type once and run a body made for its width.
template <uint32_t Width>
[[gnu::always_inline]] inline uint32_t LoadAs(const uint8_t* p) {
    if constexpr (Width == 1) return p[0];
    if constexpr (Width == 2) return uint32_t(p[0]) | uint32_t(p[1]) << 8;
    if constexpr (Width == 4) return Load32(p);
}
template <uint32_t Width>
[[gnu::always_inline]] inline void StoreAs(uint8_t* p, uint32_t v) {
    if constexpr (Width == 1) p[0] = uint8_t(v);
    if constexpr (Width == 2) {
        p[0] = uint8_t(v);
        p[1] = uint8_t(v >> 8);
    }
    if constexpr (Width == 4) Store32(p, v);
}

inline bool Push(uint32_t value, uint8_t* mem, uint32_t size) {
    uint32_t sp = Machine.R[RegSp];
    if (sp > size - 4) return false;
    Store32(mem + sp, value);
    Machine.R[RegSp] = sp - 4;
    return true;
}

inline bool Pop(uint32_t& value, uint8_t* mem, uint32_t size) {
    uint32_t sp = Machine.R[RegSp] + 4;
    if (sp > size - 4) return false;
    Machine.R[RegSp] = sp;
    value = Load32(mem + sp);
    return true;
}

[[gnu::always_inline]] inline uint32_t CompareValues(uint32_t type, const uint8_t* a,
                                                     const uint8_t* b) {
    switch (type) {
    case TypeU32:
    case TypeU16:
    case TypeU8: {
        uint32_t x = LoadWidth(a, kWidth[type]), y = LoadWidth(b, kWidth[type]);
        return x == y ? CompareEqual : x < y ? CompareLess : CompareGreater;
    }
    case TypeF32: {
        float x = LoadFloat(a), y = LoadFloat(b);
        if (x < y) return CompareLess;
        if (x > y) return CompareGreater;
        return CompareEqual; // also when either is not a number
    }
    case TypeI32: {
        int32_t x = int32_t(Load32(a)), y = int32_t(Load32(b));
        return x == y ? CompareEqual : x < y ? CompareLess : CompareGreater;
    }
    default:
        return 0;
    }
}

// first <- first (op) second by type; false on an integer division by zero.
[[gnu::always_inline]] inline bool Arith(uint32_t type, uint32_t op, uint8_t* a, const uint8_t* b) {
    if (type == TypeF32) {
        float x = LoadFloat(a), y = LoadFloat(b);
        switch (op) {
        case ArithAdd:
            StoreFloat(a, x + y);
            break;
        case ArithSub:
            StoreFloat(a, x - y);
            break;
        case ArithMul:
            StoreFloat(a, x * y);
            break;
        case ArithDiv:
            StoreFloat(a, x / y);
            break;
        default:
            break;
        }
        return true;
    }
    if (type > TypeI32) return true;
    uint32_t width = kWidth[type];
    uint32_t x = LoadWidth(a, width), y = LoadWidth(b, width), r;
    switch (op) {
    case ArithAdd:
        r = x + y;
        break;
    case ArithSub:
        r = x - y;
        break;
    case ArithMul:
        r = x * y;
        break;
    case ArithDiv:
    case ArithRem:
        if (y == 0) return false;
        if (type == TypeI32) {
            int32_t sx = int32_t(x), sy = int32_t(y);
            // The one quotient that does not fit wraps, as two's complement does.
            if (sx == INT32_MIN && sy == -1)
                r = op == ArithDiv ? x : 0;
            else
                r = uint32_t(op == ArithDiv ? sx / sy : sx % sy);
        } else {
            r = op == ArithDiv ? x / y : x % y;
        }
        break;
    default:
        return true;
    }
    StoreWidth(a, r, width);
    return true;
}

// Rule for every instruction that does not jump: when R0 still holds the
// instruction's own offset, step over it; an instruction that wrote R0 jumped.
inline void Advance(uint32_t p, uint32_t length) {
    if (Machine.R[RegPc] == p) Machine.R[RegPc] = p + length;
}

// What one instruction leaves the loop: go on, stop (the machine halted), or
// halt it with the cycle's fault.
enum class Next : uint8_t { Go, Stop, Fault };

// The instruction being executed, with the memory bounds held in locals of the
// loop. Its bytes are all inside memory: the loop checks the operation's length
// before it runs it.
struct Cycle {
    uint8_t* mem;
    uint32_t size;
    uint32_t* R;
    uint32_t p;
    uint8_t* ins;
    uint32_t op;
    MachineFault fault;
};

// One step per operation of the instruction-set list; the dispatch below is made
// from the list, so an operation without its step does not compile.
template <Operation>
constexpr bool kNoStep = false;
template <Operation O>
inline Next Step(Cycle&) {
    static_assert(kNoStep<O>, "an operation of the list has no step");
    return Next::Fault;
}

template <Operation O>
constexpr uint32_t kLength = g_operations[O].size;

// The location of a one-operand instruction's operand: the low four bits of the
// opcode name its mode.
[[gnu::always_inline]] inline uint8_t* LocateOne(Cycle& c) {
    uint8_t* a = Locate(kOneOperandMode[c.op & 15], c.ins + 1, 4, c.mem, c.size);
    if (!a) c.fault = Machine.Fault;
    return a;
}

// The two operands of a ten-byte instruction located for `Width`, then
// `body(a, b)`; it returns false with c.fault set when the instruction faults.
template <uint32_t Width, uint32_t Length, typename Body>
[[gnu::always_inline]] inline Next DispatchPair(Cycle& c, Body&& body) {
    uint8_t *a, *b;
    if (!LocatePair(c.ins, Width, c.mem, c.size, a, b)) {
        c.fault = Machine.Fault;
        return Next::Fault;
    }
    if (!body(a, b)) return Next::Fault;
    Advance(c.p, Length);
    return Next::Go;
}

template <>
[[gnu::always_inline]] inline Next Step<OpNop>(Cycle& c) {
    c.R[RegPc] = c.p + kLength<OpNop>;
    return Next::Go;
}

template <uint32_t Width>
[[gnu::always_inline]] inline Next MoveAs(Cycle& c) {
    return DispatchPair<Width, kLength<OpMove>>(c, [](uint8_t* a, uint8_t* b) {
        StoreAs<Width>(a, LoadAs<Width>(b));
        return true;
    });
}

template <>
[[gnu::always_inline]] inline Next Step<OpMove>(Cycle& c) {
    switch (kWidth[c.op & 15]) {
    case 1:
        return MoveAs<1>(c);
    case 2:
        return MoveAs<2>(c);
    default:
        return MoveAs<4>(c);
    }
}

template <>
[[gnu::always_inline]] inline Next Step<OpPush>(Cycle& c) {
    if ((c.op & 15) == kModeAllRegisters) {
        // Each register as it is at its turn: R2 already lowered twice.
        for (int i = 0; i < 8; ++i)
            if (!Push(c.R[i], c.mem, c.size)) {
                c.fault = MachineFault::Stack;
                return Next::Fault;
            }
    } else {
        uint8_t* a = LocateOne(c);
        if (!a) return Next::Fault;
        if (!Push(Load32(a), c.mem, c.size)) {
            c.fault = MachineFault::Stack;
            return Next::Fault;
        }
    }
    Advance(c.p, kLength<OpPush>);
    return Next::Go;
}

template <>
[[gnu::always_inline]] inline Next Step<OpPop>(Cycle& c) {
    uint32_t value;
    if ((c.op & 15) == kModeAllRegisters) {
        for (int i = 7; i >= 0; --i) {
            if (!Pop(value, c.mem, c.size)) {
                c.fault = MachineFault::Stack;
                return Next::Fault;
            }
            c.R[i] = value;
        }
    } else {
        uint8_t* a = LocateOne(c);
        if (!a) return Next::Fault;
        if (!Pop(value, c.mem, c.size)) {
            c.fault = MachineFault::Stack;
            return Next::Fault;
        }
        Store32(a, value);
    }
    Advance(c.p, kLength<OpPop>);
    return Next::Go;
}

template <>
[[gnu::always_inline]] inline Next Step<OpServiceA>(Cycle& c) {
    uint8_t *a, *b;
    if (!LocatePair(c.ins, 4, c.mem, c.size, a, b)) {
        c.fault = Machine.Fault;
        return Next::Fault;
    }
    Store32(a, ServiceA(Load32(b)));
    Advance(c.p, kLength<OpServiceA>);
    return Next::Go;
}

template <>
[[gnu::always_inline]] inline Next Step<OpServiceB>(Cycle& c) {
    uint8_t *a, *b;
    if (!LocatePair(c.ins, 4, c.mem, c.size, a, b)) {
        c.fault = Machine.Fault;
        return Next::Fault;
    }
    ServiceB(Load32(a), Load32(b));
    if (Machine.Halt) return Next::Stop;
    Advance(c.p, kLength<OpServiceB>);
    return Next::Go;
}

template <>
[[gnu::always_inline]] inline Next Step<OpJump>(Cycle& c) {
    uint8_t* a = LocateOne(c);
    if (!a) return Next::Fault;
    c.R[RegPc] = Load32(a);
    return Next::Go;
}

template <>
[[gnu::always_inline]] inline Next Step<OpJumpIf>(Cycle& c) {
    if (!(c.op & 7 & c.R[RegFlags])) {
        c.R[RegPc] = c.p + kLength<OpJumpIf>;
        return Next::Go;
    }
    uint32_t mode = c.ins[1];
    uint8_t* a = Locate(mode <= 3 ? mode : uint32_t(ModeImmediate), c.ins + 2, 4, c.mem, c.size);
    if (!a) {
        c.fault = Machine.Fault;
        return Next::Fault;
    }
    c.R[RegPc] = Load32(a);
    return Next::Go;
}

template <>
[[gnu::always_inline]] inline Next Step<OpCall>(Cycle& c) {
    if (!Push(c.p + kLength<OpCall>, c.mem, c.size)) {
        c.fault = MachineFault::Stack;
        return Next::Fault;
    }
    uint8_t* a = LocateOne(c);
    if (!a) return Next::Fault;
    c.R[RegPc] = Load32(a);
    return Next::Go;
}

template <>
[[gnu::always_inline]] inline Next Step<OpReturn>(Cycle& c) {
    uint32_t value;
    if (!Pop(value, c.mem, c.size)) {
        c.fault = MachineFault::Stack;
        return Next::Fault;
    }
    c.R[RegPc] = value;
    return Next::Go;
}

template <uint32_t Type>
[[gnu::always_inline]] inline Next CompareAs(Cycle& c) {
    return DispatchPair<kWidth[Type], kLength<OpCompare>>(c, [&c](uint8_t* a, uint8_t* b) {
        c.R[RegFlags] = (c.R[RegFlags] & ~7u) | CompareValues(Type, a, b);
        return true;
    });
}

template <>
[[gnu::always_inline]] inline Next Step<OpCompare>(Cycle& c) {
    switch (c.op & 15) {
    case TypeU32:
        return CompareAs<TypeU32>(c);
    case TypeU16:
        return CompareAs<TypeU16>(c);
    case TypeU8:
        return CompareAs<TypeU8>(c);
    case TypeF32:
        return CompareAs<TypeF32>(c);
    case TypeI32:
        return CompareAs<TypeI32>(c);
    default:
        // Other types compare as nothing: the flags' low bits are cleared.
        return CompareAs<5>(c);
    }
}

template <uint32_t Type>
[[gnu::always_inline]] inline Next ArithAs(Cycle& c) {
    return DispatchPair<kWidth[Type], kLength<OpArith>>(c, [&c](uint8_t* a, uint8_t* b) {
        if (Arith(Type, c.ins[1] >> 4, a, b)) return true;
        c.fault = MachineFault::Division;
        return false;
    });
}

template <>
[[gnu::always_inline]] inline Next Step<OpArith>(Cycle& c) {
    switch (c.op & 15) {
    case TypeU32:
        return ArithAs<TypeU32>(c);
    case TypeU16:
        return ArithAs<TypeU16>(c);
    case TypeU8:
        return ArithAs<TypeU8>(c);
    case TypeF32:
        return ArithAs<TypeF32>(c);
    case TypeI32:
        return ArithAs<TypeI32>(c);
    default:
        // Other types leave the first operand as it is.
        return ArithAs<5>(c);
    }
}

template <>
[[gnu::always_inline]] inline Next Step<OpExit>(Cycle& c) {
    Machine.Halt = 1;
    c.R[RegPc] = c.p + kLength<OpExit>;
    return Next::Stop;
}

template <bool Bounded>
uint64_t Execute(uint64_t limit) {
    Cycle c;
    c.mem = Machine.Memory;
    c.size = Machine.MemorySize;
    c.R = Machine.R;
    uint64_t count = 0;
    if (Machine.Halt) return 0;

    for (;;) {
        if constexpr (Bounded) {
            if (count == limit) return count;
        }
        ++count;
        c.p = c.R[RegPc];
        if (c.p >= c.size) {
            RaiseMachineFault(MachineFault::Counter, c.p);
            return count;
        }
        c.ins = c.mem + c.p;
        const uint32_t room = c.size - c.p;
        c.op = c.ins[0];
        // An instruction cut off by the end of memory faults before it runs.
        c.fault = MachineFault::Counter;
        Next next;

        switch (c.op >> 4) {
#define SIMVM_STEP(name, group, length, layout, options, mnemonics)                                \
    case Op##name:                                                                                 \
        next = room < length ? Next::Fault : Step<Op##name>(c);                                    \
        break;
            ZQ_OPERATIONS(SIMVM_STEP)
#undef SIMVM_STEP
        default:
            RaiseMachineFault(MachineFault::Opcode, c.p, c.op);
            return count;
        }
        if (next == Next::Go) continue;
        if (next == Next::Fault) RaiseMachineFault(c.fault, c.p);
        return count;
    }
}

} // namespace

uint8_t* ResolveOperand(uint32_t mode, uint8_t* field, uint32_t width) {
    return Locate(mode, field, width, Machine.Memory, Machine.MemorySize);
}

const char* MachineFaultText(MachineFault fault) {
    switch (fault) {
    case MachineFault::None:
        return "no fault";
    case MachineFault::Memory:
        return "memory access out of range";
    case MachineFault::Stack:
        return "stack access out of range";
    case MachineFault::Register:
        return "register number out of range";
    case MachineFault::Counter:
        return "instruction fetch out of range";
    case MachineFault::Opcode:
        return "undefined opcode";
    case MachineFault::Division:
        return "division by zero";
    }
    return "fault";
}

void RaiseMachineFault(MachineFault fault, uint32_t offset, uint32_t detail) {
    Machine.Fault = fault;
    Machine.FaultOffset = offset;
    Machine.Halt = 1;
    char line[96];
    if (fault == MachineFault::Opcode)
        std::snprintf(line, sizeof line, "Machine fault at 0x%06X: %s 0x%02X", unsigned(offset),
                      MachineFaultText(fault), unsigned(detail));
    else
        std::snprintf(line, sizeof line, "Machine fault at 0x%06X: %s", unsigned(offset),
                      MachineFaultText(fault));
    ConsoleWrite("\n");
    ConsoleWrite(line);
}

void ResetMachine() {
    ResetStrings();
    ReleasePictures();
    DestroySurfaces();
    std::memcpy(Machine.R, Machine.InitialR, sizeof Machine.R);
    Machine.Halt = 0;
    Machine.Fault = MachineFault::None;
    Machine.FaultOffset = 0;
    ConsoleClearHome();
}

uint64_t StepMachine(uint64_t limit) {
    return Execute<true>(limit);
}

void RunMachine() {
    ResetMachine();
    Execute<false>(0);
    Machine.Halt = 0;
    ConsoleWrite("\n");
    ConsoleWrite(ConsoleText("程序运行结束，按任意键退出！"));
}
