#pragma once

#include "answercollector.h"

#include <QJsonObject>
#include <QString>

class QLocalSocket;
class QTextStream;

namespace CFAdaptor {

class Utf8Decoding;

// How long one answer is awaited and how many bytes it may have.
struct AnswerLimits
{
    // Sixty passes of half a second: what the command line waits.
    qint64 deadlineMs = 30000;
    qint64 maxBytes = AnswerCollector::defaultMaxBytes;
};

// Connects to the agent's socket, the first path first; the caller asks isOpen().
// A path counts as open only when the process behind it is trusted (peercredentials.h).
void createIPCChannel(QLocalSocket& socket);
// The same; when no path gave a trusted peer and some path was refused for its peer,
// refusal says why (else it is left empty and the socket's errorString() tells).
void createIPCChannel(QLocalSocket& socket, QString& refusal);
// Collects one answer until it parses as one JSON document; empty object when none
// did within the limits (30 s, 256 MiB). The bytes are decoded as `stream`, the UTF-8
// text stream the request went through, would decode them, starting afresh.
QJsonObject readFullSocketResponseSync(QLocalSocket& socket, QTextStream& stream);
// The same within `limits`, the decoding going on from the connection's earlier
// answers. The read stops as soon as the answer is decided: once it parses, once no
// further byte can make it parse, once it passes limits.maxBytes.
QJsonObject readFullSocketResponseSync(QLocalSocket& socket, Utf8Decoding& decoding,
                                       const AnswerLimits& limits = AnswerLimits());
// Waits until every byte written to the socket has left it for the peer, within
// deadlineMs. False, with the socket's error text in `error`, when the connection
// is gone or fails first, or the time runs out.
bool sendWritten(QLocalSocket& socket, qint64 deadlineMs, QString& error);
QString ipcServerName();

} // namespace CFAdaptor
