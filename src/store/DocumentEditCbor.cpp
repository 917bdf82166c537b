/*
 * Turns a DocumentEdit into a CBOR map and back. Encoding writes "kind" from the variant's index
 * and then copies in the fields the Encoder builds for that alternative. Decoding reads "kind",
 * looks it up in the same name table and dispatches through readKind to the read overload of that
 * alternative. Every decoding step reads through a FieldReader that shares one optional error, so
 * the first failure wins, later reads give empty values, and fromCbor returns either the whole
 * edit or that error. fromCborBytes adds the check that the bytes hold exactly one item.
 */
#include "DocumentEditCbor.h"

#include <QCborArray>
#include <QCborStreamReader>

#include <array>
#include <limits>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// The names below, the kinds in the order of DocumentEdit's alternatives, are part of the wire
// format: changing one breaks every peer of another version.
constexpr std::array<std::string_view, std::variant_size_v<DocumentEdit>> kKindNames = {
    "assignLinks",        "assignGeneralExceptions",
    "removeLinks",        "clearLinksOf",
    "clearDanglingLinks", "renumberZelLinks",
    "addZelLocation",     "addZelAlarm",
    "editZelItem",        "deleteZelItem"};
// Encoding indexes this array by LinkKey::Kind, and decoding casts the position back to a kind, so
// each name's position must equal the value of the kind it names.
constexpr std::array<std::string_view, 3> kLinkKeyKinds = {"location", "locationException",
                                                           "generalException"};

