// The end of a compile: constants behind the code, pending references, and the
// .bsc header and trailer.
#pragma once

#include "compiler/compiler_context.h"

// DATA blocks, literals and constant tables behind the code; false when the
// code buffer would pass its size. A DATA item is an image constant of kind 6
// whose value is the owning procedure's number, offset its size in bytes and
// link its place in the data buffer.
bool layout_constants(CompilerContext* ctx);
// False at the first name that is not defined, with its source line in line.
bool resolve_references(CompilerContext* ctx, int* line, PendingRef* failed = nullptr);
// Header fields and the trailer of picture tables; the file is then the code
// buffer up to its high-water mark.
void write_header(CompilerContext* ctx);
