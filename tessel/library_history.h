// The edits made to a library since it was opened, for undo and redo, and
// whether the library still equals the file it was last saved to. An edit is
// recorded as the slots it touched, each as it was before and after, so that
// undoing a delete puts the moved last picture back at the end as well.
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <vector>

#include "tessel/picture_library.h"

struct LibraryEdit {
    struct Slot {
        size_t index = 0;
        std::optional<PictureEntry> before; // none: the slot did not exist
        std::optional<PictureEntry> after;
    };
    size_t old_count = 0;
    size_t new_count = 0;
    std::vector<Slot> changed; // the slots the edit touched
};

class LibraryHistory {
public:
    // Before an edit: the slots it may change, as they are now. Slots the edit
    // appends need not be named.
    void begin(const PictureLibrary& library, std::initializer_list<size_t> indexes);
    // After the edit: records it, unless it left the library as it was.
    void end(const PictureLibrary& library);

    bool can_undo() const { return m_done > 0; }
    bool can_redo() const { return m_done < m_edits.size(); }
    // Takes the library one edit back or forward; gives that edit (to redraw
    // its slots), or nothing when there is none.
    const LibraryEdit* undo(PictureLibrary& library);
    const LibraryEdit* redo(PictureLibrary& library);

    // A library just opened, or started anew: no edits, nothing unsaved.
    void clear();
    void mark_saved() { m_saved = m_done; }
    bool modified() const { return m_saved != m_done; }

private:
    std::vector<LibraryEdit> m_edits;
    size_t m_done = 0;                 // edits in effect; the rest can be redone
    std::optional<size_t> m_saved = 0; // m_done when saved; none when unreachable
    std::optional<LibraryEdit> m_pending;
};
