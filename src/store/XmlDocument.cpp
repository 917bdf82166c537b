/*
 * Opens, parses and saves the store's XML documents. OpenXmlDocument reads the file only when the
 * handle holds no content yet. It decodes the bytes into UTF-8 text that the document keeps and
 * pugixml parses in place, or creates a declaration and root when the file does not exist. The
 * root name is then checked whether the document was loaded, created or kept. SaveXmlDocument
 * first sets the declared encoding to ISO-8859-1 and then streams the Latin-1 output into an
 * atomic write. FindChildNode uses the walk of SearchOrder.h, as the key indices do, so both find
 * the same element.
 */
#include "XmlDocument.h"

#include "SearchOrder.h"
#include "XmlText.h"

#include "core/AtomicFile.h"
#include "core/Log.h"

#include <QFile>

using namespace Qt::StringLiterals;

namespace {

constexpr const char* kEncoding = "ISO-8859-1";

void createEmpty(pugi::xml_document& dom, std::string_view rootName)
{
    pugi::xml_node decl = dom.append_child(pugi::node_declaration);
    decl.append_attribute("version") = "1.0";
    decl.append_attribute("encoding") = kEncoding;
    // Copied into a std::string because a string_view need not end in a null character.
    dom.append_child(std::string(rootName).c_str());
}

// The file in the encoding that the byte-order mark or the declaration names; the bytes are let
// go as soon as they are decoded, so that a large file is never held three times.
DecodedXml readDecoded(const QString& path, QString& problem)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = file.errorString();
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        problem = file.errorString();
        return {};
    }
    return decodeXmlBytes(std::string_view(bytes.constData(), bytes.size()));
}

OpenResult loadFile(XmlDocument& document, const QString& path)
{
    QString problem;
    DecodedXml decoded = readDecoded(path, problem);
    // Only a read failure fills problem, so a non-empty problem marks the file as unreadable
    // before decoding results are looked at.
    if (!problem.isEmpty())
        return {OpenResult::Unreadable, problem};
    if (!decoded.ok())
        return {OpenResult::Malformed, QString::fromStdString(decoded.error)};
    // Replaced characters are logged but do not fail the open.
    if (decoded.replaced > 0)
        LogMessage(u"Reading "_s + path + u": "_s + QString::number(decoded.replaced) +
                   u" invalid characters replaced by U+FFFD"_s);
    const pugi::xml_parse_result result = document.parse(std::move(decoded.text));
    if (!result) {
        return {OpenResult::Malformed, QString::fromUtf8(result.description()) +
                                           QStringLiteral(" at offset ") +
                                           QString::number(result.offset)};
    }
    return {OpenResult::Loaded, {}};
}

// The bytes written are ISO-8859-1, so the declaration must say so.
void declareLatin1(pugi::xml_document& dom)
{
    pugi::xml_node decl = dom.first_child();
    if (decl.type() != pugi::node_declaration) {
        // Without a leading declaration one is put first; an existing one keeps its other
        // attributes, and only encoding is overwritten or added.
        decl = dom.prepend_child(pugi::node_declaration);
        decl.append_attribute("version") = "1.0";
    }
    pugi::xml_attribute encoding = decl.attribute("encoding");
    if (!encoding)
        encoding = decl.append_attribute("encoding");
    encoding = kEncoding;
}

template <typename Node> bool matches(Node node, const AttributeFilter& filter)
{
    for (const auto& [name, value] : filter) {
        const auto attr = node.attribute(name.c_str());
        // Every filter pair must be present and equal; an absent attribute fails even against an
        // empty value, and an empty filter accepts the first element of the name.
        if (!attr || value != attr.value())
            return false;
    }
    return true;
}

} // namespace

