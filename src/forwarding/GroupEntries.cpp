/*
 * Keeps one group entry per group code in the status document in step with its member alarms.
 * UpdateGroupEntry reads the group's delay and repeat from zelDefs, finds the entry by code, then
 * creates it, reopens or refreshes it when a member turns active, or marks it returned once no
 * member is active. GroupHasActiveAlarm decides that last case by scanning the alarm entries.
 * Removing the Sent attribute leaves the group's state to go out again at the next walk.
 */
#include "GroupEntries.h"

#include "store/AlarmStatus.h"
#include "store/TimestampText.h"
#include "store/XmlNodeEdit.h"
#include "store/ZelDefs.h"

namespace X = AlarmStatusXml;

namespace {

std::string nowPlusSeconds(int seconds)
{
    return TimestampText(UtcNow() + secondsToDays(seconds));
}

// A group first seen through a returned member gets only its code and Returned state: no time-out,
// repeat or text.
void appendGroup(pugi::xml_node root, const std::string& code, bool returned, int delay, int rep,
                 std::string_view alarmText)
{
    pugi::xml_node group = root.append_child(X::GroupEntry);
    setNodeAttribute(group, X::ZelAlarm, code);
    if (returned) {
        setNodeAttribute(group, X::State, X::Returned);
        return;
    }
    setNodeAttribute(group, X::Timeout, nowPlusSeconds(delay));
    setNodeAttribute(group, X::GroupRepeat, std::to_string(rep));
    setNodeAttribute(group, X::GroupText, alarmText);
    setNodeAttribute(group, X::State, X::Active);
}

// A Returned group starts over: a new delay from now and this member's text. An active group not
// yet sent loses its text, since more than one member is now behind it. In every case Sent is
// dropped and the repeat is rewritten.
void memberBecameActive(pugi::xml_node group, int delay, int rep, std::string_view alarmText)
{
    if (pugi::xml_attribute state = group.attribute(X::State)) {
        if (std::string_view(state.value()) == X::Returned) {
            setNodeAttribute(group, X::Timeout, nowPlusSeconds(delay));
            setNodeAttribute(group, X::GroupText, alarmText);
            setNodeAttribute(group, X::State, X::Active);
        } else if (!group.attribute(X::Sent)) {
            // A second member joined a group that has not gone out yet.
            setNodeAttribute(group, X::GroupText, "");
        }
        group.remove_attribute(X::Sent);
    }
    setNodeAttribute(group, X::GroupRepeat, std::to_string(rep));
}

// The group returns only when it is Active and no alarm entry of the group is still Active.
void memberReturned(const XmlDocument& status, pugi::xml_node group, const std::string& code)
{
    if (attributeValue(group, X::State) != X::Active || GroupHasActiveAlarm(status, code))
        return;
    setNodeAttribute(group, X::State, X::Returned);
    if (group.attribute(X::Sent))
        group.remove_attribute(X::Sent); // its return goes out at the next walk
    else
        setNodeAttribute(group, X::Sent, TimestampText(UtcNow())); // never sent: nor is its return
}

} // namespace

void UpdateGroupEntry(XmlDocument& status, const XmlDocument& zelDefs, const ZelAlarmRef& group,
                      bool returned, std::string_view alarmText)
{
    const std::string code = group.text();
    const int delay = GetGroupDelay(zelDefs, group);
    const int rep = GetRepeat(zelDefs, group);
    const pugi::xml_node root = status.root();
    // Looked up by code; at most the first match is updated.
    pugi::xml_node entry = FindChildNode(root, X::GroupEntry, {{X::ZelAlarm, code}});
    if (!entry)
        appendGroup(root, code, returned, delay, rep, alarmText);
    else if (!returned)
        memberBecameActive(entry, delay, rep, alarmText);
    else
        memberReturned(status, entry, code);
}

bool GroupHasActiveAlarm(const XmlDocument& status, std::string_view groupCode)
{
    for (const XmlConstNode child : status.root().children(X::AlarmEntry)) {
        if (attributeValue(child, X::Group) == groupCode &&
            attributeValue(child, X::State) == X::Active)
            return true;
    }
    return false;
}
