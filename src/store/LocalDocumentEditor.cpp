/*
 * Sends each edit to the owner of the document it edits, runs it inside that owner's edit, and
 * then saves it there.
 */
#include "LocalDocumentEditor.h"

#include "DocumentOwner.h"

EditResult LocalDocumentEditor::apply(const DocumentEdit& edit, Save save)
{
    DocumentOwner* owner = editedDocument(edit) == EditedDocument::ZelDefs ? m_zelDefs : m_linkDefs;
    EditResult result;
    if (!owner)
        return result;
    const XmlDocument* zelDefs = m_zelDefs ? m_zelDefs->document() : nullptr;
    owner->edit([&](XmlDocument& document) {
        result = applyDocumentEdit(document, zelDefs, edit);
        // The lambda returns the edit's changed flag to the owner's edit.
        return result.changed;
    });
    // Save::Always saves an unchanged document too; a missing owner has already returned before
    // this point.
    if (result.changed || save == Save::Always)
        (void)owner->save(); // a failure is logged and shown by the owner
    return result;
}
