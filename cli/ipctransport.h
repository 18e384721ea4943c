#pragma once

#include <QJsonObject>
#include <QString>

class QLocalSocket;
class QTextStream;

namespace CFAdaptor {

// Connects to the agent's socket, the first path first; the caller asks isOpen().
// A path counts as open only when the process behind it is trusted (peercredentials.h).
void createIPCChannel(QLocalSocket& socket);
// The same; when no path gave a trusted peer and some path was refused for its peer,
// refusal says why (else it is left empty and the socket's errorString() tells).
void createIPCChannel(QLocalSocket& socket, QString& refusal);
// Collects one answer until it parses as one JSON document; empty object when none did.
QJsonObject readFullSocketResponseSync(QLocalSocket& socket, QTextStream& stream);
QString ipcServerName();

} // namespace CFAdaptor
