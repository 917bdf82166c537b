#pragma once

#include "ApplyDocumentEdit.h"

// How the pages and dialogs change LinkDefs.xml and ZelDefs.xml: they build an edit and hand it
// here, and get its result at once, to update their widgets. The result is always that of the
// edit applied to the documents the window reads; where those are a copy, an implementation may
// also pass the edit on to the process that owns the files.
class DocumentEditor
{
public:
    // When the edited document is written after the edit.
    enum class Save
    {
        WhenChanged,
        // Also when nothing changed: the grid's actions end with a save whatever they found,
        // so that a save that failed before is tried again at the operator's action.
        Always,
    };

    virtual ~DocumentEditor() = default;

    virtual EditResult apply(const DocumentEdit& edit, Save save = Save::WhenChanged) = 0;

protected:
    DocumentEditor() = default;
    DocumentEditor(const DocumentEditor&) = default;
    DocumentEditor& operator=(const DocumentEditor&) = default;
};
