#include "commandsteps_p.h"
#include "devicetagcommands.h"

namespace CFAdaptor {

using namespace Steps;

namespace {

CFResult tagList(AgentConnection& agent, CFOperation::OperationType cmd, OutFormat format)
{
    return checkedRead(
        agent, [&] { return request(cmd); }, refusedByAgent, format);
}

// Searches the list that `listCmd` asks for and sends the tag found back as `writeCmd`.
CFResult tagWrite(AgentConnection& agent, CFOperation::OperationType listCmd,
                  CFOperation::OperationType writeCmd, const QString& name, OutFormat format)
{
    return onAgentConnection(agent, [&](AgentConnection& connection) {
        CFOperation operation = request(listCmd);
        operation = connection.exchange(operation);
        const CFResult refused =
            refusedAnswer(operation, operation.cfTags, QStringLiteral("Undefined field"));
        if (refused.code != 0)
            return refused;

        // The search record has no id, so only a name equal ignoring case finds a tag;
        // the first one listed wins.
        CFDeviceTag wanted;
        wanted.name = name.trimmed();
        const int found = operation.cfTags.indexOf(wanted);
        if (found < 0)
            return CFResult{1, QStringLiteral("No tag with this name found")};

        // The list answer itself goes back as the write request, carrying the tag
        // as the agent listed it.
        const CFDeviceTag tag = operation.cfTags.at(found);
        operation.cmd = writeCmd;
        operation.cfTags = {tag};
        CFOperation answer = connection.exchange(operation);
        if (format != OutFormatJson)
            nullValues(answer.fields);
        return renderedResult(answer, format);
    });
}

} // namespace

CFResult ipcTagGet(OutFormat format, AgentConnection&& agent)
{
    return tagList(agent, CFOperation::OperationTypeTagGetListAssigned, format);
}

CFResult ipcTagGetAll(OutFormat format, AgentConnection&& agent)
{
    return tagList(agent, CFOperation::OperationTypeTagGetListAvailable, format);
}

CFResult ipcTagSet(const QString& name, OutFormat format, AgentConnection&& agent)
{
    return tagWrite(agent, CFOperation::OperationTypeTagGetListAvailableInternal,
                    CFOperation::OperationTypeTagSet, name, format);
}

CFResult ipcTagClear(const QString& name, OutFormat format, AgentConnection&& agent)
{
    return tagWrite(agent, CFOperation::OperationTypeTagGetListAssignedInternal,
                    CFOperation::OperationTypeTagClear, name, format);
}

} // namespace CFAdaptor
