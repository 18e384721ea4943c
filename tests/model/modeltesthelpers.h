#pragma once

// What several model tests share: JSON written in rows, and a machine time zone
// changed for one block.

#include "jsontext.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtGlobal>

#include <ctime>

namespace ModelTest {

// JSON a test writes itself must parse; one that does not is a fault of the test.
inline QJsonObject jsonObject(const QByteArray& json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", json.constData());
    return document.object();
}

// Rows write JSON with single quotes to stay readable.
inline QJsonObject object(const char* text)
{
    QByteArray json(text);
    json.replace('\'', '"');
    return jsonObject(json);
}

using JsonText::compact;

// Runs a block under another machine time zone, then puts the old one back.
class LocalZone
{
public:
    explicit LocalZone(const QByteArray& zone)
        : saved(qgetenv("TZ")), hadZone(qEnvironmentVariableIsSet("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~LocalZone()
    {
        if (hadZone)
            qputenv("TZ", saved);
        else
            qunsetenv("TZ");
        tzset();
    }
    LocalZone(const LocalZone&) = delete;
    LocalZone& operator=(const LocalZone&) = delete;

private:
    QByteArray saved;
    bool hadZone;
};

} // namespace ModelTest
