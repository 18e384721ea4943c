// The device-field reads from the command line: "get" with its checks of the answer,
// and "options", "templates" and "documents", which print whatever the agent answers
// with the exit status of its "res". Each case scripts the agent, runs the built tool
// and looks at what it printed and at exactly what it sent.
#include "agentfixture.h"

#include <QDateTime>
#include <QtTest>

using namespace AgentTest;

namespace {

// Fixes the type to TEXT so that rows vary only in name, value and permission. The default
// permission allows reading, so a row tests the write-only rule only if it names another one.
QJsonObject textField(const QString& name, const QJsonValue& value,
                      const QString& permission = QStringLiteral("READ_WRITE"))
{
    return FakeAgent::field(name, value, QStringLiteral("TEXT"), permission);
}

} // namespace

class TestDeviceFieldReads : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void get_data();
    void get();
    void getRequest();
    void requests_data();
    void requests();
    void listOutput_data();
    void listOutput();
};

// Each check leaves this function on failure, so the isolation of the temporary directory is
// settled before the two environment variables are looked at.
void TestDeviceFieldReads::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

void TestDeviceFieldReads::get_data()
{
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("value") << FakeAgent::answer("get", {textField("serial", "ABC-123")})
                           << QByteArray("ABC-123\n") << QByteArray() << 0;
    // A null value is not an error for "get": the field exists, so the run succeeds with just a
    // line end. An answer with no field at all fails, as a later row shows.
    QTest::newRow("null value prints an empty line")
        << FakeAgent::answer("get", {textField("serial", QJsonValue::Null)}) << QByteArray("\n")
        << QByteArray() << 0;
    // JSON true is printed as 1, not as the word true.
    QTest::newRow("checkbox value")
        << FakeAgent::answer("get", {FakeAgent::field("flag", true, "CHECKBOX")})
        << QByteArray("1\n") << QByteArray() << 0;
    // Only the first field is tested for write-only.
    QTest::newRow("two fields, second write-only")
        << FakeAgent::answer("get", {textField("a", "one"), textField("b", "two", "WRITE_ONLY")})
        << QByteArray("one\ntwo\n") << QByteArray() << 0;
    // The permission is compared with its case: write_only does not count as WRITE_ONLY, so the
    // value is printed.
    QTest::newRow("write-only in lower case is readable")
        << FakeAgent::answer("get", {textField("serial", "x", "write_only")}) << QByteArray("x\n")
        << QByteArray() << 0;

    QTest::newRow("refused, res 1")
        << FakeAgent::failure("get", "No access to field serial") << QByteArray()
        << QByteArray("No access to field serial\n") << 1;
    // Any code but 0 withholds the value. The answer carries one, yet neither stream may show it,
    // and the error text appears alone. The options command behaves differently with the same
    // code, see listOutput_data().
    QTest::newRow("refused, res 2 with a value")
        << FakeAgent::answer("get", {textField("serial", "leaked?")}, 2, "Agent busy")
        << QByteArray() << QByteArray("Agent busy\n") << 1;
    QTest::newRow("no fields") << FakeAgent::answer("get") << QByteArray()
                               << QByteArray("Undefined field\n") << 1;
    // The agent reports success and includes the value, so it is the tool itself that must hold it
    // back and fail.
    QTest::newRow("write-only, value withheld")
        << FakeAgent::answer("get", {textField("serial", "hidden", "WRITE_ONLY")}) << QByteArray()
        << QByteArray("Unable to read write-only attribute\n") << 1;
    // The field is readable and no error code is set, but without "cmd" the answer is rejected
    // before its fields count.
    QTest::newRow("answer without command")
        << QJsonObject{{"fields", QJsonArray{textField("serial", "x")}}} << QByteArray()
        << QByteArray("Unable to fill operation type\n") << 1;
}

void TestDeviceFieldReads::get()
{
    QFETCH(QJsonObject, answer);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    const AgentRun result = runAgainstAgent({answer}, {"get", "serial"});
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, out, err, exitCode);
    // Only the command word is compared here. The full bytes of a "get" request are checked once,
    // in getRequest().
    QCOMPARE(commandsOf(result.requests), QStringList{"get"});
}

