// The agent connection and the exchange on it, in-process against the fake agent on
// sockets of its own: which path it opens, which peer it trusts, how it collects an
// answer, and how it sends a request.

#include "agentconnection.h"
#include "clitexts.h"
#include "customfieldsadaptor.h"
#include "devicefieldcommands.h"
#include "fakeagent.h"
#include "fakeagent/hugeanswer.h"
#include "jsontext.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QtTest>

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

using namespace CFAdaptor;

namespace {

// The uid the untrusted agent runs under. The expected refusal text in untrustedPeer() spells the
// same number out as "uid 65534", so the two must change together.
const int nobody = 65534;
// Far below the 30 s an answer may be awaited, far above a normal exchange.
const qint64 fastMs = 5000;

using JsonText::compact;

// Used both to script the agent and as the expected object, so a test compares the answer with
// what was sent and does not depend on how the JSON is spelled.
QJsonObject serialAnswer(const QString& value)
{
    return FakeAgent::answer(QStringLiteral("get"),
                             {FakeAgent::field(QStringLiteral("serial"), value)});
}

// Names one field and sets no token here. A test that wants a token on the wire puts it into the
// environment before it calls this, as requestFraming() does.
CFOperation getRequest(const QString& name)
{
    CFOperation request;
    request.cmd = CFOperation::OperationTypeGet;
    CFAttribute field;
    field.attributeName = name;
    request.fields.append(field);
    return request;
}

} // namespace

// Each test makes its own FakeAgent and its own connection, so no script, socket or log carries
// over from one to the next. What they do share is the process environment, which init() resets.
class TestAgentConnection : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void connection_data();
    void connection();
    void noAgent();
    void untrustedPeer_data();
    void untrustedPeer();

    void answers_data();
    void answers();
    void largeAnswer();

    void requestFraming();
    void requestSentBeforeEarlyAnswer();
    void requestToClosedConnection_data();
    void requestToClosedConnection();

    void tokenNeverShown();
};

