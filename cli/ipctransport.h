#pragma once

#include <QJsonObject>
#include <QString>

class QLocalSocket;
class QTextStream;

namespace CFAdaptor {

// Connects to the agent's socket, the first path first; the caller asks isOpen().
void createIPCChannel(QLocalSocket& socket);
// Collects one answer until it parses as one JSON document; empty object when none did.
QJsonObject readFullSocketResponseSync(QLocalSocket& socket, QTextStream& stream);
QString ipcServerName();

} // namespace CFAdaptor
