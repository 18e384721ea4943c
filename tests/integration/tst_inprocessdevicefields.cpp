// The device-field handlers called in-process, for what the command line cannot
// reach: "getall" and "info", the JSON output form, and the pre-write check and the
// compute-value step on a connection of the caller's own. The same fake agent
// answers as in the end-to-end tests.
#include "agentconnection.h"
#include "customfieldsadaptor.h"
#include "devicefieldcommands.h"
#include "documentfieldcommands.h"
#include "inprocessfixture.h"
#include "prewritecheck.h"

#include <QtTest>

using namespace CFAdaptor;
using namespace AgentTest;
using InProcess::connectionTo;
using InProcess::startAgent;

namespace {

// Names the handler a data row wants, since the handlers have different parameters and cannot
// share one function pointer. A new entry needs its case in callHandler().
enum Handler
{
    Get,
    Options,
    Info,
    GetAll,
    Templates,
    Documents,
    Set,
    Clear
};

// The connection is moved into the one handler chosen, so it is used up by the call. The mode
// reaches only the handlers that take one; the others drop it silently.
CFResult callHandler(AgentConnection&& agent, Handler handler, OutFormat format,
                     const QString& mode = QString())
{
    switch (handler) {
    case Get:
        return ipcGetCF(QStringLiteral("note"), format, std::move(agent));
    case Options:
        return ipcOptionsCF(QStringLiteral("note"), format, std::move(agent));
    case Info:
        // The blanks are deliberate: requests() expects the agent to receive the name without
        // them.
        return ipcInfo(QStringLiteral(" note "), format, std::move(agent));
    case GetAll:
        return ipcGetAll(format, mode, std::move(agent));
    case Templates:
        return ipcTemplatesCF(format, mode, std::move(agent));
    case Documents:
        return ipcDocumentsCF(QStringLiteral("rooms"), format, mode, std::move(agent));
    case Set:
        return ipcSetCF(QStringLiteral("note"), QStringLiteral("new"), format, std::move(agent));
    case Clear:
        return ipcClearCF(QStringLiteral("note"), format, std::move(agent));
    }
    // Reached only by a value outside the enum. No row expects the code -1, so such a row fails.
    return CFResult{-1, QString()};
}

// The update time is fixed at 5 because noteJson() spells it out; the two must be kept in step or
// the JSON rows fail.
QJsonObject note(const QJsonValue& value, const QString& permission = "READ_WRITE")
{
    return fieldWith(FakeAgent::field("note", value, "TEXT", permission), {{"updateTime", 5}});
}

// note() as the tool writes it back.
QByteArray noteJson(const QByteArray& value, const QByteArray& permission = "READ_WRITE")
{
    // The keys stand in alphabetical order, as QJsonObject writes them. The value is put in as raw
    // JSON, so a string needs its own quotes ("\"x\"") while null is passed bare.
    return "{\"advancedSettings\":{},\"attributeDefinitionScope\":[\"NODE\"],\"attributeName\":"
           "\"note\",\"attributeScope\":\"\",\"attributeType\":\"TEXT\",\"entityType\":\"\","
           "\"scriptPermission\":\"" +
           permission + "\",\"updateTime\":5,\"value\":" + value + ",\"valueOptions\":[]}";
}

} // namespace

// Lets QTest::addColumn and QFETCH carry the enum in a data table.
Q_DECLARE_METATYPE(Handler)

class TestInProcessDeviceFields : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void rendered_data();
    void rendered();
    void requests_data();
    void requests();
    void checkField_data();
    void checkField();
    void computeField_data();
    void computeField();
};

void TestInProcessDeviceFields::initTestCase()
{
    // A macro and not a function, because QVERIFY2 returns from the function it stands in: inside
    // a helper it would leave only the helper, and the failed set-up would go on.
    IN_PROCESS_SET_UP();
}

