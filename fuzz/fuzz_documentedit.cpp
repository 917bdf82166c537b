// What an attached window sends as an edit of the documents. The decoder gives a whole edit or
// an error, never a crash; an edit it gives encodes to bytes that decode to the same edit and
// encode to the same bytes again; and applying it to a small pair of documents keeps the
// result's promises (entries in range and in order, an outcome exactly for the catalogue's
// edits, changed as the entries and the outcome say).
#include "XmlRoundTrip.h"

#include "store/ApplyDocumentEdit.h"
#include "store/DocumentEditCbor.h"
#include "store/XmlDocument.h"

#include <QByteArray>
#include <QCborValue>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <type_traits>
#include <variant>

namespace {

const char kZelDefs[] = "<ZelAlarmDefinitions>"
                        "<Location Code='12' Name='Kas'><Alarm Code='1' Name='Een'/>"
                        "<Alarm Code='5' Name='Vijf' GroupDelay='3' Repeat='4'/></Location>"
                        "<Location Code='x1' Name='Fout'><Alarm Code='y' Name='Raar'/></Location>"
                        "</ZelAlarmDefinitions>";
const char kLinkDefs[] =
    "<ZelPOLinkDefs><PO_Locations>"
    "<PO_loc pcu='P1' text='T' zel_alarm='0012 - 01' zel_group='0012 - 05'>"
    "<Except nr='4' text='Hoog' zel_alarm='0012 - 05'/></PO_loc>"
    "<PO_loc pcu='' text='-\\-' zel_alarm='0099 - 01'/></PO_Locations>"
    "<PO_Exceptions><Except nr='7' text='Storing' zel_alarm='0012 - 01'/></PO_Exceptions>"
    "<PO_AlarmTypes><PO_Alarm nr='4' text='Hoog'/></PO_AlarmTypes></ZelPOLinkDefs>";

std::unique_ptr<XmlDocument> parsed(const char* xml)
{
    auto document = std::make_unique<XmlDocument>();
    if (!document->dom().load_string(xml))
        std::abort();
    return document;
}

// The length of the list a link edit's entries count in; -1 for the other kinds.
int listLength(const DocumentEdit& edit)
{
    return std::visit(
        [](const auto& kind) -> int {
            using Kind = std::decay_t<decltype(kind)>;
            if constexpr (std::is_same_v<Kind, Edit::AssignLinks>)
                return int(kind.links.size());
            else if constexpr (std::is_same_v<Kind, Edit::AssignGeneralExceptions>)
                return int(kind.exceptions.size());
            else if constexpr (std::is_same_v<Kind, Edit::RemoveLinks>)
                return int(kind.keys.size());
            else
                return -1;
        },
        edit);
}

void checkResult(const DocumentEdit& edit, const EditResult& result)
{
    const bool catalogue = editedDocument(edit) == EditedDocument::ZelDefs;
    if (result.zelOutcome.has_value() != catalogue)
        std::abort();
    if (catalogue && result.changed != (*result.zelOutcome == ZelEditOutcome::Done))
        std::abort();
    const int length = listLength(edit);
    if (length < 0 && !result.changedEntries.empty())
        std::abort();
    if (length >= 0 && result.changed != !result.changedEntries.empty())
        std::abort();
    int previous = -1;
    for (const int entry : result.changedEntries) {
        if (entry <= previous || entry >= length)
            std::abort();
        previous = entry;
    }
}

void checkEdit(const DocumentEdit& edit)
{
    const QByteArray bytes = QCborValue(DocumentEditCbor::toCbor(edit)).toCbor();
    const DocumentEditCbor::Decoded again = DocumentEditCbor::fromCborBytes(bytes);
    const auto* decoded = std::get_if<DocumentEdit>(&again);
    if (!decoded || !(*decoded == edit) ||
        QCborValue(DocumentEditCbor::toCbor(*decoded)).toCbor() != bytes)
        std::abort();

    const auto zelDefs = parsed(kZelDefs);
    const auto linkDefs = parsed(kLinkDefs);
    XmlDocument& target = editedDocument(edit) == EditedDocument::ZelDefs ? *zelDefs : *linkDefs;
    checkResult(edit, applyDocumentEdit(target, zelDefs.get(), edit));
    // What an edit leaves must still be a document that is written and read back as it is.
    abortUnlessSurvivesSave(target);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const DocumentEditCbor::Decoded decoded =
        DocumentEditCbor::fromCborBytes(QByteArrayView(data, qsizetype(size)));
    if (const auto* edit = std::get_if<DocumentEdit>(&decoded))
        checkEdit(*edit);
    else if (std::get<DocumentEditError>(decoded).text().isEmpty())
        std::abort();
    return 0;
}
