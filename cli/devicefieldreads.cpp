#include "devicefieldcommands.h"
#include "devicefieldexchange_p.h"

namespace CFAdaptor {

using namespace DeviceField;

namespace {

// One request, one answer, no check of it: the code follows the answer's "res".
// The request is built once connected, as every other handler does.
template<typename BuildRequest>
CFResult renderedRead(BuildRequest buildRequest, OutFormat format, const QString& mode = QString())
{
    return onAgentConnection([&](AgentSocket& socket) {
        CFOperation answer = exchange(socket, buildRequest());
        return renderedResult(answer, format, mode);
    });
}

} // namespace

CFResult ipcGetCF(const QString& name, OutFormat format)
{
    return onAgentConnection([&](AgentSocket& socket) {
        CFOperation answer = exchange(socket, fieldRequest(CFOperation::OperationTypeGet, name));
        const CFResult refused = refusedFieldAnswer(
            answer, QStringLiteral("Undefined field"), QStringLiteral("WRITE_ONLY"),
            QStringLiteral("Unable to read write-only attribute"));
        if (refused.code != 0)
            return refused;
        return CFResult{0, renderAnswer(answer, format)};
    });
}

CFResult ipcOptionsCF(const QString& name, OutFormat format)
{
    return renderedRead([&] { return fieldRequest(CFOperation::OperationTypeOptions, name); },
                        format);
}

CFResult ipcInfo(const QString& name, OutFormat format)
{
    return renderedRead([&] { return fieldRequest(CFOperation::OperationTypeInfo, name); }, format);
}

CFResult ipcGetAll(OutFormat format, QString mode)
{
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
