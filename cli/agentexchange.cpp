#include "agentexchange.h"

#include "cfoperation.h"
#include "ipctransport.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTextCodec>

namespace CFAdaptor {

namespace {

void useUtf8(QTextStream& stream)
{
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    stream.setGenerateByteOrderMark(false);
}

// An exchange that failed on the connection itself: no answer, the socket's reason.
CFOperation connectionFailure(const QString& error)
{
    CFOperation failed = CFOperation::fromJson(QJsonObject());
    failed.errorText = error;
    return failed;
}

CFOperation exchangeOn(QLocalSocket& socket, QTextStream& stream, Utf8Decoding& decoding,
                       const CFOperation& request)
{
    QElapsedTimer clock;
    clock.start();
    AnswerLimits limits;
    QString error;
    // A connection the agent has closed takes no request (and a write would only warn).
    if (socket.state() != QLocalSocket::ConnectedState)
        return connectionFailure(socket.errorString());
    // One compact document with nothing before or after it: the agent knows the
    // request is whole when it parses.
    stream << QString::fromUtf8(
        QJsonDocument(request.toJson(false)).toJson(QJsonDocument::Compact));
    stream.flush();
    // Wholly sent before anything counts as its answer: bytes the agent sent early
    // must not end the exchange with the request still in the socket's buffer.
    if (!sendWritten(socket, limits.deadlineMs, error))
        return connectionFailure(error);
    limits.deadlineMs -= clock.elapsed();
    // The answer's object is fromJson's own, so it is freed entry by entry as decoded.
    return CFOperation::fromJson(readFullSocketResponseSync(socket, decoding, limits));
}

} // namespace

AgentSocket::AgentSocket() : m_stream(this)
{
    useUtf8(m_stream);
}

CFResult connectToAgent(QLocalSocket& socket)
{
    QString refusal;
    createIPCChannel(socket, refusal);
    if (socket.isOpen())
        return CFResult();
    // A refusal text from createIPCChannel wins over the socket's own error.
    const QString reason = refusal.isEmpty() ? socket.errorString() : refusal;
    return CFResult{1, QStringLiteral("Unable to establish IPC to the agent: %1").arg(reason)};
}

CFOperation exchange(QLocalSocket& socket, const CFOperation& request)
{
    if (AgentSocket* own = dynamic_cast<AgentSocket*>(&socket))
        return exchangeOn(socket, own->stream(), own->decoding(), request);
    // Stream and decoding last for this call alone, so no decoder state reaches the next exchange.
    QTextStream stream(&socket);
    useUtf8(stream);
    Utf8Decoding decoding;
    return exchangeOn(socket, stream, decoding, request);
}

QString renderAnswer(CFOperation& answer, OutFormat format, const QString& mode)
{
    if (format != OutFormatJson)
        return answer.toString(mode);
    QJsonObject json = answer.toJson(false);
    json.remove(QStringLiteral("secureChainToken"));
    return QString::fromUtf8(QJsonDocument(json).toJson(QJsonDocument::Compact));
}

CFResult renderedResult(CFOperation& answer, OutFormat format, const QString& mode)
{
    // Any nonzero res, say 5 or -1, becomes code 1.
    return CFResult{answer.res != 0 ? 1 : 0, renderAnswer(answer, format, mode)};
}

} // namespace CFAdaptor
