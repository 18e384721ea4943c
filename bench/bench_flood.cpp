// Memory and time of the tool against an agent that floods an answer that never
// ends from the moment the tool connects, reads nothing of the request, and drops
// the connection after six seconds: a small request ("get foo", out at once) side by
// side with a large one ("unmanaged-new --stdin" of a 1.2 MB device, which cannot go
// out while the agent reads nothing). Both must end the same way, the answer's bound
// passed, holding the same of the flood: their peaks beyond those of the same requests
// against an agent that reads them and answers at once. Run it through bench/run.sh
// flood, which builds it and starts it inside the tests' private /tmp.
//
//   bench_flood      (runs: $BENCH_RUNS or 3; a second binary to compare with, such as
//                     an older build: $QUENVAR_BASELINE_CLI)
//
// Each run's wall time is taken around the process, its peak resident memory and its
// processor time (user and system) from /usr/bin/time; every figure is the median of
// its runs.

#include "benchsupport.h"
#include "fakeagent.h"

#include <QCoreApplication>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstdio>

namespace {

const int dropAfterMs = 6000;

struct Request
{
    const char* label;
    QStringList args;
    QByteArray input;
    // What an agent that reads the request answers.
    QJsonObject answer;
};

QList<Request> requests()
{
    // Control characters travel escaped, six bytes each.
    const QByteArray role = QByteArray("\\u0001").repeated(200000);
    return {
        {"small: get foo",
         {QStringLiteral("get"), QStringLiteral("foo")},
         QByteArray(),
         FakeAgent::answer(QStringLiteral("get"), {FakeAgent::field(QStringLiteral("foo"), "A1")})},
        {"large: unmanaged-new, 1.2 MB",
         {QStringLiteral("unmanaged-new"), QStringLiteral("--stdin")},
         R"({"name":"n","relation":"r","role":")" + role + "\"}",
         FakeAgent::answer(QStringLiteral("unmanaged-new"))},
    };
}

bool fail(const char* what)
{
    std::fprintf(stderr, "bench_flood: %s\n", what);
    return false;
}

// The median run of the tool with request against a fresh agent each time (the last
// connection may leave a flooding agent flooding still), scripted by `script`.
template<typename Script>
bool medianOf(const QTemporaryDir& dir, const QString& binary, const Request& request, int runs,
              Script script, TimedRun& median)
{
    QList<TimedRun> results;
    for (int i = 0; i < runs; ++i) {
        FakeAgent agent;
        script(agent);
        if (!agent.start())
            return fail(qPrintable(agent.lastError()));
        results.append(timedRun(dir, binary, request.args, QString(), request.input));
        if (!results.last().finished)
            return fail("a run did not end by itself");
    }
    median = medianRun(results);
    return true;
}

bool measure(const QTemporaryDir& dir, const QString& binary, const Request& request, int runs)
{
    TimedRun flooded;
    TimedRun answered;
    if (!medianOf(
            dir, binary, request, runs, [](FakeAgent& agent) { agent.floodUnread(0, dropAfterMs); },
            flooded) ||
        !medianOf(
            dir, binary, request, runs,
            [&request](FakeAgent& agent) { agent.reply(request.answer); }, answered))
        return false;
    std::printf("  %-30s %6.2f s  %5.2f s user  %5.2f s sys  %7.1f MiB peak, %7.1f MiB beyond "
                "an answered run; exit %d: %s\n",
                request.label, flooded.wallSeconds, flooded.userSeconds, flooded.systemSeconds,
                flooded.peakMiB, flooded.peakMiB - answered.peakMiB, flooded.exitCode,
                flooded.err.trimmed().constData());
    std::fflush(stdout);
    return true;
}

bool measureBinary(const QTemporaryDir& dir, const QString& binary, int runs)
{
    std::printf("%s, %d runs each, medians\n", qPrintable(binary), runs);
    for (const Request& request : requests()) {
        if (!measure(dir, binary, request, runs))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (!startedByRunScript("flood"))
        return 2;
    const int runs = benchRuns();
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    std::printf("An agent that floods without reading and drops the connection after %d s\n",
                dropAfterMs / 1000);
    if (!measureBinary(dir, QString::fromLocal8Bit(qgetenv("QUENVAR_CLI_BINARY")), runs))
        return 1;
    const QString baseline = QString::fromLocal8Bit(qgetenv("QUENVAR_BASELINE_CLI"));
    if (!baseline.isEmpty() && !measureBinary(dir, baseline, runs))
        return 1;
    return 0;
}
