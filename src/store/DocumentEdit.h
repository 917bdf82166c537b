#pragma once

#include "LinkDefs.h"
#include "ZelCatalogue.h"

#include <string>
#include <variant>
#include <vector>

// The operator's edits of LinkDefs.xml and ZelDefs.xml as values: each says what to change,
// never how a page found it, so that it can be carried to the process that owns the documents
// and applied there exactly as here (applyDocumentEdit, DocumentEditCbor).
namespace Edit {

// The element of key gets both halves of its assignment as given (the stored texts, empty for
// none); a non-empty exceptText is set on an exception, which is appended when missing.
struct LinkAssignmentEntry
{
    LinkKey key;
    std::string zelAlarm;
    std::string zelGroup;
    std::string exceptText;

    bool operator==(const LinkAssignmentEntry&) const = default;
};
struct AssignLinks
{
    std::vector<LinkAssignmentEntry> links;

    bool operator==(const AssignLinks&) const = default;
};

// Creates or updates the general exception of alarm type nr with this text and assignment.
struct GeneralExceptionEntry
{
    std::string nr;
    std::string text;
    std::string zelAlarm;
    std::string zelGroup;

    bool operator==(const GeneralExceptionEntry&) const = default;
};
struct AssignGeneralExceptions
{
    std::vector<GeneralExceptionEntry> exceptions;

    bool operator==(const AssignGeneralExceptions&) const = default;
};

// Removes the element of each key as removeLinkAt does, in order.
struct RemoveLinks
{
    std::vector<LinkKey> keys;

    bool operator==(const RemoveLinks&) const = default;
};

// Empties the references to a catalogue item that left the catalogue (clearLinksOf).
struct ClearLinksOf
{
    ZelItemKey deleted;

    bool operator==(const ClearLinksOf&) const = default;
};

// Empties every reference that names nothing in the catalogue (clearDanglingLinks).
struct ClearDanglingLinks
{
    bool operator==(const ClearDanglingLinks&) const = default;
};

// Every reference to a renumbered catalogue item follows it (renumberZelLinks).
struct RenumberZelLinks
{
    ZelItemKey from;
    ZelItemKey to;

    bool operator==(const RenumberZelLinks&) const = default;
};

struct AddZelLocation
{
    ZelItemData data;

    bool operator==(const AddZelLocation&) const = default;
};

struct AddZelAlarm
{
    ZelItemKey location;
    ZelItemData data;

    bool operator==(const AddZelAlarm&) const = default;
};

struct EditZelItem
{
    ZelItemKey key;
    ZelItemData data;

    bool operator==(const EditZelItem&) const = default;
};

struct DeleteZelItem
{
    ZelItemKey key;

    bool operator==(const DeleteZelItem&) const = default;
};

} // namespace Edit

using DocumentEdit =
    std::variant<Edit::AssignLinks, Edit::AssignGeneralExceptions, Edit::RemoveLinks,
                 Edit::ClearLinksOf, Edit::ClearDanglingLinks, Edit::RenumberZelLinks,
                 Edit::AddZelLocation, Edit::AddZelAlarm, Edit::EditZelItem, Edit::DeleteZelItem>;

// The document an edit changes.
enum class EditedDocument
{
    LinkDefs,
    ZelDefs,
};
EditedDocument editedDocument(const DocumentEdit& edit);
