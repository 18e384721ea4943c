/*
 * Answers the reads of device fields, templates and documents. A handler hands a lambda that
 * builds its request to checkedRead or renderedRead, which connects, sends that one request and
 * makes the result from the answer.
 */
#include "commandsteps_p.h"
#include "devicefieldcommands.h"

namespace CFAdaptor {

using namespace Steps;

CFResult ipcGetCF(const QString& name, OutFormat format)
{
    return checkedRead(
        [&] { return fieldRequest(CFOperation::OperationTypeGet, name); },
        [](const CFOperation& answer) { return refusedReadAnswer(answer, answer.fields); }, format);
}

CFResult ipcOptionsCF(const QString& name, OutFormat format)
{
    // Unlike ipcGetCF, no test for an empty list or a write-only field: the answer goes to
    // renderedResult as it came.
    return renderedRead([&] { return fieldRequest(CFOperation::OperationTypeOptions, name); },
                        format);
}

CFResult ipcInfo(const QString& name, OutFormat format)
{
    return renderedRead([&] { return fieldRequest(CFOperation::OperationTypeInfo, name); }, format);
}

CFResult ipcGetAll(OutFormat format, QString mode)
{
    // mode is not part of the request; it only reaches renderedResult.
    return renderedRead([] { return request(CFOperation::OperationTypeGetAll); }, format, mode);
}

CFResult ipcTemplatesCF(OutFormat format, QString mode)
{
    return renderedRead([] { return request(CFOperation::OperationTypeTemplates); }, format, mode);
}

CFResult ipcDocumentsCF(const QString& templateIdOrName, OutFormat format, QString mode)
{
    const auto buildRequest = [&] {
        CFOperation req = request(CFOperation::OperationTypeInstances);
        // Unlike every other name, the template goes to the agent untrimmed.
        if (!templateIdOrName.isEmpty())
            req.cmdParams.append(templateIdOrName);
        return req;
    };
    return renderedRead(buildRequest, format, mode);
}

} // namespace CFAdaptor
