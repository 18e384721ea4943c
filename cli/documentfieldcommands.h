/*
 * Declares the reads and writes of documentation fields, which differ in how the document is
 * addressed: by template and document name, by template alone, or by document id. Reads send one
 * request; writes look the field up first and send the change on the same connection.
 */
#pragma once

#include "cfresult.h"

#include <QString>

namespace CFAdaptor {

// A template is given by id or by name; a document by its template and its name.

// Reads (documentfieldreads.cpp)
CFResult ipcIGetByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                 const QString& name, OutFormat format);
// Without a document name, the template's single document is meant.
CFResult ipcIGetByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                 OutFormat format);
CFResult ipcIOptionsByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                     const QString& name, OutFormat format);
CFResult ipcIOptionsByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                     OutFormat format);
// The id alone addresses the document, so no template is passed.
CFResult ipcIGetByDocumentIdCF(const QString& documentId, const QString& name, OutFormat format);
CFResult ipcIGetAllByIdCF(const QString& documentId, OutFormat format);
// templateId is sent as an id only; a template name given here is not offered to the agent as a
// name.
CFResult ipcIGetAllByNameCF(const QString& templateId, const QString& documentName,
                            OutFormat format);

// Writes (documentfieldwrites.cpp)
CFResult ipcISetByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                 const QString& name, const QString& value, OutFormat format);
// value is trimmed and checked against the definition from the lookup, so a refused value ends the
// command before the write is sent.
CFResult ipcISetByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                 const QString& value, OutFormat format);
CFResult ipcIClearByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                   const QString& name, OutFormat format);
CFResult ipcIClearByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                   OutFormat format);

} // namespace CFAdaptor
