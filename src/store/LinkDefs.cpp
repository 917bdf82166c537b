/*
 * Reads and changes the links of LinkDefs.xml: location links found by pcu and text, and
 * exceptions found by Nr under a location or under the general exceptions, each carrying a
 * zel_alarm and an optional zel_group. The assign and remove functions locate an element by those
 * keys, append missing exceptions but never missing locations, and report whether they acted.
 * LookupLink resolves the target of a pcu, text and nr by layering the general exception, the
 * location link and its exception through resolveLinkTarget, then takes the repeat from ZelDefs.
 * UnlinkedCount and AllLinksAssigned look for links whose zel_alarm does not parse as a reference.
 */
#include "LinkDefs.h"

#include "Documents.h"
#include "SearchOrder.h"
#include "XmlNodeEdit.h"
#include "ZelAlarmRef.h"
#include "ZelDefs.h"

namespace X = LinkDefsXml;

namespace {

// A template, so the same search serves both mutable and const nodes; it finds the Exception child
// of parent whose Nr attribute equals nr.
template <typename Node> Node findException(Node parent, std::string_view nr)
{
    return FindChildNode(parent, X::Exception, {{X::Nr, std::string(nr)}});
}

// Reuses an existing exception of nr, so assigning the same nr twice updates one element instead
// of adding a second.
pugi::xml_node findOrAppendException(pugi::xml_node parent, std::string_view nr)
{
    if (const pugi::xml_node found = findException(parent, nr))
        return found;
    const pugi::xml_node created = parent.append_child(X::Exception);
    setNodeAttribute(created, X::Nr, nr);
    return created;
}

// An empty text keeps whatever Text the exception already has, while zel_alarm and zel_group are
// always written, empty values included, replacing the previous assignment.
void setException(pugi::xml_node exception, std::string_view text, std::string_view zelAlarm,
                  std::string_view zelGroup)
{
    if (!text.empty())
        setNodeAttribute(exception, X::Text, text);
    setNodeAttribute(exception, X::ZelAlarm, zelAlarm);
    setNodeAttribute(exception, X::ZelGroup, zelGroup);
}

// The assignment that results: the ZEL alarm and the group as texts, before they are split.
struct Assignment
{
    std::string zelAlarm;
    std::string zelGroup;
};

// A present zel_group replaces the group; an absent one keeps it.
void apply(const LinkAssignment& from, Assignment& into)
{
    // zel_alarm always overwrites, even with an empty text, so a later layer without an alarm
    // clears an earlier one.
    into.zelAlarm = from.zelAlarm;
    if (from.zelGroup)
        into.zelGroup = *from.zelGroup;
}

// A stored text that is no reference, a hand-edited one among them, names no ZEL alarm: the
// alarm is not forwarded (the caller reports it as without a definition), and such a group is
// no group. Its characters never go on the wire.
std::optional<LinkTarget> toTarget(const Assignment& assignment, const XmlDocument& zelDefs)
{
    // A zel_alarm that does not parse ends the lookup with no target, whereas a group that does
    // not parse leaves the target without a group instead of refusing it.
    const std::optional<ZelAlarmRef> zel = ZelAlarmRef::parse(assignment.zelAlarm);
    if (!zel)
        return std::nullopt;
    LinkTarget target;
    target.zel = *zel;
    target.group = ZelAlarmRef::parse(assignment.zelGroup);
    // The repeat comes from the ZEL alarm's definition in ZelDefs.
    target.repeatMinutes = GetRepeat(zelDefs, *zel);
    return target;
}

// A general exception with a zel_alarm overrides the location; one with only a zel_group just
// supplies a group that the location layers may keep.
bool decidesAlone(const LinkAssignment& generalException)
{
    return !generalException.zelAlarm.empty();
}

const LinkAssignment* orNull(const std::optional<LinkAssignment>& assignment)
{
    return assignment ? &*assignment : nullptr;
}

// A zel_alarm that is no reference forwards nothing, so the link counts as not assigned.
bool hasAssignedZelAlarm(XmlConstNode node)
{
    // The attribute must be present and parseable; an empty or hand-written non-reference value
    // counts as unassigned.
    const XmlConstAttribute attr = node.attribute(X::ZelAlarm);
    return attr && ZelAlarmRef::parse(attr.value());
}

// A parent without Exception children gives true.
bool allExceptionsAssigned(XmlConstNode parent)
{
    for (const XmlConstNode exception : parent.children(X::Exception)) {
        if (!hasAssignedZelAlarm(exception))
            return false;
    }
    return true;
}

template <typename Document>
XmlNodeOf<Document> findLocationLinkIn(Document& linkDefs, std::string_view pcu,
                                       std::string_view text)
{
    using Node = XmlNodeOf<Document>;
    const Node locations = FindChildNode(linkDefs.root(), X::Locations);
    return findInSearchOrder(locations, X::Location,
                             [&](Node link) { return hasLocationKey(link, pcu, text); });
}

template <typename Document>
XmlNodeOf<Document> findLinkElementIn(Document& linkDefs, const LinkKey& key)
{
    using Node = XmlNodeOf<Document>;
    // A general exception is looked up by nr alone under GeneralExceptions; the other kinds first
    // find the location of pcu and text, and a location exception then takes that location's child
    // of nr.
    if (key.kind == LinkKey::GeneralException)
        return findException(FindChildNode(linkDefs.root(), X::GeneralExceptions), key.nr);
    const Node link = findLocationLinkIn(linkDefs, key.pcu, key.text);
    return key.kind == LinkKey::Location ? link : findException(link, key.nr);
}

} // namespace

