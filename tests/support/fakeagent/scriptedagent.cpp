#include "scriptedagent.h"

#include "hugeanswer.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QPointer>
#include <QTimer>

#include <memory>

#include <linux/sockios.h>
#include <sys/ioctl.h>

namespace {

const char bufferProperty[] = "fakeagentBuffer";
// A connection the agent reads nothing on.
const char unreadProperty[] = "fakeagentUnread";

QJsonObject noScriptedAnswer(const QJsonObject& request)
{
    // Visible in the tool's output, so a test that scripted too few steps says so.
    QJsonObject answer;
    // A request without "cmd" gives an undefined value here, and inserting that leaves the key out
    // of the answer.
    answer.insert(QStringLiteral("cmd"), request.value(QStringLiteral("cmd")));
    answer.insert(QStringLiteral("res"), 1);
    answer.insert(QStringLiteral("errorText"), QStringLiteral("fake agent: no scripted answer"));
    return answer;
}

// The key of a huge answer in the agent's cache of them.
QString hugeKey(const QJsonObject& chunk)
{
    // Format 'f' with no decimals keeps every digit: 10485760 gives "get:10485760", where the
    // default format would give 1.04858e+07 and let nearby sizes share a key.
    return chunk.value(QStringLiteral("form")).toString() + QLatin1Char(':') +
           QString::number(chunk.value(QStringLiteral("huge")).toDouble(), 'f', 0);
}

QByteArray hugeBytes(const QJsonObject& chunk)
{
    const qint64 size = static_cast<qint64>(chunk.value(QStringLiteral("huge")).toDouble());
    if (chunk.value(QStringLiteral("form")).toString() == QLatin1String("templates"))
        return hugeTemplatesAnswerBytes(size);
    return hugeAnswerBytes(size);
}

// The endless answer: an unfinished "get" answer whose value never ends.
const QByteArray floodHead = "{\"cmd\":\"getinternal\",\"fields\":[{\"attributeName\":\"big\","
                             "\"value\":\"";
const qint64 floodBlock = 1024 * 1024;

// Sends what is buffered and waits (at most a few seconds) until the peer has read
// all of it: the kernel counts a local socket's bytes as queued until the peer
// reads them.
void waitUntilPeerRead(QLocalSocket& socket)
{
    socket.flush();
    while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(1000)) {
    }
    const int descriptor = static_cast<int>(socket.socketDescriptor());
    QElapsedTimer clock;
    clock.start();
    int queued = 0;
    while (ioctl(descriptor, SIOCOUTQ, &queued) == 0 && queued > 0 && clock.elapsed() < 5000) {
    }
}

} // namespace

ScriptedAgent::ScriptedAgent(const QJsonArray& steps, const QString& logPath)
    : m_steps(steps), m_log(logPath)
{
    // Built before the agent listens, so a benchmark times the reading, not the building.
    for (const QJsonValue& step : steps) {
        for (const QJsonValue& value : step.toObject().value(QStringLiteral("chunks")).toArray()) {
            const QJsonObject chunk = value.toObject();
            if (chunk.contains(QStringLiteral("huge")) && !m_huge.contains(hugeKey(chunk)))
                m_huge.insert(hugeKey(chunk), hugeBytes(chunk));
        }
    }
}

bool ScriptedAgent::openLog(QString& error)
{
    if (m_log.open(QIODevice::WriteOnly | QIODevice::Append))
        return true;
    error = QStringLiteral("cannot open log %1: %2").arg(m_log.fileName(), m_log.errorString());
    return false;
}

bool ScriptedAgent::listen(const QStringList& paths, QString& error)
{
    for (const QString& path : paths) {
        auto* server = new QLocalServer(this);
        // Anyone may connect, so a peer of another user is reachable too.
        server->setSocketOptions(QLocalServer::WorldAccessOption);
        // A socket file left behind by an earlier run would make listen() fail because the address
        // is in use.
        QLocalServer::removeServer(path);
        if (!server->listen(path)) {
            error = QStringLiteral("cannot listen on %1: %2").arg(path, server->errorString());
            return false;
        }
        connect(server, &QLocalServer::newConnection, this, [this, server] { accept(server); });
        m_servers.append(server);
    }
    return true;
}

