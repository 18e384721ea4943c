/*
 * Runs a program as a child process, feeds it input, waits for it within a time limit and gathers
 * the outcome in a CliRun. runCli takes the program's path from the environment and leaves the
 * rest to runProgram, which captures both streams unless a file is named for them. The helpers at
 * the end read what the environment says about /tmp and the test data.
 */
#include "clirunner.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

CliRun runCli(const QStringList& args, const QByteArray& stdinData, const QStringList& extraEnv,
              int timeoutMs)
{
    return runProgram(QString::fromLocal8Bit(qgetenv("QUENVAR_CLI_BINARY")), args, stdinData,
                      extraEnv, timeoutMs);
}

CliRun runProgram(const QString& program, const QStringList& args, const QByteArray& stdinData,
                  const QStringList& extraEnv, int timeoutMs, const CliOutputs& outputs)
{
    CliRun run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const QString& entry : extraEnv) {
        const int eq = entry.indexOf(QLatin1Char('='));
        // Skips an entry with no '=' or no name before it. Only the first '=' splits, so "A=b=c"
        // sets A to "b=c".
        if (eq <= 0)
            continue;
        env.insert(entry.left(eq), entry.mid(eq + 1));
    }

    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    if (!outputs.out.isEmpty())
        process.setStandardOutputFile(outputs.out);
    if (!outputs.err.isEmpty())
        process.setStandardErrorFile(outputs.err);
    process.start(program, args);
    if (!process.waitForStarted(timeoutMs)) {
        // COMPARE_CLI_RUN prints err when finished is false, so the reason shows up in the test's
        // failure.
        run.err = process.errorString().toUtf8();
        return run;
    }
    if (!stdinData.isEmpty())
        process.write(stdinData);
    // A child that reads to the end of its input would otherwise wait until the timeout.
    process.closeWriteChannel();

    run.finished = process.waitForFinished(timeoutMs);
    if (!run.finished) {
        process.kill();
        // Waits for the killed child to end before its output so far is collected.
        process.waitForFinished(5000);
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    // A crash (a signal) keeps exitCode at -1, which no normal run returns.
    if (run.finished && process.exitStatus() == QProcess::NormalExit)
        run.exitCode = process.exitCode();
    // A run ended by a signal reports the signal's number as its exit code.
    if (run.finished && process.exitStatus() == QProcess::CrashExit)
        run.signal = process.exitCode();
    return run;
}

bool tmpIsIsolated()
{
    return qgetenv("QUENVAR_TMP_ISOLATED") == "1";
}

QString testDataPath(const QString& name)
{
    return QString::fromLocal8Bit(qgetenv("QUENVAR_TEST_DATA")) + QLatin1Char('/') + name;
}

QByteArray readTestData(const QString& name)
{
    QFile file(testDataPath(name));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.readAll();
}
