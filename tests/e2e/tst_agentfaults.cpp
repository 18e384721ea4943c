// The agent fails a two-step command between its lookup and its write: it closes
// the connection, answers garbage or half an answer, or refuses the lookup. Every
// such run must end with exit status 1 and the exact message, and the agent must
// never receive a write request, not even part of one. Or the agent sends the
// write's answer right after the lookup's, before the write request: the request
// must still go out whole before that answer counts, or the command must fail. Or
// the request is far larger than the socket's buffers, and the agent either reads
// it or floods an answer without reading.
#include "answercollector.h"
#include "devicetagfixture.h"
#include "documentfieldfixture.h"

#include <QMetaType>
#include <QtTest>

using namespace AgentTest;

namespace {

// One step of the agent's script, as a table row holds it.
struct AgentStep
{
    enum Kind
    {
        Answer,          // answer is sent whole
        Close,           // the connection is closed without an answer
        Garbage,         // bytes that no JSON document begins with
        CutOff,          // the first half of answer, then the connection is closed
        ArrayAnswer,     // a JSON document that is not an object
        AnswerThenClose, // answer is sent whole, then the connection is closed
        EarlyNext,       // answer, then at once `next`, the answer to a request not yet sent
        FloodUnread      // from the connection on, 32 MiB more than the tool's bound of an
                         // answer that never ends, reading nothing
    };
    Kind kind;
    QJsonObject answer;
    QJsonObject next = QJsonObject();
};

using AgentSteps = QList<AgentStep>;

} // namespace

Q_DECLARE_METATYPE(AgentSteps)

namespace {

AgentStep answered(const QJsonObject& answer)
{
    return {AgentStep::Answer, answer};
}

AgentStep closed()
{
    return {AgentStep::Close, QJsonObject()};
}

AgentStep garbage()
{
    return {AgentStep::Garbage, QJsonObject()};
}

AgentStep cutOff(const QJsonObject& answer)
{
    return {AgentStep::CutOff, answer};
}

AgentStep arrayAnswer(const QJsonObject& answer)
{
    return {AgentStep::ArrayAnswer, answer};
}

AgentStep earlyNext(const QJsonObject& answer, const QJsonObject& next)
{
    return {AgentStep::EarlyNext, answer, next};
}

void script(FakeAgent& agent, const AgentSteps& steps)
{
    for (const AgentStep& step : steps) {
        switch (step.kind) {
        case AgentStep::Answer:
            agent.reply(step.answer);
            break;
        case AgentStep::Close:
            agent.closeWithoutAnswer();
            break;
        case AgentStep::Garbage:
            agent.replyGarbage();
            break;
        case AgentStep::CutOff:
            agent.closeMidAnswer(step.answer);
            break;
        case AgentStep::ArrayAnswer:
            agent.replyArray(QJsonArray{step.answer});
            break;
        case AgentStep::AnswerThenClose:
            agent.replyRaw(compact(step.answer), true);
            break;
        case AgentStep::EarlyNext:
            agent.replyThenEarly(step.answer, step.next);
            // The request that `next` answers, when it comes, gets no other answer.
            agent.silence();
            break;
        case AgentStep::FloodUnread:
            // Ends where a tool that took in all that came would show it, not where it
            // would have taken in all the machine has.
            agent.floodUnread(CFAdaptor::AnswerCollector::defaultMaxBytes + 32 * 1024 * 1024);
            break;
        }
    }
}

const QByteArray noAnswer("Unable to fill operation type\n");

// Rows of one command line whose agent answers `before` in order and then fails the
// next lookup, whose answer would have been `lookup`, in each way it can; words are
// the command words the agent must have received, lookups only.
void addFaultRows(const char* label, const QStringList& args, const AgentSteps& before,
                  const QJsonObject& lookup, const QStringList& words)
{
    const QString cmd = lookup.value("cmd").toString();
    auto row = [&](const char* fault, const AgentStep& step, const QByteArray& err) {
        QTest::addRow("%s: %s", label, fault)
            << args << (AgentSteps(before) << step) << err << words;
    };
    row("closed", closed(), noAnswer);
    row("garbage", garbage(), noAnswer);
    row("closed mid-answer", cutOff(lookup), noAnswer);
    row("an array", arrayAnswer(lookup), noAnswer);
    row("refused", answered(FakeAgent::failure(cmd, "Access denied")), "Access denied\n");
}

// Calls row(label, args, before, lookup, lookups, write) for each two-step command:
// its agent answers `before` in order, then `lookup`; lookups are the command words
// the agent receives up to then, `write` the write's command word.
template<typename Row>
void forEachTwoStepCommand(Row row)
{
    const QJsonObject noteLookup = FakeAgent::answer("getinternal", {FakeAgent::field("note")});
    const QJsonObject serial = FakeAgent::answer("get", {FakeAgent::field("serial", "SN-1")});
    using DocumentFieldTest::byDocumentLookup;
    using DocumentFieldTest::byTemplateLookup;
    using DocumentFieldTest::docAnswer;
    using DocumentFieldTest::docField;
    const QString device = R"({"id":7,"name":"P2","customFieldValues":{"note":"x"}})";
    const QJsonObject stored{{"cmd", "unmanaged-get"},
                             {"cfUnmanagedDevices", QJsonArray{QJsonObject{{"id", 7}}}}};

    row("set", {"set", "note", "x"}, {}, noteLookup, {"getinternal"}, "set");
    row("set, compute lookup", {"set", "note", "__serial__"}, {answered(noteLookup)}, serial,
        {"getinternal", "get"}, "set");
    row("clear", {"clear", "note"}, {}, noteLookup, {"getinternal"}, "clear");
    row("org-set", {"org-set", "it", "wifi", "x"}, {},
        docAnswer(byTemplateLookup, {docField("wifi")}), {byTemplateLookup},
        "docs-setbytemplatename");
    row("org-clear", {"org-clear", "it", "office", "wifi"}, {},
        docAnswer(byDocumentLookup, {docField("wifi")}), {byDocumentLookup}, "docs-clearbyname");
    row("tag-set", {"tag-set", "finance"}, {}, tagAnswer(available, {listedTag(4, "Finance")}),
        {available}, "tag-set");
    row("tag-clear", {"tag-clear", "finance"}, {}, tagAnswer(assigned, {listedTag(4, "Finance")}),
        {assigned}, "tag-clear");
    row("unmanaged-new",
        {"unmanaged-new",
         R"({"role":"Printer","name":"P1","relation":"Office","customFieldValues":{"note":"x"}})"},
        {}, noteLookup, {"getinternal"}, "unmanaged-new");
    row("unmanaged-set", {"unmanaged-set", device}, {answered(stored)}, noteLookup,
        {"unmanaged-get", "getinternal"}, "unmanaged-set");
}

} // namespace