// What each handler returns for an answer, in both output forms.
void TestInProcessDeviceFields::rendered_data()
{
    QTest::addColumn<Handler>("handler");
    // Held as int, since only Handler is declared as a metatype here; rendered() casts it back to
    // OutFormat.
    QTest::addColumn<int>("format");
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // The capital in "Serial" is there to be lost: the expected lines say "serial". Likewise the
    // checkbox's true comes out as 1.
    const QJsonObject serial = FakeAgent::field("Serial", "SN-1");
    const QJsonObject rack = FakeAgent::field("rack", 42, "NUMERIC");
    const QJsonObject flag = FakeAgent::field("flag", true, "CHECKBOX");
    const QJsonObject all = echoing(FakeAgent::answer("getall", {serial, rack, flag}));
    QTest::newRow("getall") << GetAll << int(OutFormatText) << QString() << QJsonArray{all} << 0
                            << QString("serial=SN-1\nrack=42\nflag=1");
    QTest::newRow("getall, keys") << GetAll << int(OutFormatText) << QString("keys")
                                  << QJsonArray{all} << 0 << QString("serial\nrack\nflag");
    QTest::newRow("getall, values") << GetAll << int(OutFormatText) << QString("values")
                                    << QJsonArray{all} << 0 << QString("SN-1\n42\n1");
    // Only the message decides what is shown here: with res 2 the fields are printed and "partly"
    // is not, while the refusal in the next row prints its error text. Both give the code 1.
    QTest::newRow("getall, res 2 shows the lines")
        << GetAll << int(OutFormatText) << QString()
        << QJsonArray{FakeAgent::answer("getall", {rack}, 2, "partly")} << 1 << QString("rack=42");
    QTest::newRow("getall refused")
        << GetAll << int(OutFormatText) << QString()
        << QJsonArray{FakeAgent::failure("getall", "Not now")} << 1 << QString("Not now");

    // The ids differ in length on purpose, and the type is in lower case to show that it is
    // printed as it came, while the name "Serial" is lowered.
    const QJsonObject described =
        fieldWith(FakeAgent::field("Serial", "SN-1", "text"),
                  {{"attributeId", 1234},
                   {"valueId", 1234567},
                   {"attributeScope", "NODE_GLOBAL"},
                   {"entityType", "NODE"},
                   {"updateTime", 1700000000},
                   {"advancedSettings", QJsonObject{{"maxCharacters", 20}}}});
    // The value id is printed with six significant digits, so 1234567 becomes 1.23457e+06 while
    // 1234 stays whole. The update time takes another way and keeps all its digits. "Value
    // Options: " keeps its line, blank included, when there are none.
    QTest::newRow("info") << Info << int(OutFormatText) << QString()
                          << QJsonArray{echoing(FakeAgent::answer("info", {described}))} << 0
                          << QString("Attribute Id: 1234\n"
                                     "Attribute Name: serial\n"
                                     "Attribute Scope: NODE_GLOBAL\n"
                                     "Attribute Type: text\n"
                                     "Entity Type: NODE\n"
                                     "Script Permission: READ_WRITE\n"
                                     "ValueByType: SN-1\n"
                                     "ValueRaw: SN-1\n"
                                     "Value Id: 1.23457e+06\n"
                                     "Advanced Settings: {\"maxCharacters\":20}\n"
                                     "Value Options: \n"
                                     "Value Update Time: 1700000000");
    QTest::newRow("info refused") << Info << int(OutFormatText) << QString()
                                  << QJsonArray{FakeAgent::failure("info", "No such field")} << 1
                                  << QString("No such field");

    // The JSON form: the whole answer as the tool reads it, without the token.
    const int json = OutFormatJson;
    // An empty cmdParams is written out, while errorText is left out when there is no error. The
    // expected string has to match byte for byte, key order included.
    QTest::newRow("get, json") << Get << json << QString()
                               << QJsonArray{echoing(FakeAgent::answer("get", {note("x")}))} << 0
                               << QString("{\"cmd\":\"get\",\"cmdParams\":[],\"fields\":[" +
                                          noteJson("\"x\"") + "],\"res\":0}");
    // Even in the JSON form a refused "get" returns the bare message, not a JSON document. The
    // "options" row below differs: it returns the document with errorText in it.
    QTest::newRow("get, json, refused")
        << Get << json << QString() << QJsonArray{FakeAgent::failure("get", "Denied")} << 1
        << QString("Denied");
    // The agent reports success here, but an answer without a field is turned into an error by the
    // tool itself.
    QTest::newRow("get, json, no field")
        << Get << json << QString() << QJsonArray{FakeAgent::answer("get")} << 1
        << QString("Undefined field");
    // The agent does send the value "x". It is the permission in the answer that makes the tool
    // withhold it.
    QTest::newRow("get, json, write-only")
        << Get << json << QString()
        << QJsonArray{FakeAgent::answer("get", {note("x", "WRITE_ONLY")})} << 1
        << QString("Unable to read write-only attribute");
    QTest::newRow("options, json, res 1")
        << Options << json << QString()
        << QJsonArray{echoing(FakeAgent::failure("options", "No options"))} << 1
        << QString("{\"cmd\":\"options\",\"cmdParams\":[],\"errorText\":\"No options\",\"res\":1}");
    // The list is inserted by hand because it stands beside "fields" in the answer, not within it.
    QJsonObject templates = echoing(FakeAgent::answer("templates"));
    templates.insert("templates", QJsonArray{QJsonObject{{"id", "7"}, {"name", "Rooms"}}});
    // In text the mode "keys" would narrow the output; here the id and the name must both still be
    // there.
    QTest::newRow("templates, json ignores the mode")
        << Templates << json << QString("keys") << QJsonArray{templates} << 0
        << QString("{\"cmd\":\"templates\",\"cmdParams\":[],\"res\":0,\"templates\":[{\"id\":"
                   "\"7\",\"name\":\"Rooms\"}]}");
    QTest::newRow("getall, json") << GetAll << json << QString()
                                  << QJsonArray{echoing(FakeAgent::answer("getall", {note("x")}))}
                                  << 0
                                  << QString("{\"cmd\":\"getall\",\"cmdParams\":[],\"fields\":[" +
                                             noteJson("\"x\"") + "],\"res\":0}");

    // "set" shows the stored values in JSON and hides them in text; "clear" hides both.
    const QJsonObject lookup = echoing(FakeAgent::answer("getinternal", {note("old")}));
    // A write takes two exchanges, the "getinternal" lookup and then the write itself, so these
    // rows script two answers in that order.
    const QJsonObject setAnswer = echoing(FakeAgent::answer("set", {note("new")}));
    QTest::newRow("set, json") << Set << json << QString() << QJsonArray{lookup, setAnswer} << 0
                               << QString("{\"cmd\":\"set\",\"cmdParams\":[],\"fields\":[" +
                                          noteJson("\"new\"") + "],\"res\":0}");
    QTest::newRow("set, text") << Set << int(OutFormatText) << QString()
                               << QJsonArray{lookup, setAnswer} << 0 << QString();
    // A refusal of the write comes back as a JSON document with the code 1. Compare the next row,
    // where the lookup fails.
    QTest::newRow("set, json, write refused")
        << Set << json << QString()
        << QJsonArray{lookup, echoing(FakeAgent::failure("set", "Locked"))} << 1
        << QString("{\"cmd\":\"set\",\"cmdParams\":[],\"errorText\":\"Locked\",\"res\":1}");
    // Here the lookup finds no field, and the caller gets plain text although JSON was asked for.
    // One answer is scripted, as no write should follow.
    QTest::newRow("set, json, lookup refused")
        << Set << json << QString() << QJsonArray{FakeAgent::answer("getinternal")} << 1
        << QString("Undefined field");
    // The agent's answer still holds "old", yet null is expected in the output: the tool blanks
    // the value itself and does not rely on the agent to have done so.
    const QJsonObject clearAnswer = echoing(FakeAgent::answer("clear", {note("old")}));
    QTest::newRow("clear, json") << Clear << json << QString() << QJsonArray{lookup, clearAnswer}
                                 << 0
                                 << QString("{\"cmd\":\"clear\",\"cmdParams\":[],\"fields\":[" +
                                            noteJson("null") + "],\"res\":0}");
    // A text answer other than res 1 shows its (nulled) values: one empty line, trimmed away.
    QTest::newRow("clear, text, res 2")
        << Clear << int(OutFormatText) << QString()
        << QJsonArray{lookup, FakeAgent::answer("clear", {note("old")}, 2, "odd")} << 1
        << QString();
}

