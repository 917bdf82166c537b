#pragma once

#include "store/DocumentEditor.h"

#include <QObject>

class AttachedGateway;

// The editor of an attached window: an edit changes the window's copy at once, so that the page
// gets its result, and goes to the service, which saves it. While the window is not attached
// nothing changes. When the service refuses an edit, the copy takes the service's document
// again and refused() tells the operator why.
class AttachedDocumentEditor : public QObject, public DocumentEditor
{
    Q_OBJECT
public:
    // gateway outlives the editor.
    explicit AttachedDocumentEditor(AttachedGateway& gateway, QObject* parent = nullptr);

    // The service saves; a save asked for here changes nothing.
    EditResult apply(const DocumentEdit& edit, Save save = Save::WhenChanged) override;

Q_SIGNALS:
    void refused(const QString& text);

private:
    AttachedGateway& m_gateway;
};