class TestAgentFaults : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void faultBeforeWrite_data();
    void faultBeforeWrite();
    void earlyWriteAnswer_data();
    void earlyWriteAnswer();
    void closedBeforeWrite_data();
    void closedBeforeWrite();
    void largeRequest_data();
    void largeRequest();
};

void TestAgentFaults::initTestCase()
{
    QVERIFY2(tmpIsIsolated(), "run inside tests/support/isolated.sh");
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY"));
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

// The command line, what the agent does with each request in turn, the whole of
// standard error, the command words the agent received.
void TestAgentFaults::faultBeforeWrite_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<AgentSteps>("steps");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QStringList>("requests");

    const QJsonObject noteLookup = FakeAgent::answer("getinternal", {FakeAgent::field("note")});
    const QJsonObject serial = FakeAgent::answer("get", {FakeAgent::field("serial", "SN-1")});

    addFaultRows("set", {"set", "note", "x"}, {}, noteLookup, {"getinternal"});
    // A compute value puts a second lookup before the write.
    addFaultRows("set, compute lookup", {"set", "note", "__serial__"}, {answered(noteLookup)},
                 serial, {"getinternal", "get"});
    addFaultRows("clear", {"clear", "note"}, {}, noteLookup, {"getinternal"});

    // Documentation fields: the internal lookup by template, or by document.
    using DocumentFieldTest::byDocumentLookup;
    using DocumentFieldTest::byTemplateLookup;
    using DocumentFieldTest::docAnswer;
    using DocumentFieldTest::docField;
    addFaultRows("org-set", {"org-set", "it", "wifi", "x"}, {},
                 docAnswer(byTemplateLookup, {docField("wifi")}), {byTemplateLookup});
    addFaultRows("org-set, piped", {"org-set", "--stdin", "it", "office", "wifi"}, {},
                 docAnswer(byDocumentLookup, {docField("wifi")}), {byDocumentLookup});
    addFaultRows("org-clear", {"org-clear", "it", "office", "wifi"}, {},
                 docAnswer(byDocumentLookup, {docField("wifi")}), {byDocumentLookup});

    // Tags: the internal list that the tag is looked for in.
    addFaultRows("tag-set", {"tag-set", "finance"}, {},
                 tagAnswer(available, {listedTag(4, "Finance")}), {available});
    addFaultRows("tag-clear", {"tag-clear", "finance"}, {},
                 tagAnswer(assigned, {listedTag(4, "Finance")}), {assigned});

    // Unmanaged devices: the check of a custom field comes before the write; an
    // update first looks the stored device up.
    const QString device = R"({"id":7,"name":"P2","customFieldValues":{"note":"x"}})";
    const QJsonObject stored{{"cmd", "unmanaged-get"},
                             {"cfUnmanagedDevices", QJsonArray{QJsonObject{{"id", 7}}}}};
    addFaultRows("unmanaged-new",
                 {"unmanaged-new", R"({"role":"Printer","name":"P1","relation":"Office",)"
                                   R"("customFieldValues":{"note":"x"}})"},
                 {}, noteLookup, {"getinternal"});
    addFaultRows("unmanaged-set, device lookup", {"unmanaged-set", device}, {}, stored,
                 {"unmanaged-get"});
    addFaultRows("unmanaged-set, field lookup", {"unmanaged-set", device}, {answered(stored)},
                 noteLookup, {"unmanaged-get", "getinternal"});
}

