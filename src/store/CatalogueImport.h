#pragma once

#include <QString>

class DocumentOwner;
struct ZelImportJob;

// The catalogue's owner's part of an import, the same for a window's own import and one the
// service carries out for an attached window: the worker reads the catalogue from its file, so
// the file is brought up to date first, and what the worker wrote is taken in afterwards.
struct [[nodiscard]] CatalogueStored
{
    // For the operator ("path: reason"); empty when the file holds what is open.
    QString problem;

    bool ok() const { return problem.isEmpty(); }
};

// Saves the catalogue, reads it again (what reading mends is saved too). What cannot be stored is
// not thrown away by reading the file again.
CatalogueStored storeCatalogueForImport(DocumentOwner& zelDefs);

// Takes in the catalogue the worker merged; a write of the worker's that failed is tried again
// by the owner, which reports how that ends. Nothing happens when the import changed nothing.
void adoptImportedCatalogue(DocumentOwner& zelDefs, ZelImportJob& job);