// When initTestCase() fails, Qt Test runs none of the test functions, so a missing fake agent
// shows as one clear failure and not as one per row.
void TestAgentConnection::initTestCase()
{
    QVERIFY(!qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"));
}

// Qt Test calls this before every test function and every data row. Without it a token set by one
// test, such as "tok-123", would still be sent by the next.
void TestAgentConnection::init()
{
    qunsetenv("DRAVIK_SECURE_CHAIN_TOKEN");
}

// The connection is given two paths; the agent listens on some of them (by index).
void TestAgentConnection::connection_data()
{
    // Both columns hold indexes for ownPath(): the paths the agent listens on, and the one path
    // that must appear in its connection log.
    QTest::addColumn<QList<int>>("listening");
    QTest::addColumn<int>("used");

    QTest::newRow("first path") << QList<int>{0} << 0;
    QTest::newRow("second path when the first is missing") << QList<int>{1} << 1;
    // The log is compared as a whole list, so even a brief extra connection to path 1 would make
    // two entries and fail this row.
    QTest::newRow("second path never tried when the first works") << QList<int>{0, 1} << 0;
}

void TestAgentConnection::connection()
{
    QFETCH(QList<int>, listening);
    QFETCH(int, used);

    FakeAgent agent;
    agent.reply(serialAnswer(QStringLiteral("A1")));
    QStringList paths;
    for (const int n : listening)
        paths.append(agent.ownPath(n));
    QVERIFY2(agent.start(paths), qPrintable(agent.lastError()));

    // Both paths are given in every row, whichever of them exists. With listening = {1}, path 0
    // has no socket and open() has to go on to path 1.
    AgentConnection connection({agent.ownPath(0), agent.ownPath(1)});
    const CFResult connected = connection.open();
    QCOMPARE(connected.code, 0);
    QCOMPARE(connected.text, QString());
    CFOperation answer = connection.exchange(getRequest(QStringLiteral("serial")));
    QCOMPARE(answer.res, 0);
    // value(0) returns a default-made field when the list is empty, so an answer without fields
    // fails the comparison here and does not trip an assertion inside the list.
    QCOMPARE(answer.fields.value(0).valueToString(), QStringLiteral("A1"));
    QCOMPARE(agent.connections(), QStringList{agent.ownPath(used)});
}

void TestAgentConnection::noAgent()
{
    // This agent is never started. It only lends two path names at which nothing listens.
    const FakeAgent nobodyListening;
    AgentConnection connection({nobodyListening.ownPath(0), nobodyListening.ownPath(1)});
    const CFResult connected = connection.open();
    QCOMPARE(connected.code, 1);
    QVERIFY(!connection.socket().errorString().isEmpty());
    // The reason is taken from the socket, not spelled out, because its wording belongs to Qt. The
    // check above makes sure it is not empty, else the prefix alone would pass.
    QCOMPARE(connected.text,
             QLatin1String(CliText::connectFailure) + connection.socket().errorString());
    // These compare the default path names only. Nothing is opened at them, so an agent really
    // running on the machine does not disturb the test.
    QCOMPARE(ipcServerName(), FakeAgent::firstPath);
    QCOMPARE(AgentConnection::agentPaths(),
             (QStringList{FakeAgent::firstPath, FakeAgent::secondPath}));
}

// The connection is given two paths: an agent of another user on one, nothing or a
// trusted agent on the other.
void TestAgentConnection::untrustedPeer_data()
{
    // The test puts the trusted agent on whichever path the stranger does not take. A row of false
    // and true would therefore place it first, the stranger would never be reached, and the last
    // checks, which expect one connection to it, would fail.
    QTest::addColumn<bool>("untrustedFirst");
    QTest::addColumn<bool>("trustedOnSecond");

    QTest::newRow("first path, nothing on the second") << true << false;
    QTest::newRow("second path, nothing on the first") << false << false;
    QTest::newRow("first path, a trusted agent on the second") << true << true;
}

void TestAgentConnection::untrustedPeer()
{
    QFETCH(bool, untrustedFirst);
    QFETCH(bool, trustedOnSecond);

    // Changing to another uid takes root, so an ordinary run skips these rows and does not fail
    // them.
    if (geteuid() != 0)
        QSKIP("running an agent as another user needs root");
    FakeAgent stranger;
    // A value of its own: were the stranger's answer ever taken, the comparison with "A1" would
    // show it.
    stranger.reply(serialAnswer(QStringLiteral("stolen")));
    // Being unable to change the user is a limit of the machine and skips the row. Any other
    // failure to start is a real one and must not hide behind a skip.
    if (!stranger.start({stranger.ownPath()}, nobody)) {
        if (stranger.lastErrorIsPrivilegeDrop())
            QSKIP("cannot run the fake agent as another user here");
        QFAIL(qPrintable(stranger.lastError()));
    }
    FakeAgent trusted;
    trusted.reply(serialAnswer(QStringLiteral("A1")));
    if (trustedOnSecond)
        QVERIFY2(trusted.start({trusted.ownPath()}), qPrintable(trusted.lastError()));

    // init() has removed the token, so one is set here; without it the later check that the
    // stranger received nothing would prove less.
    qputenv("DRAVIK_SECURE_CHAIN_TOKEN", "tok-untrusted");
    // The stranger listens only on its first path, so its ownPath(1) serves as the path with
    // nothing behind it.
    const QString other = trustedOnSecond ? trusted.ownPath() : stranger.ownPath(1);
    AgentConnection connection(untrustedFirst ? QStringList{stranger.ownPath(), other}
                                              : QStringList{other, stranger.ownPath()});
    const CFResult connected = connection.open();
    if (trustedOnSecond) {
        // An untrusted peer on the first path does not end the search: the connection goes on and
        // the exchange takes place with the trusted agent on the second.
        QCOMPARE(connected.code, 0);
        CFOperation answer = connection.exchange(getRequest(QStringLiteral("serial")));
        QCOMPARE(answer.fields.value(0).valueToString(), QStringLiteral("A1"));
        QCOMPARE(trusted.requests().size(), 1);
    } else {
        QCOMPARE(connected.code, 1);
        // The same text is expected in both rows without a trusted agent. In the first of them the
        // missing second path is tried after the refusal, and the refusal must still be the reason
        // reported.
        QCOMPARE(connected.text,
                 QLatin1String(CliText::connectFailure) +
                     QStringLiteral("the agent socket's owner (uid 65534) is not trusted"));
        QVERIFY(!connection.socket().isOpen());
    }
    // The stranger was reached but never received a byte, least of all the token.
    stranger.stop();
    // One entry means the owner was judged on an established connection, and that the refused path
    // was not tried a second time.
    QCOMPARE(stranger.connections(), QStringList{stranger.ownPath()});
    QCOMPARE(stranger.requests(), QList<QByteArray>());
    QCOMPARE(stranger.leftovers(), QList<QByteArray>());
}

void TestAgentConnection::answers_data()
{
    // An empty expected object marks a row whose answer must not parse; answers() uses that to
    // decide whether to check the decoded failure too.
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("closeAfter");
    QTest::addColumn<QJsonObject>("expected");

    const QJsonObject answer = serialAnswer(QStringLiteral("A1"));
    const QByteArray bytes = compact(answer);
    const QJsonObject none;

    QTest::newRow("whole") << QList<QByteArray>{bytes} << 0 << false << answer;
    QTest::newRow("whole, then closed") << QList<QByteArray>{bytes} << 0 << true << answer;
    QTest::newRow("later than one wait") << QList<QByteArray>{bytes} << 1200 << false << answer;
    // The cuts fall after bytes 5 and 25, so the pieces hold bytes 0 to 4, 5 to 24 and the rest,
    // with no gap or overlap. The first two are only the start of a document, and the reader has
    // to keep waiting.
    QTest::newRow("three pieces") << QList<QByteArray>{bytes.left(5), bytes.mid(5, 20),
                                                       bytes.mid(25)}
                                  << 150 << false << answer;
    // One byte per piece makes the number of reads as large as the answer, so a reader that gave
    // up after a fixed count of reads would fail.
    QList<QByteArray> trickle;
    for (int i = 0; i < bytes.size(); i += 1)
        trickle.append(bytes.mid(i, 1));
    QTest::newRow("more pieces than sixty waits") << trickle << 5 << false << answer;
    QTest::newRow("white space after the document")
        << QList<QByteArray>{bytes + " \r\n\t"} << 0 << false << answer;

    // The literal is broken before the "e" because a hex escape takes in every hex digit that
    // follows: "\x9fe" would be read as one oversized escape.
    const QJsonObject text = serialAnswer(QString::fromUtf8("Gr\xc3\xbc\xc3\x9f"
                                                            "e \xe2\x82\xac"));
    const QByteArray textBytes = compact(text);
    const int umlaut = textBytes.indexOf("\xc3\xbc");
    const int euro = textBytes.indexOf("\xe2\x82\xac");
    // The first cut falls inside the two-byte character, the second after two of the three bytes
    // of the euro sign. If umlaut is 100, euro is 106, and the pieces hold bytes 0 to 100, 101 to
    // 107 (106 + 2 - 100 - 1 = 7 bytes) and 108 onward. Decoding each piece by itself would spoil
    // both characters.
    QTest::newRow("UTF-8 characters split between pieces")
        << QList<QByteArray>{textBytes.left(umlaut + 1),
                             textBytes.mid(umlaut + 1, euro + 2 - umlaut - 1),
                             textBytes.mid(euro + 2)}
        << 100 << false << text;
    // The byte 0xff occurs in no valid UTF-8, and a QString could not carry it into the JSON, so
    // it is patched into the finished bytes in place of the "_".
    QByteArray invalid = compact(serialAnswer(QStringLiteral("a_b")));
    invalid.replace("a_b", "a\xff"
                           "b");
    QTest::newRow("invalid UTF-8 becomes a replacement character")
        << QList<QByteArray>{invalid} << 0 << false
        << serialAnswer(QStringLiteral("a") + QChar(QChar::ReplacementCharacter) +
                        QStringLiteral("b"));

    // Valid JSON, but not an object, so it counts as no answer. In this row and the three after it
    // the agent keeps the connection open, so the reader must give up by itself within fastMs and
    // not wait for more.
    QTest::newRow("array") << QList<QByteArray>{"[{\"cmd\":\"get\"}]"} << 0 << false << none;
    QTest::newRow("garbage") << QList<QByteArray>{"garbage"} << 0 << false << none;
    QTest::newRow("top-level number") << QList<QByteArray>{"42"} << 0 << false << none;
    // The first half alone would be a good answer. Bytes after it that are not white space spoil
    // the whole, unlike the white space row above.
    QTest::newRow("two documents at once")
        << QList<QByteArray>{bytes + bytes} << 0 << false << none;
    QTest::newRow("closed without an answer") << QList<QByteArray>{} << 0 << true << none;
    // Half an object could still be completed by later bytes, so here it is the close that ends
    // the wait.
    QTest::newRow("closed mid-answer")
        << QList<QByteArray>{bytes.left(bytes.size() / 2)} << 0 << true << none;
}

void TestAgentConnection::answers()
{
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(int, delayMs);
    QFETCH(bool, closeAfter);
    QFETCH(QJsonObject, expected);

    FakeAgent agent;
    agent.replyPieces(pieces, delayMs, closeAfter);
    QVERIFY2(agent.start({agent.ownPath()}), qPrintable(agent.lastError()));

    AgentConnection connection(agent.listening());
    QCOMPARE(connection.open().code, 0);
    // Written straight to the socket, past exchange(), so that only the collecting of the answer
    // is under test.
    connection.socket().write(R"({"cmd":"get"})");
    QElapsedTimer clock;
    clock.start();
    Utf8Decoding decoding;
    const QJsonObject answer = readFullSocketResponseSync(connection.socket(), decoding);
    QCOMPARE(answer, expected);
    // Rows that fail must fail promptly too: without this check, one that sat out the full 30 s
    // would still pass on its result.
    QVERIFY2(clock.elapsed() < fastMs, qPrintable(QString::number(clock.elapsed())));

    // Whatever came, an answer that did not parse decodes as a failure.
    if (expected.isEmpty()) {
        // An empty object has no "cmd", and that is how a caller of exchange() learns of a bad
        // answer: res 1 and this text.
        const CFOperation decoded = CFOperation::fromJson(answer);
        QCOMPARE(decoded.res, 1);
        QCOMPARE(decoded.errorText, QStringLiteral("Unable to fill operation type"));
    }
}

void TestAgentConnection::largeAnswer()
{
    // The size of the whole answer, 20971520 bytes. The value inside is shorter by the JSON around
    // it, which hugeAnswerValueLength() accounts for below.
    const qint64 size = 20 * 1024 * 1024;
    FakeAgent agent;
    agent.replyHuge(size);
    QVERIFY2(agent.start({agent.ownPath()}), qPrintable(agent.lastError()));

    AgentConnection connection(agent.listening());
    QCOMPARE(connection.open().code, 0);
    CFOperation answer = connection.exchange(getRequest(QStringLiteral("big")));
    QCOMPARE(answer.res, 0);
    QCOMPARE(answer.fields.size(), 1);
    QCOMPARE(qint64(answer.fields.first().valueToString().size()), hugeAnswerValueLength(size));
}

void TestAgentConnection::requestFraming()
{
    FakeAgent agent;
    agent.reply(serialAnswer(QStringLiteral("A1")))
        .reply(serialAnswer(QString::fromUtf8("\xc3\xa9t\xc3\xa9")));
    QVERIFY2(agent.start({agent.ownPath()}), qPrintable(agent.lastError()));

    // Set before the requests are built, so that they and the expected bytes made from them later
    // carry the same token.
    qputenv("DRAVIK_SECURE_CHAIN_TOKEN", "tok-123");
    const CFOperation first = getRequest(QStringLiteral("serial"));
    const CFOperation second = getRequest(QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    {
        // The inner block destroys the connection before the agent is stopped, so a byte sent at
        // closing would still be seen and logged.
        AgentConnection connection(agent.listening());
        QCOMPARE(connection.open().code, 0);
        QCOMPARE(connection.exchange(first).fields.value(0).valueToString(), QStringLiteral("A1"));
        QCOMPARE(connection.exchange(second).fields.value(0).valueToString(),
                 QString::fromUtf8("\xc3\xa9t\xc3\xa9"));
    }
    agent.stop();

    // Two bare compact documents, in order, on one connection: no delimiter, no
    // line end, no byte order mark, and the token of the environment in each.
    const QList<QByteArray> requests = agent.requests();
    QCOMPARE(requests.size(), 2);
    // toJson(false) keeps the token in the object: these bytes equal the request whose
    // secureChainToken is checked below.
    QCOMPARE(requests.at(0), compact(first.toJson(false)));
    QCOMPARE(requests.at(1), compact(second.toJson(false)));
    for (const QByteArray& request : requests) {
        QVERIFY(request.startsWith('{'));
        QVERIFY(request.endsWith('}'));
    }
    QCOMPARE(agent.requestObjects().at(0).value("secureChainToken").toString(),
             QStringLiteral("tok-123"));
    QCOMPARE(agent.leftovers(), QList<QByteArray>());
    QCOMPARE(agent.connections().size(), 1);
}

// An answer that is already on this side of the socket before the request is
// exchanged is taken as the request's answer only once the whole request is out; the
// request is larger than the socket's buffers, so it takes many writes.
void TestAgentConnection::requestSentBeforeEarlyAnswer()
{
    FakeAgent agent;
    // The agent sends B2 right behind A1, without waiting for a second request. silence() then has
    // it read that request and answer nothing, so B2 can only be the early answer.
    agent.replyThenEarly(serialAnswer(QStringLiteral("A1")), serialAnswer(QStringLiteral("B2")))
        .silence();
    QVERIFY2(agent.start({agent.ownPath()}), qPrintable(agent.lastError()));

    const CFOperation first = getRequest(QStringLiteral("serial"));
    CFOperation second = getRequest(QStringLiteral("note"));
    second.fields.first().setValueRaw(QString(4 * 1024 * 1024, QLatin1Char('n')));
    AgentConnection connection(agent.listening());
    QCOMPARE(connection.open().code, 0);
    QCOMPARE(connection.exchange(first).fields.value(0).valueToString(), QStringLiteral("A1"));
    // Waits, without letting the socket read, until the early answer has arrived.
    QElapsedTimer clock;
    clock.start();
    int arrived = 0;
    while (
        (ioctl(static_cast<int>(connection.socket().socketDescriptor()), FIONREAD, &arrived) != 0 ||
         arrived == 0) &&
        clock.elapsed() < fastMs)
        usleep(1000);
    // Tells a real early answer from a loop that ran out of time; in the latter case the rest
    // would test nothing of interest.
    QVERIFY(arrived > 0);

    // Reading B2 too soon could end the exchange with part of the 4 MiB request unsent. The byte
    // comparison below would then fail.
    QCOMPARE(connection.exchange(second).fields.value(0).valueToString(), QStringLiteral("B2"));
    // The agent takes its time over a large request; no event loop runs meanwhile,
    // so nothing but the exchange can have sent it.
    clock.restart();
    while (agent.requests().size() < 2 && clock.elapsed() < fastMs)
        usleep(1000);
    agent.stop();
    const QList<QByteArray> requests = agent.requests();
    QCOMPARE(requests.size(), 2);
    QCOMPARE(requests.at(1), compact(second.toJson(false)));
    QCOMPARE(agent.leftovers(), QList<QByteArray>());
}

// A connection the agent has closed takes no request: the exchange fails with the
// socket's reason at once, whether the socket has seen the close before the write
// or sees it only while the request goes out.
void TestAgentConnection::requestToClosedConnection_data()
{
    QTest::addColumn<bool>("closeSeen");
    QTest::newRow("close seen before the write") << true;
    QTest::newRow("close seen while writing") << false;
}

void TestAgentConnection::requestToClosedConnection()
{
    QFETCH(bool, closeSeen);

    FakeAgent agent;
    // The true closes the connection after the answer, so the first exchange works and only the
    // second meets the close.
    agent.replyRaw(compact(serialAnswer(QStringLiteral("A1"))), true);
    QVERIFY2(agent.start({agent.ownPath()}), qPrintable(agent.lastError()));

    AgentConnection connection(agent.listening());
    QLocalSocket& socket = connection.socket();
    QCOMPARE(connection.open().code, 0);
    QCOMPARE(
        connection.exchange(getRequest(QStringLiteral("serial"))).fields.value(0).valueToString(),
        QStringLiteral("A1"));
    if (closeSeen) {
        // This runs the event loop while it waits, which lets the socket notice the close and
        // become unconnected.
        QTRY_COMPARE_WITH_TIMEOUT(socket.state(), QLocalSocket::UnconnectedState, fastMs);
    } else {
        // The close has reached this side, but the socket, which reads only in its
        // waits, does not know it yet.
        pollfd peer{static_cast<int>(socket.socketDescriptor()), POLLRDHUP, 0};
        QVERIFY(poll(&peer, 1, static_cast<int>(fastMs)) == 1 && (peer.revents & POLLRDHUP));
        // Checks the premise of this row: if the socket already knew of the close, both rows would
        // test the same case.
        QCOMPARE(socket.state(), QLocalSocket::ConnectedState);
    }
    QElapsedTimer clock;
    clock.start();
    const CFOperation failed = connection.exchange(getRequest(QStringLiteral("note")));
    QVERIFY(clock.elapsed() < fastMs);
    QCOMPARE(failed.res, 1);
    QCOMPARE(failed.errorText, QStringLiteral("QLocalSocket: Remote closed"));
    QCOMPARE(failed.errorText, socket.errorString());
    // The failed operation handed back must not carry the token, since callers may print it.
    QCOMPARE(failed.secureChainToken, QString());
    agent.stop();
    QCOMPARE(agent.requests().size(), 1);
    QCOMPARE(agent.leftovers(), QList<QByteArray>());
}

void TestAgentConnection::tokenNeverShown()
{
    // The agent echoes a token; the handler's JSON output must not carry it.
    QJsonObject answer = serialAnswer(QStringLiteral("A1"));
    // The echoed token equals the one in the environment, so the text searches below would catch
    // it whether it leaked from the answer or from the request.
    answer.insert("secureChainToken", "tok-echoed");
    FakeAgent agent;
    agent.reply(answer);
    QVERIFY2(agent.start({agent.ownPath()}), qPrintable(agent.lastError()));
    qputenv("DRAVIK_SECURE_CHAIN_TOKEN", "tok-echoed");

    // The connection is handed over unopened; the handler opens it itself.
    const CFResult result =
        ipcGetCF(QStringLiteral("serial"), OutFormatJson, AgentConnection(agent.listening()));
    QCOMPARE(result.code, 0);
    QVERIFY2(!result.text.contains("tok-echoed"), qPrintable(result.text));
    QVERIFY2(!result.text.contains("secureChainToken"), qPrintable(result.text));
    // Guards against passing on empty output: the text must be JSON that still holds the one
    // field.
    QCOMPARE(
        QJsonDocument::fromJson(result.text.toUtf8()).object().value("fields").toArray().size(), 1);
    // Shows that the token did go out to the agent, so its absence from the output is not owed to
    // it never having been used.
    QCOMPARE(agent.requestObjects().value(0).value("secureChainToken").toString(),
             QStringLiteral("tok-echoed"));
}

// Runs the tests with a QCoreApplication, so no display is needed, yet there is an event loop for
// the wait in requestToClosedConnection().
QTEST_GUILESS_MAIN(TestAgentConnection)
#include "tst_agentconnection.moc"
