#include "peercredentials.h"

#include <QLocalSocket>

#include <sys/socket.h>
#include <unistd.h>

namespace CFAdaptor {

bool peerIsTrusted(const QLocalSocket& socket, QString& refusal)
{
    // The kernel's record of the peer, taken when it called listen(): unlike the
    // socket file's owner it cannot be forged by whoever created the file.
    struct ucred credentials = {};
    socklen_t length = sizeof(credentials);
    const int descriptor = static_cast<int>(socket.socketDescriptor());
    if (descriptor < 0 ||
        getsockopt(descriptor, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof(credentials)) {
        refusal = QStringLiteral("the agent socket's owner cannot be determined");
        return false;
    }
    if (credentials.uid == 0 || credentials.uid == geteuid())
        return true;
    refusal = QStringLiteral("the agent socket's owner (uid %1) is not trusted")
                  .arg(static_cast<qulonglong>(credentials.uid));
    return false;
}

} // namespace CFAdaptor
