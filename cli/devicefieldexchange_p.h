#pragma once

// The steps that every device-field handler shares: one connection per command,
// a request naming one field, and the refusals of an answer about a field.

#include "agentexchange.h"
#include "cfresult.h"
#include "customfieldsadaptor.h"

#include <QString>

namespace CFAdaptor {
namespace DeviceField {

// Opens the command's one connection on the handler's stack and runs body(socket)
// on it; a connection that fails ends the command before anything is sent.
template<typename Body>
CFResult onAgentConnection(Body body)
{
    AgentSocket socket;
    const CFResult connected = connectToAgent(socket);
    if (connected.code != 0)
        return connected;
    return body(socket);
}

// A request with only its command word set (and the token of the environment).
inline CFOperation request(CFOperation::OperationType cmd)
{
    CFOperation operation;
    operation.cmd = cmd;
    return operation;
}

// A request naming one field: a default-made record with only its name set, trimmed.
inline CFOperation fieldRequest(CFOperation::OperationType cmd, const QString& name)
{
    CFOperation operation = request(cmd);
    CFAttribute record;
    record.attributeName = name.trimmed();
    operation.fields.append(record);
    return operation;
}

// The agent's refusal, an answer without a field, or a first field whose script
// permission is `refusedPermission`: code 1 with the matching text; else {0, ""}.
inline CFResult refusedFieldAnswer(const CFOperation& answer, const QString& noFieldText,
                                   const QString& refusedPermission,
                                   const QString& refusedPermissionText)
{
    if (answer.res != 0)
        return {1, answer.errorText};
    if (answer.fields.isEmpty())
        return {1, noFieldText};
    if (answer.fields.first().scriptPermission == refusedPermission)
        return {1, refusedPermissionText};
    return {};
}

} // namespace DeviceField
} // namespace CFAdaptor
