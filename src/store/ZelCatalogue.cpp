/*
 * Reads and edits the Location and Alarm elements of the catalogue by their codes. Every read,
 * edit and delete of one item starts at findItem. findItem finds the location either by number
 * through findZelLocation or by its raw Code text, then finds the alarm inside that location in
 * the same way. The list reads go through forEachCoded, which keeps the first element for each
 * number and the first element for each unreadable Code text, in document order. Edits check for a
 * sibling of the same level with the same code before writing.
 */
#include "ZelCatalogue.h"

#include "Documents.h"
#include "XmlNodeEdit.h"
#include "ZelCode.h"
#include "ZelDefs.h"

#include <set>

namespace X = ZelDefsXml;

namespace {

template <typename Node> std::optional<long long> codeOf(Node node)
{
    // Nothing when zelCodeValue reads no number from the Code text. Every caller treats that as an
    // invalid code and falls back to the raw text.
    return zelCodeValue(attributeValue(node, X::Code));
}

// Visits the first child of each code, and the first of each Code text that is no number
// (with code 0 and that text).
template <typename Visit> void forEachCoded(XmlConstNode parent, const char* name, Visit visit)
{
    // Two separate sets: numbered elements are deduplicated by value, invalid ones by their exact
    // text, so "012" and "12" collapse but "A" and "a" do not.
    std::set<long long> seen;
    std::set<std::string, std::less<>> seenInvalid;
    for (const XmlConstNode child : parent.children(name)) {
        if (const std::optional<long long> code = codeOf(child)) {
            // insert(...).second is true only the first time a number is seen. Example: with
            // Code="12" followed by Code="012", only the first is visited.
            if (seen.insert(*code).second)
                visit(child, *code, std::optional<std::string>());
            // A numbered element must not fall through to the text branch, or it would be listed a
            // second time.
            continue;
        }
        std::string text(attributeValue(child, X::Code));
        if (seenInvalid.insert(text).second)
            visit(child, 0LL, std::optional<std::string>(std::move(text)));
    }
}

void writeItem(pugi::xml_node element, const ZelItemData& data, bool alarm)
{
    // zelCodeText rewrites the code in its own form. An element edited from an invalid or padded
    // Code therefore leaves with a numeric one.
    setNodeAttribute(element, X::Code, zelCodeText(data.code));
    setNodeAttribute(element, X::Name, data.name);
    // Locations get no timing attributes. Any GroupDelay or Repeat already on a location element
    // is left as it is.
    if (alarm) {
        setNodeAttribute(element, X::GroupDelay, std::to_string(data.groupDelay));
        setNodeAttribute(element, X::Repeat, std::to_string(data.repeat));
    }
}

// Whether the element is named by the code (or, when invalidCode is set, by that Code text).
template <typename Node>
bool hasCode(Node element, long long code, const std::optional<std::string>& invalidCode)
{
    const std::optional<long long> value = codeOf(element);
    // A numbered element never matches an invalid text, even when its Code is written the same.
    if (invalidCode)
        return !value && attributeValue(element, X::Code) == *invalidCode;
    // Comparing the optional with the number means an element with no number never matches, not
    // even code 0.
    return value == code;
}

template <typename Node>
Node findByInvalidCode(Node parent, const char* name, const std::string& text)
{
    for (const Node child : parent.children(name)) {
        // The 0 is ignored: passing text sends hasCode down its invalid-text branch.
        if (hasCode(child, 0, text))
            return child;
    }
    return {};
}

template <typename Document>
XmlNodeOf<Document> findLocation(Document& zelDefs, const ZelItemKey& key)
{
    if (key.invalidLocationCode)
        return findByInvalidCode(zelDefs.root(), X::Location, *key.invalidLocationCode);
    return findZelLocation(zelDefs, key.location);
}

// The element of the key: its location, or that location's alarm.
template <typename Document> XmlNodeOf<Document> findItem(Document& zelDefs, const ZelItemKey& key)
{
    const XmlNodeOf<Document> location = findLocation(zelDefs, key);
    // A key for a location returns the location itself. A key for an alarm whose location is
    // missing returns that null location.
    if (!location || key.isLocation())
        return location;
    if (key.invalidAlarmCode)
        return findByInvalidCode(location, X::Alarm, *key.invalidAlarmCode);
    return findZelAlarmIn(location, key.alarm);
}

void removeWithCode(pugi::xml_node parent, const char* name, long long code,
                    const std::optional<std::string>& invalidCode)
{
    for (pugi::xml_node child = parent.child(name); child;) {
        // The next sibling is taken before removing, because traversal cannot continue from a
        // removed node. Every match is removed, including the one findItem found.
        const pugi::xml_node next = child.next_sibling(name);
        if (hasCode(child, code, invalidCode))
            parent.remove_child(child);
        child = next;
    }
}

std::vector<ZelAlarmEntry> alarmsOf(XmlConstNode location)
{
    std::vector<ZelAlarmEntry> alarms;
    forEachCoded(location, X::Alarm,
                 [&](XmlConstNode alarm, long long code, std::optional<std::string> invalid) {
                     alarms.push_back(
                         {code, std::string(attributeValue(alarm, X::Name)), std::move(invalid)});
                 });
    return alarms;
}

} // namespace

