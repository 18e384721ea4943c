/*
 * Answers the reads of documentation fields. A handler describes the document in a CDInstance,
 * picks the command word and passes both to fieldRead or listRead, which build the request around
 * them and use one connection for it. The document part must match the command word, since it
 * alone tells the agent where to look.
 */
#include "commandsteps_p.h"
#include "documentfieldcommands.h"
#include "documentfieldrequest_p.h"

namespace CFAdaptor {

using namespace Steps;
using namespace DocumentField;

namespace {

// A single-field read: the answer is refused for no entry or a write-only first
// entry before it is rendered.
CFResult fieldRead(CFOperation::OperationType cmd, const CDInstance& document, const QString& name,
                   OutFormat format)
{
    // The agent's own refusal is tested first, so its error text wins over "Undefined field" when
    // the answer also holds no entry.
    return checkedRead(
        [&] { return documentFieldRequest(cmd, document, name); },
        [](const CFOperation& answer) { return refusedReadAnswer(answer, answer.cdFields); },
        format);
}

// Options and whole-document reads show whatever comes back.
CFResult listRead(CFOperation::OperationType cmd, const CDInstance& document, const QString& name,
                  OutFormat format)
{
    return renderedRead([&] { return documentFieldRequest(cmd, document, name); }, format);
}

// Sets only the id; the document name and the template keep their defaults.
CDInstance byDocumentId(const QString& documentId)
{
    CDInstance document;
    document.id = documentId.trimmed();
    return document;
}

} // namespace

CFResult ipcIGetByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                 const QString& name, OutFormat format)
{
    // The template text fills both id and name here: "12" goes out as id "12" and name "12", and
    // "Servers" as both too.
    return fieldRead(CFOperation::OperationTypeDocsGetByName,
                     byDocumentName(templateIdOrName, documentName), name, format);
}

CFResult ipcIGetByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                 OutFormat format)
{
    // byTemplate sets the id only for a number other than 0: "12" goes as id and name, "0" or
    // "Servers" as name alone.
    return fieldRead(CFOperation::OperationTypeDocsGetByTemplateName, byTemplate(templateIdOrName),
                     name, format);
}

CFResult ipcIGetByDocumentIdCF(const QString& documentId, const QString& name, OutFormat format)
{
    return fieldRead(CFOperation::OperationTypeDocsGetById, byDocumentId(documentId), name, format);
}

CFResult ipcIOptionsByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                     const QString& name, OutFormat format)
{
    return listRead(CFOperation::OperationTypeDocsOptionsByName,
                    byDocumentName(templateIdOrName, documentName), name, format);
}

CFResult ipcIOptionsByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                     OutFormat format)
{
    return listRead(CFOperation::OperationTypeDocsOptionsByTemplateName,
                    byTemplate(templateIdOrName), name, format);
}

CFResult ipcIGetAllByIdCF(const QString& documentId, OutFormat format)
{
    // The empty field name still yields one entry in cdFields, which is needed because that entry
    // carries the document's id.
    return listRead(CFOperation::OperationTypeDocsGetAllById, byDocumentId(documentId), QString(),
                    format);
}

CFResult ipcIGetAllByNameCF(const QString& templateId, const QString& documentName,
                            OutFormat format)
{
    // Here the template is an id only: no name goes with it.
    CDInstance document;
    document.name = documentName.trimmed();
    document.parentTemplate.id = templateId.trimmed();
    // byDocumentName is not used because it would set the template's name as well as its id.
    return listRead(CFOperation::OperationTypeDocsGetAllByName, document, QString(), format);
}

} // namespace CFAdaptor
