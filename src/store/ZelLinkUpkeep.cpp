/*
 * Keeps the link definitions' references to catalogue items, the ZelAlarm and ZelGroup attributes,
 * in step with the ZEL catalogue. forEachLink visits the location links, their numbered exceptions
 * and the numbered general exceptions. clearDanglingLinks, countDanglingLinks and clearLinksOf
 * work over those nodes and check each reference against the catalogue with ZelAlarmExists.
 * renumberZelLinks instead walks every element of the document, so a reference held anywhere
 * follows a changed code. refCodes and namesItem decide which item a reference names; they reject
 * unassigned or malformed text and location 0.
 */
#include "ZelLinkUpkeep.h"

#include "LinkDefs.h"
#include "XmlNodeEdit.h"
#include "ZelAlarmRef.h"
#include "ZelDefs.h"

#include <array>

namespace L = LinkDefsXml;

namespace {

// The two attributes that can hold a reference; each loop over a link's references checks both.
constexpr std::array<const char*, 2> kReferences{L::ZelAlarm, L::ZelGroup};
// What a reference's four and two digits can hold.
constexpr long long RefLocationMax = 9999;
constexpr long long RefAlarmMax = 99;

// The location links, their exceptions and the general exceptions, as the clean-up has always
// visited them: an exception without a number is no link.
// Writable nodes from a writable document, read-only ones from a const one.
template <typename Document, typename Visit> void forEachLink(Document& linkDefs, Visit visit)
{
    using Node = XmlNodeOf<Document>;
    const Node root = linkDefs.root();
    for (const Node link : FindChildNode(root, L::Locations).children(L::Location)) {
        visit(link);
        for (const Node exception : link.children(L::Exception)) {
            if (exception.attribute(L::Nr))
                visit(exception);
        }
    }
    for (const Node exception : FindChildNode(root, L::GeneralExceptions).children(L::Exception)) {
        if (exception.attribute(L::Nr))
            visit(exception);
    }
}

// Every element of the document, whatever its place, for the renumbering: a reference
// anywhere must follow.
template <typename Visit> void forEachElement(pugi::xml_node parent, Visit& visit)
{
    // Visits parents before their children and skips text, comment and other non-element nodes.
    // The recursion goes as deep as the document nests.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element)
            continue;
        visit(child);
        forEachElement(child, visit);
    }
}

// The reference an assigned text holds; nothing for "0", an empty text, a malformed one, or
// location 0, which no catalogue item has.
std::optional<ZelAlarmRef> refCodes(std::string_view ref)
{
    const std::optional<ZelAlarmRef> parsed = ZelAlarmRef::parse(ref);
    // Rejecting location 0 here means neither namesItem nor the renumbering ever matches it.
    if (!parsed || parsed->location == 0)
        return std::nullopt;
    return parsed;
}

// For a location key, any reference to that location matches, whatever its alarm. For an alarm
// key, both codes must match: a reference to 12/5 names location 12 and alarm 12/5, but not alarm
// 12/6. A key without valid codes names nothing.
bool namesItem(std::string_view ref, const ZelItemKey& key)
{
    const std::optional<ZelAlarmRef> codes = refCodes(ref);
    if (!codes || !key.hasValidCodes() || codes->location != key.location)
        return false;
    return key.isLocation() || codes->alarm == key.alarm;
}

// An assigned reference that names nothing in the catalogue.
bool isDangling(std::string_view ref, const XmlDocument& zelDefs)
{
    return isAssignedZelRef(ref) && !ZelAlarmExists(zelDefs, ref);
}

