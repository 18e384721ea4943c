#include "commandsteps_p.h"
#include "devicetagcommands.h"

namespace CFAdaptor {

using namespace Steps;

namespace {

CFResult tagList(CFOperation::OperationType cmd, OutFormat format)
{
    return checkedRead([&] { return request(cmd); }, refusedByAgent, format);
}

// Searches the list that `listCmd` asks for and sends the tag found back as `writeCmd`.
CFResult tagWrite(CFOperation::OperationType listCmd, CFOperation::OperationType writeCmd,
                  const QString& name, OutFormat format)
{
    return onAgentConnection([&](AgentSocket& socket) {
        CFOperation operation = request(listCmd);
        operation = exchange(socket, operation);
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
        CFOperation answer = exchange(socket, operation);
        if (format != OutFormatJson)
            nullValues(answer.fields);
        return renderedResult(answer, format);
    });
}

} // namespace

CFResult ipcTagGet(OutFormat format)
{
    return tagList(CFOperation::OperationTypeTagGetListAssigned, format);
}

CFResult ipcTagGetAll(OutFormat format)
{
    return tagList(CFOperation::OperationTypeTagGetListAvailable, format);
}

CFResult ipcTagSet(const QString& name, OutFormat format)
{
    return tagWrite(CFOperation::OperationTypeTagGetListAvailableInternal,
                    CFOperation::OperationTypeTagSet, name, format);
}

CFResult ipcTagClear(const QString& name, OutFormat format)
{
    return tagWrite(CFOperation::OperationTypeTagGetListAssignedInternal,
                    CFOperation::OperationTypeTagClear, name, format);
}

} // namespace CFAdaptor