void TestInProcessDeviceFields::rendered()
{
    QFETCH(Handler, handler);
    QFETCH(int, format);
    QFETCH(QString, mode);
    QFETCH(QJsonArray, answers);
    QFETCH(int, code);
    QFETCH(QString, text);

    // startAgent() queues the answers in the order of the row, so they must follow the order in
    // which the handler sends its requests.
    FakeAgent agent;
    QVERIFY2(startAgent(agent, answers), qPrintable(agent.lastError()));
    const CFResult result = callHandler(connectionTo(agent), handler, OutFormat(format), mode);
    agent.stop();
    // The text is compared before the code, so a failing row shows the handler's message first,
    // which says more than a 0 or a 1.
    QCOMPARE(result.text, text);
    QCOMPARE(result.code, code);
    // Applied to every row, refusals included: whatever the handler returns, the token from the
    // environment must not be in it.
    QVERIFY(!result.text.contains(QString::fromLatin1(canary)));
}

// The requests of the two reads the command line does not send.
void TestInProcessDeviceFields::requests_data()
{
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QByteArray>("request");

    const QByteArray token = tokenJson();
    // With no field to name, the "fields" key is left out altogether, whereas cmdParams is sent
    // even when empty.
    QTest::newRow("getall") << GetAll
                            << "{\"cmd\":\"getall\",\"cmdParams\":[],\"res\":0," + token + "}";
    QTest::newRow("info, name trimmed") << Info
                                        << "{\"cmd\":\"info\",\"cmdParams\":[],\"fields\":[" +
                                               namedRecord("note") + "],\"res\":0," + token + "}";
}

