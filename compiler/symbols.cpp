/*
 * Keeps the compiler's name tables: each procedure's variables, temporaries and arrays in fixed
 * blocks, and the context's constants, constant tables, shared names, declarations, procedure
 * records and labels. new_proc_record gives a procedure its blocks, either spares that
 * recycle_proc_tables kept from the last compile or new ones, and the new_ functions then fill the
 * blocks of ctx->current. When a block or the constants vector is full, the entry goes to a shared
 * spill record and ctx->table_overflow is set. Temporaries are handed back by restoring a state
 * taken with save_temps.
 */
#include "compiler/symbols.h"

#include <new>
#include <vector>

#include "compiler/builtins.h"
#include "compiler/code_buffer.h"
#include "compiler/compile_messages.h"

// Each block is allocated with STATEMENT_HEADROOM entries beyond its limit; an entry spills only
// once this room is used up.
constexpr int VARIABLE_ROOM = MAX_VARIABLES + STATEMENT_HEADROOM;
constexpr int ARRAY_ROOM = MAX_ARRAYS + STATEMENT_HEADROOM;
constexpr int TEMP_ROOM = MAX_TEMPS + STATEMENT_HEADROOM;
constexpr int FIXUP_ROOM = MAX_FIXUPS + STATEMENT_HEADROOM;

// Where a full table puts an entry: the statement still compiles, and the
// overflow flag ends the compile after it.
static Operand g_spillOperand;
// Every overflowing entry of a kind lands in the same record, so each one overwrites the last.
static ArrayRecord g_spillArray;

namespace {
// A procedure's tables have room for every limit and are large; a compile takes
// a set for each procedure. The sets of a finished compile are kept for the
// next, since an editor compiles the same program again every few seconds, and
// their entries are written before they are read (new_variable and the like),
// so what an earlier compile left in them is never seen.
struct ProcTables {
    std::unique_ptr<Operand[]> variables, temps;
    std::unique_ptr<ArrayRecord[]> arrays;
    std::unique_ptr<TempFixup[]> fixups;
};
// Used as a stack: recycle_proc_tables pushes sets in procedure order and new_proc_record takes
// them from the back.
std::vector<ProcTables> g_spareTables;
} // namespace

// Moves the four tables of each counted record onto the spares and leaves that record's pointers
// null. A record missing any table is skipped, and after MAX_PROCS sets are kept the rest stay
// with their records.
void recycle_proc_tables(CompilerContext* ctx) {
    for (int i = 0; i < ctx->proc_count && i < int(ctx->procs.size()); ++i) {
        ProcRecord& p = ctx->procs[size_t(i)];
        if (!p.variables || !p.arrays || !p.temps || !p.fixups) continue;
        if (g_spareTables.size() >= MAX_PROCS) break;
        g_spareTables.push_back(
            {std::move(p.variables), std::move(p.temps), std::move(p.arrays), std::move(p.fixups)});
    }
}

// Returns nullptr when MAX_PROCS records are counted or an allocation fails; proc_count and
// next_proc_number then stay as they were, so the next call reuses the slot.
ProcRecord* new_proc_record(CompilerContext* ctx) {
    if (ctx->proc_count >= MAX_PROCS) return nullptr;
    ProcRecord& p = ctx->procs[ctx->proc_count];
    // Frees any tables the slot still holds before it takes a set.
    p = ProcRecord{};
    if (!g_spareTables.empty()) {
        ProcTables& spare = g_spareTables.back();
        p.variables = std::move(spare.variables);
        p.arrays = std::move(spare.arrays);
        p.temps = std::move(spare.temps);
        p.fixups = std::move(spare.fixups);
        g_spareTables.pop_back();
    } else {
        // nothrow new gives null instead of throwing, and the check below turns that into a
        // nullptr result.
        p.variables.reset(new (std::nothrow) Operand[VARIABLE_ROOM]);
        p.arrays.reset(new (std::nothrow) ArrayRecord[ARRAY_ROOM]);
        p.temps.reset(new (std::nothrow) Operand[TEMP_ROOM]);
        p.fixups.reset(new (std::nothrow) TempFixup[FIXUP_ROOM]);
    }
    if (!p.variables || !p.arrays || !p.temps || !p.fixups) return nullptr;
    p.number = ctx->next_proc_number++;
    p.entry = code_position();
    ++ctx->proc_count;
    return &p;
}