std::string_view locationKeyPart(std::string_view value)
{
    return orNotGiven(value);
}

// Both the stored attributes and the requested values go through locationKeyPart, so they are
// compared in the same form.
bool hasLocationKey(XmlConstNode link, std::string_view pcu, std::string_view text)
{
    return locationKeyPart(attributeValue(link, X::Pcu)) == locationKeyPart(pcu) &&
           locationKeyPart(attributeValue(link, X::Text)) == locationKeyPart(text);
}

pugi::xml_node findLocationLink(XmlDocument& linkDefs, std::string_view pcu, std::string_view text)
{
    return findLocationLinkIn(linkDefs, pcu, text);
}

XmlConstNode findLocationLink(const XmlDocument& linkDefs, std::string_view pcu,
                              std::string_view text)
{
    return findLocationLinkIn(linkDefs, pcu, text);
}

bool AssignLink(XmlDocument& linkDefs, std::string_view pcu, std::string_view text,
                std::string_view zelAlarm, std::string_view exceptNr, std::string_view exceptText,
                std::string_view zelGroup)
{
    // The general-exceptions pcu routes to the general exceptions, and text is then unused.
    if (pcu == GeneralExceptionsPcu)
        return AssignGeneralException(linkDefs, exceptNr, exceptText, zelAlarm, zelGroup);
    // A location that is not in the document is never created; the call returns false and changes
    // nothing.
    const pugi::xml_node link = findLocationLink(linkDefs, pcu, text);
    if (!link)
        return false;
    // Without an exception nr, the location's own assignment is set and exceptText is not used.
    if (exceptNr.empty()) {
        setNodeAttribute(link, X::ZelAlarm, zelAlarm);
        setNodeAttribute(link, X::ZelGroup, zelGroup);
        return true;
    }
    setException(findOrAppendException(link, exceptNr), exceptText, zelAlarm, zelGroup);
    return true;
}

bool AssignGeneralException(XmlDocument& linkDefs, std::string_view nr, std::string_view text,
                            std::string_view zelAlarm, std::string_view zelGroup)
{
    // The GeneralExceptions container is found or appended before nr is checked; an empty nr then
    // returns false without adding an exception.
    const pugi::xml_node general = findOrAppendChild(linkDefs.root(), X::GeneralExceptions);
    if (nr.empty())
        return false;
    setException(findOrAppendException(general, nr), text, zelAlarm, zelGroup);
    return true;
}

bool RemoveLink(XmlDocument& linkDefs, std::string_view pcu, std::string_view text,
                std::string_view nr)
{
    // An empty nr selects no exception, so the call returns false.
    if (pcu == GeneralExceptionsPcu) {
        const pugi::xml_node general = FindChildNode(linkDefs.root(), X::GeneralExceptions);
        const pugi::xml_node exception = nr.empty() ? pugi::xml_node() : findException(general, nr);
        return exception && exception.parent().remove_child(exception);
    }
    const pugi::xml_node link = findLocationLink(linkDefs, pcu, text);
    // Returns remove_child's result, so false means the location was not found or was not removed.
    return link && link.parent().remove_child(link);
}

pugi::xml_node findLinkElement(XmlDocument& linkDefs, const LinkKey& key)
{
    return findLinkElementIn(linkDefs, key);
}

XmlConstNode findLinkElement(const XmlDocument& linkDefs, const LinkKey& key)
{
    return findLinkElementIn(linkDefs, key);
}

bool assignLinkAt(XmlDocument& linkDefs, const LinkKey& key, std::string_view zelAlarm,
                  std::string_view zelGroup, std::string_view exceptText)
{
    // Follows the same placement rules as AssignLink, but the kind of element comes from key.kind
    // instead of the pcu and an empty nr.
    switch (key.kind) {
    case LinkKey::GeneralException:
        return AssignGeneralException(linkDefs, key.nr, exceptText, zelAlarm, zelGroup);
    case LinkKey::LocationException: {
        const pugi::xml_node link = findLocationLink(linkDefs, key.pcu, key.text);
        if (!link)
            return false;
        setException(findOrAppendException(link, key.nr), exceptText, zelAlarm, zelGroup);
        return true;
    }
    case LinkKey::Location:
        break;
    }
    const pugi::xml_node link = findLocationLink(linkDefs, key.pcu, key.text);
    if (!link)
        return false;
    setNodeAttribute(link, X::ZelAlarm, zelAlarm);
    setNodeAttribute(link, X::ZelGroup, zelGroup);
    return true;
}

