// Operator-precedence expression compiler: one left-to-right pass with an
// operand stack and an operator stack; each operator is written as one
// memory-to-memory instruction as soon as its operands are complete.
#include "compiler/expression.h"

#include <deque>
#include <vector>

#include "compiler/builtins.h"
#include "compiler/code_buffer.h"
#include "compiler/scanners.h"
#include "compiler/symbols.h"

namespace {

// Each row holds one operator: its source text, its instruction byte, its operand count (2 binary,
// 1 unary, 0 for the end mark), the text length to skip, and its precedence class, which indexes
// g_relations.
struct OperatorRow {
    const char* text;
    uint8_t opcode; // the parentheses and '#' (no operator) have bytes that are no opcode
    int operands;
    int length;
    int cls;
};

// Rows are found by index through Row and word_operator, so their order must stay as it is. "+"
// and "-" each have a binary and a unary row, and operator_at picks the unary minus when no
// operand precedes it.
constexpr OperatorRow g_operators[] = {
    {"&", OP_BAND, 2, 1, 2},  {"*", OP_MUL, 2, 1, 1},   {"+", OP_ADD, 2, 1, 0},
    {"+", OP_POS, 1, 1, 5},   {"-", OP_SUB, 2, 1, 0},   {"-", OP_NEG, 1, 1, 5},
    {"/", OP_DIV, 2, 1, 1},   {"<<", OP_SHL, 2, 2, 6},  {"<=", OP_LE, 2, 2, 4},
    {"<>", OP_NE, 2, 2, 4},   {"<", OP_LT, 2, 1, 4},    {"=", OP_EQ, 2, 1, 4},
    {">>", OP_SHR, 2, 2, 6},  {">=", OP_GE, 2, 2, 4},   {">", OP_GT, 2, 1, 4},
    {"\\", OP_IDIV, 2, 2, 1}, {"|", OP_BOR, 2, 1, 2},   {"(", 0x48, 2, 1, 8},
    {")", 0x49, 2, 1, 9},     {"AND", OP_AND, 2, 3, 3}, {"EQV", OP_EQV, 2, 3, 4},
    {"IMP", OP_IMP, 2, 3, 2}, {"MOD", OP_MOD, 2, 3, 1}, {"NOT", OP_NOT, 1, 3, 7},
    {"OR", OP_OR, 2, 2, 3},   {"XOR", OP_XOR, 2, 3, 2}, {"#", 0x01, 0, 0, 10},
};

enum Row {
    ROW_BAND = 0,
    ROW_MUL = 1,
    ROW_ADD = 2,
    ROW_SUB = 4,
    ROW_NEG = 5,
    ROW_DIV = 6,
    ROW_SHL = 7,
    ROW_LE = 8,
    ROW_NE = 9,
    ROW_LT = 10,
    ROW_EQ = 11,
    ROW_SHR = 12,
    ROW_GE = 13,
    ROW_GT = 14,
    ROW_IDIV = 15,
    ROW_BOR = 16,
    ROW_OPEN = 17,
    ROW_CLOSE = 18,
    ROW_NOT = 23,
    ROW_END = 26,
};
static_assert(g_operators[ROW_BAND].opcode == OP_BAND && g_operators[ROW_MUL].opcode == OP_MUL &&
                  g_operators[ROW_ADD].opcode == OP_ADD && g_operators[ROW_SUB].opcode == OP_SUB &&
                  g_operators[ROW_NEG].opcode == OP_NEG && g_operators[ROW_DIV].opcode == OP_DIV &&
                  g_operators[ROW_SHL].opcode == OP_SHL && g_operators[ROW_LE].opcode == OP_LE &&
                  g_operators[ROW_NE].opcode == OP_NE && g_operators[ROW_LT].opcode == OP_LT &&
                  g_operators[ROW_EQ].opcode == OP_EQ && g_operators[ROW_SHR].opcode == OP_SHR &&
                  g_operators[ROW_GE].opcode == OP_GE && g_operators[ROW_GT].opcode == OP_GT &&
                  g_operators[ROW_IDIV].opcode == OP_IDIV &&
                  g_operators[ROW_BOR].opcode == OP_BOR && g_operators[ROW_NOT].opcode == OP_NOT &&
                  g_operators[ROW_OPEN].text[0] == '(' && g_operators[ROW_CLOSE].text[0] == ')' &&
                  g_operators[ROW_END].text[0] == '#',
              "the Row names do not name their rows of g_operators");

// Relation of the operator on top of the stack (row, by class) to the incoming
// one (column, by class).
enum Relation : char { S = 'S', R = 'R', M = 'M', E = 'E' };
// The classes are 0 additive, 1 multiplicative, 2 & | IMP XOR, 3 AND OR, 4 comparisons and EQV, 5
// unary sign, 6 shifts, 7 NOT, 8 '(', 9 ')' and 10 the end mark. S pushes the incoming operator, R
// reduces the top one and compares again, M pops a matching pair, and E is an error. For "a+b*c",
// '*' meets '+' (row 0, column 1) as S, and the end then reduces '*' before '+'.
const char g_relations[11][12] = {
    "RSRRRSSSSRR", "RRRRRSRSSRR", "SSRRSSSSSRR", "SSSRSSSSSRR", "SSRRRSSSSRR", "RRRRRMRESRR",
    "SSRRRSRSSRR", "RRRRRSRSSRR", "SSSSSSSSSME", "RRRRRERERRR", "SSSSSSSSSEM",
};

struct StackEntry {
    Operand* op;
    bool temp; // a result of this expression, free for reuse as a result place
};

struct Parser {
    CompilerContext* ctx;
    const char* text;
    int pos = 0;
    Operand* destination;
    std::vector<StackEntry> operands;
    std::vector<int> operators;
    // This flag records whether the token just read was an operand. It tells unary from binary
    // minus and rejects two operands or two binary operators in a row.
    bool last_operand = false;
    // The pool holds result places free for reuse. It starts with the destination, so a result can
    // be written straight into it.
    std::vector<Operand*> pool;
    std::deque<Operand> locals; // immediates made while parsing
};

// Whether the name is read in the text from pos on (outside string literals).
bool reads_name_after(const char* text, int pos, const std::string& name) {
    if (name.empty()) return false;
    std::string word;
    for (int i = pos; text[i];) {
        // Text inside quotes is skipped, so a name inside a string literal does not count as a
        // read.
        if (text[i] == '"') {
            ++i;
            while (text[i] && text[i] != '"')
                ++i;
            if (text[i]) ++i;
        } else if (is_letter(text[i])) {
            i += scan_name(text + i, word);
            if (word == name) return true;
        } else {
            ++i;
        }
    }
    return false;
}

// Whether the destination, read earlier, still waits on the operand stack
// below the top entries that the instruction writing the place reads itself.
bool destination_pending(const Parser& p, size_t consumed) {
    // The top consumed entries are read by the instruction being written and are not counted. In
    // "x + a*b" with destination x, x still waits below while a*b is reduced, so x may not receive
    // the product.
    size_t waiting = p.operands.size() > consumed ? p.operands.size() - consumed : 0;
    for (size_t i = 0; i < waiting; ++i)
        if (p.operands[i].op == p.destination && !p.operands[i].temp) return true;
    return false;
}

// A free place of the type from the pool, else a new temporary. The destination
// is taken only when the expression does not read it after from, nor holds a
// read of it that is still to be used.
Operand* take_place(Parser& p, int type, int from, size_t consumed = 0) {
    for (size_t i = 0; i < p.pool.size(); ++i) {
        Operand* place = p.pool[i];
        if (place->type != type) continue;
        if (place == p.destination &&
            (reads_name_after(p.text, from, place->name) || destination_pending(p, consumed)))
            continue;
        // A taken place leaves the pool until reduce hands it back.
        p.pool.erase(p.pool.begin() + long(i));
        return place;
    }
    return new_temp(p.ctx, type);
}

// These operators accept strings as well as numbers and carry a type word. SHR lies inside the
// LE..GT byte range, so it is excluded explicitly.
bool is_typed_operator(uint8_t opcode) {
    return opcode == OP_ADD || (opcode >= OP_LE && opcode <= OP_EQ) || opcode == OP_GE ||
           opcode == OP_GT;
}

bool reduce(Parser& p) {
    const OperatorRow& row = g_operators[p.operators.back()];
    p.operators.pop_back();
    // A missing operand, as in "a +" reaching the end, fails here.
    if (int(p.operands.size()) < row.operands) return false;
    if (row.operands == 1) {
        StackEntry x = p.operands.back();
        if (x.op->type != TYPE_NUMBER) return false;
        // A unary operator writes into its operand when that operand is a temporary. A variable or
        // literal is left intact and a new place is taken instead, with only the operand itself
        // counted as consumed.
        Operand* place = x.temp ? x.op : take_place(p, TYPE_NUMBER, p.pos, 1);
        emit_op(row.opcode);
        if (!emit_operand(p.ctx, *x.op) || !emit_operand(p.ctx, *place)) return false;
        p.operands.back() = StackEntry{place, true};
        return true;
    }
    StackEntry right = p.operands.back();
    StackEntry left = p.operands[p.operands.size() - 2];
    int type = TYPE_NUMBER;
    bool typed = is_typed_operator(row.opcode);
    if (typed) {
        if (left.op->type != right.op->type) return false;
        // Addition keeps its operands' type, while comparisons always give a number. So the string
        // operands of a comparison are never reused as its result place.
        if (row.opcode == OP_ADD) type = left.op->type;
    } else if (left.op->type != TYPE_NUMBER || right.op->type != TYPE_NUMBER) {
        return false;
    }
    Operand* place;
    // An operand temporary of the result type is reused before a new place is taken, with right
    // preferred over left.
    if (right.temp && right.op->type == type)
        place = right.op;
    else if (left.temp && left.op->type == type)
        place = left.op;
    else
        place = take_place(p, type, p.pos, 2);
    emit_op(row.opcode);
    // The operands are emitted as type word when typed, then right, left and result.
    if (typed) emit_word(type_word(left.op->type));
    if (!emit_operand(p.ctx, *right.op) || !emit_operand(p.ctx, *left.op) ||
        !emit_operand(p.ctx, *place))
        return false;
    p.operands.pop_back();
    p.operands.back() = StackEntry{place, true};
    // Temporaries not chosen as the result go back to the pool for later results.
    if (left.temp && left.op != place) p.pool.push_back(left.op);
    if (right.temp && right.op != place) p.pool.push_back(right.op);
    return true;
}

bool push_string_literal(Parser& p) {
    int start = p.pos + 1;
    int end = start;
    while (p.text[end] && p.text[end] != '"')
        ++end;
    // Unterminated literals and texts longer than 31 characters fail.
    if (p.text[end] != '"' || end - start > MAX_STRING_TEXT) return false;
    std::string bytes(p.text + start, size_t(end - start));
    // The constant holds the text plus one terminating byte.
    Operand* c = new_image_constant(p.ctx, bytes.c_str(), int(bytes.size()) + 1, TYPE_STRING);
    // Literals are not marked as temporaries, so they are never written to as result places.
    p.operands.push_back(StackEntry{c, false});
    p.pos = end + 1;
    return true;
}

void push_number_literal(Parser& p) {
    int i = p.pos;
    if (p.text[i] == '$') ++i;
    long value = read_decimal(p.text + i);
    while (is_digit(p.text[i]) || p.text[i] == '.')
        ++i;
    p.pos = i;
    // locals is a deque, so earlier immediates keep their addresses while operand entries point to
    // them.
    p.locals.emplace_back();
    Operand& imm = p.locals.back();
    imm.kind = KIND_IMMEDIATE;
    imm.type = TYPE_NUMBER;
    // Only the low 16 bits are kept, so 70000 becomes 4464.
    imm.value = int16_t(uint16_t(value));
    p.operands.push_back(StackEntry{&imm, false});
}

// A name with '(' behind it: a call of a routine with a result, or an element.
bool push_call_or_element(Parser& p, const std::string& name) {
    CompilerContext* ctx = p.ctx;
    const char* at = p.text + p.pos;
    int consumed = 0;
    // Routine numbers below 1024 are built-ins, those below 2048 are defined procedures indexed
    // from 1024, and the rest are declared ones indexed from 2048.
    if (int routine = find_function(ctx, name)) {
        int type = TYPE_NUMBER;
        if (routine < 1024)
            type = builtin_row(routine).result == 2 ? TYPE_STRING : TYPE_NUMBER;
        else if (routine < 2048)
            type = ctx->procs[routine - 1024].result == 2;
        else
            type = ctx->declares[routine - 2048].result == 2;
        Operand* place = take_place(p, type, p.pos);
        int got = compile_call(ctx, at, routine, place, &consumed);
        // A call without a value (3) cannot stand in an expression.
        if (got != 1 && got != 2) return false;
        p.operands.push_back(StackEntry{place, true});
        p.pos += consumed;
        return true;
    }
    ArrayRecord* array = find_array(ctx, name);
    if (!array) return false;
    ElementRef ref;
    // compile_element writes the index code first, then the element is copied into a place.
    if (!compile_element(ctx, at, array, &ref, &consumed)) return false;
    Operand* place = take_place(p, element_type(array), p.pos);
    if (array->kind != 2) {
        emit_op(OP_MOV);
        emit_word(type_word(place->type));
        if (!emit_operand(ctx, element_operand(array, ref)) || !emit_operand(ctx, *place))
            return false;
    } else {
        // Constant-table elements are loaded with OP_LDCONST, and the table is recorded as a
        // pending reference by its number.
        emit_op(OP_LDCONST);
        emit_word(type_word(element_type(array)));
        if (!add_pending(ctx, REF_CONST_TABLE, {}, array->number)) return false;
        seek_buffer(BUFFER_CODE, 3, 1);
        Operand offset;
        // Form 2 carries the fixed offset as an immediate, and form 3 reads it from the temporary
        // that OP_INDEX filled.
        if (ref.form == 2) {
            offset.kind = KIND_IMMEDIATE;
            offset.value = int16_t(ref.offset);
        } else {
            offset.kind = KIND_TEMP;
            offset.offset = ref.offset;
        }
        if (!emit_operand(ctx, offset) || !emit_operand(ctx, *place)) return false;
    }
    p.operands.push_back(StackEntry{place, true});
    p.pos += consumed;
    return true;
}

bool push_identifier(Parser& p, const std::string& name, int length) {
    int after = skip_blanks(p.text, p.pos + length);
    // A name followed by '' (blanks allowed) is a call or an element; otherwise it must be a known
    // variable.
    if (p.text[after] == '(') return push_call_or_element(p, name);
    Operand* v = find_variable(p.ctx, name);
    if (!v) return false;
    // Variables are pushed as non-temporaries, so no result overwrites them.
    p.operands.push_back(StackEntry{v, false});
    p.pos += length;
    return true;
}

// The operator row at pos, or -1 when no operator starts there.
int operator_at(const Parser& p) {
    const char* t = p.text + p.pos;
    switch (t[0]) {
    case '\0':
        return ROW_END;
    case '&':
        return ROW_BAND;
    case '(':
        return ROW_OPEN;
    case ')':
        return ROW_CLOSE;
    case '*':
        return ROW_MUL;
    case '+':
        return ROW_ADD;
    case '-':
        // A minus with no operand before it is unary.
        return p.last_operand ? ROW_SUB : ROW_NEG;
    case '/':
        return ROW_DIV;
    case '<':
        return t[1] == '<' ? ROW_SHL : t[1] == '=' ? ROW_LE : t[1] == '>' ? ROW_NE : ROW_LT;
    case '=':
        return ROW_EQ;
    case '>':
        return t[1] == '>' ? ROW_SHR : t[1] == '=' ? ROW_GE : ROW_GT;
    case '\\':
        // Integer division is written as a doubled backslash, and a single one is no operator.
        return t[1] == '\\' ? ROW_IDIV : -1;
    case '|':
        return ROW_BOR;
    default:
        return -1;
    }
}

int word_operator(const std::string& word) {
    // These are the rows of the word operators AND, EQV, IMP, MOD, NOT, OR and XOR.
    static const int rows[] = {19, 20, 21, 22, 23, 24, 25};
    for (int row : rows)
        if (word == g_operators[row].text) return row;
    return -1;
}

// An operator that needs an operand before it, or one that must not follow one.
bool follows_operand(int row) {
    const OperatorRow& r = g_operators[row];
    // This is true for binary operators, ')' and the end mark, which need an operand just before
    // them; '(' and unary operators need none. So an empty expression or a trailing operator
    // fails.
    return !(row == ROW_OPEN || r.operands == 1);
}

bool parse(Parser& p) {
    // The end mark at the bottom meets the incoming end mark as M, which finishes the parse.
    p.operators.push_back(ROW_END);
    p.pool.push_back(p.destination);
    for (;;) {
        p.pos = skip_blanks(p.text, p.pos);
        char c = p.text[p.pos];
        int row = -1;
        std::string word;
        int length = 0;
        if (is_letter(c)) {
            length = scan_name(p.text + p.pos, word);
            row = word_operator(word);
            if (row < 0) {
                // A name right after an operand is an error.
                if (p.last_operand || !push_identifier(p, word, length)) return false;
                p.last_operand = true;
                continue;
            }
        } else if (is_digit(c) || c == '"' || c == '$' || c == '.') {
            if (p.last_operand) return false;
            if (c == '"') {
                if (!push_string_literal(p)) return false;
            } else {
                push_number_literal(p);
            }
            p.last_operand = true;
            continue;
        } else {
            row = operator_at(p);
            if (row < 0) return false;
        }
        // The operator's position must agree with whether an operand was just read.
        if (follows_operand(row) != p.last_operand) return false;
        for (;;) {
            int top = p.operators.back();
            char relation = g_relations[g_operators[top].cls][g_operators[row].cls];
            if (relation == S) {
                p.operators.push_back(row);
                p.pos += g_operators[row].length;
                p.last_operand = false;
                break;
            }
            // After a reduction, the same incoming operator is compared with the new top.
            if (relation == R) {
                if (!reduce(p)) return false;
                continue;
            }
            if (relation == M) {
                if (row == ROW_END) return true;
                // The top operator is dropped and the incoming one is consumed without being
                // pushed.
                p.operators.pop_back();
                p.pos += 1;
                // A closed parenthesis is an operand; two unary minus signs cancel.
                if (row == ROW_CLOSE) p.last_operand = true;
                break;
            }
            // E covers an unclosed '(' at the end, an unmatched ')', and NOT directly after a
            // unary sign.
            return false;
        }
    }
}

} // namespace

int compile_expression(CompilerContext* ctx, const char* text, Operand* destination) {
    // Temporaries taken anywhere in the expression are given back at the end, whether it compiles
    // or not.
    TempState saved = save_temps(ctx);
    Parser p{ctx, text, 0, destination, {}, {}, false, {}, {}};
    // Exactly one operand must remain, holding the value of the whole expression.
    bool ok = parse(p) && p.operands.size() == 1;
    if (ok) {
        Operand* value = p.operands[0].op;
        if (value->type != destination->type)
            ok = false;
        else if (value != destination) {
            emit_op(OP_MOV);
            emit_word(type_word(destination->type));
            ok = emit_operand(ctx, *value) && emit_operand(ctx, *destination);
        }
    }
    restore_temps(ctx, saved);
    if (!ok) return 0;
    return destination->type == TYPE_STRING ? 3 : 2;
}
