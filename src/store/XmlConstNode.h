#pragma once

#include <pugixml.hpp>

#include <cstddef>
#include <iterator>

// An attribute seen through a read-only node: its name and value, nothing that writes.
class XmlConstAttribute
{
public:
    XmlConstAttribute() = default;
    explicit XmlConstAttribute(pugi::xml_attribute attribute) : m_attribute(attribute) {}

    // False for an attribute that is absent; an empty value is still present.
    explicit operator bool() const { return !m_attribute.empty(); }
    bool empty() const { return m_attribute.empty(); }
    const char* name() const { return m_attribute.name(); }
    // Empty text when absent.
    const char* value() const { return m_attribute.value(); }
    // The attributes of a node in document order: firstAttribute(), then nextAttribute() until
    // an absent one.
    XmlConstAttribute nextAttribute() const
    {
        return XmlConstAttribute(m_attribute.next_attribute());
    }

private:
    pugi::xml_attribute m_attribute;
};

// A node of a document seen from its const side. It only reads: a document changes through
// its owner's edit, which marks the change and tells it, so nothing handed out by a const
// document may write. The way back to the writable node goes through the writable document
// alone, which only an edit holds.
class XmlConstNode
{
public:
    class Iterator;
    class Range;

    XmlConstNode() = default;
    // Reading a writable node is always allowed, so the conversion is implicit; the opposite
    // direction does not exist.
    XmlConstNode(pugi::xml_node node) : m_node(node) {}

    // False for the null node that a failed search gives.
    explicit operator bool() const { return !m_node.empty(); }
    bool empty() const { return m_node.empty(); }
    pugi::xml_node_type type() const { return m_node.type(); }
    bool isElement() const { return m_node.type() == pugi::node_element; }
    const char* name() const { return m_node.name(); }
    // The value of the first text child, empty when there is none.
    const char* text() const { return m_node.child_value(); }

    XmlConstAttribute attribute(const char* name) const
    {
        return XmlConstAttribute(m_node.attribute(name));
    }

    XmlConstAttribute firstAttribute() const { return XmlConstAttribute(m_node.first_attribute()); }

    XmlConstNode parent() const { return XmlConstNode(m_node.parent()); }
    XmlConstNode firstChild() const { return XmlConstNode(m_node.first_child()); }
    XmlConstNode child(const char* name) const { return XmlConstNode(m_node.child(name)); }
    XmlConstNode nextSibling() const { return XmlConstNode(m_node.next_sibling()); }
    XmlConstNode nextSibling(const char* name) const
    {
        return XmlConstNode(m_node.next_sibling(name));
    }

    // All children, or only the elements named name, in document order.
    Range children() const;
    Range children(const char* name) const;

    friend bool operator==(const XmlConstNode&, const XmlConstNode&) = default;

private:
    // Only a writable document gives the writable node back (XmlDocument::writable).
    friend class XmlDocument;

    pugi::xml_node m_node;
};

class XmlConstNode::Iterator
{
public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = XmlConstNode;
    using difference_type = std::ptrdiff_t;
    using pointer = const XmlConstNode*;
    using reference = const XmlConstNode&;

    Iterator() = default;
    // name null: every sibling; else only those of that name.
    Iterator(XmlConstNode node, const char* name) : m_node(node), m_name(name) {}

    reference operator*() const { return m_node; }
    pointer operator->() const { return &m_node; }
    Iterator& operator++()
    {
        m_node = m_name ? m_node.nextSibling(m_name) : m_node.nextSibling();
        return *this;
    }
    Iterator operator++(int)
    {
        Iterator before = *this;
        ++*this;
        return before;
    }
    friend bool operator==(const Iterator& a, const Iterator& b) { return a.m_node == b.m_node; }

private:
    XmlConstNode m_node;
    const char* m_name = nullptr;
};

class XmlConstNode::Range
{
public:
    Range(XmlConstNode first, const char* name) : m_first(first, name) {}
    Iterator begin() const { return m_first; }
    Iterator end() const { return {}; }

private:
    Iterator m_first;
};

inline XmlConstNode::Range XmlConstNode::children() const
{
    return Range(firstChild(), nullptr);
}

inline XmlConstNode::Range XmlConstNode::children(const char* name) const
{
    return Range(child(name), name);
}
