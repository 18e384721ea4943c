#include "commandsteps_p.h"
#include "documentfieldcommands.h"
#include "documentfieldrequest_p.h"

namespace CFAdaptor {

using namespace Steps;
using namespace DocumentField;

namespace {

// A single-field read: the answer is refused for no entry or a write-only first
// entry before it is rendered.
CFResult fieldRead(AgentConnection& agent, CFOperation::OperationType cmd,
                   const CDInstance& document, const QString& name, OutFormat format)
{
    return checkedRead(
        agent, [&] { return documentFieldRequest(cmd, document, name); },
        [](const CFOperation& answer) { return refusedReadAnswer(answer, answer.cdFields); },
        format);
}

// Options and whole-document reads show whatever comes back.
CFResult listRead(AgentConnection& agent, CFOperation::OperationType cmd,
                  const CDInstance& document, const QString& name, OutFormat format)
{
    return renderedRead(
        agent, [&] { return documentFieldRequest(cmd, document, name); }, format);
}

// Sets only the id; the document name and the template keep their defaults.
CDInstance byDocumentId(const QString& documentId)
{
    CDInstance document;
    document.id = documentId.trimmed();
    return document;
}

} // namespace

CFResult ipcTemplatesCF(OutFormat format, QString mode, AgentConnection&& agent)
{
    return renderedRead(
        agent, [] { return request(CFOperation::OperationTypeTemplates); }, format, mode);
}

CFResult ipcDocumentsCF(const QString& templateIdOrName, OutFormat format, QString mode,
                        AgentConnection&& agent)
{
    const auto buildRequest = [&] {
        CFOperation req = request(CFOperation::OperationTypeInstances);
        // Unlike every other name, the template goes to the agent untrimmed.
        if (!templateIdOrName.isEmpty())
            req.cmdParams.append(templateIdOrName);
        return req;
    };
    return renderedRead(agent, buildRequest, format, mode);
}

CFResult ipcIGetByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                 const QString& name, OutFormat format, AgentConnection&& agent)
{
    return fieldRead(agent, CFOperation::OperationTypeDocsGetByName,
                     byDocumentName(templateIdOrName, documentName), name, format);
}

CFResult ipcIGetByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                 OutFormat format, AgentConnection&& agent)
{
    return fieldRead(agent, CFOperation::OperationTypeDocsGetByTemplateName,
                     byTemplate(templateIdOrName), name, format);
}

CFResult ipcIGetByDocumentIdCF(const QString& documentId, const QString& name, OutFormat format,
                               AgentConnection&& agent)
{
    return fieldRead(agent, CFOperation::OperationTypeDocsGetById, byDocumentId(documentId), name,
                     format);
}

CFResult ipcIOptionsByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                     const QString& name, OutFormat format, AgentConnection&& agent)
{
    return listRead(agent, CFOperation::OperationTypeDocsOptionsByName,
                    byDocumentName(templateIdOrName, documentName), name, format);
}

CFResult ipcIOptionsByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                     OutFormat format, AgentConnection&& agent)
{
    return listRead(agent, CFOperation::OperationTypeDocsOptionsByTemplateName,
                    byTemplate(templateIdOrName), name, format);
}

CFResult ipcIGetAllByIdCF(const QString& documentId, OutFormat format, AgentConnection&& agent)
{
    return listRead(agent, CFOperation::OperationTypeDocsGetAllById, byDocumentId(documentId),
                    QString(), format);
}

CFResult ipcIGetAllByNameCF(const QString& templateId, const QString& documentName,
                            OutFormat format, AgentConnection&& agent)
{
    // Here the template is an id only: no name goes with it.
    CDInstance document;
    document.name = documentName.trimmed();
    document.parentTemplate.id = templateId.trimmed();
    return listRead(agent, CFOperation::OperationTypeDocsGetAllByName, document, QString(), format);
}

} // namespace CFAdaptor