std::vector<ZelLocationEntry> readZelCatalogue(const XmlDocument& zelDefs, ZelCatalogueDepth depth)
{
    std::vector<ZelLocationEntry> entries;
    forEachCoded(zelDefs.root(), X::Location,
                 [&](XmlConstNode location, long long code, std::optional<std::string> invalid) {
                     ZelLocationEntry entry{code,
                                            std::string(attributeValue(location, X::Name)),
                                            {},
                                            std::move(invalid)};
                     // Set from the first Alarm child even in LocationsOnly mode, so a lazy reader
                     // can tell which locations have alarms without reading them.
                     entry.hasAlarms = bool(location.child(X::Alarm));
                     if (depth == ZelCatalogueDepth::LocationsAndAlarms)
                         entry.alarms = alarmsOf(location);
                     entries.push_back(std::move(entry));
                 });
    return entries;
}

std::vector<ZelAlarmEntry> readZelAlarms(const XmlDocument& zelDefs, const ZelItemKey& location)
{
    return alarmsOf(findLocation(zelDefs, location));
}

std::optional<ZelItemData> readZelItem(const XmlDocument& zelDefs, const ZelItemKey& key)
{
    const XmlConstNode element = findItem(zelDefs, key);
    if (!element)
        return std::nullopt;
    ZelItemData data;
    // The code comes from the key, not from the element. An item found by invalid text therefore
    // reads as code 0.
    data.code = key.isLocation() ? key.location : key.alarm;
    data.name = attributeValue(element, X::Name);
    if (!key.isLocation()) {
        data.groupDelay = zelAlarmCount(element, X::GroupDelay);
        data.repeat = zelAlarmCount(element, X::Repeat);
    }
    return data;
}

ZelEditOutcome addZelLocation(XmlDocument& zelDefs, const ZelItemData& data)
{
    // Only locations with a numeric code can collide; an invalid-text location with the same text
    // is not a duplicate.
    if (findZelLocation(zelDefs, data.code))
        return ZelEditOutcome::Duplicate;
    pugi::xml_node catalogue = zelDefs.rootForNameCheck();
    // A document whose first element is not the catalogue root gets nothing appended and reports
    // NotFound.
    if (std::string_view(catalogue.name()) != kZelDefsRoot)
        return ZelEditOutcome::NotFound;
    writeItem(catalogue.append_child(X::Location), data, false);
    return ZelEditOutcome::Done;
}

ZelEditOutcome addZelAlarm(XmlDocument& zelDefs, long long location, const ZelItemData& data)
{
    return addZelAlarm(zelDefs, ZelItemKey{location, 0}, data);
}

ZelEditOutcome addZelAlarm(XmlDocument& zelDefs, const ZelItemKey& location,
                           const ZelItemData& data)
{
    pugi::xml_node element = findLocation(zelDefs, location);
    if (!element)
        return ZelEditOutcome::NotFound;
    // Only numbered alarms inside this one location count as duplicates; alarms of other locations
    // may share the code.
    if (findZelAlarmIn(element, data.code))
        return ZelEditOutcome::Duplicate;
    writeItem(element.append_child(X::Alarm), data, true);
    return ZelEditOutcome::Done;
}

ZelEditOutcome editZelItem(XmlDocument& zelDefs, const ZelItemKey& key, const ZelItemData& data)
{
    const pugi::xml_node element = findItem(zelDefs, key);
    if (!element)
        return ZelEditOutcome::NotFound;
    const bool location = key.isLocation();
    // An invalid code has no number: any number given is a new one.
    const bool hadNumber = location ? !key.invalidLocationCode : !key.invalidAlarmCode;
    // Example: key location 12 edited with code 12 skips the check. Edited to 13 while location 13
    // exists, it gives Duplicate. An invalid-text item is always checked, even for code 0.
    if (!hadNumber || data.code != (location ? key.location : key.alarm)) {
        const bool taken = location ? bool(findZelLocation(zelDefs, data.code))
                                    : bool(findZelAlarmIn(element.parent(), data.code));
        if (taken)
            return ZelEditOutcome::Duplicate;
    }
    writeItem(element, data, !key.isLocation());
    return ZelEditOutcome::Done;
}

ZelEditOutcome deleteZelItem(XmlDocument& zelDefs, const ZelItemKey& key)
{
    const pugi::xml_node element = findItem(zelDefs, key);
    if (!element)
        return ZelEditOutcome::NotFound;
    const pugi::xml_node parent = element.parent();
    if (key.isLocation())
        removeWithCode(parent, element.name(), key.location, key.invalidLocationCode);
    else
        removeWithCode(parent, element.name(), key.alarm, key.invalidAlarmCode);
    return ZelEditOutcome::Done;
}