void ScriptedAgent::accept(QLocalServer* server)
{
    while (QLocalSocket* socket = server->nextPendingConnection()) {
        m_connections.append(socket);
        record(QJsonObject{{QStringLiteral("event"), QStringLiteral("connect")},
                           {QStringLiteral("path"), server->fullServerName()}});
        if (m_nextStep < m_steps.size() &&
            m_steps.at(m_nextStep).toObject().value(QStringLiteral("onConnect")).toBool()) {
            // The socket stops taking bytes in once it holds one, so the peer's
            // writes back up as they would against a process that never reads.
            socket->setProperty(unreadProperty, true);
            socket->setReadBufferSize(1);
            connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
                m_connections.removeAll(socket);
                socket->deleteLater();
            });
            perform(socket, m_steps.at(m_nextStep++).toObject());
            continue;
        }
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { receive(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
            receive(socket);
            const QByteArray rest = socket->property(bufferProperty).toByteArray();
            if (!rest.isEmpty())
                record(
                    QJsonObject{{QStringLiteral("event"), QStringLiteral("leftover")},
                                {QStringLiteral("base64"), QString::fromLatin1(rest.toBase64())}});
            socket->setProperty(bufferProperty, QByteArray());
            m_connections.removeAll(socket);
            socket->deleteLater();
        });
        receive(socket);
    }
}

void ScriptedAgent::receive(QLocalSocket* socket)
{
    QByteArray buffer = socket->property(bufferProperty).toByteArray();
    // A peer gone while the agent wrote leaves the socket closed: nothing to read.
    if (socket->bytesAvailable() > 0)
        buffer.append(socket->read(socket->bytesAvailable()));
    if (buffer.isEmpty())
        return;
    // Like the agent: the request is whole when what came so far parses.
    QJsonParseError error;
    // The whole buffer has to be one document. Two requests sent back to back, such as
    // {"cmd":"a"}{"cmd":"b"}, do not parse and stay buffered until the connection ends.
    const QJsonDocument document = QJsonDocument::fromJson(buffer, &error);
    if (error.error != QJsonParseError::NoError) {
        socket->setProperty(bufferProperty, buffer);
        return;
    }
    socket->setProperty(bufferProperty, QByteArray());
    record(QJsonObject{{QStringLiteral("event"), QStringLiteral("request")},
                       {QStringLiteral("base64"), QString::fromLatin1(buffer.toBase64())}});
    carryOut(socket, document.object());
}

void ScriptedAgent::carryOut(QLocalSocket* socket, const QJsonObject& request)
{
    QJsonObject step;
    if (m_nextStep < m_steps.size()) {
        step = m_steps.at(m_nextStep++).toObject();
    } else {
        const QByteArray answer =
            QJsonDocument(noScriptedAnswer(request)).toJson(QJsonDocument::Compact);
        step.insert(QStringLiteral("chunks"),
                    QJsonArray{QJsonObject{
                        {QStringLiteral("base64"), QString::fromLatin1(answer.toBase64())}}});
    }
    perform(socket, step);
}

