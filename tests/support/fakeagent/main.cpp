// The fake agent for tests: listens on the given socket paths and answers each
// request from a script, recording what it received.
//
//   fakeagent --script FILE --log FILE [--uid N] PATH...
//
// FILE of --script holds a JSON array of steps (see scriptedagent.h). With --uid the
// agent becomes that user (and group) before it listens, so the kernel reports that
// user as the peer of every connection. It prints "ready" once it listens, and ends
// when its standard input closes. It listens on the agent's own socket paths only
// inside the tests' private /tmp.

#include "scriptedagent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <grp.h>
#include <unistd.h>

namespace {

int fail(int code, const QString& message)
{
    std::fprintf(stderr, "fakeagent: %s\n", message.toLocal8Bit().constData());
    return code;
}

bool dropTo(uid_t uid, QString& error)
{
    const gid_t gid = static_cast<gid_t>(uid);
    if (setgroups(0, nullptr) != 0 || setgid(gid) != 0 || setuid(uid) != 0) {
        error = QStringLiteral("cannot become uid %1: %2")
                    .arg(uid)
                    .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    QString scriptPath;
    QString logPath;
    long uid = -1;
    QStringList paths;
    const QStringList args = app.arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if ((arg == QLatin1String("--script") || arg == QLatin1String("--log") ||
             arg == QLatin1String("--uid")) &&
            i + 1 < args.size()) {
            const QString value = args.at(++i);
            if (arg == QLatin1String("--script"))
                scriptPath = value;
            else if (arg == QLatin1String("--log"))
                logPath = value;
            else
                uid = value.toLong();
        } else {
            paths.append(arg);
        }
    }
    if (scriptPath.isEmpty() || logPath.isEmpty() || paths.isEmpty())
        return fail(2,
                    QStringLiteral("usage: fakeagent --script FILE --log FILE [--uid N] PATH..."));
    // The agent's own socket paths only where /tmp is the tests' private one.
    for (const QString& path : qAsConst(paths)) {
        const QString clean = QDir::cleanPath(path);
        if (qgetenv("QUENVAR_TMP_ISOLATED") != "1" &&
            (clean == QLatin1String("/tmp/cfipc0") ||
             clean == QLatin1String("/tmp/cfipc_nonroot0")))
            return fail(2,
                        QStringLiteral("refusing to listen on %1 outside the tests' private /tmp")
                            .arg(path));
    }

    QFile scriptFile(scriptPath);
    if (!scriptFile.open(QIODevice::ReadOnly))
        return fail(2, QStringLiteral("cannot read %1").arg(scriptPath));
    const QJsonArray steps = QJsonDocument::fromJson(scriptFile.readAll()).array();

    ScriptedAgent agent(steps, logPath);
    QString error;
    // The log is opened first, while the agent may still write where the test can.
    if (!agent.openLog(error))
        return fail(2, error);
    if (uid >= 0 && !dropTo(static_cast<uid_t>(uid), error))
        return fail(3, error);
    if (!agent.listen(paths, error))
        return fail(2, error);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char byte;
        if (read(STDIN_FILENO, &byte, 1) <= 0) {
            input.setEnabled(false);
            agent.recordLeftovers();
            app.quit();
        }
    });

    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
