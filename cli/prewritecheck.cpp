/*
 * Vets one field write before it is sent: ipcCheckCF looks the field up, refuses it if it may not
 * be written, swaps a "__name__" value for that field's current text through a second exchange,
 * then validates the text. Code 0 lets the next step run; any other code ends the check with its
 * message.
 */
#include "prewritecheck.h"

#include "commandsteps_p.h"

namespace CFAdaptor {

using namespace Steps;

namespace {

bool isComputeValue(const QString& value)
{
    const QLatin1String marker("__");
    return value.startsWith(marker) && value.endsWith(marker);
}

} // namespace

CFResult refusedWriteLookup(const CFOperation& answer)
{
    const CFResult refused = refusedWriteAnswer(answer, answer.fields);
    if (refused.code != 0)
        return refused;
    // first() needs a non-empty list, so the refusal for a missing field has to come before it.
    if (!answer.fields.first().hasNodeDefinitionScope())
        return {1, QStringLiteral("Unable to update attribute without 'Device' definition scope")};
    return {};
}

CFResult ipcGetComputeField(AgentConnection& agent, QString& value, bool& computed)
{
    computed = false;
    if (!isComputeValue(value))
        return {};
    // Every "__" goes, inner ones too: "__My__Field__" asks for "myfield".
    value.remove(QLatin1String("__"));
    const QString name = value.trimmed().toLower();

    const CFOperation answer = agent.exchange(fieldRequest(CFOperation::OperationTypeGet, name));
    const CFResult refused = refusedFieldAnswer(
        answer, answer.fields, QStringLiteral("Undefined compute field"),
        QStringLiteral("WRITE_ONLY"), QStringLiteral("Unable to get write-only compute field"));
    if (refused.code != 0)
        return refused;
    computed = true;
    value = answer.fields.first().valueToString();
    return {};
}

CFResult ipcCheckCF(AgentConnection& agent, CFAttribute& record, QString value)
{
    CFOperation lookup = request(CFOperation::OperationTypeGetInternal);
    lookup.fields.append(record);
    const CFOperation answer = agent.exchange(lookup);
    const CFResult refused = refusedWriteLookup(answer);
    if (refused.code != 0)
        return refused;

    // Only a field that may be written is worth fetching a compute field for.
    bool computed = false;
    const CFResult compute = ipcGetComputeField(agent, value, computed);
    if (compute.code != 0)
        return compute;

    // Replaced before validation, so after a failed one the caller's record no longer holds what
    // it passed in.
    record = answer.fields.first();
    const CFResult validated = validatedValue(record, value);
    // The rejected text came from the compute field, not from the caller, hence a message of its
    // own.
    if (validated.code != 0 && computed)
        return {1, QStringLiteral("Wrong value format: Computed field can't be set to target "
                                  "field for type cast reasons")};
    return validated;
}

} // namespace CFAdaptor
