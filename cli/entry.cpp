#include "entry.h"

#include "cliparser.h"
#include "consoletextstream.h"
#include "versions.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTextStream>

#include <cstdio>

namespace {

const char directOutSwitch[] = "--direct-out";

struct BuildInfoSwitch
{
    const char* name;
    QString text;
};

QString fromUtf8(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<int>(text.size()));
}

// The text of the build-information switch `word`; false when `word` is none.
bool buildInfoText(const QString& word, QString& text)
{
    const QString projectVersion = fromUtf8(Versions::projectVersion);
    const BuildInfoSwitch switches[] = {
        {"-app-version", projectVersion.left(projectVersion.indexOf(QLatin1Char('-')))},
        {"-git-version", fromUtf8(Versions::gitVersionDescribe)},
        {"-git-branch", fromUtf8(Versions::gitVersionBranch)},
        {"-git-hash", fromUtf8(Versions::gitVersionHash)},
        {"-app-buildts", fromUtf8(Versions::agentBuildTimestamp)},
        {"-qt-version", QStringLiteral(QT_VERSION_STR)},
        // The size of a pointer in bytes, which scripts already read as "bits".
        {"-bits", QString::number(sizeof(void*))},
    };
    for (const BuildInfoSwitch& candidate : switches) {
        if (word == QLatin1String(candidate.name)) {
            text = candidate.text;
            return true;
        }
    }
    return false;
}

// Writes text and a line end. The text goes in slices, each encoded and written
// before the next, so that a long answer's text is never held a second time,
// encoded whole. The stream's encoder keeps a character split between two slices.
void writeLine(ConsoleTextStream& stream, const QString& text)
{
    const int slice = 65536;
    for (int at = 0; at < text.size(); at += slice)
        stream << text.midRef(at, slice);
    stream << "\n";
}

// Writes the result and gives the exit status.
int writeResult(const CFResult& result, bool directOut)
{
    switch (result.code) {
    case 0: {
        ConsoleTextStream out(stdout, directOut);
        writeLine(out, result.text);
        return 0;
    }
    case 1: {
        ConsoleTextStream err(stderr, directOut);
        writeLine(err, result.text);
        return 1;
    }
    case -1: {
        ConsoleTextStream err(stderr, directOut);
        err << "Undefined command. Call 'quenvar-cli help' to get help\n";
        return 1;
    }
    default: {
        ConsoleTextStream err(stderr, directOut);
        err << "Undefined error\n";
        return 1;
    }
    }
}

} // namespace

int utf8main(int argc, char** argv)
{
    // Answered before anything else exists: no application object, no input, no agent.
    if (argc > 1) {
        QString text;
        if (buildInfoText(QString::fromLatin1(argv[1]), text)) {
            QTextStream out(stdout, QIODevice::WriteOnly);
            out << text << "\n";
            out.flush();
            return 0;
        }
    }

    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // Only meaningful for consoles that are not byte streams; dropped wherever it stands.
    const bool directOut = args.removeAll(QLatin1String(directOutSwitch)) > 0;
    return writeResult(CFAdaptor::parseCLIArgumentsAndSTDIN(args), directOut);
}