pugi::xml_parse_result XmlDocument::parse(std::string text)
{
    // The old tree points into the old text after an in-place parse, so it is released before that
    // text is replaced.
    m_dom.reset();
    m_text = std::make_unique<std::string>(std::move(text));
    const pugi::xml_parse_result result = m_dom.load_buffer_inplace(
        m_text->data(), m_text->size(), pugi::parse_default | pugi::parse_declaration,
        pugi::encoding_utf8);
    if (!result)
        clear();
    return result;
}

namespace {

bool isDeclarationName(const char* name)
{
    // Case is ignored, so the name "xml" is skipped in any case.
    return QString::fromUtf8(name).toUpper() == QLatin1String("XML");
}

} // namespace

pugi::xml_node XmlDocument::rootForNameCheck()
{
    pugi::xml_node first = m_dom.first_child();
    if (first && isDeclarationName(first.name()))
        return first.next_sibling();
    return first;
}

XmlConstNode XmlDocument::rootForNameCheck() const
{
    const XmlConstNode first = documentNode().firstChild();
    if (first && isDeclarationName(first.name()))
        return first.nextSibling();
    return first;
}

pugi::xml_node XmlDocument::writable(XmlConstNode node)
{
    // A null node or a node of another document gives null, so an edit can write only into its own
    // document.
    if (!node || node.m_node.root() != m_dom)
        return {};
    return node.m_node;
}

OpenResult OpenXmlDocument(XmlDocumentHandle& handle, const QString& path,
                           std::string_view rootName)
{
    if (!handle)
        handle = std::make_unique<XmlDocument>();
    pugi::xml_document& dom = handle->dom();
    OpenResult result{OpenResult::Kept, {}};
    // A handle that already holds content is not read again from disk and is reported as Kept.
    if (!handle->hasContent()) {
        if (QFile::exists(path)) {
            result = loadFile(*handle, path);
            if (!result.ok())
                return result;
        } else {
            createEmpty(dom, rootName);
            result.outcome = OpenResult::Created;
        }
    }
    // Also checked for a kept or newly created document, so a handle holding a document with
    // another root fails here.
    if (rootName != handle->root().name()) {
        return {OpenResult::WrongRoot,
                QStringLiteral("root element is not ") +
                    QString::fromUtf8(rootName.data(), qsizetype(rootName.size()))};
    }
    return result;
}

SaveResult SaveXmlDocument(const XmlDocumentHandle& handle, const QString& path, XmlLayout layout)
{
    if (!handle || !handle->hasContent())
        return {QStringLiteral("cannot write ") + path +
                QStringLiteral(": the document is not open")};
    // This changes the document in memory as well as the bytes that are written.
    declareLatin1(handle->dom());
    // Streamed to the file as it is made: a large document is never held as bytes too.
    int dropped = 0;
    const WriteResult written = writeFileAtomically(path, [&](const ByteSink& sink) {
        // writeLatin1 counts the characters it drops while streaming, and they are logged only
        // after the write has finished.
        dropped = writeLatin1(handle->dom(), layout, [&sink](std::string_view piece) {
            sink(QByteArrayView(piece.data(), qsizetype(piece.size())));
        });
    });
    if (dropped > 0)
        LogMessage(u"Saving "_s + path + u": "_s + QString::number(dropped) +
                   u" characters that XML cannot hold were left out"_s);
    return {written.reason()};
}

pugi::xml_node FindChildNode(pugi::xml_node start, std::string_view name,
                             const AttributeFilter& filter)
{
    // The first matching element in search order is returned. For <a><a k="1"/></a><a k="1"/> and
    // filter k=1, the outer a fails, the walk descends into it, and the nested one is found before
    // the later sibling.
    return findInSearchOrder(start, name,
                             [&filter](pugi::xml_node child) { return matches(child, filter); });
}

XmlConstNode FindChildNode(XmlConstNode start, std::string_view name, const AttributeFilter& filter)
{
    return findInSearchOrder(start, name,
                             [&filter](XmlConstNode child) { return matches(child, filter); });
}