// A trailing '$' makes the variable a string, and it takes the next bytes of the frame: with A and
// then B$, A gets offset 0 and B$ gets value_size(TYPE_NUMBER). The count, the number and
// variable_size grow even when the entry spills.
Operand* new_variable(CompilerContext* ctx, const std::string& name) {
    ProcRecord* p = ctx->current;
    int type = type_of_name(name);
    Operand* v = &g_spillOperand;
    if (p->variable_count < VARIABLE_ROOM)
        v = &p->variables[p->variable_count];
    else
        ctx->table_overflow = true;
    *v = Operand{};
    v->number = p->next_variable_number++;
    v->kind = KIND_LOCAL;
    v->name = name;
    v->type = ValueType(type);
    v->offset = uint16_t(p->variable_size);
    p->variable_size += value_size(type);
    ++p->variable_count;
    return v;
}

ArrayRecord* new_array(CompilerContext* ctx) {
    ProcRecord* p = ctx->current;
    ArrayRecord* a = &g_spillArray;
    if (p->array_count < ARRAY_ROOM)
        a = &p->arrays[p->array_count];
    else
        ctx->table_overflow = true;
    *a = ArrayRecord{};
    a->number = p->next_array_number++;
    ++p->array_count;
    return a;
}

// temp.position picks the table entry and temp.offset the frame bytes. Only restore_temps moves
// them back, so temporaries taken after a save_temps are reused once that state is restored.
Operand* new_temp(CompilerContext* ctx, int type) {
    ProcRecord* p = ctx->current;
    Operand* t = &g_spillOperand;
    if (p->temp.position < TEMP_ROOM)
        t = &p->temps[p->temp.position];
    else
        ctx->table_overflow = true;
    *t = Operand{};
    t->kind = KIND_TEMP;
    t->type = ValueType(type);
    t->offset = p->temp.offset;
    p->temp.offset = uint16_t(p->temp.offset + value_size(type));
    ++p->temp.position;
    ++p->temp.count;
    return t;
}

TempState save_temps(const CompilerContext* ctx) {
    return ctx->current->temp;
}
void restore_temps(CompilerContext* ctx, const TempState& state) {
    ctx->current->temp = state;
}

// The vector only grows up to its current capacity, so it never reallocates and earlier Operand
// pointers into it stay valid. The third constant is numbered 1026. offset holds the byte size and
// link holds the data position of the first byte. The bytes are written even when the entry
// spills.
Operand* new_image_constant(CompilerContext* ctx, const char* bytes, int size, int type) {
    Operand* c = &g_spillOperand;
    if (ctx->constants.size() < ctx->constants.capacity()) {
        ctx->constants.emplace_back();
        c = &ctx->constants.back();
    } else {
        ctx->table_overflow = true;
    }
    *c = Operand{};
    c->number = uint16_t(1024 + ctx->constant_count);
    c->kind = KIND_IMAGE;
    c->type = ValueType(type);
    c->offset = uint16_t(size);
    c->link = g_dataBuffer.position;
    for (int i = 0; i < size; ++i)
        emit_byte(uint8_t(bytes[i]), BUFFER_DATA);
    ++ctx->constant_count;
    return c;
}

