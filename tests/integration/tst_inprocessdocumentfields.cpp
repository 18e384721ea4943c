// The documentation-field handlers called in-process, for what the command line
// cannot reach: the reads by document id and of whole documents, and the JSON output
// form of every read and write. The same fake agent answers as in the end-to-end
// tests.
#include "customfieldsadaptor.h"
#include "documentfieldcommands.h"
#include "documentfieldfixture.h"
#include "inprocessfixture.h"

#include <QtTest>

using namespace CFAdaptor;
using namespace AgentTest;
using InProcess::connectionTo;
using InProcess::startAgent;
using namespace DocumentFieldTest;

namespace {

// Names the handler a test row wants called, so one table can drive them all through
// callHandler(). A new value needs its own case there, or its rows end in the fallback result.
enum Handler
{
    GetByDocumentId,
    GetAllById,
    GetAllByName,
    GetByDocumentName,
    GetByTemplateName,
    OptionsByDocumentName,
    OptionsByTemplateName,
    SetByDocumentName,
    SetByTemplateName,
    ClearByDocumentName,
    ClearByTemplateName
};

// Calls the chosen handler with fixed arguments, so the rows differ only in handler, format and
// answers. The connection is handed on as an rvalue; a single case runs per call, so it is moved
// from once.
CFResult callHandler(AgentConnection&& agent, Handler handler, OutFormat format)
{
    switch (handler) {
    case GetByDocumentId:
        // The blanks around the id and the field name are deliberate: requests() expects "31" and
        // "Wifi" on the wire, which holds only if the handler trims both.
        return ipcIGetByDocumentIdCF(" 31 ", " Wifi ", format, std::move(agent));
    case GetAllById:
        return ipcIGetAllByIdCF(" 31 ", format, std::move(agent));
    case GetAllByName:
        return ipcIGetAllByNameCF(" 12 ", " Office ", format, std::move(agent));
    case GetByDocumentName:
        return ipcIGetByDocumentNameCF("it-docs", "Office", "Wifi", format, std::move(agent));
    case GetByTemplateName:
        return ipcIGetByTemplateNameCF("12", "Wifi", format, std::move(agent));
    case OptionsByDocumentName:
        return ipcIOptionsByDocumentNameCF("it-docs", "Office", "Level", format, std::move(agent));
    case OptionsByTemplateName:
        return ipcIOptionsByTemplateNameCF("12", "Level", format, std::move(agent));
    case SetByDocumentName:
        return ipcISetByDocumentNameCF("it-docs", "Office", "Wifi", " new ", format,
                                       std::move(agent));
    case SetByTemplateName:
        return ipcISetByTemplateNameCF("12", "Wifi", "new", format, std::move(agent));
    case ClearByDocumentName:
        return ipcIClearByDocumentNameCF("it-docs", "Office", "Wifi", format, std::move(agent));
    case ClearByTemplateName:
        return ipcIClearByTemplateNameCF("12", "Wifi", format, std::move(agent));
    }
    // Reached only by a value with no case above. The rows expect code 0 or 1, so -1 makes such a
    // row fail instead of passing by chance.
    return CFResult{-1, QString()};
}

// Builds one field as the agent would send it. The update time is pinned to 5 because entryJson()
// spells out the same number; change one and the other must follow.
QJsonObject entry(const QString& name, const QJsonValue& value, const QString& type = "TEXT",
                  const QString& permission = "READ_WRITE")
{
    return docFieldWith(docField(name, value, type, permission), {{"updateTime", 5}});
}

// entry() as the tool writes it back, with the office() document.
QByteArray entryJson(const QByteArray& name, const QByteArray& value,
                     const QByteArray& type = "TEXT", const QByteArray& extra = "")
{
    // The result is compared as text, so the keys stand in the alphabetical order in which
    // QJsonObject writes them. The value is pasted in as raw JSON: a string brings its own quotes
    // ("\"on\""), while 12 and null go in bare. The permission is fixed, so this fits only entries
    // built with entry()'s default one. The caller passes the name in lower case, since
    // entry("Wifi", ...) is shown as "wifi".
    return "{\"attribute\":{\"advancedSettings\":{},\"attributeDefinitionScope\":[\"ORGANIZATION\"]"
           ","
           "\"attributeName\":\"" +
           name + "\",\"attributeScope\":\"\",\"attributeType\":\"" + type +
           "\",\"entityType\":\"\",\"scriptPermission\":\"READ_WRITE\",\"updateTime\":5,"
           "\"value\":" +
           value + ",\"valueOptions\":[" + extra +
           "]},\"instance\":" + instanceJson("31", "Office", "12", "IT Docs", true) + "}";
}

// An answer's compact JSON as the tool shows it: no token.
QString shown(const QByteArray& cdFields, const QByteArray& cmd, int res = 0,
              const QByteArray& errorText = "")
{
    // Again in alphabetical key order. The errorText key is left out altogether when there is no
    // text: res 2 without one ends in "cmdParams":[],"res":2}. Several fields must arrive already
    // joined by commas.
    return QString::fromUtf8("{\"cdFields\":[" + cdFields + "],\"cmd\":\"" + cmd +
                             "\",\"cmdParams\":[]" +
                             (errorText.isEmpty() ? "" : ",\"errorText\":\"" + errorText + "\"") +
                             ",\"res\":" + QByteArray::number(res) + "}");
}

} // namespace

