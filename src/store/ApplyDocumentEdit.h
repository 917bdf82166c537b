#pragma once

#include "DocumentEdit.h"

#include <optional>
#include <vector>

class XmlDocument;

// What applying an edit did, known at once from the document it was applied to.
struct EditResult
{
    // Whether the content changed (for the catalogue's edits: the outcome is Done).
    bool changed = false;
    // The positions in the edit's list (links, exceptions, keys) whose element changed.
    std::vector<int> changedEntries;
    // The outcome of an edit of the catalogue; nothing for the link edits.
    std::optional<ZelEditOutcome> zelOutcome;

    bool operator==(const EditResult&) const = default;
};

// Applies edit to target, the document editedDocument(edit) names, with the store's editing
// functions. zelDefs is the catalogue the link clean-ups check the references against; without
// it they change nothing. Deterministic: the same edit on the same documents gives the same
// content and result wherever it runs. Nothing is saved.
EditResult applyDocumentEdit(XmlDocument& target, const XmlDocument* zelDefs,
                             const DocumentEdit& edit);
