/*
 * Records each edit as the slots it touched: begin captures them before the edit and end captures
 * them after it, and undo and redo replay them. Callers must call begin before an edit and end
 * after it. end drops an edit that changed nothing, and it adds the slots the edit appended.
 * m_done splits the edit list into edits in effect and edits that can be redone. m_saved remembers
 * m_done at the last save, and modified compares the two.
 */
#include "tessel/library_history.h"

#include <algorithm>

namespace {
bool same_entry(const std::optional<PictureEntry>& a, const std::optional<PictureEntry>& b) {
    // Two absent slots are equal; an absent slot and a present one differ.
    if (!a || !b) return !a && !b;
    return a->name == b->name && a->tile_height == b->tile_height &&
           a->tile_width == b->tile_width && a->data == b->data;
}

std::optional<PictureEntry> slot_of(const PictureLibrary& library, size_t index) {
    if (index >= library.count()) return std::nullopt;
    return library.entries()[index];
}

// Puts the library into the state before (forward false) or after the edit.
void apply(PictureLibrary& library, const LibraryEdit& edit, bool forward) {
    // The library is first sized to the larger count, so put_entry can write every recorded index,
    // even one that exists on only one side; a slot whose value is none is left for the final
    // resize to drop.
    library.resize_entries(std::max(edit.old_count, edit.new_count));
    for (const LibraryEdit::Slot& slot : edit.changed) {
        const std::optional<PictureEntry>& value = forward ? slot.after : slot.before;
        if (value) library.put_entry(slot.index, *value);
    }
    library.resize_entries(forward ? edit.new_count : edit.old_count);
}
} // namespace

void LibraryHistory::begin(const PictureLibrary& library, std::initializer_list<size_t> indexes) {
    // emplace replaces any pending edit that end never closed.
    m_pending.emplace();
    m_pending->old_count = library.count();
    // A duplicate index is recorded once, and an index past the end is recorded with before set to
    // none.
    for (size_t index : indexes)
        if (std::none_of(m_pending->changed.begin(), m_pending->changed.end(),
                         [index](const LibraryEdit::Slot& slot) { return slot.index == index; }))
            m_pending->changed.push_back({index, slot_of(library, index), std::nullopt});
}

void LibraryHistory::end(const PictureLibrary& library) {
    if (!m_pending) return;
    LibraryEdit edit = std::move(*m_pending);
    m_pending.reset();
    edit.new_count = library.count();
    // Appended slots get a Slot of their own, so that redo can put their entries back.
    for (size_t index = edit.old_count; index < edit.new_count; ++index)
        if (std::none_of(edit.changed.begin(), edit.changed.end(),
                         [index](const LibraryEdit::Slot& slot) { return slot.index == index; }))
            edit.changed.push_back({index, std::nullopt, std::nullopt});
    // A change in count alone makes the edit worth keeping.
    bool differs = edit.old_count != edit.new_count;
    for (LibraryEdit::Slot& slot : edit.changed) {
        slot.after = slot_of(library, slot.index);
        differs = differs || !same_entry(slot.before, slot.after);
    }
    // An edit that left the count and every slot unchanged is dropped, and the redo list stays
    // intact.
    if (!differs) return;
    // A new edit ends the edits that were undone; a save among them cannot come back.
    if (m_saved && *m_saved > m_done) m_saved.reset();
    m_edits.resize(m_done);
    m_edits.push_back(std::move(edit));
    m_done = m_edits.size();
}

const LibraryEdit* LibraryHistory::undo(PictureLibrary& library) {
    if (!can_undo()) return nullptr;
    // Pre-decrement: with m_done edits in effect, the last one is at m_done - 1, and it becomes
    // redoable.
    const LibraryEdit& edit = m_edits[--m_done];
    apply(library, edit, false);
    return &edit;
}

const LibraryEdit* LibraryHistory::redo(PictureLibrary& library) {
    if (!can_redo()) return nullptr;
    // Post-increment: the first redoable edit sits at m_done.
    const LibraryEdit& edit = m_edits[m_done++];
    apply(library, edit, true);
    return &edit;
}

void LibraryHistory::clear() {
    m_edits.clear();
    m_done = 0;
    // An empty history counts as saved, so modified stays false until the next edit.
    m_saved = 0;
    m_pending.reset();
}
