// Reading one large answer: readFullSocketResponseSync side by side with the
// straightforward loop that parses the whole buffer after every wait and gives up
// after sixty waits. A writer thread sends the answer over a socket pair as fast
// as the reader takes it, so no agent and no socket path are involved.
//
//   bench_answerreading [size in MB ...]      (default: 1 4 9 13 20)

#include "agentconnection.h"
#include "fakeagent/hugeanswer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QLocalSocket>
#include <QTextCodec>
#include <QTextStream>

#include <cstdio>
#include <functional>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Reader = std::function<QJsonObject(QLocalSocket&)>;

QJsonObject reparseEveryPass(QLocalSocket& socket)
{
    QTextStream stream(&socket);
    stream.setCodec(QTextCodec::codecForName("UTF-8"));
    QByteArray buffer;
    QJsonObject result;
    for (int pass = 1; pass <= 60; ++pass) {
        socket.waitForReadyRead(500);
        buffer.append(stream.readAll().toUtf8());
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson(buffer, &error);
        result = document.object();
        if (error.error == QJsonParseError::NoError)
            break;
    }
    return result;
}

QJsonObject incrementalFraming(QLocalSocket& socket)
{
    CFAdaptor::Utf8Decoding decoding;
    return CFAdaptor::readFullSocketResponseSync(socket, decoding);
}

// The reader may give up and close before the answer is out: the writer then gets
// EPIPE, never SIGPIPE.
void writeAll(int descriptor, const QByteArray& bytes)
{
    qint64 sent = 0;
    while (sent < bytes.size()) {
        const ssize_t written =
            ::send(descriptor, bytes.constData() + sent,
                   static_cast<size_t>(qMin<qint64>(bytes.size() - sent, 65536)), MSG_NOSIGNAL);
        if (written <= 0)
            return;
        sent += written;
    }
}

void measure(const char* name, const Reader& read, const QByteArray& answer)
{
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) {
        std::perror("socketpair");
        return;
    }
    QLocalSocket socket;
    socket.setSocketDescriptor(pair[0], QLocalSocket::ConnectedState, QIODevice::ReadWrite);

    std::thread writer([&] { writeAll(pair[1], answer); });
    QElapsedTimer clock;
    clock.start();
    const QJsonObject result = read(socket);
    const qint64 elapsed = clock.elapsed();
    socket.abort();
    writer.join();
    ::close(pair[1]);

    const bool whole = result.value(QStringLiteral("res")).toInt(-1) == 0;
    std::printf("  %-22s %8lld ms  %s\n", name, static_cast<long long>(elapsed),
                whole ? "answer read" : "no answer (\"Unable to fill operation type\")");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QList<int> sizes;
    for (const QString& arg : app.arguments().mid(1))
        sizes.append(arg.toInt());
    if (sizes.isEmpty())
        sizes = {1, 4, 9, 13, 20};

    for (const int megabytes : qAsConst(sizes)) {
        const QByteArray answer = hugeAnswerBytes(qint64(megabytes) * 1024 * 1024);
        std::printf("%d MB answer\n", megabytes);
        measure("incremental framing", incrementalFraming, answer);
        measure("reparse every pass", reparseEveryPass, answer);
    }
    return 0;
}
