#pragma once

// JSON as the tool and the agent write it on the wire: compact, keys in ascending
// order. Header-only, so that the model tests can use it without the test support
// library.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace JsonText {

inline QByteArray compact(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

inline QByteArray compact(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

// Any value as it stands inside a document; a missing one (undefined) has no text.
inline QByteArray compact(const QJsonValue& value)
{
    if (value.isUndefined())
        return QByteArray();
    return compact(QJsonArray{value}).mid(1).chopped(1);
}

} // namespace JsonText
