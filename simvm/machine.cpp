// The execution loop. Every instruction is decoded afresh from memory (a program
// may write into its own instructions), and every access is bounds-checked; the
// checks are written so that the common register and immediate operands cost a
// compare or two.
#include "simvm/machine.h"

#include "simvm/console.h"
#include "simvm/pictures.h"
#include "simvm/services.h"
#include "simvm/string_table.h"
#include "simvm/surfaces.h"

#include <climits>
#include <cstdio>
#include <cstring>

MachineRecord Machine;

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

inline uint32_t CompareValues(uint32_t type, const uint8_t* a, const uint8_t* b) {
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
inline bool Arith(uint32_t type, uint32_t op, uint8_t* a, const uint8_t* b) {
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

template <bool Bounded>
uint64_t Execute(uint64_t limit) {
    uint8_t* const mem = Machine.Memory;
    const uint32_t size = Machine.MemorySize;
    uint32_t* const R = Machine.R;
    uint64_t count = 0;
    if (Machine.Halt) return 0;

    for (;;) {
        if constexpr (Bounded) {
            if (count == limit) return count;
        }
        ++count;
        const uint32_t p = R[RegPc];
        if (p >= size) {
            RaiseMachineFault(MachineFault::Counter, p);
            return count;
        }
        uint8_t* const ins = mem + p;
        const uint32_t room = size - p;
        const uint32_t op = ins[0];
        MachineFault fault = MachineFault::Counter;

        switch (op >> 4) {
        case OpNop:
            R[RegPc] = p + 1;
            continue;

        case OpMove: {
            if (room < 10) break;
            uint32_t width = kWidth[op & 15];
            uint8_t *a, *b;
            if (!LocatePair(ins, width, mem, size, a, b)) {
                fault = Machine.Fault;
                break;
            }
            StoreWidth(a, LoadWidth(b, width), width);
            Advance(p, 10);
            continue;
        }

        case OpPush: {
            if (room < 5) break;
            uint32_t mode = op & 15;
            fault = MachineFault::Stack;
            if (mode == kModeAllRegisters) {
                // Each register as it is at its turn: R2 already lowered twice.
                bool ok = true;
                for (int i = 0; i < 8 && ok; ++i)
                    ok = Push(R[i], mem, size);
                if (!ok) break;
            } else {
                uint8_t* a = Locate(kOneOperandMode[mode], ins + 1, 4, mem, size);
                if (!a) {
                    fault = Machine.Fault;
                    break;
                }
                if (!Push(Load32(a), mem, size)) break;
            }
            Advance(p, 5);
            continue;
        }

        case OpPop: {
            if (room < 5) break;
            uint32_t mode = op & 15;
            uint32_t value;
            fault = MachineFault::Stack;
            if (mode == kModeAllRegisters) {
                bool ok = true;
                for (int i = 7; i >= 0 && ok; --i)
                    if ((ok = Pop(value, mem, size))) R[i] = value;
                if (!ok) break;
            } else {
                uint8_t* a = Locate(kOneOperandMode[mode], ins + 1, 4, mem, size);
                if (!a) {
                    fault = Machine.Fault;
                    break;
                }
                if (!Pop(value, mem, size)) break;
                Store32(a, value);
            }
            Advance(p, 5);
            continue;
        }

        case OpServiceA:
        case OpServiceB: {
            if (room < 10) break;
            uint8_t *a, *b;
            if (!LocatePair(ins, 4, mem, size, a, b)) {
                fault = Machine.Fault;
                break;
            }
            if (op >> 4 == OpServiceA) {
                Store32(a, ServiceA(Load32(b)));
            } else {
                ServiceB(Load32(a), Load32(b));
                if (Machine.Halt) return count;
            }
            Advance(p, 10);
            continue;
        }

        case OpJump: {
            if (room < 5) break;
            uint8_t* a = Locate(kOneOperandMode[op & 15], ins + 1, 4, mem, size);
            if (!a) {
                fault = Machine.Fault;
                break;
            }
            R[RegPc] = Load32(a);
            continue;
        }

        case OpJumpIf: {
            if (room < 6) break;
            if (!(op & 7 & R[RegFlags])) {
                R[RegPc] = p + 6;
                continue;
            }
            uint32_t mode = ins[1];
            uint8_t* a = Locate(mode <= 3 ? mode : uint32_t(ModeImmediate), ins + 2, 4, mem, size);
            if (!a) {
                fault = Machine.Fault;
                break;
            }
            R[RegPc] = Load32(a);
            continue;
        }

        case OpCall: {
            if (room < 5) break;
            if (!Push(p + 5, mem, size)) {
                fault = MachineFault::Stack;
                break;
            }
            uint8_t* a = Locate(kOneOperandMode[op & 15], ins + 1, 4, mem, size);
            if (!a) {
                fault = Machine.Fault;
                break;
            }
            R[RegPc] = Load32(a);
            continue;
        }

        case OpReturn: {
            uint32_t value;
            if (!Pop(value, mem, size)) {
                fault = MachineFault::Stack;
                break;
            }
            R[RegPc] = value;
            continue;
        }

        case OpCompare: {
            if (room < 10) break;
            uint32_t type = op & 15;
            uint8_t *a, *b;
            if (!LocatePair(ins, kWidth[type], mem, size, a, b)) {
                fault = Machine.Fault;
                break;
            }
            R[RegFlags] = (R[RegFlags] & ~7u) | CompareValues(type, a, b);
            Advance(p, 10);
            continue;
        }

        case OpArith: {
            if (room < 10) break;
            uint32_t type = op & 15;
            uint8_t *a, *b;
            if (!LocatePair(ins, kWidth[type], mem, size, a, b)) {
                fault = Machine.Fault;
                break;
            }
            if (!Arith(type, ins[1] >> 4, a, b)) {
                fault = MachineFault::Division;
                break;
            }
            Advance(p, 10);
            continue;
        }

        case OpExit:
            Machine.Halt = 1;
            R[RegPc] = p + 1;
            return count;

        default:
            RaiseMachineFault(MachineFault::Opcode, p, op);
            return count;
        }
        RaiseMachineFault(fault, p);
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
