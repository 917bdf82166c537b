/*
 * Builds hash maps once from a document and answers the three look-ups that LookupLink needs from
 * them. The constructor walks PO_Locations in FindChildNode's search order, so the first link of
 * each key wins and only that link's exceptions are added. General exceptions come from
 * PO_Exceptions with an empty owner. Every key is a length-prefixed join of its parts, and pcu and
 * text pass through locationKeyPart both when building and when asking, so stored keys and asked
 * keys agree.
 */
#include "LinkLookupTable.h"

#include "SearchOrder.h"
#include "XmlNodeEdit.h"

namespace X = LinkDefsXml;

LinkLookupTable::LinkLookupTable(const XmlDocument& linkDefs)
{
    const XmlConstNode root = linkDefs.root();
    const XmlConstNode locations = FindChildNode(root, X::Locations);
    // Taken from the container itself, so an empty PO_Locations still lets LookupLink reach
    // resolveLinkTarget; only a missing one stops it.
    m_hasLocations = bool(locations);
    forEachInSearchOrder(locations, X::Location,
                         [this](XmlConstNode link) { addLocationLink(link); });
    // With an empty owner the key is the nr part alone, e.g. "3:101" for nr "101", which is the
    // key generalException builds; without PO_Exceptions the parent is null and nothing is added.
    addExceptions(m_generalExceptions, FindChildNode(root, X::GeneralExceptions), {});
}

// A link hidden behind an earlier one with the same key is never found, nor are its
// exceptions. Keys follow the location key rule of LinkDefs.h.
void LinkLookupTable::addLocationLink(XmlConstNode link)
{
    const std::string_view pcu = locationKeyPart(attributeValue(link, X::Pcu));
    const std::string_view text = locationKeyPart(attributeValue(link, X::Text));
    const std::string key = joinKey({pcu, text});
    // try_emplace leaves an existing key untouched and reports false, so a later duplicate adds
    // neither its assignment nor its exceptions.
    if (m_locationLinks.try_emplace(key, *readLinkAssignment(link)).second)
        addExceptions(m_locationExceptions, link, {pcu, text});
}

void LinkLookupTable::addExceptions(Assignments& into, XmlConstNode parent,
                                    std::initializer_list<std::string_view> owner)
{
    forEachInSearchOrder(parent, X::Exception, [&](XmlConstNode exception) {
        const XmlConstAttribute nr = exception.attribute(X::Nr);
        // An exception without an nr attribute is never stored, so no asked nr finds it; a present
        // but empty nr is stored.
        if (!nr)
            return;
        // Owner parts then nr, e.g. pcu "12", text "A", nr "7" gives "2:121:A1:7", the same as
        // joinKey of all three parts in locationException.
        std::string key = joinKey(owner) + joinKey({nr.value()});
        into.try_emplace(std::move(key), *readLinkAssignment(exception));
    });
}

const LinkAssignment* LinkLookupTable::find(const Assignments& in,
                                            std::initializer_list<std::string_view> key)
{
    const auto it = in.find(joinKey(key));
    // The pointer stays valid as long as the table does, since the maps are not changed after
    // construction.
    return it == in.end() ? nullptr : &it->second;
}

const LinkAssignment* LinkLookupTable::generalException(std::string_view nr) const
{
    return find(m_generalExceptions, {nr});
}

const LinkAssignment* LinkLookupTable::locationLink(std::string_view pcu,
                                                    std::string_view text) const
{
    return find(m_locationLinks, {locationKeyPart(pcu), locationKeyPart(text)});
}

const LinkAssignment* LinkLookupTable::locationException(std::string_view pcu,
                                                         std::string_view text,
                                                         std::string_view nr) const
{
    return find(m_locationExceptions, {locationKeyPart(pcu), locationKeyPart(text), nr});
}

std::optional<LinkTarget> LookupLink(const LinkLookupTable& linkDefs, const XmlDocument& zelDefs,
                                     std::string_view pcu, std::string_view text,
                                     std::string_view nr)
{
    // Without the container even a general exception for nr gives nothing here.
    if (!linkDefs.hasLocations())
        return std::nullopt;
    return resolveLinkTarget(linkDefs.generalException(nr), linkDefs.locationLink(pcu, text),
                             linkDefs.locationException(pcu, text, nr), zelDefs);
}
