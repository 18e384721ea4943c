#include "ipctransport.h"

#include "answercollector.h"
#include "peercredentials.h"
#include "utf8decoding.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTextStream>

namespace CFAdaptor {

namespace {

const char firstServerName[] = "/tmp/cfipc0";
const char secondServerName[] = "/tmp/cfipc_nonroot0";
const int connectWaitMs = 100;
const int answerPassMs = 500;

// True when the socket is open on path with a trusted peer; an untrusted peer is
// dropped before a byte is written to it, as if the path had not opened.
bool connectTrusted(QLocalSocket& socket, const QString& path, QString& refusal)
{
    socket.connectToServer(path, QIODevice::ReadWrite);
    socket.waitForConnected(connectWaitMs);
    if (!socket.isOpen())
        return false;
    QString why;
    if (peerIsTrusted(socket, why))
        return true;
    // abort() alone drops the connection but can leave the device open.
    socket.abort();
    socket.close();
    refusal = why;
    return false;
}

} // namespace

void createIPCChannel(QLocalSocket& socket)
{
    QString refusal;
    createIPCChannel(socket, refusal);
}

void createIPCChannel(QLocalSocket& socket, QString& refusal)
{
    refusal.clear();
    if (connectTrusted(socket, QString::fromLatin1(firstServerName), refusal))
        return;
    QString secondRefusal;
    if (connectTrusted(socket, QString::fromLatin1(secondServerName), secondRefusal)) {
        refusal.clear();
        return;
    }
    if (!secondRefusal.isEmpty())
        refusal = secondRefusal;
}

QJsonObject readFullSocketResponseSync(QLocalSocket& socket, QTextStream& stream)
{
    // Nothing is read through the stream itself: it would hold a UTF-16 copy of
    // every byte on the way.
    Q_UNUSED(stream);
    Utf8Decoding decoding;
    return readFullSocketResponseSync(socket, decoding);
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
        // All that came, as one pass, like the stream's readAll(); the read stops
        // just past the bound, so no more than that is ever held.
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

bool sendWritten(QLocalSocket& socket, qint64 deadlineMs, QString& error)
{
    QElapsedTimer clock;
    clock.start();
    while (socket.bytesToWrite() > 0) {
        const qint64 left = deadlineMs - clock.elapsed();
        // Unlike a wait for reading, this returns only once bytes went out (or the
        // connection failed), whatever the peer has sent meanwhile.
        if (left <= 0 || !socket.waitForBytesWritten(static_cast<int>(left))) {
            error = socket.errorString();
            return false;
        }
    }
    if (socket.state() == QLocalSocket::ConnectedState)
        return true;
    error = socket.errorString();
    return false;
}

QString ipcServerName()
{
    return QString::fromLatin1(firstServerName);
}

} // namespace CFAdaptor
