#pragma once

#include <QCborValue>
#include <QString>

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

// Decodes an edit sent on the channel and carries it out through the owner's edit(). The
// service runs it on its documents and a window on its replica, so both end alike.
using DocumentEditApplier =
    std::function<EditApplied(DocumentOwner& owner, const QCborValue& edit)>;
