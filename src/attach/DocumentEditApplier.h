#pragma once

#include <QCborValue>
#include <QString>

#include "AttachMessages.h"

#include <functional>

class DocumentOwner;

// How an edit that came over the channel fared on a document.
struct [[nodiscard]] EditApplied
{
    // Empty when the edit was carried out (or found nothing to change); else why not, for the
    // operator.
    QString refusal;

    bool ok() const { return refusal.isEmpty(); }
};

// Decodes an edit sent on the channel for the named document and carries it out through that
// document's owner's edit(), bound to the owners it edits. The service runs it on its documents
// and a window on its copies, so both end alike.
using DocumentEditApplier =
    std::function<EditApplied(AttachedDocument document, const QCborValue& edit)>;

// The program's edits (DocumentEditCbor) on these owners; nothing is saved here.
DocumentEditApplier documentEditApplier(DocumentOwner& zelDefs, DocumentOwner& linkDefs);
