/*
 * Reads raw bytes the way a document file is read, compares two trees by their content only, and
 * checks that a document written out as Latin-1 reads back into the same tree. loadDocumentBytes
 * decodes the bytes first and then parses them. sameTree walks the children of both trees side by
 * side, recursing into each matching pair and skipping anything that is not content.
 * abortUnlessSurvivesSave chains the writer, the decoder, loadDocumentBytes and sameTree, and
 * aborts the run at the first check that fails.
 */
#include "XmlRoundTrip.h"

#include "store/XmlText.h"

#include <cstdlib>
#include <string>

namespace {

// Declarations, comments and processing instructions are not content; the parser keeps only
// the declaration anyway.
bool isContent(pugi::xml_node node)
{
    switch (node.type()) {
    case pugi::node_element:
    case pugi::node_pcdata:
    case pugi::node_cdata:
        return true;
    default:
        return false;
    }
}

pugi::xml_node nextContent(pugi::xml_node node)
{
    // Steps past comments, declarations and processing instructions; a null node ends the walk, so
    // running out of siblings returns null.
    while (node && !isContent(node))
        node = node.next_sibling();
    return node;
}

bool sameAttributes(pugi::xml_node a, pugi::xml_node b)
{
    pugi::xml_attribute x = a.first_attribute();
    pugi::xml_attribute y = b.first_attribute();
    for (; x && y; x = x.next_attribute(), y = y.next_attribute()) {
        if (std::string_view(x.name()) != y.name() || std::string_view(x.value()) != y.value())
            return false;
    }
    // Both sides must run out together: an extra attribute on either side makes the nodes differ.
    return !x && !y;
}

bool sameNode(pugi::xml_node a, pugi::xml_node b)
{
    // A text node has an empty name and its text as value, while an element has a name and an
    // empty value, so one check covers both kinds.
    return a.type() == b.type() && std::string_view(a.name()) == b.name() &&
           std::string_view(a.value()) == b.value() && sameAttributes(a, b);
}

} // namespace

bool loadDocumentBytes(XmlDocument& document, std::string_view bytes)
{
    const DecodedXml decoded = decodeXmlBytes(bytes);
    if (!decoded.ok())
        return false;
    const pugi::xml_parse_result result = document.dom().load_buffer(
        decoded.text.data(), decoded.text.size(), pugi::parse_default | pugi::parse_declaration,
        pugi::encoding_utf8);
    // Clearing keeps a failed parse from leaving a partial tree behind, so a caller sees an empty
    // document on false.
    if (!result)
        document.clear();
    return bool(result);
}

bool sameTree(pugi::xml_node a, pugi::xml_node b)
{
    pugi::xml_node x = nextContent(a.first_child());
    pugi::xml_node y = nextContent(b.first_child());
    // Both cursors advance past non-content siblings together; text nodes have no children, so the
    // recursion stops at them.
    for (; x && y; x = nextContent(x.next_sibling()), y = nextContent(y.next_sibling())) {
        if (!sameNode(x, y) || !sameTree(x, y))
            return false;
    }
    return !x && !y;
}

void abortUnlessSurvivesSave(XmlDocument& document)
{
    const Latin1Xml written = serializeLatin1(document.dom());
    // Any dropped count other than zero aborts at once, before anything is read back.
    if (written.dropped != 0)
        std::abort();
    // Nothing the program wrote may need a repair when it reads it again.
    const DecodedXml decoded = decodeXmlBytes(written.bytes);
    // Written bytes must decode exactly, with no replacement characters, and under the ISO-8859-1
    // declaration the writer produces.
    if (!decoded.ok() || decoded.replaced != 0 || decoded.encoding != "ISO-8859-1")
        std::abort();
    XmlDocument again;
    if (!loadDocumentBytes(again, written.bytes) || !sameTree(document.dom(), again.dom()))
        std::abort();
}
