#pragma once

#include <QString>

class QLocalSocket;

namespace CFAdaptor {

// Whether the process at the other end of a connected local socket may receive the
// secure-chain token: it must run as root or as the user this process runs as. Any
// user can create a socket under /tmp first, so the path alone proves nothing.
// On false, refusal says why, in plain words.
bool peerIsTrusted(const QLocalSocket& socket, QString& refusal);

} // namespace CFAdaptor
