#include "AlarmStatus.h"

#include "Documents.h"
#include "NodeKeyIndex.h"
#include "TimestampText.h"
#include "XmlNodeEdit.h"
#include "XmlParseError.h"
#include "XmlText.h"

#include <memory_resource>
#include <unordered_set>

namespace X = AlarmStatusXml;

namespace {

// A returned alarm is stamped just after its last handled change, so that its return counts
// as a change to send. An entry never handled has no Sent and takes the current time.
std::string returnTime(pugi::xml_node entry)
{
    if (const pugi::xml_attribute sent = entry.attribute(X::Sent))
        return TimestampText(ParseTimestampText(sent.value()) + secondsToDays(8));
    return TimestampText(UtcNow());
}

void markReturned(pugi::xml_node entry)
{
    if (attributeValue(entry, X::State) != X::Active)
        return;
    setNodeAttribute(entry, X::State, X::Returned);
    setNodeAttribute(entry, X::Start, returnTime(entry));
}

void markAllReturned(pugi::xml_node root)
{
    for (const pugi::xml_node entry : root.children(X::AlarmEntry))
        markReturned(entry);
}

// The entries the answer names; every other active one has returned. Held in a pool let go
// at once after the merge.
using Reported = std::pmr::unordered_set<pugi::xml_node_struct*>;

// The attributes a merge reads and writes, found in one walk over an entry's attributes: the
// first of each name, as attribute() finds it. A merge touches every entry at every poll.
struct MergedAttributes
{
    pugi::xml_attribute text;
    pugi::xml_attribute start;
    pugi::xml_attribute state;
};

MergedAttributes mergedAttributes(pugi::xml_node entry)
{
    MergedAttributes found;
    for (pugi::xml_attribute attr = entry.first_attribute(); attr; attr = attr.next_attribute()) {
        const std::string_view name = attr.name();
        pugi::xml_attribute* slot = name == X::Text    ? &found.text
                                    : name == X::Start ? &found.start
                                    : name == X::State ? &found.state
                                                       : nullptr;
        if (slot && !*slot)
            *slot = attr;
    }
    return found;
}

// Appends the attribute when the entry lacks it; a value that is already there is not
// written again.
void setMergedValue(pugi::xml_node entry, pugi::xml_attribute& attr, const char* name,
                    std::string_view value)
{
    if (!attr)
        attr = entry.append_attribute(name);
    else if (value == attr.value())
        return;
    attr.set_value(value.data(), value.size());
}

void updateEntry(pugi::xml_node entry, MergedAttributes& attributes, const ReportedAlarm& reported)
{
    setMergedValue(entry, attributes.text, X::Text, reported.text);
    if (reported.start && attributes.start.value() != *reported.start)
        setMergedValue(entry, attributes.start, X::Start, *reported.start);
    setMergedValue(entry, attributes.state, X::State, X::Active);
}

pugi::xml_node appendEntry(pugi::xml_node root, const ReportedAlarm& reported)
{
    const pugi::xml_node entry = root.append_child(X::AlarmEntry);
    setNodeAttribute(entry, X::Pcu, reported.pcu);
    setNodeAttribute(entry, X::Location, reported.location);
    setNodeAttribute(entry, X::Nr, reported.nr);
    setNodeAttribute(entry, X::Text, reported.text);
    setNodeAttribute(entry, X::Start, reported.start ? *reported.start : TimestampText(UtcNow()));
    setNodeAttribute(entry, X::State, X::Active);
    setNodeAttribute(entry, X::Sent, {});
    return entry;
}

// An entry is taken as returned and then as reported again, as the answer describes every
// active alarm anew. When the report carries a start and the entry its state and start, the
// first step leaves no trace, so it is skipped: it costs a time stamp per alarm and poll.
void mergeReported(pugi::xml_node root, NodeKeyIndex& entries, Reported& seen,
                   const ReportedAlarm& reported)
{
    if (const pugi::xml_node entry = entries.find({reported.pcu, reported.location, reported.nr})) {
        MergedAttributes attributes = mergedAttributes(entry);
        const bool overwritten = reported.start && attributes.start && attributes.state;
        if (seen.insert(entry.internal_object()).second && !overwritten) {
            markReturned(entry);
            attributes = mergedAttributes(entry);
        }
        updateEntry(entry, attributes, reported);
        return;
    }
    const pugi::xml_node added = appendEntry(root, reported);
    seen.insert(added.internal_object());
    entries.add(added);
}

} // namespace

namespace {

AttributeFilter alarmEntryKey(std::string_view pcu, std::string_view location, std::string_view nr)
{
    return {
        {X::Pcu, std::string(pcu)}, {X::Location, std::string(location)}, {X::Nr, std::string(nr)}};
}

AttributeFilter groupEntryKey(std::string_view zelAlarm)
{
    return {{X::ZelAlarm, std::string(zelAlarm)}};
}

} // namespace

pugi::xml_node findAlarmEntry(pugi::xml_node statusRoot, std::string_view pcu,
                              std::string_view location, std::string_view nr)
{
    return FindChildNode(statusRoot, X::AlarmEntry, alarmEntryKey(pcu, location, nr));
}

XmlConstNode findAlarmEntry(XmlConstNode statusRoot, std::string_view pcu,
                            std::string_view location, std::string_view nr)
{
    return FindChildNode(statusRoot, X::AlarmEntry, alarmEntryKey(pcu, location, nr));
}

pugi::xml_node findGroupEntry(pugi::xml_node statusRoot, std::string_view zelAlarm)
{
    return FindChildNode(statusRoot, X::GroupEntry, groupEntryKey(zelAlarm));
}

XmlConstNode findGroupEntry(XmlConstNode statusRoot, std::string_view zelAlarm)
{
    return FindChildNode(statusRoot, X::GroupEntry, groupEntryKey(zelAlarm));
}

bool MergeActiveAlarms(XmlDocument& status, std::string_view answer)
{
    DecodedXml decoded = decodeXmlBytes(answer);
    if (!decoded.ok())
        throw XmlParseError(decoded.error);
    return MergeActiveAlarms(status, ReadActiveAlarms(std::move(decoded.text)));
}

bool MergeActiveAlarms(XmlDocument& status, const ActiveAlarmsAnswer& answer)
{
    const pugi::xml_node root = status.dom().document_element();
    if (!answer.listed) {
        markAllReturned(root);
        return false;
    }
    NodeKeyIndex entries(root, X::AlarmEntry, {X::Pcu, X::Location, X::Nr});
    std::pmr::monotonic_buffer_resource memory;
    Reported seen(&memory);
    seen.reserve(answer.alarms.size());
    for (const ReportedAlarm& reported : answer.alarms)
        mergeReported(root, entries, seen, reported);
    for (const pugi::xml_node entry : root.children(X::AlarmEntry)) {
        if (!seen.contains(entry.internal_object()))
            markReturned(entry);
    }
    return true;
}

int PurgeReturnedAlarms(XmlDocument& status)
{
    pugi::xml_node root = status.dom().document_element();
    if (std::string_view(root.name()) != kAlarmStatusRoot)
        return 0;
    int removed = 0;
    pugi::xml_node entry = root.first_child();
    while (entry) {
        const pugi::xml_node next = entry.next_sibling();
        if (attributeValue(entry, X::State) == X::Returned) {
            root.remove_child(entry);
            ++removed;
        }
        entry = next;
    }
    return removed;
}
