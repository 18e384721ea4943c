#pragma once

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace CFAdaptor {

// One custom field: the agent's definition of it and its value, the value kept
// exactly as the JSON the agent sent (null = no value, undefined = key missing).
struct CFAttribute
{
    // Switches over Type name every enumerator and have no default, so the
    // compiler points at each place that a new type must be handled.
    enum Type
    {
        TypeCheckbox = 0,
        TypeNumeric = 1,
        TypeDecimal = 2,
        TypeText = 3,
        TypeTextEncrypted = 4,
        TypeEmail = 5,
        TypeUrl = 6,
        TypeIpAddress = 7,
        TypePhone = 8,
        TypeTextMultiline = 9,
        TypeMultiSelect = 10,
        TypeNodeMultiSelect = 11,
        TypeClientMultiSelect = 12,
        TypeClientLocationMultiSelect = 13,
        TypeClientDocumentMultiSelect = 14,
        TypeDropdown = 15,
        TypeNodeDropdown = 16,
        TypeClientDropdown = 17,
        TypeClientLocationDropdown = 18,
        TypeClientDocumentDropdown = 19,
        TypeDate = 20,
        TypeDateTime = 21,
        TypeTime = 22,
        TypeAttachment = 23,
        TypeWysiwyg = 24,
        TypeIdentifier = 25,
        TypeUnknown = 26
    };

    CFAttribute();

    // JSON form (cfattribute.cpp)
    static CFAttribute fromJson(const QJsonObject& json);
    QJsonObject toJson() const;
    QJsonObject toJsonShortFormat() const;
    QJsonObject toJsonVeryShortFormat() const;

    qint64 getAttrId() const;
    QString getAttrIdString() const;
    Type type() const;
    QString typeString() const;
    bool isSecureType() const;
    bool hasNodeDefinitionScope() const;
    bool hasLocationDefinitionScope() const;
    bool hasOrganizationDefinitionScope() const;

    void clearValue();
    void setValueRaw(QJsonValue value);

    // Value as text or typed variant (cfattributevalue.cpp)
    QVariant value() const;
    QString valueToRawString() const;
    static QString convertJsonValueToString(const QJsonValue& value, Type type);
    QString valueToString() const;

    // Validated setting from typed text (cfattributevalidation.cpp)
    bool setValue(QString text, QString& error);

    // The field's own input rules (cfattributefilters.cpp)
    bool checkValueForMatchAdvancedFilters(QVariant candidate, QString& error, bool matchedIpv4,
                                           bool matchedIpv6) const;

    QMap<QString, QString> valueOptions; // option uid -> option name
    QString entityType;
    QString attributeName;
    qint64 updateTime;
    QString scriptPermission;
    QJsonValue valueId;
    QString attributeScope;
    QJsonObject advancedSettings;
    QStringList attributeDefinitionScope;
    QJsonValue rawValue; // "value" on the wire
    QJsonValue attributeId;
    QString attributeType;
};

} // namespace CFAdaptor
