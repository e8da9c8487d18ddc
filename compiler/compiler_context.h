// The state of one compile: the context with its tables, the source line and
// statement records, and the symbol records they hold.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

constexpr int LINE_CAPACITY = 513; // 512 characters and the NUL

// Limits of the language; reaching one ends the compile after the statement.
constexpr int MAX_LABELS = 1024;
constexpr int MAX_BLOCKS = 1024;
constexpr int MAX_PROCS = 50;
constexpr int MAX_DECLARES = 100;
constexpr int MAX_GLOBAL_VARS = 20;
constexpr int MAX_GLOBAL_ARRAYS = 5;
constexpr int MAX_CONSTANTS = 1024;
constexpr int MAX_CONST_TABLES = 100;
constexpr int MAX_VARIABLES = 1024;
constexpr int MAX_ARRAYS = 20;
constexpr int MAX_TEMPS = 524;
constexpr int MAX_FIXUPS = 4096;
constexpr int MAX_VAR_MEMORY = 9216;
// The limits above are tested after a statement, so every table keeps room for
// what one statement of at most 512 characters can add beyond its limit.
constexpr int STATEMENT_HEADROOM = 1100;
// No message names a limit for pending references; past this many a statement
// fails as if memory were short.
constexpr int MAX_PENDING = 65536;

enum OperandKind : uint8_t {
    KIND_LOCAL = 0,
    KIND_GLOBAL = 1,
    KIND_IMAGE = 2,
    KIND_TEMP = 4,
    KIND_IMMEDIATE = 5,
    KIND_DATA = 6,
    KIND_LOCAL_INDIRECT = 7,
    KIND_GLOBAL_INDIRECT = 8,
};

enum ValueType : uint8_t { TYPE_NUMBER = 0, TYPE_STRING = 1, TYPE_PICTURE = 2 };

struct Operand {
    uint16_t number = 0;
    OperandKind kind = KIND_LOCAL;
    std::string name; // empty for temporaries, literals and DATA items
    ValueType type = TYPE_NUMBER;
    uint16_t offset =
        0; // frame or global offset; provisional for temporaries; size for image constants
    uint32_t link = 0; // data-buffer position, after layout the code-buffer position
    int16_t value = 0; // immediate value; owning procedure of a DATA item
};

// Arrays and constant tables.
struct ArrayRecord {
    uint16_t number = 0;
    uint8_t kind = 0; // 0 local array, 1 global array, 2 constant table
    std::string name;
    uint16_t dimensions = 1;
    uint16_t extent1 = 0, extent2 = 0;
    ValueType type = TYPE_NUMBER;
    uint16_t base = 0;
    uint16_t size = 0;
    uint32_t link = 0;
};

struct TempFixup {
    uint16_t offset;   // provisional offset of the temporary
    uint32_t position; // where its two bytes lie in the code buffer
};

// What a statement saves and restores so that its temporaries are reused.
struct TempState {
    int position;    // next free entry of the temporary table
    uint16_t offset; // running temporary offset
    int count;       // live temporaries
};

struct ProcRecord {
    uint16_t number = 0;
    uint8_t result = 0; // 0 main program or SUB, 1 numeric FUNCTION, 2 string FUNCTION
    std::string name;
    std::string params; // one letter per parameter: 'n' or 'c'
    int param_count = 0;

    std::unique_ptr<Operand[]> variables;
    int variable_count = 0;
    uint16_t next_variable_number = 0x8E00;

    std::unique_ptr<ArrayRecord[]> arrays;
    int array_count = 0;
    uint16_t next_array_number = 0x8E00;

    std::unique_ptr<Operand[]> temps;
    TempState temp{0, 0, 0};

    std::unique_ptr<TempFixup[]> fixups;
    int fixup_count = 0;

    uint32_t entry = 0;
    uint32_t variable_size = 0;

    // DATA items (kept by the DATA statement).
    bool has_data = false;
    int data_first = 0; // number of the first DATA item in the image-constant list
    int data_count = 0;
    uint32_t data_size = 0;
    uint32_t data_position = 0; // the block's place in the code buffer after layout
    bool data_placed = false;
};

struct DeclareRecord {
    uint16_t number = 0;
    std::string name;
    uint8_t result = 0; // 0 SUB, 1 numeric FUNCTION, 2 string FUNCTION
    std::string params;
    int param_count = 0;
};

struct LabelEntry {
    std::string name;
    uint32_t position;
};

struct BlockRecord {
    uint32_t kind, address, value1, value2, value3;
};

enum PendingSort : uint8_t {
    REF_PROC_ENTRY = 0,
    REF_DECLARED_ENTRY = 1,
    REF_LABEL = 2,
    REF_FRAME_SIZE = 3,
    REF_DECLARED_FRAME = 4,
    REF_IMAGE_CONSTANT = 5,
    REF_CONST_TABLE = 6,
    REF_DATA_POINTER = 7,
};

struct PendingRef {
    uint32_t position;
    PendingSort sort;
    std::string name;
    uint16_t number;
    uint16_t line;
};

struct CompilerContext;
struct Statement;
// A handler returns true on failure, with the message number in g_errorCode.
using StatementHandler = bool (*)(CompilerContext*, Statement*);

struct SourceLine {
    std::array<char, LINE_CAPACITY> text{};
    uint16_t position = 0;
    uint16_t statement_end = 0;
    std::array<char, LINE_CAPACITY> work1{}, work2{};
};

struct Statement {
    std::array<char, LINE_CAPACITY> text{};
    uint8_t parsed = 0;
    uint16_t position = 0;
    uint8_t element = 0;
    int comment = -1; // where the comment was cut, -1 when none
    std::array<char, LINE_CAPACITY> work1{}, work2{};
    uint16_t saved_position = 0;
    StatementHandler handler = nullptr;
    int number = 0; // statement number of the matched keyword row, 0 for none
};

enum CompileState : uint8_t { STATE_COMPILING = 0, STATE_EXHAUSTED = 1, STATE_FAILED = 2 };

struct CompilerContext {
    int16_t line_number = 0;
    uint16_t block_count = 0;
    uint16_t declaration_count = 0;
    uint16_t label_count = 0;
    uint16_t constant_count = 0;
    uint16_t const_table_count = 0;
    uint16_t next_proc_number = 1024;

    std::vector<ProcRecord> procs; // sized MAX_PROCS; procs[0] is the main program
    int proc_count = 0;
    ProcRecord* current = nullptr;

    std::vector<LabelEntry> labels;
    std::vector<BlockRecord> blocks;
    std::vector<PendingRef> pending;
    std::vector<DeclareRecord> declares;
    std::vector<Operand> constants; // image constants: literals, named constants, DATA items
    std::vector<ArrayRecord> const_tables;
    std::vector<Operand> global_vars;
    std::vector<ArrayRecord> global_arrays;
    uint16_t global_size = 0;

    std::unique_ptr<SourceLine> line;
    std::unique_ptr<Statement> statement;

    uint32_t end_count = 0;
    std::string program_name;
    uint8_t declarations_flag = 1;
    CompileState state = STATE_COMPILING;
    // Set when a table ran past even its headroom; ends the compile with message 44.
    bool table_overflow = false;
    // The line after which the main program's variables first passed
    // MAX_VAR_MEMORY; 0 while they fit.
    int16_t area_passed_line = 0;
};
