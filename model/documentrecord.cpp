/*
 * Keeps the drawing record private to this unit, behind const views and plain setters.
 */
#include "model/documentrecord.h"

namespace {
DocumentRecord TheDocument;
}  // namespace

// A reference to the field, so setter changes show through it at once.
const uint16_t& DrawingSaved = TheDocument.saved;
const HFILE& DocumentFile = TheDocument.file;

const DocumentRecord& CurrentDocument() { return TheDocument; }

const std::string& DocumentPath() { return TheDocument.path; }

void SetDocumentPath(std::string_view path) { TheDocument.path = path; }

void SetDrawingSaved(uint16_t saved) { TheDocument.saved = saved; }

// Does not close the handle it replaces; the caller must.
void SetDocumentFile(HFILE file) { TheDocument.file = file; }
