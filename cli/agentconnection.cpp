#include "agentconnection.h"

#include "cfoperation.h"
#include "peercredentials.h"

#include <QElapsedTimer>
#include <QJsonDocument>

namespace CFAdaptor {

namespace {

const char firstServerName[] = "/tmp/cfipc0";
const char secondServerName[] = "/tmp/cfipc_nonroot0";
const int connectWaitMs = 100;
const int answerPassMs = 500;

// An exchange that failed on the connection itself: no answer, the socket's reason.
CFOperation connectionFailure(const QString& error)
{
    CFOperation failed = CFOperation::fromJson(QJsonObject());
    failed.errorText = error;
    return failed;
}

} // namespace

QStringList AgentConnection::agentPaths()
{
    return {QString::fromLatin1(firstServerName), QString::fromLatin1(secondServerName)};
}

AgentConnection::AgentConnection(const QStringList& paths, const AnswerLimits& limits)
    : m_paths(paths), m_limits(limits)
{}

CFResult AgentConnection::open()
{
    // The reason a later path gives stands; a refused peer's reason outlives a path
    // that merely did not open.
    QString refusal;
    for (const QString& path : m_paths) {
        QString why;
        if (connectTrusted(path, why))
            return CFResult();
        if (!why.isEmpty())
            refusal = why;
    }
    const QString reason = refusal.isEmpty() ? m_socket.errorString() : refusal;
    return CFResult{1, QStringLiteral("Unable to establish IPC to the agent: %1").arg(reason)};
}

bool AgentConnection::connectTrusted(const QString& path, QString& refusal)
{
    m_socket.connectToServer(path, QIODevice::ReadWrite);
    m_socket.waitForConnected(connectWaitMs);
    if (!m_socket.isOpen())
        return false;
    // An untrusted peer is dropped before a byte is written to it, as if the path had
    // not opened.
    if (peerIsTrusted(m_socket, refusal))
        return true;
    // abort() alone drops the connection but can leave the device open.
    m_socket.abort();
    m_socket.close();
    return false;
}

CFOperation AgentConnection::exchange(const CFOperation& request)
{
    const QDeadlineTimer deadline(m_limits.deadlineMs);
    // A connection the agent has closed takes no request (and a write would only warn).
    if (m_socket.state() != QLocalSocket::ConnectedState)
        return connectionFailure(m_socket.errorString());
    // One compact document with nothing before or after it: the agent knows the
    // request is whole when it parses. The JSON writer's text is UTF-8 already; what
    // UTF-8 cannot carry, such as a lone surrogate, it escapes.
    QString error;
    if (!sendWhole(QJsonDocument(request.toJson(false)).toJson(QJsonDocument::Compact), deadline,
                   error))
        return connectionFailure(error);
    AnswerLimits rest = m_limits;
    rest.deadlineMs = deadline.remainingTime();
    // The answer's object is fromJson's own, so it is freed entry by entry as decoded.
    return CFOperation::fromJson(readFullSocketResponseSync(m_socket, m_decoding, rest));
}

bool AgentConnection::sendWhole(const QByteArray& bytes, const QDeadlineTimer& deadline,
                                QString& error)
{
    m_socket.write(bytes);
    // Wholly sent before anything counts as its answer: bytes the agent sent early
    // must not end the exchange with the request still in the socket's buffer. Unlike
    // a wait for reading, this wait returns only once bytes went out (or the
    // connection failed), whatever the peer has sent meanwhile.
    while (m_socket.bytesToWrite() > 0) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0 || !m_socket.waitForBytesWritten(static_cast<int>(left))) {
            error = m_socket.errorString();
            return false;
        }
    }
    if (m_socket.state() == QLocalSocket::ConnectedState)
        return true;
    error = m_socket.errorString();
    return false;
}

QJsonObject readFullSocketResponseSync(QLocalSocket& socket, Utf8Decoding& decoding,
                                       const AnswerLimits& limits)
{
    // The deadline, not a count of passes, bounds the wait, so a long answer that
    // keeps coming is read to its end; the collector looks at each byte once.
    AnswerCollector collector(limits.maxBytes);
    // One buffer for every pass: a fresh one each time would cost fresh memory each time.
    QByteArray pass;
    pass.reserve(Utf8Decoding::blockSize);
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        const qint64 left = limits.deadlineMs - clock.elapsed();
        // Bytes that came while the request was going out are read without a wait.
        if (socket.bytesAvailable() == 0)
            socket.waitForReadyRead(static_cast<int>(qBound<qint64>(0, left, answerPassMs)));
        // All that came, as one pass; the read stops just past the bound, so no more
        // than that is ever held.
        pass.resize(0);
        decoding.readAvailable(socket, collector.maxBytes() - collector.size(), pass);
        switch (collector.add(pass)) {
        case AnswerCollector::Complete:
            return collector.takeAnswer();
        case AnswerCollector::Hopeless:
            return QJsonObject();
        case AnswerCollector::Incomplete:
            break;
        }
        // A closed connection brings nothing more: stop at once.
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return QJsonObject();
        if (clock.elapsed() >= limits.deadlineMs)
            return QJsonObject();
    }
}

QString ipcServerName()
{
    return QString::fromLatin1(firstServerName);
}

} // namespace CFAdaptor
