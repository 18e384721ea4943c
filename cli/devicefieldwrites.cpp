#include "commandsteps_p.h"
#include "devicefieldcommands.h"

namespace CFAdaptor {

using namespace Steps;

namespace {

// The refusals of a lookup answer before any write: the agent's own, no field,
// a read-only field, a field not defined for devices.
CFResult refusedWriteLookup(const CFOperation& answer)
{
    const CFResult refused = refusedWriteAnswer(answer, answer.fields);
    if (refused.code != 0)
        return refused;
    if (!answer.fields.first().hasNodeDefinitionScope())
        return {1, QStringLiteral("Unable to update attribute without 'Device' definition scope")};
    return {};
}

bool isComputeValue(const QString& value)
{
    const QLatin1String marker("__");
    return value.startsWith(marker) && value.endsWith(marker);
}

} // namespace

CFResult ipcGetComputeField(QLocalSocket& socket, QString& value, bool& computed)
{
    computed = false;
    if (!isComputeValue(value))
        return {};
    value.remove(QLatin1String("__"));
    const QString name = value.trimmed().toLower();

    const CFOperation answer = exchange(socket, fieldRequest(CFOperation::OperationTypeGet, name));
    const CFResult refused = refusedFieldAnswer(
        answer, answer.fields, QStringLiteral("Undefined compute field"),
        QStringLiteral("WRITE_ONLY"), QStringLiteral("Unable to get write-only compute field"));
    if (refused.code != 0)
        return refused;
    computed = true;
    value = answer.fields.first().valueToString();
    return {};
}

CFResult ipcCheckCF(QLocalSocket& socket, CFAttribute& record, QString value)
{
    CFOperation lookup = request(CFOperation::OperationTypeGetInternal);
    lookup.fields.append(record);
    const CFOperation answer = exchange(socket, lookup);
    const CFResult refused = refusedWriteLookup(answer);
    if (refused.code != 0)
        return refused;

    // Only a field that may be written is worth fetching a compute field for.
    bool computed = false;
    const CFResult compute = ipcGetComputeField(socket, value, computed);
    if (compute.code != 0)
        return compute;

    record = answer.fields.first();
    const CFResult validated = validatedValue(record, value);
    if (validated.code != 0 && computed)
        return {1, QStringLiteral("Wrong value format: Computed field can't be set to target "
                                  "field for type cast reasons")};
    return validated;
}

CFResult ipcSetCF(const QString& name, const QString& value, OutFormat format)
{
    return onAgentConnection([&](AgentSocket& socket) {
        CFAttribute record;
        record.attributeName = name.trimmed();
        const CFResult checked = ipcCheckCF(socket, record, value);
        if (checked.code != 0)
            return checked;

        // A new request: it carries the environment's token, not the lookup answer's.
        CFOperation write = request(CFOperation::OperationTypeSet);
        write.fields.append(record);
        CFOperation answer = exchange(socket, write);
        if (format != OutFormatJson)
            nullValues(answer.fields);
        return renderedResult(answer, format);
    });
}

CFResult ipcClearCF(const QString& name, OutFormat format)
{
    return onAgentConnection([&](AgentSocket& socket) {
        CFOperation operation = fieldRequest(CFOperation::OperationTypeGetInternal, name);
        operation = exchange(socket, operation);
        const CFResult refused = refusedWriteLookup(operation);
        if (refused.code != 0)
            return refused;

        // The lookup answer itself goes back as the write request, with only its
        // command and its field list changed.
        CFAttribute record = operation.fields.first();
        record.clearValue();
        operation.cmd = CFOperation::OperationTypeClear;
        operation.fields = {record};
        CFOperation answer = exchange(socket, operation);
        nullValues(answer.fields);
        return renderedResult(answer, format);
    });
}

} // namespace CFAdaptor
