// The tag and assigned-user handlers called in-process, for what the command line
// cannot reach: the JSON output form, and the arguments as the handlers take them,
// without the grammar's lower-casing and trimming.
#include "assignedusercommands.h"
#include "devicetagcommands.h"
#include "devicetagfixture.h"
#include "inprocessfixture.h"

#include <QtTest>

using namespace CFAdaptor;
using namespace AgentTest;
using InProcess::connectionTo;
using InProcess::startAgent;

namespace {

// Runs the tag and user handlers against a scripted fake agent and compares the text and exit code
// they return. A data row names the handler, its argument, the output form and the agent's answers
// in the order the handler will ask for them. callHandler() turns the row's enumerator into the
// real call, and rendered() starts the agent, connects, stops it and compares. userAddress() goes
// further for one handler and also compares the bytes that reached the agent.
enum Handler
{
    TagGet,
    TagGetAll,
    TagSet,
    TagClear,
    UserSet
};

// The connection is moved into exactly one handler, so each call needs a fresh one. The two
// reading handlers take no argument, and their rows leave it empty.
CFResult callHandler(AgentConnection&& agent, Handler handler, const QString& argument,
                     OutFormat format)
{
    switch (handler) {
    case TagGet:
        return ipcTagGet(format, std::move(agent));
    case TagGetAll:
        return ipcTagGetAll(format, std::move(agent));
    case TagSet:
        return ipcTagSet(argument, format, std::move(agent));
    case TagClear:
        return ipcTagClear(argument, format, std::move(agent));
    case UserSet:
        return ipcUserSet(argument, format, std::move(agent));
    }
    // Reached only by a value outside the enumeration. No row expects code -1, so such a call
    // cannot pass.
    return CFResult{-1, QString()};
}

// params replaces whatever cmdParams the base answer holds, because insert() overwrites an
// existing key. The JSON rows then find this list in the output.
QJsonObject userAnswer(const QJsonArray& params, int res = 0, const QString& errorText = QString())
{
    QJsonObject answer = echoing(FakeAgent::answer("user-set", QJsonArray(), res, errorText));
    answer.insert("cmdParams", params);
    return answer;
}

} // namespace

// Qt Test keeps row values in a QVariant, which needs this declaration for an own type. It has to
// stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Handler)

class TestInProcessTagsAndUser : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others and pairs each "_data" slot with its test by
    // name, so the two must be renamed together.
    void initTestCase();
    void rendered_data();
    void rendered();
    void userAddress_data();
    void userAddress();
};

void TestInProcessTagsAndUser::initTestCase()
{
    IN_PROCESS_SET_UP();
}

