// The limits of one answer, in-process against the fake agent with small limits: how
// long it is awaited, how many bytes it may have, and that the reading never changes
// how requests are written.

#include "agentconnection.h"
#include "cfoperation.h"
#include "fakeagent.h"
#include "fakeagent/hugeanswer.h"
#include "jsontext.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace CFAdaptor;
using JsonText::compact;

namespace {

enum class Agent
{
    Silent,  // reads the request, never answers
    Answers, // the answer, after delayMs
    Huge,    // a valid "get" answer of `bytes` bytes
    Floods   // an answer that never ends
};

QJsonObject serialAnswer()
{
    return FakeAgent::answer(QStringLiteral("get"),
                             {FakeAgent::field(QStringLiteral("serial"), "A1")});
}

void script(FakeAgent& agent, Agent behaviour, int delayMs, qint64 bytes)
{
    switch (behaviour) {
    case Agent::Silent:
        agent.silence();
        break;
    case Agent::Answers:
        agent.reply(serialAnswer(), delayMs);
        break;
    case Agent::Huge:
        agent.replyHuge(bytes);
        break;
    case Agent::Floods:
        agent.flood();
        break;
    }
}

// Sends a request on the connection and reads its answer within the limits.
QJsonObject readWithin(AgentConnection& connection, const AnswerLimits& limits)
{
    connection.socket().write(R"({"cmd":"get"})");
    Utf8Decoding decoding;
    return readFullSocketResponseSync(connection.socket(), decoding, limits);
}

} // namespace

Q_DECLARE_METATYPE(Agent)

class TestAnswerLimits : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void deadline_data();
    void deadline();
    void bound_data();
    void bound();
    void requestsStayUtf8();
};

void TestAnswerLimits::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

void TestAnswerLimits::deadline_data()
{
    QTest::addColumn<Agent>("agent");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("deadlineMs");
    QTest::addColumn<bool>("answered");

    QTest::newRow("silent agent") << Agent::Silent << 0 << 300 << false;
    QTest::newRow("answer well before the deadline") << Agent::Answers << 100 << 5000 << true;
    QTest::newRow("answer after the deadline") << Agent::Answers << 3000 << 300 << false;
    QTest::newRow("no wait at all, answer later") << Agent::Answers << 1000 << 0 << false;
}

void TestAnswerLimits::deadline()
{
    QFETCH(Agent, agent);
    QFETCH(int, delayMs);
    QFETCH(int, deadlineMs);
    QFETCH(bool, answered);

    FakeAgent fake;
    script(fake, agent, delayMs, 0);
    QVERIFY2(fake.start({fake.ownPath()}), qPrintable(fake.lastError()));
    AgentConnection connection(fake.listening());
    QCOMPARE(connection.open().code, 0);

    AnswerLimits limits;
    limits.deadlineMs = deadlineMs;
    QElapsedTimer clock;
    clock.start();
    const QJsonObject answer = readWithin(connection, limits);
    QCOMPARE(answer, answered ? serialAnswer() : QJsonObject());
    // A silent agent on an open connection is waited for the whole deadline.
    if (!answered)
        QVERIFY2(clock.elapsed() >= deadlineMs, qPrintable(QString::number(clock.elapsed())));
}

void TestAnswerLimits::bound_data()
{
    QTest::addColumn<Agent>("agent");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<qint64>("maxBytes");

    QTest::newRow("answer at the bound") << Agent::Huge << qint64(70000) << qint64(70000);
    QTest::newRow("one byte past the bound") << Agent::Huge << qint64(70001) << qint64(70000);
    QTest::newRow("far past the bound") << Agent::Huge << qint64(3000000) << qint64(70000);
    QTest::newRow("an answer that never ends") << Agent::Floods << qint64(0) << qint64(1 << 20);
}

void TestAnswerLimits::bound()
{
    QFETCH(Agent, agent);
    QFETCH(qint64, bytes);
    QFETCH(qint64, maxBytes);

    FakeAgent fake;
    script(fake, agent, 0, bytes);
    QVERIFY2(fake.start({fake.ownPath()}), qPrintable(fake.lastError()));
    AgentConnection connection(fake.listening());
    QCOMPARE(connection.open().code, 0);

    AnswerLimits limits;
    limits.maxBytes = maxBytes;
    const CFOperation decoded = CFOperation::fromJson(readWithin(connection, limits));
    if (agent == Agent::Huge && bytes <= maxBytes) {
        QCOMPARE(decoded.res, 0);
        QCOMPARE(qint64(decoded.fields.value(0).valueToString().size()),
                 hugeAnswerValueLength(bytes));
        return;
    }
    // Past the bound the answer fails as one that does not parse.
    QCOMPARE(decoded.res, 1);
    QCOMPARE(decoded.errorText, QStringLiteral("Unable to fill operation type"));
}

void TestAnswerLimits::requestsStayUtf8()
{
    // An answer that begins with a UTF-16 byte order mark is no answer; the next
    // request on the connection still goes out in UTF-8.
    const QString utf16Json = QString::fromUtf8(compact(serialAnswer()));
    QByteArray utf16("\xff\xfe");
    utf16.append(reinterpret_cast<const char*>(utf16Json.utf16()), utf16Json.size() * 2);
    FakeAgent agent;
    agent.replyRaw(utf16).reply(serialAnswer());
    QVERIFY2(agent.start({agent.ownPath()}), qPrintable(agent.lastError()));

    CFOperation request;
    request.cmd = CFOperation::OperationTypeGet;
    request.cmdParams = QStringList{QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                      "e")};
    AgentConnection connection(agent.listening());
    QCOMPARE(connection.open().code, 0);
    const CFOperation first = connection.exchange(request);
    QCOMPARE(first.errorText, QStringLiteral("Unable to fill operation type"));
    const CFOperation second = connection.exchange(request);
    QCOMPARE(second.res, 0);
    QCOMPARE(second.fields.value(0).valueToString(), QStringLiteral("A1"));

    agent.stop();
    const QList<QByteArray> requests = agent.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1), compact(request.toJson(false)));
}

QTEST_GUILESS_MAIN(TestAnswerLimits)
#include "tst_answerlimits.moc"
