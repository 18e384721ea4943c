#pragma once

// What several model tests share: JSON written in rows, the agent's words for the
// field types, and a machine time zone changed for one block.

#include "cfattribute.h"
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

struct TypeWord
{
    const char* word;
    CFAdaptor::CFAttribute::Type type;
};

// The agent's word for each known type, in enumerator order.
inline constexpr TypeWord typeWords[] = {
    {"CHECKBOX", CFAdaptor::CFAttribute::TypeCheckbox},
    {"NUMERIC", CFAdaptor::CFAttribute::TypeNumeric},
    {"DECIMAL", CFAdaptor::CFAttribute::TypeDecimal},
    {"TEXT", CFAdaptor::CFAttribute::TypeText},
    {"TEXT_ENCRYPTED", CFAdaptor::CFAttribute::TypeTextEncrypted},
    {"EMAIL", CFAdaptor::CFAttribute::TypeEmail},
    {"URL", CFAdaptor::CFAttribute::TypeUrl},
    {"IP_ADDRESS", CFAdaptor::CFAttribute::TypeIpAddress},
    {"PHONE", CFAdaptor::CFAttribute::TypePhone},
    {"TEXT_MULTILINE", CFAdaptor::CFAttribute::TypeTextMultiline},
    {"MULTI_SELECT", CFAdaptor::CFAttribute::TypeMultiSelect},
    {"NODE_MULTI_SELECT", CFAdaptor::CFAttribute::TypeNodeMultiSelect},
    {"CLIENT_MULTI_SELECT", CFAdaptor::CFAttribute::TypeClientMultiSelect},
    {"CLIENT_LOCATION_MULTI_SELECT", CFAdaptor::CFAttribute::TypeClientLocationMultiSelect},
    {"CLIENT_DOCUMENT_MULTI_SELECT", CFAdaptor::CFAttribute::TypeClientDocumentMultiSelect},
    {"DROPDOWN", CFAdaptor::CFAttribute::TypeDropdown},
    {"NODE_DROPDOWN", CFAdaptor::CFAttribute::TypeNodeDropdown},
    {"CLIENT_DROPDOWN", CFAdaptor::CFAttribute::TypeClientDropdown},
    {"CLIENT_LOCATION_DROPDOWN", CFAdaptor::CFAttribute::TypeClientLocationDropdown},
    {"CLIENT_DOCUMENT_DROPDOWN", CFAdaptor::CFAttribute::TypeClientDocumentDropdown},
    {"DATE", CFAdaptor::CFAttribute::TypeDate},
    {"DATE_TIME", CFAdaptor::CFAttribute::TypeDateTime},
    {"TIME", CFAdaptor::CFAttribute::TypeTime},
    {"ATTACHMENT", CFAdaptor::CFAttribute::TypeAttachment},
    {"WYSIWYG", CFAdaptor::CFAttribute::TypeWysiwyg},
    {"IDENTIFIER", CFAdaptor::CFAttribute::TypeIdentifier},
};
static_assert(sizeof(typeWords) / sizeof(typeWords[0]) == CFAdaptor::CFAttribute::TypeUnknown,
              "a word for every known type");

inline const char* typeWord(CFAdaptor::CFAttribute::Type type)
{
    for (const TypeWord& entry : typeWords) {
        if (entry.type == type)
            return entry.word;
    }
    qFatal("no type word for type %d", int(type));
    return nullptr;
}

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
