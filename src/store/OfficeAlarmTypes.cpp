/*
 * Lists the alarm types of the PO_AlarmTypes section as nr and text pairs, in document order.
 */
#include "OfficeAlarmTypes.h"

#include "LinkDefs.h"
#include "XmlNodeEdit.h"

std::vector<OfficeAlarmType> officeAlarmTypes(const XmlDocument& linkDefs)
{
    std::vector<OfficeAlarmType> types;
    const XmlConstNode section = FindChildNode(linkDefs.root(), LinkDefsXml::AlarmTypes);
    // Every element child counts, whatever its name; a missing section is a null node and gives an
    // empty list.
    for (const XmlConstNode type : section.children()) {
        if (!type.isElement())
            continue;
        types.push_back({std::string(attributeValue(type, LinkDefsXml::Nr)),
                         std::string(attributeValue(type, LinkDefsXml::Text))});
    }
    return types;
}