// The whole request as it goes on the wire, name trimmed and lower-cased, nothing
// after its closing brace, the record stamped with the moment it was made.
void TestDeviceFieldReads::getRequest()
{
    // Taken on both sides of the run, in whole seconds like the stamp, so that the range check can
    // include both ends even when everything happens within one second.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    const AgentRun result = runAgainstAgent({FakeAgent::answer("get", {textField("serial", "x")})},
                                            {"get", " Serial "});
    const qint64 after = QDateTime::currentSecsSinceEpoch();
    VERIFY_AGENT_RUN(result);
    QCOMPARE(result.run.out, QByteArray("x\n"));
    // Must come before the calls to first() below, which need a list that is not empty. QCOMPARE
    // leaves the function on a mismatch.
    QCOMPARE(result.requests.size(), 1);
    // The stamp changes from run to run, so the text is compared through clockAsT() and the number
    // itself is checked separately. A whole-text match also fails on extra bytes after the closing
    // brace.
    QCOMPARE(clockAsT(result.requests.first()), "{\"cmd\":\"get\",\"cmdParams\":[],\"fields\":[" +
                                                    namedRecord("serial") + "],\"res\":0," +
                                                    tokenJson() + "}");
    const qint64 stamp = firstField(result.requests.first()).value("updateTime").toDouble();
    QVERIFY(stamp >= before && stamp <= after);
}

void TestDeviceFieldReads::requests_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("request");

    const QByteArray token = tokenJson();
    // The field name travels as a record in "fields" and not in "cmdParams", which stays empty.
    // The capital of Priority is gone by then.
    QTest::newRow("options") << QStringList{"options", "Priority"}
                             << "{\"cmd\":\"options\",\"cmdParams\":[],\"fields\":[" +
                                    namedRecord("priority") + "],\"res\":0," + token + "}";
    // A missing name is not refused by the tool: a record with an empty name still goes out, and
    // the agent decides.
    QTest::newRow("options without a name")
        << QStringList{"options"}
        << "{\"cmd\":\"options\",\"cmdParams\":[],\"fields\":[" + namedRecord("") + "],\"res\":0," +
               token + "}";
    // The request has no "fields" key at all, rather than an empty list.
    QTest::newRow("templates") << QStringList{"templates"}
                               << "{\"cmd\":\"templates\",\"cmdParams\":[],\"res\":0," + token +
                                      "}";
    // A modifier such as --ids changes only what is printed, so the request equals that of the row
    // before.
    QTest::newRow("templates ignores its arguments")
        << QStringList{"templates", "--ids", "x", "y"}
        << "{\"cmd\":\"templates\",\"cmdParams\":[],\"res\":0," + token + "}";
    // The template alone keeps its blanks; its capitals are gone like any first argument's.
    QTest::newRow("documents, template untrimmed")
        << QStringList{"documents", "  Rooms A  "}
        << "{\"cmd\":\"instances\",\"cmdParams\":[\"  rooms a  \"],\"res\":0," + token + "}";
    // The command word on the wire is "instances", not "documents". Without a template the
    // parameter list is empty; no empty string is sent in its place.
    QTest::newRow("documents without a template")
        << QStringList{"documents"}
        << "{\"cmd\":\"instances\",\"cmdParams\":[],\"res\":0," + token + "}";
    // The modifier is left out, 17 becomes the one parameter and the word after it is ignored.
    QTest::newRow("documents with a modifier")
        << QStringList{"documents", "--names", "17", "extra"}
        << "{\"cmd\":\"instances\",\"cmdParams\":[\"17\"],\"res\":0," + token + "}";
}

void TestDeviceFieldReads::requests()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, request);

    // The agent answers with the word it was sent.
    const QString cmd = QString::fromUtf8(request).section('"', 3, 3);
    // The command word is cut from the expected request. Split at the quotes, {"cmd":"options",...
    // gives the pieces {, cmd, : and options, and piece 3 is the word. This works only while "cmd"
    // is the first key, so a new row must keep that order.
    const AgentRun result = runAgainstAgent({FakeAgent::answer(cmd)}, args);
    VERIFY_AGENT_RUN(result);
    // Standard output is left unchecked, because an answer without content serves here only to let
    // the run succeed. What gets printed is the subject of listOutput().
    QCOMPARE(result.run.err, QByteArray());
    QCOMPARE(result.run.exitCode, 0);
    QCOMPARE(result.requests.size(), 1);
    QCOMPARE(clockAsT(result.requests.first()), request);
}