// Local variables come first, then named constants, then shared variables, each searched newest
// first. Literals have no name and are passed over. The count is clamped because it keeps growing
// past the room on spill.
Operand* find_variable(CompilerContext* ctx, const std::string& name) {
    ProcRecord* p = ctx->current;
    int stored = p->variable_count < VARIABLE_ROOM ? p->variable_count : VARIABLE_ROOM;
    for (int i = stored - 1; i >= 0; --i)
        if (p->variables[i].name == name) return &p->variables[i];
    for (auto it = ctx->constants.rbegin(); it != ctx->constants.rend(); ++it)
        if (!it->name.empty() && it->name == name) return &*it;
    for (auto it = ctx->global_vars.rbegin(); it != ctx->global_vars.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

ArrayRecord* find_array(CompilerContext* ctx, const std::string& name) {
    ProcRecord* p = ctx->current;
    int stored = p->array_count < ARRAY_ROOM ? p->array_count : ARRAY_ROOM;
    for (int i = stored - 1; i >= 0; --i)
        if (p->arrays[i].name == name) return &p->arrays[i];
    for (auto it = ctx->const_tables.rbegin(); it != ctx->const_tables.rend(); ++it)
        if (it->name == name) return &*it;
    for (auto it = ctx->global_arrays.rbegin(); it != ctx->global_arrays.rend(); ++it)
        if (it->name == name) return &*it;
    return nullptr;
}

// A builtin's nonzero number comes first. Then come declarations with a result, then records from
// the current one down to index 1; index 0 is never searched. 0 means none.
int find_function(CompilerContext* ctx, const std::string& name) {
    if (int builtin = find_builtin(name)) return builtin;
    for (auto& d : ctx->declares)
        if (d.result != 0 && d.name == name) return d.number;
    for (long i = ctx->current - ctx->procs.data(); i > 0; --i)
        if (ctx->procs[i].result != 0 && ctx->procs[i].name == name) return ctx->procs[i].number;
    return 0;
}

// Any declaration matches whatever its result, and the record search starts below the current
// procedure, so the current one is never found.
int find_procedure(CompilerContext* ctx, const std::string& name) {
    if (int builtin = find_builtin(name)) return builtin;
    for (auto& d : ctx->declares)
        if (d.name == name) return d.number;
    for (long i = ctx->current - ctx->procs.data() - 1; i > 0; --i)
        if (ctx->procs[i].name == name) return ctx->procs[i].number;
    return 0;
}

// Searches every counted record from index 0 and passes over those numbered 1024.
ProcRecord* find_proc_record(CompilerContext* ctx, const std::string& name) {
    for (int i = 0; i < ctx->proc_count; ++i)
        if (ctx->procs[i].number != 1024 && ctx->procs[i].name == name) return &ctx->procs[i];
    return nullptr;
}

// Newest first, so when a name is defined twice the later position is returned.
uint32_t find_label(CompilerContext* ctx, const std::string& name) {
    for (auto it = ctx->labels.rbegin(); it != ctx->labels.rend(); ++it)
        if (it->name == name) return it->position;
    return 1;
}

// labels and label_count grow together; when MAX_LABELS entries are stored, the call sets
// g_errorCode and adds nothing.
bool define_label(CompilerContext* ctx, const std::string& name) {
    if (ctx->labels.size() >= MAX_LABELS) {
        g_errorCode = MSG_TOO_MANY_LABELS;
        return false;
    }
    ctx->labels.push_back(LabelEntry{name, code_position()});
    ++ctx->label_count;
    return true;
}

// Each case checks one table, chosen by the caller. The local loops stop at the room, because the
// counts keep growing on spill.
bool name_in_use(CompilerContext* ctx, const std::string& name, int what) {
    ProcRecord* p = ctx->current;
    switch (what) {
    case NAME_LOCAL_VARIABLE:
        for (int i = 0; i < p->variable_count && i < VARIABLE_ROOM; ++i)
            if (p->variables[i].name == name) return true;
        return false;
    case NAME_LOCAL_ARRAY:
        for (int i = 0; i < p->array_count && i < ARRAY_ROOM; ++i)
            if (p->arrays[i].name == name) return true;
        return false;
    case NAME_PROCEDURE:
        // A builtin or any counted record from index 1 on takes the name, and that includes the
        // current one.
        if (find_builtin(name)) return true;
        for (int i = 1; i < ctx->proc_count; ++i)
            if (ctx->procs[i].name == name) return true;
        return false;
    case NAME_CONSTANT:
        for (auto& c : ctx->constants)
            if (!c.name.empty() && c.name == name) return true;
        return false;
    case NAME_CONST_TABLE:
        for (auto& t : ctx->const_tables)
            if (t.name == name) return true;
        return false;
    case NAME_GLOBAL_VARIABLE:
        for (auto& v : ctx->global_vars)
            if (v.name == name) return true;
        return false;
    case NAME_GLOBAL_ARRAY:
        for (auto& a : ctx->global_arrays)
            if (a.name == name) return true;
        return false;
    default:
        return false;
    }
}
