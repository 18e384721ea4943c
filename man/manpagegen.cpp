// Writes the manual page of quenvar-cli from what the built binary's "help" prints,
// so that the page and the help text cannot drift apart.
//   manpagegen <quenvar-cli> <page template> <page> <version> <date>
#include "helptoroff.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

bool runHelp(const QString& program, QString& help, QString& error)
{
    QProcess process;
    process.start(program, {QStringLiteral("help")});
    if (!process.waitForFinished(60000)) {
        error = QStringLiteral("%1 help did not finish: %2").arg(program, process.errorString());
        return false;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        error = QStringLiteral("%1 help failed: %2")
                    .arg(program, QString::fromLocal8Bit(process.readAllStandardError()));
        return false;
    }
    // The help text is plain ASCII.
    help = QString::fromUtf8(process.readAllStandardOutput());
    return true;
}

bool readText(const QString& path, QString& text, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return false;
    }
    text = QString::fromUtf8(file.readAll());
    return true;
}

bool writeText(const QString& path, const QString& text, QString& error)
{
    QFile file(path);
    const QByteArray bytes = text.toUtf8();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
        file.write(bytes) != bytes.size() || !file.flush()) {
        error = QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() != 6) {
        std::fputs("usage: manpagegen <quenvar-cli> <page template> <page> <version> <date>\n",
                   stderr);
        return 2;
    }
    QString help;
    QString pageTemplate;
    QString page;
    QString error;
    if (!runHelp(args.at(1), help, error) || !readText(args.at(2), pageTemplate, error) ||
        !ManPage::pageFromHelp(pageTemplate, help, args.at(4), args.at(5), page, error) ||
        !writeText(args.at(3), page, error)) {
        QTextStream(stderr) << "manpagegen: " << error << "\n";
        return 1;
    }
    return 0;
}