// What each handler returns for its answers, in both output forms; the JSON form
// never shows the token, the text form never a field value of a tag write.
void TestInProcessTagsAndUser::rendered_data()
{
    // Each row must stream its values in this column order and with these exact types, and
    // rendered() fetches them by the same names.
    QTest::addColumn<Handler>("handler");
    QTest::addColumn<QString>("argument");
    QTest::addColumn<int>("format");
    QTest::addColumn<QJsonArray>("answers");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // The column is declared int and Qt Test compares types strictly, so the enumerators are
    // converted here and cast back in rendered().
    const int json = OutFormatJson;
    const int text = OutFormatText;
    const QJsonObject finance = listedTag(7, "FINANCE");
    const QJsonObject ops = listedTag(3, "Ops");

    // The tags keep the agent's order, 7 before 3, while the keys come out alphabetically, as
    // QJsonObject stores them.
    QTest::newRow("tag-get, json")
        << TagGet << QString() << json
        << QJsonArray{echoing(tagAnswer("tag-getlist-assigned", {finance, ops}))} << 0
        << QString("{\"cfTags\":[{\"id\":7,\"name\":\"FINANCE\"},{\"id\":3,\"name\":\"Ops\"}],"
                   "\"cmd\":\"tag-getlist-assigned\",\"cmdParams\":[],\"res\":0}");
    // With no tags the "cfTags" key is left out instead of showing an empty array.
    QTest::newRow("tag-options, json, none")
        << TagGetAll << QString() << json
        << QJsonArray{echoing(tagAnswer("tag-getlist-available", {}))} << 0
        << QString("{\"cmd\":\"tag-getlist-available\",\"cmdParams\":[],\"res\":0}");
    // A refused read gives only its error text, even in JSON form and even though the answer
    // carries a tag. The agent's res 2 becomes exit code 1.
    QTest::newRow("tag-get, json, refused")
        << TagGet << QString() << json
        << QJsonArray{echoing(tagAnswer("tag-getlist-assigned", {finance}, 2, "Busy"))} << 1
        << QString("Busy");

    // The write answer as the agent sent it, field values included.
    const QJsonObject lookup = echoing(tagAnswer(available, {ops, finance}));
    QJsonObject setAnswer = echoing(tagAnswer("tag-set", {finance}));
    setAnswer.insert(
        "fields", QJsonArray{fieldWith(FakeAgent::field("note", "secret"), {{"updateTime", 5}})});
    // Two answers are needed: the first serves the lookup of the name among the listed tags, the
    // second the write itself.
    QTest::newRow("tag-set, json")
        << TagSet << QString("finance") << json << QJsonArray{lookup, setAnswer} << 0
        << QString("{\"cfTags\":[{\"id\":7,\"name\":\"FINANCE\"}],\"cmd\":\"tag-set\","
                   "\"cmdParams\":[],\"fields\":[{\"advancedSettings\":{},"
                   "\"attributeDefinitionScope\":[\"NODE\"],\"attributeName\":\"note\","
                   "\"attributeScope\":\"\",\"attributeType\":\"TEXT\",\"entityType\":\"\","
                   "\"scriptPermission\":\"READ_WRITE\",\"updateTime\":5,\"value\":\"secret\","
                   "\"valueOptions\":[]}],\"res\":0}");
    // The handler trims and ignores case itself, whatever the caller passes.
    QTest::newRow("tag-set, text, name as given")
        << TagSet << QString("  Finance ") << text << QJsonArray{lookup, setAnswer} << 0
        << QString("FINANCE");
    // Unlike a refused read, a refused write in JSON form returns the whole answer, with its
    // errorText and res.
    QTest::newRow("tag-set, json, write refused")
        << TagSet << QString("finance") << json
        << QJsonArray{lookup, echoing(FakeAgent::failure("tag-set", "Locked"))} << 1
        << QString("{\"cmd\":\"tag-set\",\"cmdParams\":[],\"errorText\":\"Locked\",\"res\":1}");
    // The lookup finds no match, so the handler ends before any write and one answer is enough.
    // Its own message is plain text in JSON form too.
    QTest::newRow("tag-set, json, no such tag")
        << TagSet << QString("hr") << json << QJsonArray{lookup} << 1
        << QString("No tag with this name found");
    // Clearing first reads the assigned tags. The JSON keeps the agent's res 2, while the exit
    // code is 1.
    QTest::newRow("tag-clear, json, res 2")
        << TagClear << QString("ops") << json
        << QJsonArray{echoing(tagAnswer(assigned, {ops})),
                      echoing(tagAnswer("tag-clear", {ops}, 2, "partly"))}
        << 1
        << QString("{\"cfTags\":[{\"id\":3,\"name\":\"Ops\"}],\"cmd\":\"tag-clear\","
                   "\"cmdParams\":[],\"errorText\":\"partly\",\"res\":2}");
    // An empty assigned list ends the command before the clear request, hence the single answer.
    QTest::newRow("tag-clear, json, nothing assigned")
        << TagClear << QString("ops") << json << QJsonArray{echoing(tagAnswer(assigned, {}))} << 1
        << QString("Undefined field");

    QTest::newRow("user-set, json")
        << UserSet << QString("john@example.com") << json
        << QJsonArray{userAnswer({"john@example.com"})} << 0
        << QString("{\"cmd\":\"user-set\",\"cmdParams\":[\"john@example.com\"],\"res\":0}");
    // The refusal still comes as a full JSON answer, as it does for the tag writes.
    QTest::newRow("user-set, json, refused")
        << UserSet << QString("john@example.com") << json
        << QJsonArray{userAnswer({}, 1, "No such user")} << 1
        << QString("{\"cmd\":\"user-set\",\"cmdParams\":[],\"errorText\":\"No such user\","
                   "\"res\":1}");
}

