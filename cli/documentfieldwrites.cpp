#include "commandsteps_p.h"
#include "documentfieldcommands.h"
#include "documentfieldrequest_p.h"

namespace CFAdaptor {

using namespace Steps;
using namespace DocumentField;

namespace {

// The words of one write: the internal lookup of the field, then the write itself.
struct WriteWords
{
    CFOperation::OperationType lookup;
    CFOperation::OperationType write;
};

const WriteWords setByDocumentName{CFOperation::OperationTypeDocsGetByNameInternal,
                                   CFOperation::OperationTypeDocsSetByName};
const WriteWords setByTemplateName{CFOperation::OperationTypeDocsGetByTemplateNameInternal,
                                   CFOperation::OperationTypeDocsSetByTemplateName};
const WriteWords clearByDocumentName{CFOperation::OperationTypeDocsGetByNameInternal,
                                     CFOperation::OperationTypeDocsClearByName};
const WriteWords clearByTemplateName{CFOperation::OperationTypeDocsGetByTemplateNameInternal,
                                     CFOperation::OperationTypeDocsClearByTemplateName};

// Gives the looked-up record its new value: the validated `value`, or JSON null
// when there is none (a clear).
CFResult changeValue(CFAttribute& record, const QString* value)
{
    if (value)
        return validatedValue(record, *value);
    record.clearValue();
    return {};
}

CFResult writeField(AgentConnection& agent, const WriteWords& words, const CDInstance& document,
                    const QString& name, const QString* value, OutFormat format)
{
    return onAgentConnection(agent, [&](AgentConnection& connection) {
        CFOperation operation = documentFieldRequest(words.lookup, document, name);
        operation = connection.exchange(operation);
        const CFResult refused = refusedWriteAnswer(operation, operation.cdFields);
        if (refused.code != 0)
            return refused;

        // The lookup answer itself goes back as the write request, with only its
        // command and its documentation fields changed: the first entry alone, with
        // the agent's definition deciding how the value is taken.
        operation.cmd = words.write;
        CDCFAttribute record = operation.cdFields.first();
        operation.cdFields.clear();
        const CFResult changed = changeValue(record.attribute, value);
        if (changed.code != 0)
            return changed;
        operation.cdFields.append(record);

        CFOperation answer = connection.exchange(operation);
        if (format != OutFormatJson)
            nullValues(answer.cdFields);
        return renderedResult(answer, format);
    });
}

} // namespace

CFResult ipcISetByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                 const QString& name, const QString& value, OutFormat format,
                                 AgentConnection&& agent)
{
    return writeField(agent, setByDocumentName, byDocumentName(templateIdOrName, documentName),
                      name, &value, format);
}

CFResult ipcISetByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                 const QString& value, OutFormat format, AgentConnection&& agent)
{
    return writeField(agent, setByTemplateName, byTemplate(templateIdOrName), name, &value, format);
}

CFResult ipcIClearByDocumentNameCF(const QString& templateIdOrName, const QString& documentName,
                                   const QString& name, OutFormat format, AgentConnection&& agent)
{
    return writeField(agent, clearByDocumentName, byDocumentName(templateIdOrName, documentName),
                      name, nullptr, format);
}

CFResult ipcIClearByTemplateNameCF(const QString& templateIdOrName, const QString& name,
                                   OutFormat format, AgentConnection&& agent)
{
    return writeField(agent, clearByTemplateName, byTemplate(templateIdOrName), name, nullptr,
                      format);
}

} // namespace CFAdaptor
