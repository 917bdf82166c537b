#pragma once

#include "DocumentEditor.h"

class DocumentOwner;

// The editor of the process that owns the documents: each edit runs through its document's
// owner (marked, told as a change) and is saved there; a failed save is logged and shown by the
// owner. Nothing changes while the edited document is not open.
class LocalDocumentEditor : public DocumentEditor
{
public:
    // Either owner may be missing; the edits of its document then change nothing.
    LocalDocumentEditor(DocumentOwner* zelDefs, DocumentOwner* linkDefs)
        : m_zelDefs(zelDefs), m_linkDefs(linkDefs)
    {
    }

    EditResult apply(const DocumentEdit& edit, Save save = Save::WhenChanged) override;

private:
    DocumentOwner* m_zelDefs;
    DocumentOwner* m_linkDefs;
};
