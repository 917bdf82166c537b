/*
 * Carries out one window's edit on a document. The edit is refused when its base version differs
 * from the current one, or when no applier exists. When the applier leaves the version as it was,
 * the edit is answered but not passed on. Otherwise the document is saved and the edit is returned
 * to pass on, labelled from the old version to the new.
 */
#include "WindowEdit.h"

#include "core/Language.h"

#include "store/DocumentOwner.h"

using namespace Qt::StringLiterals;

QString staleEditText(AttachedDocument document)
{
    return document == AttachedDocument::LinkDefs
               ? LangText(139, u"The links were changed meanwhile; your change was not applied."_s)
               : LangText(140, u"The ZEL alarm definitions were changed meanwhile; your change "
                               u"was not applied."_s);
}

namespace {

ChannelMessage editAnswer(quint64 version, bool saved)
{
    QCborMap body;
    body.insert(kAttachFieldVersion, qint64(version));
    body.insert(kAttachFieldSaved, saved);
    return ChannelMessage::make(kAttachEdit, body);
}

} // namespace

WindowEditResult applyWindowEdit(DocumentOwner& owner, const DocumentEditMessage& edit,
                                 const std::function<quint64()>& currentVersion,
                                 const DocumentEditApplier& apply)
{
    const quint64 before = currentVersion();
    if (edit.baseVersion != before)
        return {errorAnswer(staleEditText(edit.document)), std::nullopt};
    if (!apply)
        return {errorAnswer(LangText(146, u"This service cannot carry out edits."_s)),
                std::nullopt};
    if (const EditApplied applied = apply(edit.document, edit.edit); !applied.ok())
        return {errorAnswer(applied.refusal), std::nullopt};
    const quint64 after = currentVersion();
    // The version moves only through the owner's change signal, so an equal version means nothing
    // changed; the answer then says whether the file already holds the document.
    if (after == before)
        return {editAnswer(after, !owner.isDirty()), std::nullopt};
    // The owner logs a failed save and tries again on its back-off.
    const bool saved = owner.save().ok();
    return {editAnswer(after, saved), DocumentEditMessage{edit.document, before, after, edit.edit}};
}
