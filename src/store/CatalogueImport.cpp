#include "CatalogueImport.h"

#include "DocumentOwner.h"
#include "ZelDefsExchange.h"

using namespace Qt::StringLiterals;

CatalogueStored storeCatalogueForImport(DocumentOwner& zelDefs)
{
    // The owner logs a failure once in a series, but every import is answered.
    if (const SaveResult saved = zelDefs.save(); !saved)
        return {zelDefs.path() + u": "_s + saved.reason};
    if (const OpenResult reloaded = zelDefs.reload(); !reloaded && !zelDefs.document())
        return {zelDefs.path() + u": "_s + reloaded.reason};
    // What reading the file mended is stored too, so that the worker reads what is open.
    if (const SaveResult saved = zelDefs.saveIfDirty(); !saved)
        return {zelDefs.path() + u": "_s + saved.reason};
    return {};
}

void adoptImportedCatalogue(DocumentOwner& zelDefs, ZelImportJob& job)
{
    if (!job.changed)
        return;
    zelDefs.adopt(std::move(job.catalogue), job.saved.ok());
    if (!job.saved)
        (void)zelDefs.save();
}
