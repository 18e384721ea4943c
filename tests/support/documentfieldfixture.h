#pragma once

// What the tests of the documentation-field commands share: documentation fields as
// the agent sends them, the answers that carry them, and the requests the tool must
// send to address one.

#include "agentfixture.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>

#include <functional>

namespace DocumentFieldTest {

// The internal lookups of the writes: by a template's single document, or by a
// document of a template.
const QString byTemplateLookup = QStringLiteral("docs-getbytemplatename-internal");
const QString byDocumentLookup = QStringLiteral("docs-getbyname-internal");

// A document as the agent describes it.
inline QJsonObject document(const QString& id, const QString& name, const QString& templateId,
                            const QString& templateName, bool created = true)
{
    return QJsonObject{{"id", id},
                       {"name", name},
                       {"created", created},
                       {"template", QJsonObject{{"id", templateId}, {"name", templateName}}}};
}

inline QJsonObject office()
{
    return document("31", "Office", "12", "IT Docs");
}

// A documentation field of `doc`. Documentation fields are no device fields, so
// their definition scope names no device: the writes must not care.
inline QJsonObject docField(const QString& name, const QJsonValue& value = QJsonValue(),
                            const QString& type = QStringLiteral("TEXT"),
                            const QString& permission = QStringLiteral("READ_WRITE"),
                            const QJsonObject& doc = office())
{
    return QJsonObject{
        {"attribute", FakeAgent::field(name, value, type, permission, {"ORGANIZATION"})},
        {"instance", doc}};
}

// The same entry with keys added to its field record.
inline QJsonObject docFieldWith(const QJsonObject& entry, const QJsonObject& extra)
{
    QJsonObject json = entry;
    json.insert("attribute", AgentTest::fieldWith(entry.value("attribute").toObject(), extra));
    return json;
}

// An answer carrying documentation fields; without entries it has no "cdFields" key.
inline QJsonObject docAnswer(const QString& cmd, const QJsonArray& entries = QJsonArray(),
                             int res = 0, const QString& errorText = QString())
{
    QJsonObject json = FakeAgent::answer(cmd, QJsonArray(), res, errorText);
    if (!entries.isEmpty())
        json.insert("cdFields", entries);
    return json;
}

// The answer of a table row, made for the word the tool sent.
using AnswerFor = std::function<QJsonObject(const QString& cmd)>;

inline AnswerFor answerWith(const QJsonArray& cdFields, int res = 0,
                            const QString& errorText = QString())
{
    return [=](const QString& cmd) { return docAnswer(cmd, cdFields, res, errorText); };
}

// The same answer whatever the word.
inline AnswerFor anyWord(const QJsonObject& answer)
{
    return [=](const QString&) { return answer; };
}

// A document as the tool writes it into a request.
inline QByteArray instanceJson(const QByteArray& id, const QByteArray& name,
                               const QByteArray& templateId, const QByteArray& templateName,
                               bool created = false)
{
    return "{\"created\":" + QByteArray(created ? "true" : "false") + ",\"id\":\"" + id +
           "\",\"name\":\"" + name + "\",\"template\":{\"id\":\"" + templateId + "\",\"name\":\"" +
           templateName + "\"}}";
}

// The document part of a request that names a template's single document: the
// template's id (or nothing) and its name.
inline QByteArray templateAddress(const QByteArray& templateId, const QByteArray& templateName)
{
    return instanceJson("", "", templateId, templateName);
}

// The document part of a request that names a document of a template: the template
// text goes as both its id and its name.
inline QByteArray documentAddress(const QByteArray& documentName, const QByteArray& templateText)
{
    return instanceJson("", documentName, templateText, templateText);
}

// A request the tool builds to address one field (or, with an empty name, a whole
// document), its clock as T: one documentation field and nothing else.
inline QByteArray addressRequest(const QByteArray& cmd, const QByteArray& instance,
                                 const QByteArray& name)
{
    return "{\"cdFields\":[{\"attribute\":" + AgentTest::namedRecord(name) +
           ",\"instance\":" + instance + "}],\"cmd\":\"" + cmd + "\",\"cmdParams\":[],\"res\":0," +
           AgentTest::tokenJson() + "}";
}

inline QJsonObject firstEntry(const QByteArray& request)
{
    return AgentTest::objectOf(request).value("cdFields").toArray().first().toObject();
}

} // namespace DocumentFieldTest
