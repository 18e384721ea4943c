#include "commandsteps_p.h"
#include "devicefieldcommands.h"
#include "prewritecheck.h"

namespace CFAdaptor {

using namespace Steps;

CFResult ipcSetCF(const QString& name, const QString& value, OutFormat format,
                  AgentConnection&& agent)
{
    return onAgentConnection(agent, [&](AgentConnection& connection) {
        CFAttribute record;
        record.attributeName = name.trimmed();
        const CFResult checked = ipcCheckCF(connection, record, value);
        if (checked.code != 0)
            return checked;

        // A new request: it carries the environment's token, not the lookup answer's.
        CFOperation write = request(CFOperation::OperationTypeSet);
        write.fields.append(record);
        CFOperation answer = connection.exchange(write);
        if (format != OutFormatJson)
            nullValues(answer.fields);
        return renderedResult(answer, format);
    });
}

CFResult ipcClearCF(const QString& name, OutFormat format, AgentConnection&& agent)
{
    return onAgentConnection(agent, [&](AgentConnection& connection) {
        CFOperation operation = fieldRequest(CFOperation::OperationTypeGetInternal, name);
        operation = connection.exchange(operation);
        const CFResult refused = refusedWriteLookup(operation);
        if (refused.code != 0)
            return refused;

        // The lookup answer itself goes back as the write request, with only its
        // command and its field list changed.
        CFAttribute record = operation.fields.first();
        record.clearValue();
        operation.cmd = CFOperation::OperationTypeClear;
        operation.fields = {record};
        CFOperation answer = connection.exchange(operation);
        nullValues(answer.fields);
        return renderedResult(answer, format);
    });
}

} // namespace CFAdaptor
