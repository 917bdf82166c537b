/*
 * Finds Locations and Alarms in the catalogue by numeric code and reads an alarm's GroupDelay and
 * Repeat counts. Every look-up goes through findByCode, which compares the zelCodeValue of each
 * Code with the wanted number in findInSearchOrder's order. Alarm look-ups find the location
 * first, then the alarm within it. Each pair of overloads, mutable and const, shares one template
 * body. Text references are parsed into a ZelAlarmRef before the search.
 */
#include "ZelDefs.h"

#include "SearchOrder.h"
#include "XmlNodeEdit.h"
#include "ZelCode.h"

namespace {

// In FindChildNode's order, so that the element found is the one the search by text found
// whenever the codes are written alike.
template <typename Node> Node findByCode(Node parent, const char* name, long long code)
{
    return findInSearchOrder(parent, name, [code](Node node) {
        // An element whose Code is not a number gives an empty optional and never equals any code.
        return zelCodeValue(attributeValue(node, ZelDefsXml::Code)) == code;
    });
}

template <typename Document>
XmlNodeOf<Document> findZelAlarmOf(Document& zelDefs, const ZelAlarmRef& ref)
{
    const XmlNodeOf<Document> location = findZelLocation(zelDefs, ref.location);
    // A missing location stops the search, so an alarm is never looked for outside its own
    // location.
    if (!location)
        return {};
    return findZelAlarmIn(location, ref.alarm);
}

ZelAlarmRef refOrNone(std::string_view ref)
{
    // A failed parse raises nothing: the default-constructed ZelAlarmRef is searched like any
    // other reference.
    return ZelAlarmRef::parse(ref).value_or(ZelAlarmRef{});
}

} // namespace

int zelAlarmCount(XmlConstNode alarm, const char* name)
{
    // storedCountValue gives nothing for text that is not a count, and value_or turns that into 0.
    return storedCountValue(attributeValue(alarm, name)).value_or(0);
}

pugi::xml_node findZelLocation(XmlDocument& zelDefs, long long code)
{
    return findByCode(zelDefs.root(), ZelDefsXml::Location, code);
}

XmlConstNode findZelLocation(const XmlDocument& zelDefs, long long code)
{
    return findByCode(zelDefs.root(), ZelDefsXml::Location, code);
}

pugi::xml_node findZelAlarmIn(pugi::xml_node location, long long code)
{
    return findByCode(location, ZelDefsXml::Alarm, code);
}

XmlConstNode findZelAlarmIn(XmlConstNode location, long long code)
{
    return findByCode(location, ZelDefsXml::Alarm, code);
}

pugi::xml_node findZelAlarm(XmlDocument& zelDefs, const ZelAlarmRef& ref)
{
    return findZelAlarmOf(zelDefs, ref);
}

XmlConstNode findZelAlarm(const XmlDocument& zelDefs, const ZelAlarmRef& ref)
{
    return findZelAlarmOf(zelDefs, ref);
}

pugi::xml_node findZelAlarm(XmlDocument& zelDefs, std::string_view ref)
{
    return findZelAlarmOf(zelDefs, refOrNone(ref));
}

XmlConstNode findZelAlarm(const XmlDocument& zelDefs, std::string_view ref)
{
    return findZelAlarmOf(zelDefs, refOrNone(ref));
}

bool ZelAlarmExists(const XmlDocument& zelDefs, std::string_view ref)
{
    return bool(findZelAlarm(zelDefs, ref));
}

int GetGroupDelay(const XmlDocument& zelDefs, const ZelAlarmRef& ref)
{
    // A null alarm from a failed look-up goes straight into zelAlarmCount, which yields 0 for it.
    return zelAlarmCount(findZelAlarm(zelDefs, ref), ZelDefsXml::GroupDelay);
}

int GetRepeat(const XmlDocument& zelDefs, const ZelAlarmRef& ref)
{
    return zelAlarmCount(findZelAlarm(zelDefs, ref), ZelDefsXml::Repeat);
}

int GetGroupDelay(const XmlDocument& zelDefs, std::string_view ref)
{
    return zelAlarmCount(findZelAlarm(zelDefs, ref), ZelDefsXml::GroupDelay);
}

int GetRepeat(const XmlDocument& zelDefs, std::string_view ref)
{
    return zelAlarmCount(findZelAlarm(zelDefs, ref), ZelDefsXml::Repeat);
}