void TestInProcessTagsAndUser::rendered()
{
    QFETCH(Handler, handler);
    QFETCH(QString, argument);
    QFETCH(int, format);
    QFETCH(QJsonArray, answers);
    QFETCH(int, code);
    QFETCH(QString, text);

    FakeAgent agent;
    // The agent must be running before connectionTo() is used. On failure the macro leaves the
    // test with the agent's own error.
    QVERIFY2(startAgent(agent, answers), qPrintable(agent.lastError()));
    const CFResult result = callHandler(connectionTo(agent), handler, argument, OutFormat(format));
    agent.stop();
    // The text is compared first because QCOMPARE returns at the first mismatch, and a wrong text
    // says more than a wrong code.
    QCOMPARE(result.text, text);
    QCOMPARE(result.code, code);
    // Kept apart from the exact comparison, so that a row whose expected text itself held the
    // marker would still fail.
    QVERIFY(!result.text.contains(QString::fromLatin1(canary)));
}

// The handler takes the address as given: no trimming, no change of case; request
// empty means refused before connecting.
void TestInProcessTagsAndUser::userAddress_data()
{
    QTest::addColumn<QString>("email");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("text");

    // The request is compared byte for byte, so the keys stand in alphabetical order with the
    // token part last.
    QTest::newRow("capitals kept")
        << QString("John.Doe@Example.COM")
        << "{\"cmd\":\"user-set\",\"cmdParams\":[\"John.Doe@Example.COM\"],\"res\":0," +
               tokenJson() + "}"
        << 0 << QString("User Email: John.Doe@Example.COM");
    QTest::newRow("blanks around refused")
        << QString(" john@example.com") << QByteArray() << 1 << QString(CliText::emailFormat);
    // A single blank is not trimmed to nothing, so it gets the format message and not the one for
    // a missing address.
    QTest::newRow("blank only is no empty address")
        << QString(" ") << QByteArray() << 1 << QString(CliText::emailFormat);
    QTest::newRow("empty") << QString("") << QByteArray() << 1 << QString(CliText::emailMandatory);
}

void TestInProcessTagsAndUser::userAddress()
{
    QFETCH(QString, email);
    QFETCH(QByteArray, request);
    QFETCH(int, code);
    QFETCH(QString, text);

    FakeAgent agent;
    // The answer is scripted for refused rows as well. A handler that wrongly connected would
    // receive a success and fail the comparisons below.
    QVERIFY2(startAgent(agent, {userAnswer({email})}), qPrintable(agent.lastError()));
    const CFResult result = ipcUserSet(email, OutFormatText, connectionTo(agent));
    agent.stop();
    QCOMPARE(result.text, text);
    QCOMPARE(result.code, code);
    if (request.isEmpty()) {
        // connectionTo() was called for these rows too, so the empty list shows that the handler
        // opens the connection only after the address has passed.
        QCOMPARE(agent.connections(), QStringList());
        return;
    }
    QCOMPARE(agent.requests(), QList<QByteArray>{request});
}

// Supplies main() with a QCoreApplication but no GUI. The moc include below is needed because the
// Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestInProcessTagsAndUser)
#include "tst_inprocesstagsanduser.moc"