// A string_view need not end in a zero, so the length is passed explicitly instead of relying on a
// terminator.
QString fromView(std::string_view text)
{
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

QString fromStd(const std::string& text)
{
    return QString::fromStdString(text);
}

// ---- encoding ----

QCborMap linkKeyMap(const LinkKey& key)
{
    // All four fields are written for every kind, the unused ones as empty texts, because
    // readLinkKey requires all four and refuses a key that lacks one.
    return QCborMap{{u"kind"_s, fromView(kLinkKeyKinds[std::size_t(key.kind)])},
                    {u"pcu"_s, fromStd(key.pcu)},
                    {u"text"_s, fromStd(key.text)},
                    {u"nr"_s, fromStd(key.nr)}};
}

// The two invalid codes are written only when present; readItemKey reads them with optionalText,
// so an absent code decodes back to nullopt and a present one to its text.
QCborMap itemKeyMap(const ZelItemKey& key)
{
    QCborMap map{{u"location"_s, qint64(key.location)}, {u"alarm"_s, qint64(key.alarm)}};
    if (key.invalidLocationCode)
        map.insert(u"invalidLocationCode"_s, fromStd(*key.invalidLocationCode));
    if (key.invalidAlarmCode)
        map.insert(u"invalidAlarmCode"_s, fromStd(*key.invalidAlarmCode));
    return map;
}

// code goes out as a 64-bit integer, groupDelay and repeat as plain integers; on the way back
// groupDelay and repeat must fit in int, or the edit is refused as OutOfRange.
QCborMap itemDataMap(const ZelItemData& data)
{
    return QCborMap{{u"code"_s, qint64(data.code)},
                    {u"name"_s, fromStd(data.name)},
                    {u"groupDelay"_s, data.groupDelay},
                    {u"repeat"_s, data.repeat}};
}

// The fields of each kind besides "kind".
struct Encoder
{
    QCborMap operator()(const Edit::AssignLinks& edit) const
    {
        // Each entry becomes a map with its key nested inside, so a decoding error names a field
        // as, for example, links[i].key.pcu.
        QCborArray links;
        for (const Edit::LinkAssignmentEntry& entry : edit.links)
            links.append(QCborMap{{u"key"_s, linkKeyMap(entry.key)},
                                  {u"zelAlarm"_s, fromStd(entry.zelAlarm)},
                                  {u"zelGroup"_s, fromStd(entry.zelGroup)},
                                  {u"exceptText"_s, fromStd(entry.exceptText)}});
        return QCborMap{{u"links"_s, links}};
    }
    QCborMap operator()(const Edit::AssignGeneralExceptions& edit) const
    {
        QCborArray exceptions;
        for (const Edit::GeneralExceptionEntry& entry : edit.exceptions)
            exceptions.append(QCborMap{{u"nr"_s, fromStd(entry.nr)},
                                       {u"text"_s, fromStd(entry.text)},
                                       {u"zelAlarm"_s, fromStd(entry.zelAlarm)},
                                       {u"zelGroup"_s, fromStd(entry.zelGroup)}});
        return QCborMap{{u"exceptions"_s, exceptions}};
    }
    QCborMap operator()(const Edit::RemoveLinks& edit) const
    {
        QCborArray keys;
        for (const LinkKey& key : edit.keys)
            keys.append(linkKeyMap(key));
        return QCborMap{{u"keys"_s, keys}};
    }
    QCborMap operator()(const Edit::ClearLinksOf& edit) const
    {
        return QCborMap{{u"deleted"_s, itemKeyMap(edit.deleted)}};
    }
    // Returns an empty map, so the encoded edit is only {"kind": "clearDanglingLinks"}, and its
    // read overload reads nothing more.
    QCborMap operator()(const Edit::ClearDanglingLinks&) const { return {}; }
    QCborMap operator()(const Edit::RenumberZelLinks& edit) const
    {
        return QCborMap{{u"from"_s, itemKeyMap(edit.from)}, {u"to"_s, itemKeyMap(edit.to)}};
    }
    QCborMap operator()(const Edit::AddZelLocation& edit) const
    {
        return QCborMap{{u"data"_s, itemDataMap(edit.data)}};
    }
    QCborMap operator()(const Edit::AddZelAlarm& edit) const
    {
        return QCborMap{{u"location"_s, itemKeyMap(edit.location)},
                        {u"data"_s, itemDataMap(edit.data)}};
    }
    QCborMap operator()(const Edit::EditZelItem& edit) const
    {
        return QCborMap{{u"key"_s, itemKeyMap(edit.key)}, {u"data"_s, itemDataMap(edit.data)}};
    }
    QCborMap operator()(const Edit::DeleteZelItem& edit) const
    {
        return QCborMap{{u"key"_s, itemKeyMap(edit.key)}};
    }
};

// ---- decoding ----

// Reads the fields of one map. The first failure anywhere is kept in the shared error and
// every read after it gives an empty value, so that a decoder reads on without checking each
// field and the caller refuses the whole edit at the end.
class FieldReader
{
public:
    // A value that is not a map fails with NotAMap at this reader's path and leaves m_map empty;
    // since the error is then set, no later read adds another.
    FieldReader(const QCborValue& value, QString path, std::optional<DocumentEditError>& error)
        : m_path(std::move(path)), m_error(error)
    {
        if (value.isMap())
            m_map = value.toMap();
        else
            fail(DocumentEditError::NotAMap, m_path);
    }

    bool failed() const { return m_error.has_value(); }
    // Builds the dotted path of a field: an empty path (the top level) gives the name alone, while
    // "links[1]" and "key" give "links[1].key".
    QString pathOf(QLatin1StringView name) const
    {
        return m_path.isEmpty() ? QString(name) : m_path + u'.' + name;
    }

    // After any failure, here or in another reader sharing the error, the lookup is skipped and an
    // undefined value is returned without a new error. A name the map lacks also yields undefined,
    // which is reported as MissingField.
    QCborValue field(QLatin1StringView name)
    {
        const QCborValue value = failed() ? QCborValue() : m_map.value(name);
        if (!failed() && value.isUndefined())
            fail(DocumentEditError::MissingField, pathOf(name));
        return value;
    }

    // Only CBOR text strings pass; a byte string or a number fails as WrongType. Every failure
    // returns an empty string, which callers store without checking.
    std::string text(QLatin1StringView name)
    {
        const QCborValue value = field(name);
        if (failed())
            return {};
        if (!value.isString()) {
            fail(DocumentEditError::WrongType, pathOf(name));
            return {};
        }
        return value.toString().toStdString();
    }

    // An absent field gives nullopt without failing, but a present one must still be text, so a
    // number there refuses the edit.
    std::optional<std::string> optionalText(QLatin1StringView name)
    {
        if (failed() || !m_map.contains(name))
            return std::nullopt;
        return text(name);
    }

    // The value must be a CBOR integer within [min, max]. For example, repeat sent as 1.0 fails as
    // WrongType, and 2147483648 read through intValue fails as OutOfRange. Every failure returns
    // 0.
    qint64 integer(QLatin1StringView name, qint64 min = std::numeric_limits<qint64>::min(),
                   qint64 max = std::numeric_limits<qint64>::max())
    {
        const QCborValue value = field(name);
        if (failed())
            return 0;
        if (!value.isInteger()) {
            fail(DocumentEditError::WrongType, pathOf(name));
            return 0;
        }
        const qint64 number = value.toInteger();
        if (number < min || number > max) {
            fail(DocumentEditError::OutOfRange, pathOf(name));
            return 0;
        }
        return number;
    }

    // The value is narrowed to int only after the range check, so the cast never truncates.
    int intValue(QLatin1StringView name)
    {
        return int(integer(name, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    }

    QCborArray array(QLatin1StringView name)
    {
        const QCborValue value = field(name);
        if (failed())
            return {};
        if (!value.isArray()) {
            fail(DocumentEditError::WrongType, pathOf(name));
            return {};
        }
        return value.toArray();
    }

    // Only the first failure is kept; a later call with another reason or field leaves the stored
    // error as it is.
    void fail(DocumentEditError::Reason reason, const QString& field)
    {
        if (!m_error)
            m_error = DocumentEditError{reason, field};
    }

private:
    // Stays empty when the value was not a map.
    QCborMap m_map;
    QString m_path;
    // A reference to the caller's optional, shared with every reader made during the same decode,
    // so that optional must outlive the reader.
    std::optional<DocumentEditError>& m_error;
};

// A linear search that gives the position of name in names, or nullopt for a name that is not
// listed.
template <std::size_t Size>
std::optional<std::size_t> indexOfName(const std::array<std::string_view, Size>& names,
                                       const std::string& name)
{
    for (std::size_t at = 0; at < Size; ++at) {
        if (names[at] == name)
            return at;
    }
    return std::nullopt;
}

using Error = std::optional<DocumentEditError>;

// The kind is read first and checked against kLinkKeyKinds; an unknown name fails as UnknownKind
// at path.kind and leaves key.kind at its default. The texts read after a failure come back empty,
// and the key is returned either way for the caller to discard.
LinkKey readLinkKey(const QCborValue& value, const QString& path, Error& error)
{
    FieldReader reader(value, path, error);
    LinkKey key;
    const std::string kind = reader.text("kind"_L1);
    if (!reader.failed()) {
        const std::optional<std::size_t> at = indexOfName(kLinkKeyKinds, kind);
        if (at)
            key.kind = LinkKey::Kind(*at);
        else
            reader.fail(DocumentEditError::UnknownKind, reader.pathOf("kind"_L1));
    }
    key.pcu = reader.text("pcu"_L1);
    key.text = reader.text("text"_L1);
    key.nr = reader.text("nr"_L1);
    return key;
}

// parent.field fails with MissingField when name is absent. The nested reader then sees an
// undefined value, but its NotAMap is dropped because the error is already set, so the reported
// reason stays the missing field.
ZelItemKey readItemKey(FieldReader& parent, QLatin1StringView name, Error& error)
{
    FieldReader reader(parent.field(name), parent.pathOf(name), error);
    ZelItemKey key;
    key.location = reader.integer("location"_L1);
    key.alarm = reader.integer("alarm"_L1);
    key.invalidLocationCode = reader.optionalText("invalidLocationCode"_L1);
    key.invalidAlarmCode = reader.optionalText("invalidAlarmCode"_L1);
    return key;
}

// Reads a nested map at the parent's path, as readItemKey does; code accepts any 64-bit integer,
// while groupDelay and repeat are bounded to int.
ZelItemData readItemData(FieldReader& parent, QLatin1StringView name, Error& error)
{
    FieldReader reader(parent.field(name), parent.pathOf(name), error);
    ZelItemData data;
    data.code = reader.integer("code"_L1);
    data.name = reader.text("name"_L1);
    data.groupDelay = reader.intValue("groupDelay"_L1);
    data.repeat = reader.intValue("repeat"_L1);
    return data;
}

// Each element of the array field name, read by readOne(value, path, error).
template <typename Value, typename ReadOne>
std::vector<Value> readList(FieldReader& reader, QLatin1StringView name, Error& error,
                            ReadOne&& readOne)
{
    // A missing or non-array field has already failed and yields an empty array, so the loop does
    // not run.
    const QCborArray array = reader.array(name);
    std::vector<Value> values;
    // Stops at the first element that fails, so the error names that element, such as keys[2].pcu,
    // and no later element is read.
    for (qsizetype at = 0; at < array.size() && !error; ++at)
        values.push_back(readOne(array.at(at), reader.pathOf(name) + u"[%1]"_s.arg(at), error));
    return values;
}

Edit::LinkAssignmentEntry readAssignment(const QCborValue& value, const QString& path, Error& error)
{
    FieldReader reader(value, path, error);
    Edit::LinkAssignmentEntry entry;
    // The key is a nested map read at path.key, using the same shared error as this entry's own
    // fields.
    entry.key = readLinkKey(reader.field("key"_L1), reader.pathOf("key"_L1), error);
    entry.zelAlarm = reader.text("zelAlarm"_L1);
    entry.zelGroup = reader.text("zelGroup"_L1);
    entry.exceptText = reader.text("exceptText"_L1);
    return entry;
}

Edit::GeneralExceptionEntry readGeneralException(const QCborValue& value, const QString& path,
                                                 Error& error)
{
    FieldReader reader(value, path, error);
    Edit::GeneralExceptionEntry entry;
    entry.nr = reader.text("nr"_L1);
    entry.text = reader.text("text"_L1);
    entry.zelAlarm = reader.text("zelAlarm"_L1);
    entry.zelGroup = reader.text("zelGroup"_L1);
    return entry;
}

// The fields of each kind besides "kind", one overload per kind. Fields are read in braces,
// in the order written, so that the first field found wrong is the one told.
Edit::AssignLinks read(std::type_identity<Edit::AssignLinks>, FieldReader& reader, Error& error)
{
    return {readList<Edit::LinkAssignmentEntry>(reader, "links"_L1, error, readAssignment)};
}
Edit::AssignGeneralExceptions read(std::type_identity<Edit::AssignGeneralExceptions>,
                                   FieldReader& reader, Error& error)
{
    return {readList<Edit::GeneralExceptionEntry>(reader, "exceptions"_L1, error,
                                                  readGeneralException)};
}
Edit::RemoveLinks read(std::type_identity<Edit::RemoveLinks>, FieldReader& reader, Error& error)
{
    return {readList<LinkKey>(reader, "keys"_L1, error, readLinkKey)};
}
Edit::ClearLinksOf read(std::type_identity<Edit::ClearLinksOf>, FieldReader& reader, Error& error)
{
    return {readItemKey(reader, "deleted"_L1, error)};
}
Edit::ClearDanglingLinks read(std::type_identity<Edit::ClearDanglingLinks>, FieldReader&, Error&)
{
    return {};
}
Edit::RenumberZelLinks read(std::type_identity<Edit::RenumberZelLinks>, FieldReader& reader,
                            Error& error)
{
    return {readItemKey(reader, "from"_L1, error), readItemKey(reader, "to"_L1, error)};
}
Edit::AddZelLocation read(std::type_identity<Edit::AddZelLocation>, FieldReader& reader,
                          Error& error)
{
    return {readItemData(reader, "data"_L1, error)};
}
Edit::AddZelAlarm read(std::type_identity<Edit::AddZelAlarm>, FieldReader& reader, Error& error)
{
    return {readItemKey(reader, "location"_L1, error), readItemData(reader, "data"_L1, error)};
}
Edit::EditZelItem read(std::type_identity<Edit::EditZelItem>, FieldReader& reader, Error& error)
{
    return {readItemKey(reader, "key"_L1, error), readItemData(reader, "data"_L1, error)};
}
Edit::DeleteZelItem read(std::type_identity<Edit::DeleteZelItem>, FieldReader& reader, Error& error)
{
    return {readItemKey(reader, "key"_L1, error)};
}

// The edit of the alternative kind of DocumentEdit.
template <std::size_t... Kinds>
DocumentEdit readKind(std::size_t kind, FieldReader& reader, Error& error,
                      std::index_sequence<Kinds...>)
{
    using Read = DocumentEdit (*)(FieldReader&, Error&);
    // One function pointer per alternative, built once from captureless lambdas. Entry i calls the
    // read overload chosen by the type of alternative i, so the table's order matches both the
    // variant's order and kKindNames.
    static constexpr std::array<Read, sizeof...(Kinds)> table = {
        [](FieldReader& fields, Error& failure) -> DocumentEdit {
            return read(std::type_identity<std::variant_alternative_t<Kinds, DocumentEdit>>{},
                        fields, failure);
        }...};
    // kind comes from indexOfName over kKindNames, whose size is the number of alternatives, so it
    // is always a valid index here.
    return table[kind](reader, error);
}

} // namespace

QString DocumentEditError::text() const
{
    QString reasonText;
    switch (reason) {
    case BadCbor:
        reasonText = u"the edit is not one CBOR item"_s;
        break;
    case NotAMap:
        reasonText = u"not a map"_s;
        break;
    case UnknownKind:
        reasonText = u"unknown kind"_s;
        break;
    case MissingField:
        reasonText = u"missing field"_s;
        break;
    case WrongType:
        reasonText = u"wrong type"_s;
        break;
    case OutOfRange:
        reasonText = u"number out of range"_s;
        break;
    }
    // Gives the reason alone when field is empty, otherwise something like "missing field:
    // links[0].zelGroup"; BadCbor and a top-level NotAMap carry no field.
    return field.isEmpty() ? reasonText : reasonText + u": "_s + field;
}

namespace DocumentEditCbor {

QCborMap toCbor(const DocumentEdit& edit)
{
    // The kind comes first, so that a reader of a dump sees what the fields are for.
    QCborMap map{{u"kind"_s, fromView(kKindNames[edit.index()])}};
    // The Encoder never writes "kind", so copying its fields cannot overwrite the name inserted
    // above.
    const QCborMap fields = std::visit(Encoder{}, edit);
    for (auto field = fields.constBegin(); field != fields.constEnd(); ++field)
        map.insert(field.key(), field.value());
    return map;
}

Decoded fromCbor(const QCborValue& value)
{
    Error error;
    // The top-level reader has an empty path, so its fields are named plainly, such as kind or
    // links.
    FieldReader reader(value, QString(), error);
    const std::string kindName = reader.text("kind"_L1);
    std::optional<std::size_t> kind;
    // kind is looked up only when it was read as text; an unknown name fails with the field
    // "kind".
    if (!error) {
        kind = indexOfName(kKindNames, kindName);
        if (!kind)
            reader.fail(DocumentEditError::UnknownKind, u"kind"_s);
    }
    // Returning here keeps *kind from being read when it was never set.
    if (error)
        return *error;
    DocumentEdit edit = readKind(*kind, reader, error,
                                 std::make_index_sequence<std::variant_size_v<DocumentEdit>>{});
    // Any failure in the fields refuses the edit, even though readKind returned a partly filled
    // one.
    if (error)
        return *error;
    return edit;
}

Decoded fromCborBytes(QByteArrayView bytes)
{
    // fromCbor reads one item starting at the beginning of the bytes.
    QCborStreamReader stream(bytes.data(), bytes.size());
    const QCborValue value = QCborValue::fromCbor(stream);
    // A stream error, an invalid value or bytes left over after the item all give BadCbor; two
    // items sent back to back are refused this way.
    if (stream.lastError() != QCborError::NoError || value.isInvalid() ||
        stream.currentOffset() != bytes.size())
        return DocumentEditError{DocumentEditError::BadCbor, {}};
    return fromCbor(value);
}

} // namespace DocumentEditCbor