bool removeLinkAt(XmlDocument& linkDefs, const LinkKey& key)
{
    // A general exception is found by nr and removed on its own; the call returns false when none
    // matches.
    if (key.kind == LinkKey::GeneralException) {
        const pugi::xml_node exception = findLinkElement(linkDefs, key);
        return exception && exception.parent().remove_child(exception);
    }
    const pugi::xml_node link = findLocationLink(linkDefs, key.pcu, key.text);
    return link && link.parent().remove_child(link);
}

std::optional<LinkAssignment> readLinkAssignment(XmlConstNode node)
{
    if (!node)
        return std::nullopt;
    // A missing zel_alarm reads as empty. zel_group stays nullopt only when the attribute is
    // absent, so an empty zel_group still replaces the group in apply.
    LinkAssignment assignment{std::string(attributeValue(node, X::ZelAlarm)), std::nullopt};
    if (const XmlConstAttribute group = node.attribute(X::ZelGroup))
        assignment.zelGroup = group.value();
    return assignment;
}

// A location exception replaces the group even without a zel_group of its own.
std::optional<LinkTarget> resolveLinkTarget(const LinkAssignment* generalException,
                                            const LinkAssignment* locationLink,
                                            const LinkAssignment* locationException,
                                            const XmlDocument& zelDefs)
{
    // For example, take a general exception with an empty zel_alarm and zel_group G, a location
    // with zel_alarm A and no group, and a location exception with zel_alarm B and no group. The
    // general exception gives group G; the location sets alarm A and keeps G; the exception clears
    // the group and sets B. The result is B with no group.
    Assignment assignment;
    if (generalException)
        apply(*generalException, assignment);
    // The location layers apply only when no general exception decides alone, and the location
    // exception applies only on top of a found location.
    if ((!generalException || !decidesAlone(*generalException)) && locationLink) {
        apply(*locationLink, assignment);
        if (locationException) {
            assignment.zelGroup.clear();
            apply(*locationException, assignment);
        }
    }
    return toTarget(assignment, zelDefs);
}

std::optional<LinkTarget> LookupLink(const XmlDocument& linkDefs, const XmlDocument& zelDefs,
                                     std::string_view pcu, std::string_view text,
                                     std::string_view nr)
{
    const XmlConstNode root = linkDefs.root();
    // Without a Locations element nothing resolves, not even a general exception.
    if (!FindChildNode(root, X::Locations))
        return std::nullopt;
    const std::optional<LinkAssignment> general =
        readLinkAssignment(findException(FindChildNode(root, X::GeneralExceptions), nr));
    if (general && decidesAlone(*general)) // the locations could not change the result
        return resolveLinkTarget(&*general, nullptr, nullptr, zelDefs);
    const XmlConstNode link = findLocationLink(linkDefs, pcu, text);
    const std::optional<LinkAssignment> location = readLinkAssignment(link);
    // The exception is searched under the location found above.
    const std::optional<LinkAssignment> exception = readLinkAssignment(findException(link, nr));
    return resolveLinkTarget(orNull(general), orNull(location), orNull(exception), zelDefs);
}

int UnlinkedCount(const XmlDocument& linkDefs)
{
    const XmlConstNode root = linkDefs.root();
    // A document with another root counts as having no unlinked entries.
    if (std::string_view(root.name()) != kLinkDefsRoot)
        return 0;
    int count = 0;
    // Counts each exception of parent whose zel_alarm is not a parseable reference.
    const auto countExceptions = [&count](XmlConstNode parent) {
        for (const XmlConstNode exception : parent.children(X::Exception))
            count += hasAssignedZelAlarm(exception) ? 0 : 1;
    };
    // For example, one location without an alarm that holds two exceptions, one of them assigned,
    // adds 2.
    for (const XmlConstNode link : FindChildNode(root, X::Locations).children(X::Location)) {
        count += hasAssignedZelAlarm(link) ? 0 : 1;
        countExceptions(link);
    }
    countExceptions(FindChildNode(root, X::GeneralExceptions));
    return count;
}

bool AllLinksAssigned(const XmlDocument& linkDefs)
{
    const XmlConstNode root = linkDefs.root();
    // A wrong root here gives false, whereas UnlinkedCount gives 0 for it.
    if (std::string_view(root.name()) != kLinkDefsRoot)
        return false;
    const XmlConstNode locations = FindChildNode(root, X::Locations);
    for (const XmlConstNode link : locations.children(X::Location)) {
        if (!hasAssignedZelAlarm(link) || !allExceptionsAssigned(link))
            return false;
    }
    // The general exceptions must all be assigned as well, checked after every location has
    // passed.
    return allExceptionsAssigned(FindChildNode(root, X::GeneralExceptions));
}
