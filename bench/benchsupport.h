#pragma once

// What the benchmarks that run whole processes share: one run under /usr/bin/time,
// and medians over runs.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

class QTemporaryDir;

struct TimedRun
{
    // Ended by itself, not by a signal or the time limit.
    bool finished = false;
    int exitCode = -1;
    double wallSeconds = 0;
    double userSeconds = 0;
    double systemSeconds = 0;
    // Peak resident memory; for a shell pipeline, that of its largest process.
    double peakMiB = 0;
    QByteArray err;
};

// Runs program with args under /usr/bin/time, stdinData on its standard input, its
// standard output into outPath (discarded when empty); time's own file lives in dir.
TimedRun timedRun(const QTemporaryDir& dir, const QString& program, const QStringList& args,
                  const QString& outPath = QString(), const QByteArray& stdinData = QByteArray());

double median(QList<double> values);

// The median of each figure over runs (exit code and standard error of the first).
TimedRun medianRun(const QList<TimedRun>& runs);

// True inside the tests' private /tmp with the tool and the fake agent named, as
// bench/run.sh starts a benchmark; else says so on standard error.
bool startedByRunScript(const char* name);

// The runs per figure: $BENCH_RUNS, or 3.
int benchRuns();
