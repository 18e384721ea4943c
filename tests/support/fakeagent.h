#pragma once

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Drives the fake agent program ($QUENVAR_FAKE_AGENT) for one test: script its
// answers, start it on the agent's socket paths, run the tool, then look at exactly
// what the tool sent. Each scripted step answers one request, in order; a request
// beyond the script gets res 1 with "fake agent: no scripted answer".
//
//     FakeAgent agent;
//     agent.reply(FakeAgent::answer("get", {FakeAgent::field("serial", "A1")}));
//     QVERIFY2(agent.start(), qPrintable(agent.lastError()));
//     ... run the tool ...
//     QCOMPARE(agent.requestObjects().size(), 1);
//
// It listens on the agent's own socket paths only inside tests/support/isolated.sh
// (tmpIsIsolated()), where /tmp is private; anywhere, it can listen on paths of its
// own (ownPath()), which in-process tests hand to the connection they test:
//
//     agent.start({agent.ownPath()});
//     AgentConnection connection(agent.listening());
class FakeAgent
{
public:
    static const QString firstPath;  // "/tmp/cfipc0"
    static const QString secondPath; // "/tmp/cfipc_nonroot0"

    FakeAgent();
    ~FakeAgent();
    FakeAgent(const FakeAgent&) = delete;
    FakeAgent& operator=(const FakeAgent&) = delete;

    // Answer builders. answer() leaves out "res" when it is 0 and "errorText" when
    // it is empty, like the agent.
    static QJsonObject answer(const QString& cmd, const QJsonArray& fields = QJsonArray(),
                              int res = 0, const QString& errorText = QString());
    static QJsonObject failure(const QString& cmd, const QString& errorText, int res = 1);
    // A field record as the agent sends it; an undefined value leaves "value" out.
    static QJsonObject field(const QString& name, const QJsonValue& value = QJsonValue(),
                             const QString& type = QStringLiteral("TEXT"),
                             const QString& permission = QStringLiteral("READ_WRITE"),
                             const QStringList& scopes = QStringList{QStringLiteral("NODE")});

    // The script: one step per request.
    FakeAgent& reply(const QJsonObject& answer, int delayMs = 0);
    FakeAgent& replyArray(const QJsonArray& answer);
    // Exact bytes, e.g. garbage, two documents, invalid UTF-8.
    FakeAgent& replyRaw(const QByteArray& bytes, bool closeAfter = false);
    // Each piece delayMs after the one before (the first delayMs after the request);
    // pieces may split a UTF-8 character. closeAfter closes once all are out.
    FakeAgent& replyPieces(const QList<QByteArray>& pieces, int delayMs, bool closeAfter = false);
    // The answer, then `next` as soon as the peer has read the answer: an answer to a
    // request the peer has not sent yet.
    FakeAgent& replyThenEarly(const QJsonObject& answer, const QJsonObject& next);
    // A valid "get" answer of `bytes` bytes (fakeagent/hugeanswer.h).
    FakeAgent& replyHuge(qint64 bytes);
    // A valid "templates" answer of `bytes` bytes (fakeagent/hugeanswer.h), built
    // before the agent gets ready. closeAfter closes once it is out.
    FakeAgent& replyHugeTemplates(qint64 bytes, bool closeAfter = false);
    // An answer that never ends: bytes keep coming until the peer goes away.
    FakeAgent& flood();
    // The next connection gets an answer that never ends (or ends after limitBytes,
    // when given, with the connection left open) as soon as it is accepted, before
    // any request, and the agent reads nothing of what the peer sends on it; the
    // connection is dropped after abortAfterMs, when given. Takes no request.
    FakeAgent& floodUnread(qint64 limitBytes = 0, int abortAfterMs = -1);
    FakeAgent& replyGarbage();
    FakeAgent& closeWithoutAnswer();
    // Sends the first half of the answer's bytes, then closes.
    FakeAgent& closeMidAnswer(const QJsonObject& answer);
    // Never answers; the connection stays open.
    FakeAgent& silence();

    // A socket path of this agent's own, in a directory nobody else uses; `n` tells
    // several apart.
    QString ownPath(int n = 0) const;

    // Starts the agent on the given paths, as the given uid when uid >= 0 (it becomes
    // that user before it listens), and waits for it to listen. False with
    // lastError() when it cannot; lastErrorIsPrivilegeDrop() then tells whether the
    // uid change was what failed.
    bool start(const QStringList& paths = QStringList{firstPath}, int uid = -1);
    // The paths it was last started on.
    QStringList listening() const { return m_paths; }
    // Ends the agent; what a connection sent that never parsed is recorded first.
    void stop();
    QString lastError() const { return m_error; }
    bool lastErrorIsPrivilegeDrop() const { return m_privilegeDropFailed; }

    // Exact bytes of each whole request, in order, over all connections.
    QList<QByteArray> requests() const;
    QList<QJsonObject> requestObjects() const;
    // Bytes a connection sent that never became a whole request (known after the
    // connection ended or after stop()).
    QList<QByteArray> leftovers() const;
    // The socket path of each connection accepted, in order.
    QStringList connections() const;
    // The bytes each flood() had sent when its peer went away (known after that).
    QList<qint64> flooded() const;
    // Empty when exactly one flood has ended, having sent more than `bound` bytes but
    // not as much as 8 MiB more (the socket's buffers and one queued block): what a
    // peer lets out that reads up to its bound and then stops. Else what was seen.
    QString floodStoppedPast(qint64 bound) const;

private:
    FakeAgent& addStep(const QJsonArray& chunks, bool close);
    QList<QJsonObject> logEntries() const;

    QJsonArray m_steps;
    QStringList m_paths;
    // The script, the log and the agent's own socket paths.
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
    bool m_privilegeDropFailed = false;
};