// Lets the enum travel through the test table, whose cells are stored by metatype. It has to stand
// at global scope, outside the unnamed namespace, and before the first addColumn<Handler>().
Q_DECLARE_METATYPE(Handler)

class TestInProcessDocumentFields : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase() once before the tests, and calls each slot ending in _data first
    // to fill the table for the test of the same name. Renaming one of a pair without the other
    // cuts the test off from its rows.
    void initTestCase();
    void requests_data();
    void requests();
    void rendered_data();
    void rendered();
};

void TestInProcessDocumentFields::initTestCase()
{
    IN_PROCESS_SET_UP();
}

// The requests of the three reads the command line does not send: a document by its
// id, or by its name and its template's id alone; every text trimmed.
void TestInProcessDocumentFields::requests_data()
{
    // Each row must stream its cells in the order and with the exact types of these columns;
    // QFETCH then looks them up by column name.
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QByteArray>("request");

    QTest::newRow("one field by document id")
        << GetByDocumentId
        << addressRequest("docs-getbyid", instanceJson("31", "", "", ""), "Wifi");
    // The last argument is empty because a read of a whole document names no field.
    QTest::newRow("whole document by id")
        << GetAllById << addressRequest("docs-getallbyid", instanceJson("31", "", "", ""), "");
    QTest::newRow("whole document by name")
        << GetAllByName
        << addressRequest("docs-getallbyname", instanceJson("", "Office", "12", ""), "");
}

// Sends one request through the real handler and compares what the agent received with the
// expected bytes. The agent's reply only has to let the handler succeed.
void TestInProcessDocumentFields::requests()
{
    QFETCH(Handler, handler);
    QFETCH(QByteArray, request);

    // Takes the command word out of the expected request, so the agent answers under the same
    // command and the table needs no column for it. From ..."cmd":"docs-getbyid",... the first
    // section() keeps what follows "cmd":" and the second cuts at the next quote, leaving
    // docs-getbyid.
    const QString cmd = QString::fromUtf8(request).section("\"cmd\":\"", 1).section('"', 0, 0);
    FakeAgent agent;
    QVERIFY2(startAgent(agent, {docAnswer(cmd, {entry("wifi", "on")})}),
             qPrintable(agent.lastError()));
    const CFResult result = callHandler(connectionTo(agent), handler, OutFormatText);
    agent.stop();
    QCOMPARE(result.code, 0);
    // A failed QCOMPARE leaves the function, so this check also keeps first() from being called on
    // an empty list.
    QCOMPARE(agent.requests().size(), 1);
    QCOMPARE(clockAsT(agent.requests().first()), request);
}

