/*
 * Carries out a page's edit on the gateway's copy at once, so the page gets its result, then hands
 * the edit to the gateway to pass on to the service, and turns the gateway's refusals into
 * refused().
 */
#include "AttachedDocumentEditor.h"

#include "core/Language.h"

#include "AttachedGateway.h"

#include "store/DocumentEditCbor.h"

using namespace Qt::StringLiterals;

AttachedDocumentEditor::AttachedDocumentEditor(AttachedGateway& gateway, QObject* parent)
    : QObject(parent), m_gateway(gateway)
{
    // The document is dropped: a refusal of an applied edit to either document reaches refused().
    connect(&gateway, &AttachedGateway::appliedEditRefused, this,
            [this](AttachedDocument, const QString& reason) { Q_EMIT refused(reason); });
}

EditResult AttachedDocumentEditor::apply(const DocumentEdit& edit, Save)
{
    if (!m_gateway.isAttached()) {
        Q_EMIT refused(
            LangText(133, u"The ZelPO service does not run; your change was not applied."_s));
        return {};
    }
    // A ZelDefs edit goes to the ZelDefs copy; every other edit goes to the LinkDefs copy.
    const AttachedDocument document = editedDocument(edit) == EditedDocument::ZelDefs
                                          ? AttachedDocument::ZelDefs
                                          : AttachedDocument::LinkDefs;
    DocumentOwner& owner = m_gateway.replica(document);
    // The ZelDefs copy is passed to applyDocumentEdit even when LinkDefs is the document edited.
    const XmlDocument* zelDefs = m_gateway.replica(AttachedDocument::ZelDefs).document();
    EditResult result;
    owner.edit([&](XmlDocument& copy) {
        result = applyDocumentEdit(copy, zelDefs, edit);
        return result.changed;
    });
    // Only an edit that changed the copy is sent; one that found nothing to change stays here.
    if (result.changed)
        m_gateway.sendAppliedEdit(document, DocumentEditCbor::toCbor(edit));
    return result;
}