void TestInProcessDeviceFields::requests()
{
    QFETCH(Handler, handler);
    QFETCH(QByteArray, request);

    FakeAgent agent;
    // Takes the command out of the expected request. Split at the quotes, {"cmd":"getall",...
    // gives "{", "cmd", ":" and "getall", so part 3 is the command. This relies on "cmd" being the
    // first key.
    const QString cmd = QString::fromUtf8(request).section('"', 3, 3);
    QVERIFY2(startAgent(agent, {FakeAgent::answer(cmd)}), qPrintable(agent.lastError()));
    const CFResult result = callHandler(connectionTo(agent), handler, OutFormatText);
    agent.stop();
    // An answer without fields is a success for both of these reads, unlike "get", which reports
    // "Undefined field".
    QCOMPARE(result.code, 0);
    QCOMPARE(agent.requests().size(), 1);
    QCOMPARE(clockAsT(agent.requests().first()), request);
}

// The pre-write check on the caller's connection, with a record of the caller's own
// (as the unmanaged-device commands pass it): the lookup carries that record as it
// is; the record becomes the agent's definition, with the validated value, only once
// the check passes, and is left alone by a refusal of the lookup or compute field.
void TestInProcessDeviceFields::checkField_data()
{
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    // A QJsonValue and not text, so that the type counts as well: the number 42 and the string
    // "42" are not equal. It is looked at only in rows with the code 0.
    QTest::addColumn<QJsonValue>("stored");
    // Looked at only in refused rows. False there means that nothing is claimed about the record,
    // not that it must have changed.
    QTest::addColumn<bool>("untouched");

    // The id 12 and the value 1 differ from the 99 and "caller's" of the record in checkField(),
    // so it can be told whose data the record holds afterwards.
    const QJsonObject rack =
        fieldWith(FakeAgent::field("Rack", 1, "NUMERIC"), {{"attributeId", 12}});
    const QJsonObject lookup = FakeAgent::answer("getinternal", {rack});
    // The blanks around 42 are dropped and the text becomes a number, as the NUMERIC type of the
    // looked-up field asks.
    QTest::newRow("accepted") << QJsonArray{lookup} << QString(" 42 ") << 0 << QString()
                              << QJsonValue(42) << false;
    // A name between double underscores stands for another field's value, so a second exchange, a
    // "get", follows the lookup, and its 7 is what the record ends up with.
    QTest::newRow("computed")
        << QJsonArray{lookup, FakeAgent::answer("get", {FakeAgent::field("count", 7, "NUMERIC")})}
        << QString("__Count__") << 0 << QString() << QJsonValue(7) << false;
    // The value 42 would be a good one; the permission alone refuses it.
    QTest::newRow("read-only") << QJsonArray{FakeAgent::answer(
                                      "getinternal",
                                      {FakeAgent::field("rack", 1, "NUMERIC", "READ_ONLY")})}
                               << QString("42") << 1
                               << QString("Unable to update read-only attribute") << QJsonValue()
                               << true;
    // The lookup succeeds and the second exchange yields no field. The text says "compute field",
    // which tells this apart from an undefined target field.
    QTest::newRow("compute field undefined")
        << QJsonArray{lookup, FakeAgent::answer("get")} << QString("__count__") << 1
        << QString("Undefined compute field") << QJsonValue() << true;
    // The refusal comes after the lookup has succeeded. The last column is false, so this row
    // checks the message and the code but not what is left in the record.
    QTest::newRow("value refused") << QJsonArray{lookup} << QString("many") << 1
                                   << QString("Wrong value format for field 'rack': Value should "
                                              "be Integer between -2147483648 and 2147483647")
                                   << QJsonValue() << false;
}

