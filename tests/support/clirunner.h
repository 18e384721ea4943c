#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTest>

// One finished (or abandoned) run of the built quenvar-cli binary.
struct CliRun
{
    int exitCode = -1;
    bool finished = false;
    // The signal that ended the run, 0 when it exited.
    int signal = 0;
    QByteArray out;
    QByteArray err;
};

// Where a run's standard output and error go when they are not captured: a path each
// (such as /dev/full) that the child opens; empty keeps the stream captured.
struct CliOutputs
{
    QString out;
    QString err;
};

// Runs the built binary ($QUENVAR_CLI_BINARY) with args. stdinData is written to its
// standard input, which is then closed (so an empty stdinData means an empty input).
// extraEnv entries (NAME=VALUE) are added to, or replace those of, the test's own
// environment. A run that does not end within timeoutMs is killed and reported with
// finished == false; one that ends by a signal has finished == true and exitCode -1.
CliRun runCli(const QStringList& args, const QByteArray& stdinData = QByteArray(),
              const QStringList& extraEnv = QStringList(), int timeoutMs = 60000);

// The same for any program, found on PATH when program holds no slash, e.g. the
// binary started through a wrapper that changes its user.
CliRun runProgram(const QString& program, const QStringList& args,
                  const QByteArray& stdinData = QByteArray(),
                  const QStringList& extraEnv = QStringList(), int timeoutMs = 60000,
                  const CliOutputs& outputs = CliOutputs());

// Checks that run ended, printed exactly expectedOut and expectedErr, and exited with
// expectedExitCode. Like QCOMPARE, a mismatch ends the test function.
#define COMPARE_CLI_RUN(run, expectedOut, expectedErr, expectedExitCode)                           \
    do {                                                                                           \
        QVERIFY2((run).finished, (run).err.constData());                                           \
        QCOMPARE((run).out, QByteArray(expectedOut));                                              \
        QCOMPARE((run).err, QByteArray(expectedErr));                                              \
        QCOMPARE((run).exitCode, int(expectedExitCode));                                           \
    } while (false)

// True only inside tests/support/isolated.sh, where /tmp is a private tmpfs.
bool tmpIsIsolated();

// $QUENVAR_TEST_DATA/name
QString testDataPath(const QString& name);

// The whole content of testDataPath(name); empty when it cannot be read.
QByteArray readTestData(const QString& name);
