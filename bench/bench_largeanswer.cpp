// Memory and time of "quenvar-cli templates" on large answers, side by side with a
// baseline that prints the same lines ("id=name", one per template) from the same
// answer of the same fake agent: socat | jq. Run it through bench/run.sh largeanswer,
// which builds it and starts it inside the tests' private /tmp.
//
//   bench_largeanswer [size in MiB ...]      (default: 10 100; runs: $BENCH_RUNS or 3)
//
// Each run's wall time is taken around the process, its peak resident memory from
// /usr/bin/time (for the baseline, that of its largest process). The tool and the
// baseline run in turn; every figure is the median of its runs. Printed per size:
// the time ratio tool / baseline, and the tool's peak beyond its peak on an empty
// answer as a multiple of the answer's size.

#include "benchsupport.h"
#include "cfoperation.h"
#include "fakeagent.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const char jqFilter[] = R"jq(.templates[] | "\(.id)=\(.name)")jq";
const QByteArray emptyAnswer = R"({"cmd":"templates","res":0})";

// The request the tool sends, so that the baseline asks the same.
QByteArray templatesRequest()
{
    CFAdaptor::CFOperation request;
    request.cmd = CFAdaptor::CFOperation::OperationTypeTemplates;
    return QJsonDocument(request.toJson(false)).toJson(QJsonDocument::Compact);
}

bool succeeded(const TimedRun& run)
{
    return run.finished && run.exitCode == 0;
}

TimedRun toolRun(const QTemporaryDir& dir, const QString& outPath)
{
    return timedRun(dir, QString::fromLocal8Bit(qgetenv("QUENVAR_CLI_BINARY")),
                    {QStringLiteral("templates")}, outPath);
}

TimedRun baselineRun(const QTemporaryDir& dir, const QString& outPath)
{
    // socat ends once the agent has sent the answer and closed; shut-none keeps it
    // from closing its own side first, which would end the exchange early.
    return timedRun(dir, QStringLiteral("sh"),
                    {QStringLiteral("-c"),
                     QStringLiteral("printf %s \"$1\" | socat -t 60 - "
                                    "UNIX-CONNECT:%1,shut-none | jq -r \"$2\"")
                         .arg(FakeAgent::firstPath),
                     QStringLiteral("sh"), QString::fromLatin1(templatesRequest()),
                     QString::fromLatin1(jqFilter)},
                    outPath);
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
    QList<TimedRun> results;
    for (int i = 0; i < runs; ++i) {
        results.append(toolRun(dir, dir.filePath(QStringLiteral("empty.txt"))));
        if (!succeeded(results.last()))
            return fail("the tool failed on an empty answer");
    }
    peakMiB = medianRun(results).peakMiB;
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
    QList<TimedRun> tool;
    QList<TimedRun> baseline;
    for (int i = 0; i < runs; ++i) {
        tool.append(toolRun(dir, toolOut));
        baseline.append(baselineRun(dir, baselineOut));
        if (!succeeded(tool.last()) || !succeeded(baseline.last()))
            return fail("a run failed");
        if (i == 0 && !sameFile(toolOut, baselineOut))
            return fail("the tool and the baseline printed different lines");
    }
    const TimedRun a = medianRun(tool);
    const TimedRun b = medianRun(baseline);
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
    if (!startedByRunScript("largeanswer"))
        return 2;
    QList<int> sizes;
    for (const QString& arg : app.arguments().mid(1))
        sizes.append(arg.toInt());
    if (sizes.isEmpty())
        sizes = {10, 100};
    const int runs = benchRuns();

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
