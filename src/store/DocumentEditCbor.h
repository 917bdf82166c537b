#pragma once

#include "DocumentEdit.h"

#include <QByteArrayView>
#include <QCborMap>
#include <QCborValue>
#include <QString>

#include <variant>

// Why a CBOR item is not an edit. field names the first field found wrong, as a path from the
// item ("links[1].key.pcu"); empty when the item itself is wrong.
struct DocumentEditError
{
    enum Reason
    {
        BadCbor,      // the bytes are not one whole CBOR item
        NotAMap,      // the item, or a field that must be a map, is something else
        UnknownKind,  // a kind of edit (or of link key) this program does not know
        MissingField, // a field every edit of its kind has is not there
        WrongType,    // a field of another type (text for a number, bytes for text, ...)
        OutOfRange,   // a number the field cannot hold
    };
    Reason reason = BadCbor;
    QString field;

    // The reason in words, for the log and the refusal.
    QString text() const;

    bool operator==(const DocumentEditError&) const = default;
};

// The one encoding of an edit on the channel: a CBOR map whose "kind" names the edit and whose
// other fields carry its values; every field is written, an absent optional one is left out.
// Decoding gives either the whole edit or an error, never a part of an edit: a field that is
// missing, of the wrong type or out of range anywhere in it refuses all of it. Fields the
// decoder does not know are passed over.
namespace DocumentEditCbor {

QCborMap toCbor(const DocumentEdit& edit);

using Decoded = std::variant<DocumentEdit, DocumentEditError>;
Decoded fromCbor(const QCborValue& value);
// The bytes must be exactly one CBOR item. (Not an overload: a QByteArray would also pass as a
// CBOR byte string.)
Decoded fromCborBytes(QByteArrayView bytes);

} // namespace DocumentEditCbor
