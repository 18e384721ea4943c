#pragma once

#include "cfattribute.h"

#include <QJsonObject>
#include <QString>

namespace CFAdaptor {

// A documentation template as the agent lists it.
struct CDTemplate
{
    QString id; // decimal digits, always text on the wire
    QString name;
};

// A document: one instance of a template.
struct CDInstance
{
    static CDInstance fromJson(const QJsonObject& json);

    QString id; // empty for a document not yet instantiated
    QString name;
    bool created = false;
    CDTemplate parentTemplate; // "template" on the wire
};

// A documentation field: a field record together with the document it belongs to.
struct CDCFAttribute
{
    QJsonObject toJsonShortFormat() const;

    CFAttribute attribute;
    CDInstance instance;
};

// A device tag. Times and user ids are read and kept, never written or shown.
struct CFDeviceTag
{
    // Equal by non-zero id, else by non-empty name ignoring case; lets
    // QList::indexOf find a tag by the name a user typed.
    bool operator==(const CFDeviceTag& other) const;

    int id = 0;
    QString name;
    qint64 creatTime = 0; // spelled so on the wire
    qint64 updateTime = 0;
    int createdByUserId = 0;
    int updatedByUserId = 0;
};

// Element forms of the message's payload lists, read and written by
// CFOperation::fromJson and CFOperation::toJson.
CDTemplate templateFromJson(const QJsonObject& json);
QJsonObject templateToJson(const CDTemplate& cdTemplate);
QJsonObject instanceToJson(const CDInstance& instance);
CDCFAttribute cdFieldFromJson(const QJsonObject& json);
QJsonObject cdFieldToJson(const CDCFAttribute& cdField);
CFDeviceTag tagFromJson(const QJsonObject& json);
QJsonObject tagToJson(const CFDeviceTag& tag);

} // namespace CFAdaptor
