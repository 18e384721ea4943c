#include "agentconnection.h"

#include "cfoperation.h"
#include "peercredentials.h"

#include <QJsonDocument>

namespace CFAdaptor {

namespace {

const char firstServerName[] = "/tmp/cfipc0";
const char secondServerName[] = "/tmp/cfipc_nonroot0";
const int connectWaitMs = 100;
const int answerPassMs = 500;
// The most that the socket itself takes in before the exchange has looked at it (and
// never more than an answer's bound): left to itself, it takes in all that comes
// while it waits, however much that is.
const qint64 socketReadBytes = 256 * 1024;

// An exchange that failed on the connection itself: no answer, the socket's reason.
CFOperation connectionFailure(const QString& error)
{
    CFOperation failed = CFOperation::fromJson(QJsonObject());
    failed.errorText = error;
    return failed;
}

// Hands what the socket holds to the collector, as a UTF-8 text stream would decode
// it; the read stops just past the bound, so no more than that is ever held.
AnswerCollector::State takeArrived(QLocalSocket& socket, Utf8Decoding& decoding,
                                   AnswerCollector& collector, QByteArray& pass)
{
    pass.resize(0);
    decoding.readAvailable(socket, collector.maxBytes() - collector.size(), pass);
    return collector.add(pass);
}

// Collects the rest of the answer that collector holds the start of, until it is
// decided, the connection is gone or the deadline has passed.
QJsonObject collectAnswer(QLocalSocket& socket, Utf8Decoding& decoding, AnswerCollector& collector,
                          QByteArray& pass, const QDeadlineTimer& deadline)
{
    // The deadline, not a count of passes, bounds the wait, so a long answer that
    // keeps coming is read to its end; the collector looks at each byte once.
    AnswerCollector::State state = collector.state();
    while (state == AnswerCollector::Incomplete) {
        // Bytes that came while the request was going out are read without a wait.
        // The socket holds nothing when it waits: with its read buffer full, a wait
        // would find it readable again and again without reading.
        if (socket.bytesAvailable() == 0)
            socket.waitForReadyRead(
                static_cast<int>(qBound<qint64>(0, deadline.remainingTime(), answerPassMs)));
        state = takeArrived(socket, decoding, collector, pass);
        if (state != AnswerCollector::Incomplete)
            break;
        // A closed connection brings nothing more: stop at once.
        if (socket.state() != QLocalSocket::ConnectedState && socket.bytesAvailable() == 0)
            return QJsonObject();
        if (deadline.hasExpired())
            return QJsonObject();
    }
    return state == AnswerCollector::Complete ? collector.takeAnswer() : QJsonObject();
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
    if (peerIsTrusted(m_socket, refusal)) {
        m_socket.setReadBufferSize(qBound<qint64>(1, m_limits.maxBytes, socketReadBytes));
        return true;
    }
    // abort() alone drops the connection but can leave the device open.
    m_socket.abort();
    m_socket.close();
    return false;
}

CFOperation AgentConnection::exchange(const CFOperation& request)
{
    const QDeadlineTimer deadline(qMax<qint64>(0, m_limits.deadlineMs));
    // A connection the agent has closed takes no request (and a write would only warn).
    if (m_socket.state() != QLocalSocket::ConnectedState)
        return connectionFailure(m_socket.errorString());
    // What the agent sends from now on is this request's answer, also what comes
    // while the request is still going out; it is held within the one bound.
    AnswerCollector collector(m_limits.maxBytes);
    // One buffer for every pass: a fresh one each time would cost fresh memory each time.
    QByteArray pass;
    pass.reserve(Utf8Decoding::blockSize);
    // One compact document with nothing before or after it: the agent knows the
    // request is whole when it parses. The JSON writer's text is UTF-8 already; what
    // UTF-8 cannot carry, such as a lone surrogate, it escapes.
    QString error;
    if (!sendWhole(QJsonDocument(request.toJson(false)).toJson(QJsonDocument::Compact), deadline,
                   collector, pass, error))
        return connectionFailure(error);
    // The answer's object is fromJson's own, so it is freed entry by entry as decoded.
    return CFOperation::fromJson(collectAnswer(m_socket, m_decoding, collector, pass, deadline));
}

bool AgentConnection::sendWhole(QByteArray bytes, const QDeadlineTimer& deadline,
                                AnswerCollector& collector, QByteArray& pass, QString& error)
{
    // Counted as the socket reports them, since a socket that has closed no longer
    // tells how much of the request went out before.
    qint64 unsent = bytes.size();
    const QMetaObject::Connection counting = QObject::connect(
        &m_socket, &QLocalSocket::bytesWritten, [&unsent](qint64 written) { unsent -= written; });
    m_socket.write(bytes);
    // The socket holds its own copy until it is out.
    bytes = QByteArray();
    bool sent = true;
    // Wholly sent before anything counts as its answer: bytes the agent sent early
    // must not end the exchange with the request still in the socket's buffer. They
    // are the answer's start, though, and pass the bound as the rest would.
    while (unsent > 0) {
        if (collector.state() == AnswerCollector::Incomplete &&
            takeArrived(m_socket, m_decoding, collector, pass) == AnswerCollector::Hopeless)
            break; // decided: it can only fail, whatever is still to go out
        if (m_socket.state() != QLocalSocket::ConnectedState) {
            sent = false;
            break;
        }
        // Past the deadline every wait returns at once unless the socket is ready, so
        // the socket's own reason ends the exchange.
        const int left = static_cast<int>(qMax<qint64>(0, deadline.remainingTime()));
        // While the answer is still open, a wait that sends and returns once bytes
        // arrive; it is called with the socket emptied, so it never finds the socket's
        // full buffer readable over and over. Once the answer is complete, a wait that
        // only sends: the socket takes in no more than its read buffer meanwhile, which
        // the next exchange reads as its own answer's start.
        const bool moved = collector.state() == AnswerCollector::Incomplete
                               ? m_socket.waitForReadyRead(left)
                               : m_socket.waitForBytesWritten(left);
        if (!moved && unsent > 0) {
            sent = false;
            break;
        }
    }
    QObject::disconnect(counting);
    if (!sent)
        error = m_socket.errorString();
    return sent;
}

QJsonObject readFullSocketResponseSync(QLocalSocket& socket, Utf8Decoding& decoding,
                                       const AnswerLimits& limits)
{
    AnswerCollector collector(limits.maxBytes);
    QByteArray pass;
    pass.reserve(Utf8Decoding::blockSize);
    return collectAnswer(socket, decoding, collector, pass,
                         QDeadlineTimer(qMax<qint64>(0, limits.deadlineMs)));
}

QString ipcServerName()
{
    return QString::fromLatin1(firstServerName);
}

} // namespace CFAdaptor