void TestInProcessDeviceFields::checkField()
{
    QFETCH(QJsonArray, answers);
    QFETCH(QString, value);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(QJsonValue, stored);
    QFETCH(bool, untouched);

    FakeAgent agent;
    QVERIFY2(startAgent(agent, answers), qPrintable(agent.lastError()));
    // Kept in a variable and opened here, because the check works on a connection that the caller
    // owns, opens and may go on using; the handlers in callHandler() are given theirs unopened.
    AgentConnection connection = connectionTo(agent);
    QCOMPARE(connection.open().code, 0);

    CFAttribute record;
    record.attributeName = QStringLiteral("rack");
    // An id and a value the agent never sends, so that they can be recognised both in the request
    // and in the record afterwards.
    record.attributeId = 99;
    record.rawValue = QStringLiteral("caller's");
    const CFResult result = ipcCheckCF(connection, record, value);
    agent.stop();
    QCOMPARE(result.text, text);
    QCOMPARE(result.code, code);

    const QList<QByteArray> requests = agent.requests();
    // Needed before first(), which must not be called on an empty list.
    QVERIFY(!requests.isEmpty());
    QCOMPARE(commandOf(objectOf(requests.first())), QString("getinternal"));
    // The lookup must carry the caller's whole record, id and old value too, not just the name.
    QCOMPARE(firstField(requests.first()).value("attributeId"), QJsonValue(99));
    QCOMPARE(firstField(requests.first()).value("value"), QJsonValue("caller's"));

    if (code == 0) {
        QCOMPARE(record.rawValue, stored);
        QCOMPARE(record.attributeName, QString("rack"));
        // The id has gone from 99 to 12, which shows that the agent's definition replaced the
        // record and not only its value.
        QCOMPARE(record.attributeId, QJsonValue(12));
        QCOMPARE(record.type(), CFAttribute::TypeNumeric);
    } else if (untouched) {
        QCOMPARE(record.attributeId, QJsonValue(99));
        QCOMPARE(record.rawValue, QJsonValue("caller's"));
    }
}

// The compute-value step alone, on a connection of the caller's.
void TestInProcessDeviceFields::computeField_data()
{
    // The value is changed in place by the step under test, hence the valueAfter column next to
    // it.
    QTest::addColumn<QString>("value");
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("computed");
    QTest::addColumn<QString>("valueAfter");
    QTest::addColumn<int>("requestCount");

    // No answer is scripted and no request is expected: a value without the markers must not cost
    // an exchange.
    QTest::newRow("plain value, nothing sent")
        << QString("plain") << QJsonArray() << 0 << QString() << false << QString("plain") << 0;
    // Both the leading and the trailing pair of underscores are needed. With only one, the text is
    // an ordinary value and keeps its underscores.
    QTest::newRow("one pair only, nothing sent") << QString("__serial") << QJsonArray() << 0
                                                 << QString() << false << QString("__serial") << 0;
    // A DATE comes back divided by 1000: 86400000 from the agent becomes the text "86400".
    QTest::newRow("date value text")
        << QString("__Bought__")
        << QJsonArray{FakeAgent::answer("get", {FakeAgent::field("bought", 86400000.0, "DATE")})}
        << 0 << QString() << true << QString("86400") << 1;
    // The markers are already stripped when the agent refuses, so the caller is left with "serial"
    // although nothing was computed. The agent's res 4 becomes the code 1.
    QTest::newRow("refused") << QString("__serial__")
                             << QJsonArray{FakeAgent::failure("get", "Denied", 4)} << 1
                             << QString("Denied") << false << QString("serial") << 1;
}

void TestInProcessDeviceFields::computeField()
{
    QFETCH(QString, value);
    QFETCH(QJsonArray, answers);
    QFETCH(int, code);
    QFETCH(QString, text);
    QFETCH(bool, computed);
    QFETCH(QString, valueAfter);
    QFETCH(int, requestCount);

    FakeAgent agent;
    QVERIFY2(startAgent(agent, answers), qPrintable(agent.lastError()));
    AgentConnection connection = connectionTo(agent);
    QCOMPARE(connection.open().code, 0);
    // Starts as the opposite of what is expected, so the row passes only if the step really sets
    // the flag, also when it has nothing to compute.
    bool wasComputed = !computed;
    const CFResult result = ipcGetComputeField(connection, value, wasComputed);
    agent.stop();
    QCOMPARE(result.code, code);
    QCOMPARE(result.text, text);
    QCOMPARE(wasComputed, computed);
    QCOMPARE(value, valueAfter);
    // Catches needless exchanges: the two rows that are not compute names expect 0 requests, the
    // other two exactly 1.
    QCOMPARE(agent.requests().size(), requestCount);
}

QTEST_GUILESS_MAIN(TestInProcessDeviceFields)
#include "tst_inprocessdevicefields.moc"