void TestDeviceFieldReads::listOutput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QJsonObject>("answer");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<int>("exitCode");

    // The choices are given with 2 before 1, while the rows expect 1 before 2, so the output
    // follows the keys and not the order written here.
    QJsonObject priority = fieldWith(FakeAgent::field("priority", "2", "DROPDOWN"),
                                     {{"valueOptions", options({"2", "High", "1", "Low"})}});
    QTest::newRow("options") << QStringList{"options", "priority"}
                             << FakeAgent::answer("options", {priority})
                             << QByteArray("1=Low\n2=High\n") << QByteArray() << 0;
    // A failure other than 1 still shows the choices, on standard error.
    QTest::newRow("options, res 2") << QStringList{"options", "priority"}
                                    << FakeAgent::answer("options", {priority}, 2, "partial")
                                    << QByteArray() << QByteArray("1=Low\n2=High\n") << 1;
    // With res 1 the error text replaces the choices, even though the answer still carries them.
    QTest::newRow("options, res 1") << QStringList{"options", "priority"}
                                    << FakeAgent::answer("options", {priority}, 1, "No options")
                                    << QByteArray() << QByteArray("No options\n") << 1;
    // Unlike "get", which fails with "Undefined field", this command takes an answer without
    // fields as an empty list and succeeds.
    QTest::newRow("options, no field") << QStringList{"options"} << FakeAgent::answer("options")
                                       << QByteArray("\n") << QByteArray() << 0;

    QJsonObject templates = FakeAgent::answer("templates");
    templates.insert("templates", QJsonArray{QJsonObject{{"id", "7"}, {"name", "Rooms"}},
                                             QJsonObject{{"id", "9"}, {"name", "Racks"}}});
    QTest::newRow("templates") << QStringList{"templates"} << templates
                               << QByteArray("7=Rooms\n9=Racks\n") << QByteArray() << 0;
    // The same answer serves all the successful template rows; the modifier picks the id, the name
    // or, when absent, both joined by an equals sign.
    QTest::newRow("templates --ids") << QStringList{"templates", "--ids"} << templates
                                     << QByteArray("7\n9\n") << QByteArray() << 0;
    QTest::newRow("templates --names") << QStringList{"templates", "--names"} << templates
                                       << QByteArray("Rooms\nRacks\n") << QByteArray() << 0;
    // An unknown modifier is not an error, but it selects neither ids nor names, so only an empty
    // line remains.
    QTest::newRow("templates, other modifier")
        << QStringList{"templates", "--all"} << templates << QByteArray("\n") << QByteArray() << 0;
    QTest::newRow("templates refused")
        << QStringList{"templates"} << FakeAgent::failure("templates", "Documentation is off")
        << QByteArray() << QByteArray("Documentation is off\n") << 1;

    // The middle entry has "created" false and an empty id. It must vanish from the output
    // altogether, or the list would gain a line without a usable id.
    QJsonObject documents = FakeAgent::answer("instances");
    documents.insert("instances",
                     QJsonArray{QJsonObject{{"id", "31"}, {"name", "Main hall"}, {"created", true}},
                                QJsonObject{{"id", ""}, {"name", "Draft"}, {"created", false}},
                                QJsonObject{{"id", "33"}, {"name", "Annex"}, {"created", true}}});
    QTest::newRow("documents, only created ones")
        << QStringList{"documents", "rooms"} << documents << QByteArray("31=Main hall\n33=Annex\n")
        << QByteArray() << 0;
    // The filter on created entries applies before the modifier: two ids are printed and no blank
    // line for the draft.
    QTest::newRow("documents --ids") << QStringList{"documents", "--ids", "rooms"} << documents
                                     << QByteArray("31\n33\n") << QByteArray() << 0;
    QTest::newRow("documents refused")
        << QStringList{"documents", "nowhere"} << FakeAgent::failure("instances", "No template")
        << QByteArray() << QByteArray("No template\n") << 1;
    // A res of 0 does not save an answer that lacks its command word: the run must fail as it
    // would with no answer.
    QTest::newRow("documents, answer without command")
        << QStringList{"documents", "rooms"} << QJsonObject{{"res", 0}} << QByteArray()
        << QByteArray("Unable to fill operation type\n") << 1;
}

void TestDeviceFieldReads::listOutput()
{
    QFETCH(QStringList, args);
    QFETCH(QJsonObject, answer);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(int, exitCode);

    const AgentRun result = runAgainstAgent({answer}, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, out, err, exitCode);
    // Counting is enough, since requests() compares the bytes. It makes sure that a refused or
    // unreadable answer is not followed by another request.
    QCOMPARE(result.requests.size(), 1);
}

QTEST_GUILESS_MAIN(TestDeviceFieldReads)
#include "tst_devicefieldreads.moc"