void TestAgentFaults::faultBeforeWrite()
{
    QFETCH(QStringList, args);
    QFETCH(AgentSteps, steps);
    QFETCH(QByteArray, err);
    QFETCH(QStringList, requests);

    FakeAgent agent;
    script(agent, steps);
    const AgentRun result = runAgainstAgent(agent, args);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, "", err, 1);
    QCOMPARE(commandsOf(result.requests), requests);
    QCOMPARE(agent.leftovers(), QList<QByteArray>());
    QCOMPARE(result.connections.size(), 1);
}

// The command line, what the agent does with each request in turn, the lookups it
// receives, the write's command word. Every command prints its write's answer, which
// here holds nothing to show.
void TestAgentFaults::earlyWriteAnswer_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<AgentSteps>("steps");
    QTest::addColumn<QStringList>("lookups");
    QTest::addColumn<QString>("write");

    forEachTwoStepCommand([](const char* label, const QStringList& args, const AgentSteps& before,
                             const QJsonObject& lookup, const QStringList& lookups,
                             const QString& write) {
        QTest::addRow("%s", label)
            << args << (AgentSteps(before) << earlyNext(lookup, FakeAgent::answer(write)))
            << lookups << write;
    });
}

void TestAgentFaults::earlyWriteAnswer()
{
    QFETCH(QStringList, args);
    QFETCH(AgentSteps, steps);
    QFETCH(QStringList, lookups);
    QFETCH(QString, write);

    FakeAgent agent;
    script(agent, steps);
    const AgentRun result = runAgainstAgent(agent, args);
    VERIFY_AGENT_RUN(result);
    // Both answers read as one: no answer to the lookup, nothing written.
    if (result.run.exitCode == 1 && result.run.err == noAnswer) {
        QCOMPARE(commandsOf(result.requests), lookups);
    } else {
        COMPARE_CLI_RUN(result.run, "\n", "", 0);
        QCOMPARE(commandsOf(result.requests), QStringList(lookups) << write);
    }
    QCOMPARE(agent.leftovers(), QList<QByteArray>());
    QCOMPARE(result.connections.size(), 1);
}

// The command line, what the agent does with each request in turn, the lookups it
// receives.
void TestAgentFaults::closedBeforeWrite_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<AgentSteps>("steps");
    QTest::addColumn<QStringList>("lookups");

    forEachTwoStepCommand([](const char* label, const QStringList& args, const AgentSteps& before,
                             const QJsonObject& lookup, const QStringList& lookups,
                             const QString&) {
        QTest::addRow("%s", label)
            << args << (AgentSteps(before) << AgentStep{AgentStep::AnswerThenClose, lookup})
            << lookups;
    });
}

