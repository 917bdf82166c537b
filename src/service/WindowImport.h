#pragma once

#include "attach/ImportMessages.h"

#include <QObject>

#include <functional>
#include <memory>

class DocumentOwner;
class QThread;

// Carries out the import an attached window sends, one at a time, on the service's catalogue as
// a window's own import does: the catalogue is stored, a worker merges the file into it as
// stored and writes it, and the owner takes in the result, which every window then gets as the
// new document. The forwarding goes on meanwhile.
class WindowImport : public QObject
{
    Q_OBJECT
public:
    explicit WindowImport(DocumentOwner& zelDefs, QObject* parent = nullptr);
    // Waits for an import still running on its worker.
    ~WindowImport() override;

    bool isRunning() const { return m_worker != nullptr; }

    // Starts the import of a received file that unpacked whole; false, with the reason for the
    // window, when it cannot start (one runs already, or the catalogue cannot be stored).
    [[nodiscard]] bool start(const ImportRequest& request, QString& refusal);

Q_SIGNALS:
    // The import ended: its result, and whether the catalogue's file holds it.
    void finished(const ZelImportResult& result, bool saved);
    // The catalogue could not be read by the worker; nothing was merged.
    void failed(const QString& reason);

private:
    struct Job;
    void run();
    void conclude();

    DocumentOwner& m_zelDefs;
    QThread* m_worker = nullptr;
    std::shared_ptr<Job> m_job;
    // The catalogue the running import started from: taken in only when still the same.
    quint64 m_revision = 0;
};
