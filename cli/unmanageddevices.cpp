#include "commandsteps_p.h"
#include "prewritecheck.h"
#include "unmanageddevicecommands.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QVariant>

namespace CFAdaptor {

using namespace Steps;

namespace {

// The checks of the record's own dates, lifetime and asset status, in that order.
CFResult refusedRecord(const CFUnmanagedDevice& device)
{
    const std::optional<QDate> dates[] = {device.endOfLifeDate, device.purchaseDate,
                                          device.warrantyStartDate, device.warrantyEndDate};
    for (const std::optional<QDate>& date : dates) {
        if (!CFUnmanagedDevice::isDateValid(date))
            return {1, QStringLiteral("Date must be in the format \"YYYY-MM-DD\" and between the "
                                      "years 1975 and 2075")};
    }
    if (!CFUnmanagedDevice::isExpectedLifetimeValid(device.expectedLifetime))
        return {1, QStringLiteral("Expected Lifetime must be one of the following: \"1 year\", "
                                  "\"2 years\", \"3 years\", \"4 years\", \"5 years\"")};
    if (!CFUnmanagedDevice::isAssetStatusValid(device.assetStatus))
        return {1, QStringLiteral("Asset Status must be one of the following: \"Procurement\", "
                                  "\"Provisioning\", \"Inventory\", \"In use\", \"Maintenance\", "
                                  "\"Retired\", \"Archived\"")};
    return {};
}

bool isMissing(const std::optional<QString>& text)
{
    return !text || text->isEmpty();
}

// What a new device must and must not have; blanks count as a value.
CFResult refusedNewDevice(const CFUnmanagedDevice& device)
{
    if (device.id != 0)
        return {1, QStringLiteral("ID must be empty")};
    if (isMissing(device.role))
        return {1, QStringLiteral("Role is mandatory field")};
    if (isMissing(device.name))
        return {1, QStringLiteral("Name is mandatory field")};
    if (isMissing(device.relation))
        return {1, QStringLiteral("Relation is mandatory field")};
    return refusedRecord(device);
}

// What an update must have: the id of the stored device.
CFResult refusedUpdate(const CFUnmanagedDevice& device)
{
    if (device.id == 0)
        return {1, QStringLiteral("ID is mandatory field")};
    return refusedRecord(device);
}

// The device record of the JSON text, and the object it was read from, once it passes
// refused(record): the checks that need no agent.
template<typename Refusal>
CFResult readDevice(const QString& text, Refusal refused, QJsonObject& json,
                    CFUnmanagedDevice& device)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return {1, QStringLiteral("Unable to parse JSON: %1").arg(error.errorString())};
    json = document.object();
    device = CFUnmanagedDevice::fromJson(json);
    return refused(device);
}

// The text a custom field's value is checked as: its raw text, except for a number
// and a null or missing value, whose raw text is a diagnostic form ("as double: 5 /
// as long: 5", "QJsonValue::Null") that a field would refuse or store as it stands.
// They go as the short form gives them: 5 as "5", null as the empty text, which clears.
QString checkedText(const CFAttribute& field)
{
    switch (field.rawValue.type()) {
    case QJsonValue::Double:
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return field.rawValue.toVariant().toString();
    case QJsonValue::Bool:
    case QJsonValue::String:
    case QJsonValue::Array:
    case QJsonValue::Object:
        break;
    }
    return field.valueToRawString();
}

// Each custom field checked and validated by the agent's definition, in order, on the
// command's connection; the first refusal ends the command. On success each record
// is the agent's definition carrying the validated value.
CFResult checkCustomFields(AgentConnection& agent, QList<CFAttribute>& fields)
{
    for (CFAttribute& field : fields) {
        const CFResult checked = ipcCheckCF(agent, field, checkedText(field));
        if (checked.code != 0)
            return checked;
    }
    return {};
}

template<typename T>
void mergeMember(std::optional<T>& stored, const std::optional<T>& given)
{
    if (given)
        stored = given;
}

// The input's members over the stored record's: every member the input holds
// replaces the stored one, the others stay; the id stays the stored one.
void mergeDevice(CFUnmanagedDevice& stored, const CFUnmanagedDevice& input,
                 const QJsonObject& inputJson)
{
    mergeMember(stored.role, input.role);
    mergeMember(stored.relation, input.relation);
    mergeMember(stored.name, input.name);
    mergeMember(stored.assetId, input.assetId);
    mergeMember(stored.assetStatus, input.assetStatus);
    mergeMember(stored.assetSerialNumber, input.assetSerialNumber);
    mergeMember(stored.expectedLifetime, input.expectedLifetime);
    mergeMember(stored.warrantyStartDate, input.warrantyStartDate);
    mergeMember(stored.warrantyEndDate, input.warrantyEndDate);
    mergeMember(stored.purchaseDate, input.purchaseDate);
    mergeMember(stored.endOfLifeDate, input.endOfLifeDate);
    mergeMember(stored.purchaseAmount, input.purchaseAmount);
    // The flag has no absent state in the record, so the input's text decides: an
    // update that does not mention it must not unassign the device from its user.
    if (inputJson.value(QStringLiteral("assignToDeviceUser")).isBool())
        stored.assignToDeviceUser = input.assignToDeviceUser;
}

// A checked field replaces the stored one of the same name, ignoring case, or joins
// the stored ones.
void mergeCustomField(QList<CFAttribute>& stored, const CFAttribute& field)
{
    const QString name = field.attributeName.toLower();
    for (CFAttribute& existing : stored) {
        if (existing.attributeName.toLower() == name) {
            existing = field;
            return;
        }
    }
    stored.append(field);
}

QString indentedDevices(const QList<CFUnmanagedDevice>& devices)
{
    if (devices.isEmpty())
        return QString();
    QJsonDocument document;
    if (devices.size() == 1) {
        document.setObject(devices.first().toJson(true));
    } else {
        QJsonArray array;
        for (const CFUnmanagedDevice& device : devices)
            array.append(device.toJson(true));
        document.setArray(array);
    }
    return QString::fromUtf8(document.toJson(QJsonDocument::Indented));
}

} // namespace