// The agent answers the lookup and closes: the command fails with the connection's
// reason when the write finds the connection closed, or, when the write got into the
// socket before the agent closed it, as a write that was never answered.
void TestAgentFaults::closedBeforeWrite()
{
    QFETCH(QStringList, args);
    QFETCH(AgentSteps, steps);
    QFETCH(QStringList, lookups);

    FakeAgent agent;
    script(agent, steps);
    const AgentRun result = runAgainstAgent(agent, args);
    VERIFY_AGENT_RUN(result);
    const QByteArray closedErr = "QLocalSocket: Remote closed\n";
    COMPARE_CLI_RUN(result.run, "", result.run.err == noAnswer ? noAnswer : closedErr, 1);
    QCOMPARE(commandsOf(result.requests), lookups);
    QCOMPARE(result.connections.size(), 1);
}

// The command line, its standard input, what the agent does with each request in
// turn, standard output and error, the command words the agent received. A request
// larger than the socket's buffers goes out while the agent's answer may already be
// coming in; when the agent reads nothing, the request never goes out whole, and
// what comes meanwhile is held within the answer's bound.
void TestAgentFaults::largeRequest_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<AgentSteps>("steps");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::addColumn<QStringList>("requests");

    // A stored device with twenty thousand custom field values: the update writes it
    // back whole, some 3.6 MB.
    QJsonArray values;
    for (int i = 0; i < 20000; ++i)
        values.append(QJsonObject{{"attributeName", QStringLiteral("field%1").arg(i)},
                                  {"attributeType", "TEXT"},
                                  {"value", QStringLiteral("value %1").arg(i)}});
    const QJsonObject stored{
        {"cmd", "unmanaged-get"},
        {"cfUnmanagedDevices",
         QJsonArray{QJsonObject{{"id", 7}, {"name", "P1"}, {"customFieldValues", values}}}}};
    const QJsonObject written{
        {"cmd", "unmanaged-set"},
        {"cfUnmanagedDevices", QJsonArray{QJsonObject{{"id", 7}, {"name", "P2"}}}}};
    QTest::newRow("stored device written back, reading agent")
        << QStringList{"unmanaged-set", R"({"id":7,"name":"P2"})"} << QByteArray()
        << AgentSteps{answered(stored), answered(written)} << QByteArray("P2 (id=7)\n")
        << QByteArray() << QStringList{"unmanaged-get", "unmanaged-set"};

    // Control characters travel escaped, six bytes each: a role of 200000 of them is
    // 1.2 MB on the wire.
    const QByteArray role = QByteArray("\\u0001").repeated(200000);
    const QByteArray device = R"({"name":"n","relation":"r","role":")" + role + "\"}";
    QTest::newRow("new device, reading agent")
        << QStringList{"unmanaged-new", "--stdin"} << device
        << AgentSteps{answered(FakeAgent::answer("unmanaged-new"))} << QByteArray("\n")
        << QByteArray() << QStringList{"unmanaged-new"};
    QTest::newRow("new device, agent floods without reading")
        << QStringList{"unmanaged-new", "--stdin"} << device
        << AgentSteps{AgentStep{AgentStep::FloodUnread, QJsonObject()}} << QByteArray() << noAnswer
        << QStringList();
}

void TestAgentFaults::largeRequest()
{
    QFETCH(QStringList, args);
    QFETCH(QByteArray, input);
    QFETCH(AgentSteps, steps);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QFETCH(QStringList, requests);

    FakeAgent agent;
    script(agent, steps);
    const AgentRun result = runAgainstAgent(agent, args, input);
    VERIFY_AGENT_RUN(result);
    COMPARE_CLI_RUN(result.run, out, err, err.isEmpty() ? 0 : 1);
    QCOMPARE(commandsOf(result.requests), requests);
    QCOMPARE(agent.leftovers(), QList<QByteArray>());
    if (!requests.isEmpty()) {
        // The last request went out whole, the stored device's values and all.
        const QJsonArray devices =
            objectOf(result.requests.last()).value("cfUnmanagedDevices").toArray();
        QCOMPARE(devices.size(), 1);
        QVERIFY(result.requests.last().size() > 1000000);
        return;
    }
    // The tool read up to the bound and stopped there, as it does once the request is out.
    const QString flood = agent.floodStoppedPast(CFAdaptor::AnswerCollector::defaultMaxBytes);
    QVERIFY2(flood.isEmpty(), qPrintable(flood));
}

QTEST_GUILESS_MAIN(TestAgentFaults)
#include "tst_agentfaults.moc"
