/*
 * Snapshots a status entry and its group entry before a send, and puts them back if the line never
 * left. capture copies every attribute, and notes whether the group entry existed; restore writes
 * those copies into the document an edit hands over; clear empties the snapshot.
 */
#include "SendUndo.h"

#include "store/AlarmStatus.h"

void SendUndo::capture(XmlConstNode entry, XmlConstNode statusRoot, const std::string& groupCode)
{
    m_entry = entry;
    m_entryAttributes = attributesOf(entry);
    m_groupCode = groupCode;
    m_groupAttributes.clear();
    const XmlConstNode group =
        groupCode.empty() ? XmlConstNode() : findGroupEntry(statusRoot, groupCode);
    m_groupExisted = bool(group);
    if (group)
        m_groupAttributes = attributesOf(group);
}

void SendUndo::restore(XmlDocument& status) const
{
    // Skipped when the document gives no writable node for the entry.
    if (const pugi::xml_node entry = status.writable(m_entry))
        setAttributes(entry, m_entryAttributes);
    if (m_groupCode.empty())
        return;
    pugi::xml_node statusRoot = status.root();
    // Found again by code, because a group entry the send created did not exist at capture.
    const pugi::xml_node group = findGroupEntry(statusRoot, m_groupCode);
    if (!group)
        return;
    if (m_groupExisted)
        setAttributes(group, m_groupAttributes);
    else
        statusRoot.remove_child(group);
}

void SendUndo::clear()
{
    *this = SendUndo();
}

SendUndo::Attributes SendUndo::attributesOf(XmlConstNode node)
{
    Attributes attributes;
    for (XmlConstAttribute attribute = node.firstAttribute(); attribute;
         attribute = attribute.nextAttribute())
        attributes.emplace_back(attribute.name(), attribute.value());
    return attributes;
}

void SendUndo::setAttributes(pugi::xml_node node, const Attributes& attributes)
{
    // Dropping every attribute first also removes ones the send added, and keeps capture's order.
    node.remove_attributes();
    for (const auto& [name, value] : attributes)
        node.append_attribute(name.c_str()) = value.c_str();
}
