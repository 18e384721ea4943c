// The limits of one answer, in-process against the fake agent with small limits: how
// long it is awaited, how many bytes it may have, also while the request is still
// going out, and that the reading never changes how requests are written.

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
    Silent,       // reads the request, never answers
    Answers,      // the answer, after delayMs
    Huge,         // a valid "get" answer of `bytes` bytes
    Floods,       // an answer that never ends
    FloodsUnread, // from the start, `bytes` of an answer that never ends, reading nothing
    FloodsDrops   // the same, then drops the connection after delayMs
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
    case Agent::FloodsUnread:
        agent.floodUnread(bytes);
        break;
    case Agent::FloodsDrops:
        agent.floodUnread(bytes, delayMs);
        break;
    }
}

// A "get" request of about `bytes` bytes on the wire.
CFOperation getRequest(int bytes)
{
    CFOperation request;
    request.cmd = CFOperation::OperationTypeGet;
    CFAttribute field;
    field.attributeName = QStringLiteral("note");
    field.setValueRaw(QString(bytes, QLatin1Char('n')));
    request.fields.append(field);
    return request;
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
    void boundWhileSending_data();
    void boundWhileSending();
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

// An agent that sends before it reads: the request goes out while the answer comes
// in. A small request is out at once, a large one (far beyond the socket's buffers)
// never wholly while the agent reads nothing; either way what comes in is the
// answer's start and held within the bound. The bound is a mebibyte here, the flood
// 48, so a tool that took in all that came would show it.
void TestAnswerLimits::boundWhileSending_data()
{
    QTest::addColumn<Agent>("agent");
    QTest::addColumn<qint64>("bytes");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<int>("requestBytes");
    QTest::addColumn<QString>("errorText");

    const qint64 flood = 48 * 1024 * 1024;
    const int small = 100;
    const int large = 8 * 1024 * 1024;
    const QString noAnswer = QStringLiteral("Unable to fill operation type");
    const QString closed = QStringLiteral("QLocalSocket: Remote closed");

    QTest::newRow("small request, flood") << Agent::FloodsUnread << flood << 0 << small << noAnswer;
    QTest::newRow("large request, flood") << Agent::FloodsUnread << flood << 0 << large << noAnswer;
    // Less than the bound, then the connection is dropped: the small request was
    // sent and never answered, the large one never went out.
    QTest::newRow("small request, short flood, dropped")
        << Agent::FloodsDrops << qint64(256 * 1024) << 300 << small << noAnswer;
    QTest::newRow("large request, short flood, dropped")
        << Agent::FloodsDrops << qint64(256 * 1024) << 300 << large << closed;
    QTest::newRow("large request, reading agent")
        << Agent::Answers << qint64(0) << 0 << large << QString();
}

void TestAnswerLimits::boundWhileSending()
{
    QFETCH(Agent, agent);
    QFETCH(qint64, bytes);
    QFETCH(int, delayMs);
    QFETCH(int, requestBytes);
    QFETCH(QString, errorText);

    FakeAgent fake;
    script(fake, agent, delayMs, bytes);
    QVERIFY2(fake.start({fake.ownPath()}), qPrintable(fake.lastError()));
    AnswerLimits limits;
    limits.deadlineMs = 20000;
    limits.maxBytes = 1024 * 1024;
    const CFOperation request = getRequest(requestBytes);
    qint64 held = 0;
    {
        AgentConnection connection(fake.listening(), limits);
        QCOMPARE(connection.open().code, 0);
        const CFOperation answer = connection.exchange(request);
        QCOMPARE(answer.errorText, errorText);
        QCOMPARE(answer.res, errorText.isEmpty() ? 0 : 1);
        if (errorText.isEmpty())
            QCOMPARE(answer.fields.value(0).valueToString(), QStringLiteral("A1"));
        // What the socket still holds once the exchange has failed.
        held = connection.socket().bytesAvailable();
    }
    QVERIFY2(held <= limits.maxBytes, qPrintable(QString::number(held)));
    if (agent != Agent::FloodsUnread)
        return;
    // All the tool took in went out of the agent: beyond the bound, no more than the
    // socket's buffers and the agent's one queued block. The agent tells once it has
    // seen the connection end.
    QTRY_COMPARE_WITH_TIMEOUT(fake.flooded().size(), 1, 5000);
    const QString flood = fake.floodStoppedPast(limits.maxBytes);
    QVERIFY2(flood.isEmpty(), qPrintable(flood));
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
