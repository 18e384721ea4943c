#pragma once

// The steps that every command handler shares: one connection per command, a
// request, the refusals of an answer, and the two result rules. A handler says only
// what differs: its requests, its checks and which rule gives its result.

#include "agentconnection.h"
#include "answerrendering.h"
#include "cfresult.h"
#include "customfieldsadaptor.h"

#include <QList>
#include <QString>

namespace CFAdaptor {
namespace Steps {

// Opens the command's one connection and runs body(agent) on it; a connection that
// fails ends the command before anything is sent.
template<typename Body>
CFResult onAgentConnection(AgentConnection& agent, Body body)
{
    const CFResult connected = agent.open();
    if (connected.code != 0)
        return connected;
    return body(agent);
}

// A request with only its command word set (and the token of the environment).
inline CFOperation request(CFOperation::OperationType cmd)
{
    CFOperation operation;
    operation.cmd = cmd;
    return operation;
}

// A request naming one device field: a default-made record with only its name set,
// trimmed.
inline CFOperation fieldRequest(CFOperation::OperationType cmd, const QString& name)
{
    CFOperation operation = request(cmd);
    CFAttribute record;
    record.attributeName = name.trimmed();
    operation.fields.append(record);
    return operation;
}

// The field record of an entry of an answer's fields or documentation fields.
inline const CFAttribute& attributeOf(const CFAttribute& field)
{
    return field;
}

inline const CFAttribute& attributeOf(const CDCFAttribute& field)
{
    return field.attribute;
}

// The agent's refusal: its error text, whatever the non-zero code.
inline CFResult refusedByAgent(const CFOperation& answer)
{
    if (answer.res != 0)
        return {1, answer.errorText};
    return {};
}

// refusedByAgent, or an answer whose list that the command reads holds no entry:
// code 1 with noEntryText; else {0, ""}.
template<typename Entry>
CFResult refusedAnswer(const CFOperation& answer, const QList<Entry>& entries,
                       const QString& noEntryText)
{
    const CFResult refused = refusedByAgent(answer);
    if (refused.code != 0)
        return refused;
    if (entries.isEmpty())
        return {1, noEntryText};
    return {};
}

// refusedAnswer over a list of fields, then a first field whose script permission is
// `refusedPermission` (whole text, case-sensitive); further entries are not tested.
template<typename Entry>
CFResult refusedFieldAnswer(const CFOperation& answer, const QList<Entry>& entries,
                            const QString& noFieldText, const QString& refusedPermission,
                            const QString& refusedPermissionText)
{
    const CFResult refused = refusedAnswer(answer, entries, noFieldText);
    if (refused.code != 0)
        return refused;
    if (attributeOf(entries.first()).scriptPermission == refusedPermission)
        return {1, refusedPermissionText};
    return {};
}

// What a read refuses: "Undefined field", or a write-only first field.
template<typename Entry>
CFResult refusedReadAnswer(const CFOperation& answer, const QList<Entry>& entries)
{
    return refusedFieldAnswer(answer, entries, QStringLiteral("Undefined field"),
                              QStringLiteral("WRITE_ONLY"),
                              QStringLiteral("Unable to read write-only attribute"));
}

// What a write refuses before it changes anything: "Undefined field", or a read-only
// first field.
template<typename Entry>
CFResult refusedWriteAnswer(const CFOperation& answer, const QList<Entry>& entries)
{
    return refusedFieldAnswer(answer, entries, QStringLiteral("Undefined field"),
                              QStringLiteral("READ_ONLY"),
                              QStringLiteral("Unable to update read-only attribute"));
}

// Validates `value`, trimmed, against the record's definition and stores it there;
// a refused value names the field as the agent spells it.
inline CFResult validatedValue(CFAttribute& record, const QString& value)
{
    QString error;
    if (record.setValue(value.trimmed(), error))
        return {};
    return {
        1,
        QStringLiteral("Wrong value format for field '%1': %2").arg(record.attributeName, error)};
}

// A write answer shows no values: every field's value becomes JSON null, order kept.
inline void nullValues(QList<CFAttribute>& fields)
{
    for (CFAttribute& field : fields)
        field.clearValue();
}

inline void nullValues(QList<CDCFAttribute>& fields)
{
    for (CDCFAttribute& field : fields)
        field.attribute.clearValue();
}

// The rendered rule: code 1 when answer.res != 0, else 0, with the rendered text.
inline CFResult renderedResult(CFOperation& answer, OutFormat format,
                               const QString& mode = QString())
{
    return CFResult{answer.res != 0 ? 1 : 0, renderAnswer(answer, format, mode)};
}

// The error-text rule: the refusal that refused(answer) gives, else code 0 with the
// rendered answer.
template<typename Refusal>
CFResult checkedResult(CFOperation& answer, Refusal refused, OutFormat format)
{
    const CFResult refusal = refused(answer);
    if (refusal.code != 0)
        return refusal;
    return CFResult{0, renderAnswer(answer, format)};
}

// One request on the command's connection and its answer by the rendered rule.
// The request is built once connected, as every handler does.
template<typename BuildRequest>
CFResult renderedRead(AgentConnection& agent, BuildRequest buildRequest, OutFormat format,
                      const QString& mode = QString())
{
    return onAgentConnection(agent, [&](AgentConnection& connection) {
        CFOperation answer = connection.exchange(buildRequest());
        return renderedResult(answer, format, mode);
    });
}

// One request on the command's connection and its answer by the error-text rule,
// refused(answer) giving the checks of the command.
template<typename BuildRequest, typename Refusal>
CFResult checkedRead(AgentConnection& agent, BuildRequest buildRequest, Refusal refused,
                     OutFormat format)
{
    return onAgentConnection(agent, [&](AgentConnection& connection) {
        CFOperation answer = connection.exchange(buildRequest());
        return checkedResult(answer, refused, format);
    });
}

} // namespace Steps
} // namespace CFAdaptor
