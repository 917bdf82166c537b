#pragma once

#include "XmlConstNode.h"

#include <pugixml.hpp>

#include <array>
#include <charconv>
#include <initializer_list>
#include <string>
#include <string_view>

// The same walk serves writable nodes (inside an edit) and read-only ones.
namespace SearchOrderStep {
inline pugi::xml_node firstChild(pugi::xml_node node)
{
    return node.first_child();
}
inline XmlConstNode firstChild(XmlConstNode node)
{
    return node.firstChild();
}
inline pugi::xml_node nextSibling(pugi::xml_node node)
{
    return node.next_sibling();
}
inline XmlConstNode nextSibling(XmlConstNode node)
{
    return node.nextSibling();
}
} // namespace SearchOrderStep

// The elements named name below parent, in the order FindChildNode tries them: document order,
// descending only through elements of that same name. visit(node) returns true to stop; the
// node it stopped at is returned (null when it never stopped).
template <typename Node, typename Visit>
Node findInSearchOrder(Node parent, std::string_view name, const Visit& visit)
{
    using SearchOrderStep::firstChild;
    using SearchOrderStep::nextSibling;
    for (Node child = firstChild(parent); child; child = nextSibling(child)) {
        if (child.type() != pugi::node_element || name != child.name())
            continue;
        if (visit(child))
            return child;
        if (firstChild(child)) {
            if (const Node found = findInSearchOrder(child, name, visit))
                return found;
        }
    }
    return {};
}

// Every element of findInSearchOrder, without stopping.
template <typename Node, typename Visit>
void forEachInSearchOrder(Node parent, std::string_view name, const Visit& visit)
{
    findInSearchOrder(parent, name, [&visit](Node node) {
        visit(node);
        return false;
    });
}

// Keys of several text parts are length-prefixed, so that ("a b", "c") and ("a", "b c") stay
// different keys.
template <typename Text> void appendKeyPart(Text& key, std::string_view part)
{
    // Written in place: keys are made for every entry of a document at every merge.
    std::array<char, 24> length{};
    const auto written = std::to_chars(length.data(), length.data() + length.size(), part.size());
    key.append(length.data(), written.ptr);
    key += ':';
    key += part;
}

inline std::string joinKey(std::initializer_list<std::string_view> parts)
{
    std::string key;
    for (const std::string_view part : parts)
        appendKeyPart(key, part);
    return key;
}
