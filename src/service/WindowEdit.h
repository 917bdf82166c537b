#pragma once

#include "attach/AttachMessages.h"
#include "attach/DocumentEditApplier.h"

#include <functional>
#include <optional>

class DocumentOwner;

// What became of a window's edit.
struct WindowEditResult
{
    // The answer for the window that asked.
    ChannelMessage answer;
    // The edit changed the document: pass it on to the other windows at this version.
    std::optional<DocumentEditMessage> passOn;
};

// Carries out a window's edit on the service's document, but only when the window saw the
// version the document has now: an edit made on an older view would silently undo what changed
// meanwhile. currentVersion() is read again after the edit, since the owner's change signal
// moves it. A changed document is saved at once; a failed save is retried by the owner.
WindowEditResult applyWindowEdit(DocumentOwner& owner, const DocumentEditMessage& edit,
                                 const std::function<quint64()>& currentVersion,
                                 const DocumentEditApplier& apply);

// The refusal of an edit made on an older version of the document.
QString staleEditText(AttachedDocument document);