CFResult ipcUnmanagedDeviceNew(const QString& json, OutFormat format, AgentConnection&& agent)
{
    // Connected first: without the agent even a malformed text fails to connect.
    return onAgentConnection(agent, [&](AgentConnection& connection) {
        QJsonObject inputJson;
        CFUnmanagedDevice device;
        const CFResult read = readDevice(json, refusedNewDevice, inputJson, device);
        if (read.code != 0)
            return read;
        const CFResult checked = checkCustomFields(connection, device.customFieldValues);
        if (checked.code != 0)
            return checked;

        CFOperation create = request(CFOperation::OperationTypeUnmanagedNew);
        create.cfUnmanagedDevices.append(device);
        CFOperation answer = connection.exchange(create);
        return checkedResult(answer, refusedByAgent, format);
    });
}

CFResult ipcUnmanagedDeviceSet(const QString& json, OutFormat format, AgentConnection&& agent)
{
    return onAgentConnection(agent, [&](AgentConnection& connection) {
        QJsonObject inputJson;
        CFUnmanagedDevice input;
        const CFResult read = readDevice(json, refusedUpdate, inputJson, input);
        if (read.code != 0)
            return read;

        CFOperation operation = request(CFOperation::OperationTypeUnmanagedGet);
        CFUnmanagedDevice byId;
        byId.id = input.id;
        operation.cfUnmanagedDevices.append(byId);
        CFOperation lookup = connection.exchange(operation);
        const CFResult unknown = refusedAnswer(
            lookup, lookup.cfUnmanagedDevices,
            QStringLiteral("Unmanaged device with ID %1 not found").arg(QString::number(input.id)));
        if (unknown.code != 0)
            return unknown;

        const CFResult checked = checkCustomFields(connection, input.customFieldValues);
        if (checked.code != 0)
            return checked;
        CFUnmanagedDevice stored = lookup.cfUnmanagedDevices.first();
        mergeDevice(stored, input, inputJson);
        for (const CFAttribute& field : input.customFieldValues)
            mergeCustomField(stored.customFieldValues, field);
        // The write is the lookup request with the stored record in it, so it carries
        // the environment's token and nothing else of the answer.
        operation.cmd = CFOperation::OperationTypeUnmanagedSet;
        operation.cfUnmanagedDevices = {stored};
        CFOperation answer = connection.exchange(operation);
        return checkedResult(answer, refusedByAgent, format);
    });
}

CFResult ipcUnmanagedDeviceGet(const QString& role, const QString& relation, const QString& id,
                               OutFormat, AgentConnection&& agent)
{
    return onAgentConnection(agent, [&](AgentConnection& connection) {
        CFOperation search = request(CFOperation::OperationTypeUnmanagedGet);
        if (!role.isEmpty() || !relation.isEmpty() || !id.isEmpty()) {
            CFUnmanagedDevice filter;
            filter.role = role.trimmed();
            filter.relation = relation.trimmed();
            // The low 32 bits of the number, as the agent's ids are.
            filter.id = static_cast<int>(static_cast<quint32>(id.toLongLong(nullptr, 10)));
            search.cfUnmanagedDevices.append(filter);
        }
        CFOperation answer = connection.exchange(search);
        const CFResult refused = refusedByAgent(answer);
        if (refused.code != 0)
            return refused;
        return CFResult{0, indentedDevices(answer.cfUnmanagedDevices)};
    });
}

} // namespace CFAdaptor
