/*
 * Runs one window's import at a time on a worker thread. start stores the catalogue and hands the
 * file's bytes to run, which records the catalogue's revision and lets a QThread merge the bytes
 * into the stored catalogue file. conclude runs when the worker ends: it starts the import again
 * when the catalogue changed meanwhile, and otherwise adopts the result into the owner and reports
 * it. The Job is shared between this object and the worker's lambda, so it lives as long as either
 * holds it.
 */
#include "WindowImport.h"

#include "core/FreeMemory.h"
#include "core/Language.h"
#include "core/Log.h"
#include "store/CatalogueImport.h"
#include "store/DocumentOwner.h"

#include <QThread>

using namespace Qt::StringLiterals;

struct WindowImport::Job
{
    QString fileName;
    QByteArray fileBytes;
    ZelImportJob result;
};

WindowImport::WindowImport(DocumentOwner& zelDefs, QObject* parent)
    : QObject(parent), m_zelDefs(zelDefs)
{
}

WindowImport::~WindowImport()
{
    if (m_worker)
        m_worker->wait();
}

bool WindowImport::start(const ImportRequest& request, QString& refusal)
{
    if (m_worker) {
        refusal = LangText(134, u"An import is running already; try again when it has ended."_s);
        return false;
    }
    if (const CatalogueStored stored = storeCatalogueForImport(m_zelDefs); !stored.ok()) {
        refusal = stored.problem;
        return false;
    }
    m_job = std::make_shared<Job>();
    m_job->fileName = request.fileName;
    m_job->fileBytes = request.fileBytes;
    run();
    return true;
}

void WindowImport::run()
{
    // This is taken again at each rerun, so conclude compares against the catalogue this very
    // merge read.
    m_revision = m_zelDefs.revision();
    const std::shared_ptr<Job> job = m_job;
    const QString catalogue = m_zelDefs.path();
    m_worker = QThread::create([job, catalogue] {
        job->result = RunZelImportOfBytes(catalogue, job->fileBytes);
        // What the file took while it was merged is not kept for this thread's next use.
        releaseFreedMemory();
    });
    m_worker->setObjectName(u"ZelImport"_s);
    m_worker->setParent(this);
    connect(m_worker, &QThread::finished, this, &WindowImport::conclude);
    m_worker->start();
}

void WindowImport::conclude()
{
    m_worker->deleteLater();
    m_worker = nullptr;
    // The catalogue was changed while the worker read it: the import runs again on the new one.
    if (m_zelDefs.revision() != m_revision) {
        // Storing again gives the rerun the catalogue as it is now; if that fails, the job is
        // dropped and failed reports why.
        const CatalogueStored stored = storeCatalogueForImport(m_zelDefs);
        if (stored.ok()) {
            run();
            return;
        }
        m_job.reset();
        Q_EMIT failed(stored.problem);
        return;
    }
    const std::shared_ptr<Job> job = std::exchange(m_job, nullptr);
    if (!job->result.catalogueProblem.isEmpty()) {
        Q_EMIT failed(m_zelDefs.path() + u": "_s + job->result.catalogueProblem);
        return;
    }
    adoptImportedCatalogue(m_zelDefs, job->result);
    const ZelImportResult& result = job->result.result;
    LogMessage(result.ok()
                   ? u"ZEL definitions imported from %1 for a window: %2 added, %3 renamed"_s
                         .arg(job->fileName)
                         .arg(result.added)
                         .arg(result.renamed)
                   : u"ZEL definitions not imported from %1 for a window: %2"_s.arg(job->fileName,
                                                                                    result.reason),
               LogFileOnly);
    // saved is true only when the owner holds nothing unwritten after adopting the result.
    Q_EMIT finished(result, !m_zelDefs.isDirty());
}