void ScriptedAgent::perform(QLocalSocket* socket, const QJsonObject& step)
{
    // Each chunk goes out after its own delay, counted from the one before it.
    QPointer<QLocalSocket> target(socket);
    int at = 0;
    for (const QJsonValue& value : step.value(QStringLiteral("chunks")).toArray()) {
        const QJsonObject chunk = value.toObject();
        at += chunk.value(QStringLiteral("delayMs")).toInt();
        if (chunk.value(QStringLiteral("flood")).toBool()) {
            const auto limit = static_cast<qint64>(chunk.value(QStringLiteral("limit")).toDouble());
            QTimer::singleShot(at, this, [this, target, limit] {
                if (target)
                    flood(target, limit);
            });
            continue;
        }
        QByteArray bytes;
        if (chunk.contains(QStringLiteral("huge")))
            bytes = m_huge.value(hugeKey(chunk));
        else
            bytes =
                QByteArray::fromBase64(chunk.value(QStringLiteral("base64")).toString().toLatin1());
        const bool afterPeerRead = chunk.value(QStringLiteral("afterPeerRead")).toBool();
        QTimer::singleShot(at, this, [target, bytes, afterPeerRead] {
            if (!target)
                return;
            if (!afterPeerRead) {
                target->write(bytes);
                return;
            }
            waitUntilPeerRead(*target);
            target->write(bytes);
            target->flush();
        });
    }
    if (step.value(QStringLiteral("close")).toBool()) {
        QTimer::singleShot(at, this, [target] {
            // Sends what is still buffered, then closes.
            if (target)
                target->disconnectFromServer();
        });
    }
    if (step.contains(QStringLiteral("abortAfterMs"))) {
        QTimer::singleShot(step.value(QStringLiteral("abortAfterMs")).toInt(), this, [target] {
            if (target)
                target->abort();
        });
    }
}

void ScriptedAgent::flood(QLocalSocket* socket, qint64 limit)
{
    // Keeps a block queued, no more, so the agent's memory stays flat however long
    // the peer reads. How much went out is recorded once the peer has gone.
    const QByteArray block(static_cast<int>(floodBlock), 'x');
    auto sent = std::make_shared<qint64>(0);
    auto queued = std::make_shared<qint64>(0);
    // The next block, cut at the limit; empty once the limit is reached.
    auto next = [block, queued, limit]() {
        const qint64 left = limit > 0 ? limit - *queued : block.size();
        const QByteArray bytes = block.left(static_cast<int>(qMin<qint64>(left, block.size())));
        *queued += bytes.size();
        return bytes;
    };
    socket->write(floodHead);
    *queued += floodHead.size();
    socket->write(next());
    connect(socket, &QLocalSocket::bytesWritten, this, [socket, sent, next](qint64 bytes) {
        *sent += bytes;
        if (socket->state() == QLocalSocket::ConnectedState &&
            socket->bytesToWrite() < floodBlock) {
            const QByteArray bytes = next();
            if (!bytes.isEmpty())
                socket->write(bytes);
        }
    });
    connect(socket, &QLocalSocket::disconnected, this, [this, sent] {
        record(QJsonObject{{QStringLiteral("event"), QStringLiteral("flooded")},
                           {QStringLiteral("bytes"), static_cast<double>(*sent)}});
    });
}

void ScriptedAgent::recordLeftovers()
{
    const QList<QLocalSocket*> connections = m_connections;
    for (QLocalSocket* socket : connections) {
        if (socket->property(unreadProperty).toBool())
            continue;
        // What the peer sent that the event loop has not read yet, such as a request
        // whose sender has already gone, still counts.
        while (socket->state() == QLocalSocket::ConnectedState && socket->waitForReadyRead(0)) {
        }
        receive(socket);
        const QByteArray rest = socket->property(bufferProperty).toByteArray();
        if (!rest.isEmpty())
            record(QJsonObject{{QStringLiteral("event"), QStringLiteral("leftover")},
                               {QStringLiteral("base64"), QString::fromLatin1(rest.toBase64())}});
        socket->setProperty(bufferProperty, QByteArray());
    }
}

void ScriptedAgent::record(const QJsonObject& entry)
{
    // Compact JSON holds no line breaks, so each entry is one line. The flush lets another process
    // read the entry while the agent is still running.
    m_log.write(QJsonDocument(entry).toJson(QJsonDocument::Compact) + '\n');
    m_log.flush();
}
