/*
 * Runs a whole process under /usr/bin/time and reduces repeated runs to medians. Wall time comes
 * from a clock around the process, while memory and processor time are parsed from the file that
 * time writes. A run that cannot be started, timed or parsed comes back with finished still false,
 * so callers check that before they pass their runs to medianRun.
 */
#include "benchsupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "clirunner.h"

#include <algorithm>
#include <cstdio>

TimedRun timedRun(const QTemporaryDir& dir, const QString& program, const QStringList& args,
                  const QString& outPath, const QByteArray& stdinData)
{
    const QString timePath = dir.filePath(QStringLiteral("time.txt"));
    // A file left by an earlier run in the same directory would otherwise be read as this run's
    // figures if time wrote none.
    QFile::remove(timePath);
    QProcess process;
    if (outPath.isEmpty())
        process.setStandardOutputFile(QProcess::nullDevice());
    else
        process.setStandardOutputFile(outPath);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral("/usr/bin/time"),
                  QStringList{QStringLiteral("-f"), QStringLiteral("%M %U %S"),
                              QStringLiteral("-o"), timePath, program} +
                      args);
    TimedRun run;
    if (!process.waitForStarted(10000))
        return run;
    process.write(stdinData);
    // A program that reads its input to the end would wait for more until the time limit if the
    // channel stayed open.
    process.closeWriteChannel();
    if (!process.waitForFinished(600000)) {
        process.kill();
        process.waitForFinished(5000);
        return run;
    }
    run.wallSeconds = clock.nsecsElapsed() / 1e9;
    run.err = process.readAllStandardError();
    QFile figures(timePath);
    if (!figures.open(QIODevice::ReadOnly))
        return run;
    // time's own line comes last; a line before it tells of a non-zero exit status or
    // of a signal.
    const QByteArray said = figures.readAll();
    const QList<QByteArray> lines = said.trimmed().split('\n');
    const QList<QByteArray> values = lines.last().split(' ');
    if (values.size() != 3)
        return run;
    // %M is in KiB: 2048 becomes 2 MiB.
    run.peakMiB = values.at(0).toDouble() / 1024;
    run.userSeconds = values.at(1).toDouble();
    run.systemSeconds = values.at(2).toDouble();
    // time itself exits normally when the program it ran dies of a signal, so its text is checked
    // too.
    run.finished = process.exitStatus() == QProcess::NormalExit &&
                   !said.contains("Command terminated by signal");
    run.exitCode = process.exitCode();
    return run;
}

double median(QList<double> values)
{
    if (values.isEmpty())
        return 0;
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    // Sorted 1 2 3 gives 2; sorted 1 2 3 4 gives (2 + 3) / 2 = 2.5.
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

TimedRun medianRun(const QList<TimedRun>& runs)
{
    // Each figure gets its own median below, so the result may match no single run; an empty list
    // gives a default, unfinished run.
    TimedRun result = runs.value(0);
    QList<double> walls;
    QList<double> users;
    QList<double> systems;
    QList<double> peaks;
    for (const TimedRun& run : runs) {
        walls.append(run.wallSeconds);
        users.append(run.userSeconds);
        systems.append(run.systemSeconds);
        peaks.append(run.peakMiB);
    }
    result.wallSeconds = median(walls);
    result.userSeconds = median(users);
    result.systemSeconds = median(systems);
    result.peakMiB = median(peaks);
    return result;
}

bool startedByRunScript(const char* name)
{
    if (tmpIsIsolated() && !qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY") &&
        !qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT"))
        return true;
    std::fprintf(stderr, "bench_%s: run through bench/run.sh %s\n", name, name);
    return false;
}

int benchRuns()
{
    // Text that is no number reads as 0 and so gives one run, not three.
    return qEnvironmentVariableIsSet("BENCH_RUNS")
               ? qMax(1, qEnvironmentVariableIntValue("BENCH_RUNS"))
               : 3;
}
