#include "cfunmanageddevice.h"

#include "cfdatetext_p.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonValue>
#include <QStringList>
#include <QVariant>

namespace CFAdaptor {

namespace {

// A key counts only when it is there and not null, so "name": null leaves the
// member absent while "name": "" makes it present and empty.
bool isSupplied(const QJsonObject& json, const QString& key)
{
    return json.contains(key) && !json.value(key).isNull();
}

// At most maxLength UTF-16 code units, never half of a surrogate pair: a character
// that would straddle the limit is left out whole.
QString wholeCharactersWithin(const QString& text, int maxLength)
{
    if (text.size() <= maxLength)
        return text;
    int length = maxLength;
    if (length > 0 && text.at(length - 1).isHighSurrogate() && text.at(length).isLowSurrogate())
        --length;
    return text.left(length);
}

void readText(const QJsonObject& json, const QString& key, int maxLength,
              std::optional<QString>& member)
{
    if (isSupplied(json, key))
        member = wholeCharactersWithin(json.value(key).toString(), maxLength);
}

// Present even when the text is no date in that form; the commands refuse it.
void readDate(const QJsonObject& json, const QString& key, std::optional<QDate>& member)
{
    if (isSupplied(json, key))
        member = dateFromText(json.value(key).toString());
}

QList<CFAttribute> readCustomFieldValues(const QJsonValue& value)
{
    QList<CFAttribute> fields;
    if (value.isArray()) {
        const QJsonArray array = value.toArray();
        for (const QJsonValue& element : array)
            fields.append(CFAttribute::fromJson(element.toObject()));
    } else if (value.isObject()) {
        // The short form: one name-to-value pair per field, the value kept as text
        // and the name exactly as the user wrote it.
        const QJsonObject pairs = value.toObject();
        for (auto it = pairs.constBegin(); it != pairs.constEnd(); ++it) {
            CFAttribute field;
            field.attributeName = it.key();
            field.setValueRaw(QJsonValue(it.value().toVariant().toString()));
            fields.append(field);
        }
    }
    return fields;
}

QString textOrEmpty(const std::optional<QString>& text)
{
    return text ? *text : QString();
}

QString dateOrEmpty(const std::optional<QDate>& date)
{
    return date && date->isValid() ? dateText(*date) : QString();
}

// Dates and date-times show in the record's own forms; every other type as the text
// of its value. An empty text is no value, as on the wire, where it travels as null:
// it would otherwise show as the epoch's date or as a zero.
QString displayValue(const CFAttribute& field)
{
    if (field.rawValue.isString() && field.rawValue.toString().isEmpty())
        return QString();
    const QVariant value = field.value();
    const CFAttribute::Type type = field.type();
    if (type == CFAttribute::TypeDate)
        return dateText(value.toDate());
    if (type == CFAttribute::TypeDateTime)
        return utcDateTimeText(value.toDateTime());
    // A field without a value would otherwise show as "0", the text of the null
    // variant, indistinguishable from a stored zero.
    return value.isNull() ? QString() : value.toString();
}

QJsonObject displayCustomFieldValues(const QList<CFAttribute>& fields)
{
    QJsonObject pairs;
    for (const CFAttribute& field : fields) {
        const QString key =
            field.attributeName.isEmpty() ? field.getAttrIdString() : field.attributeName;
        pairs.insert(key, displayValue(field));
    }
    return pairs;
}

} // namespace

CFUnmanagedDevice CFUnmanagedDevice::fromJson(const QJsonObject& json)
{
    CFUnmanagedDevice device;
    device.id = json.value(QStringLiteral("id")).toInt(0);
    readText(json, QStringLiteral("name"), 200, device.name);
    readText(json, QStringLiteral("role"), 200000, device.role);
    readText(json, QStringLiteral("relation"), 250, device.relation);
    readText(json, QStringLiteral("assetId"), 100, device.assetId);
    readText(json, QStringLiteral("assetStatus"), 200, device.assetStatus);
    readText(json, QStringLiteral("assetSerialNumber"), 200, device.assetSerialNumber);
    readText(json, QStringLiteral("expectedLifetime"), 200, device.expectedLifetime);
    readDate(json, QStringLiteral("warrantyStartDate"), device.warrantyStartDate);
    readDate(json, QStringLiteral("warrantyEndDate"), device.warrantyEndDate);
    readDate(json, QStringLiteral("purchaseDate"), device.purchaseDate);
    readDate(json, QStringLiteral("endOfLifeDate"), device.endOfLifeDate);

    const QJsonValue amount = json.value(QStringLiteral("purchaseAmount"));
    if (amount.isDouble())
        device.purchaseAmount = qBound(0.0, amount.toDouble(), 1e15);

    const QJsonValue assign = json.value(QStringLiteral("assignToDeviceUser"));
    if (assign.isBool())
        device.assignToDeviceUser = assign.toBool();

    if (isSupplied(json, QStringLiteral("customFieldValues")))
        device.customFieldValues =
            readCustomFieldValues(json.value(QStringLiteral("customFieldValues")));
    return device;
}

QJsonObject CFUnmanagedDevice::toJson(bool displayForm) const
{
    QJsonObject json;
    json.insert(QStringLiteral("id"), id);
    json.insert(QStringLiteral("role"), textOrEmpty(role));
    json.insert(QStringLiteral("relation"), textOrEmpty(relation));
    json.insert(QStringLiteral("name"), textOrEmpty(name));
    json.insert(QStringLiteral("assetId"), textOrEmpty(assetId));
    json.insert(QStringLiteral("assetStatus"), textOrEmpty(assetStatus));
    json.insert(QStringLiteral("assetSerialNumber"), textOrEmpty(assetSerialNumber));
    json.insert(QStringLiteral("expectedLifetime"), textOrEmpty(expectedLifetime));
    json.insert(QStringLiteral("warrantyStartDate"), dateOrEmpty(warrantyStartDate));
    json.insert(QStringLiteral("warrantyEndDate"), dateOrEmpty(warrantyEndDate));
    json.insert(QStringLiteral("purchaseDate"), dateOrEmpty(purchaseDate));
    json.insert(QStringLiteral("endOfLifeDate"), dateOrEmpty(endOfLifeDate));
    json.insert(QStringLiteral("purchaseAmount"), purchaseAmount.value_or(0.0));

    if (displayForm) {
        if (!customFieldValues.isEmpty())
            json.insert(QStringLiteral("customFieldValues"),
                        displayCustomFieldValues(customFieldValues));
        return json;
    }

    // The agent reads a missing key as false, so false is never sent.
    if (assignToDeviceUser)
        json.insert(QStringLiteral("assignToDeviceUser"), true);
    QJsonArray fields;
    for (const CFAttribute& field : customFieldValues)
        fields.append(field.toJson());
    json.insert(QStringLiteral("customFieldValues"), fields);
    return json;
}

bool CFUnmanagedDevice::isDateValid(const std::optional<QDate>& date)
{
    if (!date)
        return true;
    return date->isValid() && date->year() >= 1975 && date->year() <= 2075;
}

bool CFUnmanagedDevice::isAssetStatusValid(const std::optional<QString>& status)
{
    static const QStringList allowedStatuses = {
        QStringLiteral("procurement"), QStringLiteral("provisioning"), QStringLiteral("inventory"),
        QStringLiteral("in use"),      QStringLiteral("maintenance"),  QStringLiteral("retired"),
        QStringLiteral("archived")};
    return !status || allowedStatuses.contains(status->toLower());
}

bool CFUnmanagedDevice::isExpectedLifetimeValid(const std::optional<QString>& lifetime)
{
    static const QStringList allowed_expected_lifetimes = {
        QStringLiteral("1 year"), QStringLiteral("2 years"), QStringLiteral("3 years"),
        QStringLiteral("4 years"), QStringLiteral("5 years")};
    return !lifetime || allowed_expected_lifetimes.contains(lifetime->toLower());
}

} // namespace CFAdaptor
