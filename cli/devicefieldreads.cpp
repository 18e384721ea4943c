#include "commandsteps_p.h"
#include "devicefieldcommands.h"

namespace CFAdaptor {

using namespace Steps;

CFResult ipcGetCF(const QString& name, OutFormat format, AgentConnection&& agent)
{
    return checkedRead(
        agent, [&] { return fieldRequest(CFOperation::OperationTypeGet, name); },
        [](const CFOperation& answer) { return refusedReadAnswer(answer, answer.fields); }, format);
}

CFResult ipcOptionsCF(const QString& name, OutFormat format, AgentConnection&& agent)
{
    return renderedRead(
        agent, [&] { return fieldRequest(CFOperation::OperationTypeOptions, name); }, format);
}

CFResult ipcInfo(const QString& name, OutFormat format, AgentConnection&& agent)
{
    return renderedRead(
        agent, [&] { return fieldRequest(CFOperation::OperationTypeInfo, name); }, format);
}

CFResult ipcGetAll(OutFormat format, QString mode, AgentConnection&& agent)
{
    return renderedRead(
        agent, [] { return request(CFOperation::OperationTypeGetAll); }, format, mode);
}

} // namespace CFAdaptor
