#include "store/DocumentOwner.h"
#include "store/XmlConstNode.h"
#include "store/XmlDocument.h"

#include <QTest>

#include <concepts>
#include <type_traits>
#include <utility>

// The const side of a document must not be able to write: every way pugixml offers to change a
// tree is probed on the read-only types. Each probe is checked on pugixml's own types as well,
// so that a misspelt probe cannot pass by finding nothing anywhere.
namespace {

// One probe per way to write; a node type is read-only when none of them compiles.
template <typename N>
concept AppendsChild = requires(N n)
{
    n.append_child("x");
};
template <typename N>
concept PrependsChild = requires(N n)
{
    n.prepend_child("x");
};
template <typename N>
concept InsertsChild = requires(N n, N o)
{
    n.insert_child_before("x", o);
};
template <typename N>
concept CopiesIn = requires(N n, N o)
{
    n.append_copy(o);
};
template <typename N>
concept MovesIn = requires(N n, N o)
{
    n.append_move(o);
};
template <typename N>
concept RemovesChild = requires(N n)
{
    n.remove_child("x");
};
template <typename N>
concept RemovesChildren = requires(N n)
{
    n.remove_children();
};
template <typename N>
concept AppendsAttribute = requires(N n)
{
    n.append_attribute("x");
};
template <typename N>
concept PrependsAttribute = requires(N n)
{
    n.prepend_attribute("x");
};
template <typename N>
concept RemovesAttribute = requires(N n)
{
    n.remove_attribute("x");
};
template <typename N>
concept RemovesAttributes = requires(N n)
{
    n.remove_attributes();
};
template <typename N>
concept Renames = requires(N n)
{
    n.set_name("x");
};
template <typename N>
concept SetsValue = requires(N n)
{
    n.set_value("x");
};
template <typename N>
concept SetsText = requires(N n)
{
    n.text().set("x");
};
template <typename N>
constexpr int nodeWrites =
    AppendsChild<N> + PrependsChild<N> + InsertsChild<N> + CopiesIn<N> + MovesIn<N> +
    RemovesChild<N> + RemovesChildren<N> + AppendsAttribute<N> + PrependsAttribute<N> +
    RemovesAttribute<N> + RemovesAttributes<N> + Renames<N> + SetsValue<N> + SetsText<N>;

template <typename A>
concept AssignsValue = requires(A a)
{
    a = "x";
};
template <typename A> constexpr int attributeWrites = Renames<A> + SetsValue<A> + AssignsValue<A>;

template <typename D>
concept HandsOutTree = requires(D& d)
{
    d.dom();
};

static_assert(nodeWrites<pugi::xml_node> == 14 && attributeWrites<pugi::xml_attribute> == 3);
static_assert(nodeWrites<XmlConstNode> == 0 && attributeWrites<XmlConstAttribute> == 0);

// No way back to pugixml's writable handles.
static_assert(!std::is_convertible_v<XmlConstNode, pugi::xml_node> &&
              !std::is_constructible_v<pugi::xml_node, XmlConstNode>);
static_assert(!std::is_convertible_v<XmlConstAttribute, pugi::xml_attribute> &&
              !std::is_constructible_v<pugi::xml_attribute, XmlConstAttribute>);

// Everything a const document hands out reads only; a writable document still edits.
static_assert(HandsOutTree<XmlDocument> && !HandsOutTree<const XmlDocument>);
static_assert(std::same_as<decltype(std::declval<const XmlDocument&>().root()), XmlConstNode>);
static_assert(
    std::same_as<decltype(std::declval<const XmlDocument&>().rootForNameCheck()), XmlConstNode>);
static_assert(
    std::same_as<decltype(std::declval<const XmlDocument&>().documentNode()), XmlConstNode>);
static_assert(std::same_as<decltype(std::declval<XmlDocument&>().root()), pugi::xml_node>);
static_assert(
    std::same_as<decltype(std::declval<const DocumentOwner&>().document()->root()), XmlConstNode>);
// The way back to a writable node needs the writable document, which only an edit hands out.
template <typename D>
concept GivesWritable = requires(D& d, XmlConstNode n)
{
    {
        d.writable(n)
        } -> std::same_as<pugi::xml_node>;
};
static_assert(GivesWritable<XmlDocument> && !GivesWritable<const XmlDocument>);
static_assert(std::same_as<decltype(FindChildNode(XmlConstNode(), "x")), XmlConstNode>);
static_assert(std::same_as<std::iter_value_t<XmlConstNode::Iterator>, XmlConstNode> &&
              std::same_as<decltype(XmlConstNode().attribute("x")), XmlConstAttribute>);

// Every element carries an id, so that a node found is told apart from its namesakes.
const char* const kTree = "<R id='r' a='1' empty=''>"
                          "<X id='x1' k='a'/>"
                          "some text"
                          "<Y id='y1'><X id='x3' k='c'/></Y>"
                          "<X id='x2' k='b'><X id='x4' k='c'/></X>"
                          "</R>";

QByteArray ids(XmlConstNode::Range range)
{
    QByteArray text;
    for (const XmlConstNode node : range) {
        if (!node.isElement())
            continue;
        if (!text.isEmpty())
            text += ',';
        text += node.attribute("id").value();
    }
    return text;
}

QByteArray idOf(XmlConstNode node)
{
    return QByteArray(node.attribute("id").value());
}

} // namespace

class TstXmlConstNode : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void readsTheTree();
    void childrenByName_data();
    void childrenByName();
    void nullNodeReadsAsEmpty();
    void findChildNodeAgreesWithWritableSearch_data();
    void findChildNodeAgreesWithWritableSearch();
    void constViewSeesEdits();
    void writableOnlyFromItsOwnDocument();