// What each handler returns for the agent's answers, in both output forms; the JSON
// form never shows the token that every answer here hands back.
void TestInProcessDocumentFields::rendered_data()
{
    QTest::addColumn<Handler>("handler");
    // The format is held as an int and cast back in rendered(), as this file declares a metatype
    // for Handler but not for OutFormat.
    QTest::addColumn<int>("format");
    // One element per request the agent is meant to answer, in order: a single one for a read, the
    // lookup's and then the write's for a write that goes through.
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("requestCount");

    // Plain int copies, because a cell streamed as OutFormat would not match the int column.
    const int text = OutFormatText;
    const int json = OutFormatJson;
    const QJsonObject wifi = entry("Wifi", "on");
    const QJsonObject vlan = entry("Vlan", 12, "NUMERIC");
    const QJsonObject pin = entry("Pin", "1234", "TEXT", "WRITE_ONLY");

    // One field by document id: tested like "get".
    QTest::newRow("by id") << GetByDocumentId << text
                           << QJsonArray{docAnswer("docs-getbyid", {wifi})} << 0 << "on" << 1;
    // Read this with the "by id, write-only" row below: the permission test looks at the first
    // entry alone. {wifi, pin} gives both values, one per line and without names, while {pin,
    // wifi} is refused.
    QTest::newRow("by id, second entry write-only")
        << GetByDocumentId << text << QJsonArray{docAnswer("docs-getbyid", {wifi, pin})} << 0
        << "on\n1234" << 1;
    // The permission is matched case-sensitively, so "write_only" does not count as write-only and
    // the value is shown.
    QTest::newRow("by id, write-only in lower case")
        << GetByDocumentId << text
        << QJsonArray{docAnswer("docs-getbyid", {entry("Pin", "1234", "TEXT", "write_only")})} << 0
        << "1234" << 1;
    QTest::newRow("by id, write-only")
        << GetByDocumentId << text << QJsonArray{docAnswer("docs-getbyid", {pin, wifi})} << 1
        << "Unable to read write-only attribute" << 1;
    QTest::newRow("by id, no entries")
        << GetByDocumentId << text << QJsonArray{docAnswer("docs-getbyid")} << 1
        << "Undefined field" << 1;
    // For a single field, res 2 is a plain refusal: the entry that came along is dropped and the
    // error text returned. The whole-document reads below treat res 2 differently.
    QTest::newRow("by id, refused, res 2")
        << GetByDocumentId << text << QJsonArray{docAnswer("docs-getbyid", {wifi}, 2, "Busy")} << 1
        << "Busy" << 1;
    QTest::newRow("by id, no answer") << GetByDocumentId << text << QJsonArray{QJsonObject()} << 1
                                      << "Unable to fill operation type" << 1;

    // Whole documents: every field as name=value, whatever comes back.
    const QJsonArray three{wifi, vlan, entry("Note", QJsonValue::Null)};
    QTest::newRow("all by id") << GetAllById << text
                               << QJsonArray{docAnswer("docs-getallbyid", three)} << 0
                               << "wifi=on\nvlan=12\nnote=" << 1;
    // No permission test here: the same entry that a read of one field refuses comes out as
    // pin=1234 with code 0.
    QTest::newRow("all by id, write-only shown")
        << GetAllById << text << QJsonArray{docAnswer("docs-getallbyid", {pin})} << 0 << "pin=1234"
        << 1;
    // An empty document is a success with empty text, where the read of one field says "Undefined
    // field".
    QTest::newRow("all by id, nothing")
        << GetAllById << text << QJsonArray{docAnswer("docs-getallbyid")} << 0 << "" << 1;
    // Res 2 keeps the lines and loses the error text: "partial" appears nowhere, and only code 1
    // tells that something went wrong. With res 1, in the next row, it is the reverse: the error
    // text replaces the lines.
    QTest::newRow("all by id, res 2 shows the lines")
        << GetAllById << text << QJsonArray{docAnswer("docs-getallbyid", {vlan}, 2, "partial")} << 1
        << "vlan=12" << 1;
    QTest::newRow("all by id, res 1")
        << GetAllById << text
        << QJsonArray{docAnswer("docs-getallbyid", {vlan}, 1, "No such document")} << 1
        << "No such document" << 1;
    QTest::newRow("all by name") << GetAllByName << text
                                 << QJsonArray{docAnswer("docs-getallbyname", three)} << 0
                                 << "wifi=on\nvlan=12\nnote=" << 1;
    QTest::newRow("all by name, res 2 shows the lines")
        << GetAllByName << text << QJsonArray{docAnswer("docs-getallbyname", {wifi}, 2, "x")} << 1
        << "wifi=on" << 1;
    QTest::newRow("all by name, res 1")
        << GetAllByName << text << QJsonArray{docAnswer("docs-getallbyname", {}, 1, "No template")}
        << 1 << "No template" << 1;
    QTest::newRow("all by name, no answer") << GetAllByName << text << QJsonArray{QJsonObject()}
                                            << 1 << "Unable to fill operation type" << 1;

    // The JSON form of the reads: the whole answer as read, without the token; the
    // tested reads refuse with the same messages first.
    const QString wifiShown = shown(entryJson("wifi", "\"on\""), "docs-getbyid");
    QTest::newRow("by id, json") << GetByDocumentId << json
                                 << QJsonArray{echoing(docAnswer("docs-getbyid", {wifi}))} << 0
                                 << wifiShown << 1;
    QTest::newRow("by id, json, write-only")
        << GetByDocumentId << json << QJsonArray{echoing(docAnswer("docs-getbyid", {pin}))} << 1
        << "Unable to read write-only attribute" << 1;
    QTest::newRow("by id, json, refused")
        << GetByDocumentId << json
        << QJsonArray{echoing(docAnswer("docs-getbyid", {wifi}, 2, "Busy"))} << 1 << "Busy" << 1;
    QTest::newRow("by document name, json")
        << GetByDocumentName << json
        << QJsonArray{echoing(docAnswer("docs-getbyname", {wifi, vlan}))} << 0
        << shown(entryJson("wifi", "\"on\"") + "," + entryJson("vlan", "12", "NUMERIC"),
                 "docs-getbyname")
        << 1;
    QTest::newRow("by document name, json, no entries")
        << GetByDocumentName << json << QJsonArray{echoing(docAnswer("docs-getbyname"))} << 1
        << "Undefined field" << 1;
    QTest::newRow("by template name, json")
        << GetByTemplateName << json
        << QJsonArray{echoing(docAnswer("docs-getbytemplatename", {wifi}))} << 0
        << shown(entryJson("wifi", "\"on\""), "docs-getbytemplatename") << 1;
    // An option is given as uid and then name, so {"h", "High"} comes back as
    // {"name":"High","uid":"h"}. levelJson passes that object as the extra argument, which lands
    // inside the valueOptions brackets.
    const QJsonObject level =
        docFieldWith(entry("Level", "h", "DROPDOWN"), {{"valueOptions", options({"h", "High"})}});
    const QByteArray levelJson =
        entryJson("level", "\"h\"", "DROPDOWN", "{\"name\":\"High\",\"uid\":\"h\"}");
    QTest::newRow("options by document name, json")
        << OptionsByDocumentName << json
        << QJsonArray{echoing(docAnswer("docs-optionsbyname", {level}))} << 0
        << shown(levelJson, "docs-optionsbyname") << 1;
    // The options reads do not refuse in JSON form: even with res 1 the whole answer is returned,
    // error text included, and the failure shows in code 1 and in the res key.
    QTest::newRow("options by template name, json, res 1")
        << OptionsByTemplateName << json
        << QJsonArray{echoing(docAnswer("docs-optionsbytemplatename", {level}, 1, "No options"))}
        << 1 << shown(levelJson, "docs-optionsbytemplatename", 1, "No options") << 1;
    QTest::newRow("all by id, json, res 2")
        << GetAllById << json << QJsonArray{echoing(docAnswer("docs-getallbyid", {wifi}, 2))} << 1
        << shown(entryJson("wifi", "\"on\""), "docs-getallbyid", 2) << 1;
    QTest::newRow("all by name, json")
        << GetAllByName << json << QJsonArray{echoing(docAnswer("docs-getallbyname", {wifi}))} << 0
        << shown(entryJson("wifi", "\"on\""), "docs-getallbyname") << 1;

    // The writes: the write answer's values as the agent sent them in JSON, none in
    // text; the refusals of the lookup and the value come first, as text.
    auto writeRow = [](const char* name, Handler handler, int format, const QString& lookupWord,
                       const QJsonObject& writeAnswer, int code, const QString& text) {
        QTest::newRow(name) << handler << format
                            << QJsonArray{echoing(docAnswer(lookupWord, {entry("Wifi", "old")})),
                                          echoing(writeAnswer)}
                            << code << text << 2;
    };
    const QJsonObject stored = entry("Wifi", "new");
    writeRow("set by document name, json", SetByDocumentName, json, byDocumentLookup,
             docAnswer("docs-setbyname", {stored}), 0,
             shown(entryJson("wifi", "\"new\""), "docs-setbyname"));
    writeRow("set by template name, json", SetByTemplateName, json, byTemplateLookup,
             docAnswer("docs-setbytemplatename", {stored}), 0,
             shown(entryJson("wifi", "\"new\""), "docs-setbytemplatename"));
    writeRow("set, json, res 2", SetByDocumentName, json, byDocumentLookup,
             docAnswer("docs-setbyname", {stored}, 2, "Locked"), 1,
             shown(entryJson("wifi", "\"new\""), "docs-setbyname", 2, "Locked"));
    // The agent's answer holds the stored value, yet in text form a successful write returns
    // nothing.
    writeRow("set, text", SetByDocumentName, text, byDocumentLookup,
             docAnswer("docs-setbyname", {stored}), 0, "");
    writeRow("set, text, res 1", SetByTemplateName, text, byTemplateLookup,
             docAnswer("docs-setbytemplatename", {stored}, 1, "Locked"), 1, "Locked");
    // A clear answer that still shows a value is shown as it came.
    writeRow("clear by document name, json", ClearByDocumentName, json, byDocumentLookup,
             docAnswer("docs-clearbyname", {stored}), 0,
             shown(entryJson("wifi", "\"new\""), "docs-clearbyname"));
    // In JSON form a null value stays visible as null, unlike the empty right-hand side of the
    // text lines.
    writeRow("clear by template name, json", ClearByTemplateName, json, byTemplateLookup,
             docAnswer("docs-clearbytemplatename", {entry("Wifi", QJsonValue::Null)}), 0,
             shown(entryJson("wifi", "null"), "docs-clearbytemplatename"));
    writeRow("clear, text", ClearByTemplateName, text, byTemplateLookup,
             docAnswer("docs-clearbytemplatename", {stored}), 0, "");

    // From here on the agent has only the lookup's answer, and the count of 1 proves that no write
    // request followed the refusal.
    QTest::newRow("set, json, read-only")
        << SetByDocumentName << json
        << QJsonArray{docAnswer(byDocumentLookup, {entry("Wifi", "old", "TEXT", "READ_ONLY")})} << 1
        << "Unable to update read-only attribute" << 1;
    // callHandler() writes "new", which is no integer, so a NUMERIC field turns it down. The range
    // in the message is that of a signed 32-bit number, and the field is named in lower case.
    QTest::newRow("set, json, value refused")
        << SetByTemplateName << json
        << QJsonArray{docAnswer(byTemplateLookup, {entry("Wifi", 1, "NUMERIC")})} << 1
        << "Wrong value format for field 'wifi': Value should be Integer between -2147483648 "
           "and 2147483647"
        << 1;
    QTest::newRow("clear, json, no entries")
        << ClearByDocumentName << json << QJsonArray{docAnswer(byDocumentLookup)} << 1
        << "Undefined field" << 1;
}

void TestInProcessDocumentFields::rendered()
{
    QFETCH(Handler, handler);
    QFETCH(int, format);
    QFETCH(QJsonArray, answers);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(int, requestCount);

    FakeAgent agent;
    QVERIFY2(startAgent(agent, answers), qPrintable(agent.lastError()));
    const CFResult result = callHandler(connectionTo(agent), handler, OutFormat(format));
    agent.stop();
    // The text is compared before the code, so a failing row reports the message it got, which
    // says more than a 0 or 1.
    QCOMPARE(result.text, text);
    QCOMPARE(result.code, code);
    // Tells a refusal made before the write (1) from a write the agent itself rejected (2), which
    // the code alone cannot, being 1 for both.
    QCOMPARE(agent.requests().size(), requestCount);
}

// Runs the tests under a QCoreApplication, with no display needed. The moc output is included
// after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestInProcessDocumentFields)
#include "tst_inprocessdocumentfields.moc"