// Empties whichever of the two references the catalogue does not hold and keeps the other. When
// both exist, nothing is written.
bool clearDangling(pugi::xml_node link, const XmlDocument& zelDefs)
{
    const std::string alarm(attributeValue(link, L::ZelAlarm));
    const std::string group(attributeValue(link, L::ZelGroup));
    const bool alarmExists = ZelAlarmExists(zelDefs, alarm);
    const bool groupExists = ZelAlarmExists(zelDefs, group);
    if (alarmExists && groupExists)
        return false;
    const std::string newAlarm = alarmExists ? alarm : std::string();
    const std::string newGroup = groupExists ? group : std::string();
    // An absent attribute also counts as a change, since both attributes are written below even
    // when a value stays empty.
    const bool changed = newAlarm != alarm || newGroup != group || !link.attribute(L::ZelAlarm) ||
                         !link.attribute(L::ZelGroup);
    setNodeAttribute(link, L::ZelAlarm, newAlarm);
    setNodeAttribute(link, L::ZelGroup, newGroup);
    return changed;
}

} // namespace

bool clearDanglingLinks(XmlDocument& linkDefs, const XmlDocument& zelDefs)
{
    bool changed = false;
    // The |= still calls clearDangling for every link, so no link is skipped once one has changed.
    forEachLink(linkDefs, [&](pugi::xml_node link) { changed |= clearDangling(link, zelDefs); });
    return changed;
}

// Counts links, not references. A link with dangling references both to the deleted item and to
// another item adds one to each counter. A link whose two dangling references both name the
// deleted item adds only one.
DanglingLinkCount countDanglingLinks(const XmlDocument& linkDefs, const XmlDocument& zelDefs,
                                     const ZelItemKey& deleted)
{
    DanglingLinkCount count;
    forEachLink(linkDefs, [&](XmlConstNode link) {
        bool ofDeleted = false;
        bool other = false;
        for (const char* attribute : kReferences) {
            const std::string_view ref = attributeValue(link, attribute);
            if (!isDangling(ref, zelDefs))
                continue;
            (namesItem(ref, deleted) ? ofDeleted : other) = true;
        }
        count.ofDeleted += ofDeleted ? 1 : 0;
        count.others += other ? 1 : 0;
    });
    return count;
}

// Clears only references that name the deleted item and that zelDefs no longer holds; while the
// item is still in zelDefs, nothing is cleared. Other dangling references are left alone.
bool clearLinksOf(XmlDocument& linkDefs, const XmlDocument& zelDefs, const ZelItemKey& deleted)
{
    bool changed = false;
    forEachLink(linkDefs, [&](pugi::xml_node link) {
        for (const char* attribute : kReferences) {
            const std::string_view ref = attributeValue(link, attribute);
            if (namesItem(ref, deleted) && isDangling(ref, zelDefs)) {
                setNodeAttribute(link, attribute, {});
                changed = true;
            }
        }
    });
    return changed;
}

bool renumberZelLinks(XmlDocument& linkDefs, const ZelItemKey& from, const ZelItemKey& to)
{
    // Refuses, returning false without touching the document, in these cases: a move between a
    // location and an alarm, a move onto itself, or target codes a reference cannot hold (location
    // 1 to 9999, alarm 1 to 99).
    if (!from.hasValidCodes() || !to.hasValidCodes() || from == to ||
        from.isLocation() != to.isLocation() || to.location < 1 || to.location > RefLocationMax ||
        (!to.isLocation() && (to.alarm < 1 || to.alarm > RefAlarmMax)))
        return false;
    bool changed = false;
    auto follow = [&](pugi::xml_node element) {
        for (const char* attribute : kReferences) {
            const std::string_view ref = attributeValue(element, attribute);
            if (!namesItem(ref, from))
                continue;
            // A location renumbering keeps each reference's own alarm: moving location 12 to 34
            // turns 12/5 into 34/5. An alarm renumbering replaces both codes with to's. refCodes
            // is not empty here, because namesItem just matched.
            const int alarm = to.isLocation() ? refCodes(ref)->alarm : int(to.alarm);
            setNodeAttribute(element, attribute, ZelAlarmRef{int(to.location), alarm}.text());
            changed = true;
        }
    };
    forEachElement(linkDefs.dom(), follow);
    return changed;
}
