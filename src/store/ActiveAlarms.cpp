/*
 * Reads an active-alarms answer from UTF-8 text into an ActiveAlarmsAnswer. A malformed text
 * throws XmlParseError. A root with another name gives an unlisted answer with no alarms.
 * Otherwise each element child of the root becomes one ReportedAlarm through reportedAlarm.
 */
#include "ActiveAlarms.h"

#include "AlarmStatus.h"
#include "XmlNodeEdit.h"
#include "XmlParseError.h"

#include <pugixml.hpp>

namespace X = AlarmStatusXml;

namespace {

constexpr std::string_view kAnswerRoot = "active-alarms";

// The attributes in one walk, each the first of its name as attribute() finds it: an answer
// names every active alarm at every poll.
ReportedAlarm reportedAlarm(pugi::xml_node reported)
{
    pugi::xml_attribute pcu, location, nr, text, start;
    for (pugi::xml_attribute attr = reported.first_attribute(); attr;
         attr = attr.next_attribute()) {
        const std::string_view name = attr.name();
        pugi::xml_attribute* slot = name == X::Pcu        ? &pcu
                                    : name == X::Location ? &location
                                    : name == X::Nr       ? &nr
                                    : name == X::Text     ? &text
                                    : name == X::Start    ? &start
                                                          : nullptr;
        // A repeated attribute name keeps its first value; later ones are ignored.
        if (slot && !*slot)
            *slot = attr;
    }
    ReportedAlarm alarm;
    // A missing key attribute becomes NotGivenValue rather than an empty value.
    alarm.pcu = pcu ? std::string_view(pcu.value()) : NotGivenValue;
    alarm.location = location ? std::string_view(location.value()) : NotGivenValue;
    alarm.nr = nr ? std::string_view(nr.value()) : NotGivenValue;
    // pugixml gives an empty string for an absent attribute, so a missing text reads as empty.
    alarm.text = text.value();
    if (start)
        alarm.start = start.value();
    return alarm;
}

std::size_t childCount(pugi::xml_node parent)
{
    std::size_t count = 0;
    // Counts every child node, comments and text included, so the reserve below is an upper bound
    // on the alarms pushed.
    for (pugi::xml_node child = parent.first_child(); child; child = child.next_sibling())
        ++count;
    return count;
}

} // namespace

ActiveAlarmsAnswer ReadActiveAlarms(std::string utf8Text)
{
    pugi::xml_document parsed;
    // The parsed document points into utf8Text's buffer, which is owned by this function and lives
    // until it returns.
    const pugi::xml_parse_result result = parsed.load_buffer_inplace(
        utf8Text.data(), utf8Text.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) {
        throw XmlParseError(std::string("XML parse error: ") + result.description() +
                            " at offset " + std::to_string(result.offset));
    }
    ActiveAlarmsAnswer answer;
    const pugi::xml_node alarms = parsed.document_element();
    // An empty document has no element and its name reads as empty, so it also gives an unlisted
    // answer.
    answer.listed = kAnswerRoot == alarms.name();
    if (!answer.listed)
        return answer;
    answer.alarms.reserve(childCount(alarms));
    for (const pugi::xml_node reported : alarms.children()) {
        if (reported.type() == pugi::node_element)
            answer.alarms.push_back(reportedAlarm(reported));
    }
    return answer;
}
