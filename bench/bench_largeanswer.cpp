// Memory and time of "quenvar-cli templates" on large answers, side by side with a
// baseline that prints the same lines ("id=name", one per template) from the same
// answer of the same fake agent: socat | jq. Run it through bench/largeanswer.sh,
// which builds it and starts it inside the tests' private /tmp.
//
//   bench_largeanswer [size in MiB ...]      (default: 10 100; runs: $BENCH_RUNS or 3)
//
// Each run's wall time is taken around the process, its peak resident memory from
// /usr/bin/time (for the baseline, that of its largest process). The tool and the
// baseline run in turn; every figure is the median of its runs. Printed per size:
// the time ratio tool / baseline, and the tool's peak beyond its peak on an empty
// answer as a multiple of the answer's size.

#include "cfoperation.h"
#include "clirunner.h"
#include "fakeagent.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

const char jqFilter[] = R"jq(.templates[] | "\(.id)=\(.name)")jq";
const QByteArray emptyAnswer = R"({"cmd":"templates","res":0})";

struct Run
{
    bool ok = false;
    double wallSeconds = 0;
    double peakMiB = 0;
};

struct Figures
{
    double wallSeconds = 0;
    double peakMiB = 0;
};

// The request the tool sends, so that the baseline asks the same.
QByteArray templatesRequest()
{
    CFAdaptor::CFOperation request;
    request.cmd = CFAdaptor::CFOperation::OperationTypeTemplates;
    return QJsonDocument(request.toJson(false)).toJson(QJsonDocument::Compact);
}

// Runs program with args under /usr/bin/time, its standard output into outPath.
Run timed(const QTemporaryDir& dir, const QString& program, const QStringList& args,
          const QString& outPath)
{
    const QString timePath = dir.filePath(QStringLiteral("time.txt"));
    QProcess process;
    process.setStandardOutputFile(outPath);
    process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    process.start(QStringLiteral("/usr/bin/time"),
                  QStringList{QStringLiteral("-f"), QStringLiteral("%M"), QStringLiteral("-o"),
                              timePath, program} +
                      args);
    Run run;
    if (!process.waitForFinished(600000))
        return run;
    run.wallSeconds = clock.nsecsElapsed() / 1e9;
    QFile peak(timePath);
    if (!peak.open(QIODevice::ReadOnly))
        return run;
    run.peakMiB = peak.readAll().trimmed().toDouble() / 1024;
    run.ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return run;
}

Run toolRun(const QTemporaryDir& dir, const QString& outPath)
{
    return timed(dir, QString::fromLocal8Bit(qgetenv("QUENVAR_CLI_BINARY")),
                 {QStringLiteral("templates")}, outPath);
}

Run baselineRun(const QTemporaryDir& dir, const QString& outPath)
{
    // socat ends once the agent has sent the answer and closed; shut-none keeps it
    // from closing its own side first, which would end the exchange early.
    return timed(dir, QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("printf %s \"$1\" | socat -t 60 - "
                                 "UNIX-CONNECT:%1,shut-none | jq -r \"$2\"")
                      .arg(FakeAgent::firstPath),
                  QStringLiteral("sh"), QString::fromLatin1(templatesRequest()),
                  QString::fromLatin1(jqFilter)},
                 outPath);
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const int middle = values.size() / 2;
    return values.size() % 2 ? values.at(middle) : (values.at(middle - 1) + values.at(middle)) / 2;
}

Figures medians(const QList<Run>& runs)
{
    QList<double> walls;
    QList<double> peaks;
    for (const Run& run : runs) {
        walls.append(run.wallSeconds);
        peaks.append(run.peakMiB);
    }
    return Figures{median(walls), median(peaks)};
}

bool sameFile(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    return first.open(QIODevice::ReadOnly) && second.open(QIODevice::ReadOnly) &&
           first.readAll() == second.readAll();
}

bool fail(const char* what)
{
    std::fprintf(stderr, "bench_largeanswer: %s\n", what);
    return false;
}

// The tool's peak on an empty answer: what it holds whatever the answer.
bool emptyAnswerPeak(const QTemporaryDir& dir, int runs, double& peakMiB)
{
    FakeAgent agent;
    for (int i = 0; i < runs; ++i)
        agent.replyRaw(emptyAnswer, true);
    if (!agent.start())
        return fail(qPrintable(agent.lastError()));
    QList<Run> results;
    for (int i = 0; i < runs; ++i) {
        results.append(toolRun(dir, dir.filePath(QStringLiteral("empty.txt"))));
        if (!results.last().ok)
            return fail("the tool failed on an empty answer");
    }
    peakMiB = medians(results).peakMiB;
    return true;
}

bool measure(const QTemporaryDir& dir, int mebibytes, int runs, double emptyPeakMiB)
{
    const qint64 size = qint64(mebibytes) * 1024 * 1024;
    FakeAgent agent;
    for (int i = 0; i < 2 * runs; ++i)
        agent.replyHugeTemplates(size, true);
    if (!agent.start())
        return fail(qPrintable(agent.lastError()));

    const QString toolOut = dir.filePath(QStringLiteral("tool.txt"));
    const QString baselineOut = dir.filePath(QStringLiteral("baseline.txt"));
    QList<Run> tool;
    QList<Run> baseline;
    for (int i = 0; i < runs; ++i) {
        tool.append(toolRun(dir, toolOut));
        baseline.append(baselineRun(dir, baselineOut));
        if (!tool.last().ok || !baseline.last().ok)
            return fail("a run failed");
        if (i == 0 && !sameFile(toolOut, baselineOut))
            return fail("the tool and the baseline printed different lines");
    }
    const Figures a = medians(tool);
    const Figures b = medians(baseline);
    std::printf("%d MiB \"templates\" answer, %d runs each, medians\n", mebibytes, runs);
    std::printf("  %-14s %8.3f s  %8.1f MiB peak\n", "quenvar-cli", a.wallSeconds, a.peakMiB);
    std::printf("  %-14s %8.3f s  %8.1f MiB peak\n", "socat | jq", b.wallSeconds, b.peakMiB);
    std::printf("  time, tool / baseline: %.2f\n", a.wallSeconds / b.wallSeconds);
    std::printf("  tool's peak beyond its %.1f MiB on an empty answer: %.2f x the answer\n",
                emptyPeakMiB, (a.peakMiB - emptyPeakMiB) / mebibytes);
    std::fflush(stdout);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!tmpIsIsolated() || qEnvironmentVariableIsEmpty("QUENVAR_CLI_BINARY") ||
        qEnvironmentVariableIsEmpty("QUENVAR_FAKE_AGENT")) {
        fail("run through bench/largeanswer.sh");
        return 2;
    }
    QList<int> sizes;
    for (const QString& arg : app.arguments().mid(1))
        sizes.append(arg.toInt());
    if (sizes.isEmpty())
        sizes = {10, 100};
    const int runs = qEnvironmentVariableIsSet("BENCH_RUNS")
                         ? qMax(1, qEnvironmentVariableIntValue("BENCH_RUNS"))
                         : 3;

    QTemporaryDir dir;
    double emptyPeakMiB = 0;
    if (!dir.isValid() || !emptyAnswerPeak(dir, runs, emptyPeakMiB))
        return 1;
    for (const int mebibytes : qAsConst(sizes)) {
        if (!measure(dir, mebibytes, runs, emptyPeakMiB))
            return 1;
    }
    return 0;
}