private:
    XmlDocument m_document;

    void load() { QVERIFY(m_document.parse(kTree)); }
};

void TstXmlConstNode::readsTheTree()
{
    load();
    const XmlDocument& document = m_document;
    const XmlConstNode root = document.root();
    QCOMPARE(QByteArray(root.name()), QByteArray("R"));
    QVERIFY(root.isElement());
    QCOMPARE(root.parent(), document.documentNode());
    QVERIFY(!root.parent().parent());

    // An empty attribute is present; an absent one is not, and reads as empty text.
    QVERIFY(root.attribute("empty"));
    QVERIFY(!root.attribute("none"));
    QCOMPARE(QByteArray(root.attribute("none").value()), QByteArray());
    QCOMPARE(QByteArray(root.attribute("a").name()), QByteArray("a"));
    QByteArray names;
    for (XmlConstAttribute a = root.firstAttribute(); a; a = a.nextAttribute())
        names += QByteArray(a.name()) + '=' + a.value() + ';';
    QCOMPARE(names, QByteArray("id=r;a=1;empty=;"));

    const XmlConstNode first = root.firstChild();
    QCOMPARE(idOf(first), QByteArray("x1"));
    QCOMPARE(first.nextSibling().type(), pugi::node_pcdata);
    QCOMPARE(idOf(first.nextSibling("X")), QByteArray("x2"));
    QCOMPARE(idOf(root.child("Y")), QByteArray("y1"));
    QCOMPARE(idOf(root.child("Y").firstChild().parent()), QByteArray("y1"));
    QCOMPARE(QByteArray(root.text()), QByteArray("some text"));
    QCOMPARE(ids(root.children()), QByteArray("x1,y1,x2"));
    // The text node is a child too, only not an element.
    QCOMPARE(std::distance(root.children().begin(), root.children().end()), 4);
}

void TstXmlConstNode::childrenByName_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("expected");
    // Only direct children, in document order; the grandchildren of the same name stay out.
    QTest::newRow("several") << QByteArray("X") << QByteArray("x1,x2");
    QTest::newRow("one") << QByteArray("Y") << QByteArray("y1");
    QTest::newRow("none") << QByteArray("Z") << QByteArray();
}

void TstXmlConstNode::childrenByName()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, expected);
    load();
    const XmlDocument& document = m_document;
    QCOMPARE(ids(document.root().children(name.constData())), expected);
}

void TstXmlConstNode::nullNodeReadsAsEmpty()
{
    load();
    const XmlDocument& document = m_document;
    const XmlConstNode missing = document.root().child("Z");
    QVERIFY(!missing);
    QVERIFY(missing.empty());
    QCOMPARE(missing, XmlConstNode());
    QCOMPARE(QByteArray(missing.name()), QByteArray());
    QVERIFY(!missing.attribute("id"));
    QVERIFY(!missing.firstChild() && !missing.parent() && !missing.nextSibling());
    QVERIFY(missing.children().begin() == missing.children().end());

    const XmlDocument unopened;
    QVERIFY(!unopened.root());
    QVERIFY(!unopened.rootForNameCheck());
}

void TstXmlConstNode::findChildNodeAgreesWithWritableSearch_data()
{
    QTest::addColumn<QByteArray>("name");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("expected");
    QTest::newRow("first of its name") << QByteArray("X") << QByteArray() << QByteArray("x1");
    QTest::newRow("by attribute") << QByteArray("X") << QByteArray("b") << QByteArray("x2");
    // Descends only through elements of the same name: x4 below x2, never x3 below Y.
    QTest::newRow("below its namesake") << QByteArray("X") << QByteArray("c") << QByteArray("x4");
    QTest::newRow("missing") << QByteArray("X") << QByteArray("d") << QByteArray();
}

void TstXmlConstNode::findChildNodeAgreesWithWritableSearch()
{
    QFETCH(QByteArray, name);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, expected);
    load();
    AttributeFilter filter;
    if (!key.isEmpty())
        filter.emplace_back("k", key.toStdString());
    const XmlDocument& document = m_document;
    const XmlConstNode read = FindChildNode(document.root(), name.toStdString(), filter);
    QCOMPARE(idOf(read), expected);
    const pugi::xml_node writable = FindChildNode(m_document.root(), name.toStdString(), filter);
    QCOMPARE(XmlConstNode(writable), read);
}

// The read-only view is a view, not a copy: an edit made through the writable side shows.
void TstXmlConstNode::constViewSeesEdits()
{
    load();
    const XmlDocument& document = m_document;
    const XmlConstNode y = document.root().child("Y");
    m_document.root().child("Y").append_attribute("added") = "yes";
    QCOMPARE(QByteArray(y.attribute("added").value()), QByteArray("yes"));
}

// An edit that found its target through the const view gets it back writable; a node of
// another document never becomes writable through this one.
void TstXmlConstNode::writableOnlyFromItsOwnDocument()
{
    load();
    const XmlDocument& document = m_document;
    const XmlConstNode x2 = FindChildNode(document.root(), "X", {{"k", "b"}});
    pugi::xml_node writable = m_document.writable(x2);
    QVERIFY(writable);
    QCOMPARE(XmlConstNode(writable), x2);
    writable.append_attribute("added") = "yes";
    QCOMPARE(QByteArray(x2.attribute("added").value()), QByteArray("yes"));

    XmlDocument other;
    QVERIFY(other.parse(kTree));
    QVERIFY(!other.writable(x2));
    QVERIFY(!m_document.writable(XmlConstNode()));
    QVERIFY(m_document.writable(document.documentNode()));
}

QTEST_GUILESS_MAIN(TstXmlConstNode)
#include "tst_xmlconstnode.moc"
