/*
 * Builds the function that decodes an edit sent on the channel and carries it out on the ZelDefs
 * or LinkDefs owner, turning each failure into a text for the operator. The lambda holds
 * references to both owners, so they must outlive it. An unreadable edit, an edit for the other
 * document, a closed document and a ZEL outcome other than Done each give a refusal. Any other
 * result, whether or not it changed the document, counts as carried out.
 */
#include "DocumentEditApplier.h"

#include "core/Language.h"

#include "store/ApplyDocumentEdit.h"
#include "store/DocumentEditCbor.h"
#include "store/DocumentOwner.h"

using namespace Qt::StringLiterals;

namespace {

QString outcomeRefusal(ZelEditOutcome outcome)
{
    // Every outcome other than Duplicate gets the text for an item no longer present.
    return outcome == ZelEditOutcome::Duplicate
               ? LangText(141, u"Another item of that level has this code already; nothing was "
                               u"changed."_s)
               : LangText(142, u"The item is no longer in the ZEL alarm definitions; nothing was "
                               u"changed."_s);
}

EditApplied apply(DocumentOwner& owner, const XmlDocument* catalogue, const DocumentEdit& edit)
{
    // A closed owner is refused before any edit is tried.
    if (!owner.document())
        return {LangText(143, u"%1 is not open; nothing was changed."_s).arg(owner.fileName())};
    EditResult result;
    owner.edit([&](XmlDocument& document) {
        result = applyDocumentEdit(document, catalogue, edit);
        return result.changed;
    });
    // An edit with no ZEL outcome, as for LinkDefs, counts as carried out.
    if (result.zelOutcome && *result.zelOutcome != ZelEditOutcome::Done)
        return {outcomeRefusal(*result.zelOutcome)};
    return {};
}

} // namespace

DocumentEditApplier documentEditApplier(DocumentOwner& zelDefs, DocumentOwner& linkDefs)
{
    return
        [&zelDefs, &linkDefs](AttachedDocument document, const QCborValue& value) -> EditApplied {
            const DocumentEditCbor::Decoded decoded = DocumentEditCbor::fromCbor(value);
            if (const auto* error = std::get_if<DocumentEditError>(&decoded))
                return {LangText(144, u"The edit could not be read (%1); nothing was changed."_s)
                            .arg(error->text())};
            const DocumentEdit& edit = std::get<DocumentEdit>(decoded);
            const bool ofZelDefs = editedDocument(edit) == EditedDocument::ZelDefs;
            // The edit's own target must match the document it was sent for; a ZelDefs edit sent
            // as a LinkDefs edit is refused.
            if (ofZelDefs != (document == AttachedDocument::ZelDefs))
                return {LangText(145, u"The edit does not change %1; nothing was changed."_s)
                            .arg(attachedDocumentName(document))};
            // The ZelDefs document is passed to applyDocumentEdit for either document, and may be
            // null when ZelDefs is not open.
            return apply(ofZelDefs ? zelDefs : linkDefs, zelDefs.document(), edit);
        };
}
