#include "entry.h"

#include "cliparser.h"
#include "consoletextstream.h"
#include "versions.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <signal.h>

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

// Writes text and a line end to target; false, with why, when it did not all get
// out. The text goes in slices, each encoded and written before the next, so that a
// long answer's text is never held a second time, encoded whole. The stream's
// encoder keeps a character split between two slices.
bool writeLine(FILE* target, const QString& text, QString& why)
{
    ConsoleTextStream stream(target);
    for (int at = 0; at < text.size(); at += resultSliceLength)
        stream << text.midRef(at, resultSliceLength);
    stream << "\n";
    return stream.finish(why);
}

QString failureText(const CFResult& result)
{
    switch (result.code) {
    case 1:
        return result.text;
    case -1:
        return QStringLiteral("Undefined command. Call 'quenvar-cli help' to get help");
    default:
        return QStringLiteral("Undefined error");
    }
}

// Writes the result and gives the exit status. A result that cannot be printed is a
// failure, said on standard error, even when the agent has carried the command out;
// when standard error cannot be written either, the exit status alone says it.
int writeResult(const CFResult& result)
{
    QString why;
    if (result.code == 0) {
        if (writeLine(stdout, result.text, why))
            return 0;
        writeLine(stderr, QStringLiteral("Unable to write the result: %1").arg(why), why);
        return 1;
    }
    writeLine(stderr, failureText(result), why);
    return 1;
}

// What SIGPIPE did when the process started. Qt's socket code ignores SIGPIPE for
// the whole process once it writes to the agent; the result is then written with
// the caller's disposition again, so that a closed pipe ends the run as it ends any
// other filter.
class InheritedSigpipe
{
public:
    InheritedSigpipe() { sigaction(SIGPIPE, nullptr, &m_action); }
    void restore() const { sigaction(SIGPIPE, &m_action, nullptr); }

private:
    struct sigaction m_action = {};
};

} // namespace

int utf8main(int argc, char** argv)
{
    // Answered before anything else exists: no application object, no input, no agent.
    if (argc > 1) {
        QString text;
        if (buildInfoText(QString::fromLatin1(argv[1]), text))
            return writeResult(CFResult{0, text});
    }

    const InheritedSigpipe sigpipe;
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // Only meaningful for consoles that are not byte streams; dropped wherever it stands.
    args.removeAll(QLatin1String(directOutSwitch));
    const CFResult result = CFAdaptor::parseCLIArgumentsAndSTDIN(args);
    sigpipe.restore();
    return writeResult(result);
}
