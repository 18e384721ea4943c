#include "cliparser.h"

#include "devicefieldcommands.h"
#include "helptexts.h"

#include <QByteArray>
#include <QList>
#include <QTextCodec>
#include <QTextStream>

#include <cstdio>

namespace CFAdaptor {

namespace {

// One run's command line, split as the commands read it.
struct CliTokens
{
    QStringList raw;  // every argument after the program path, unchanged
    QString command;  // the command word, case kept
    QString first;    // the first argument, lower-cased
    QString listMode; // the modifier rewritten ("keys", "values", or without "--")
    QStringList rest; // what follows the first argument, unchanged
    bool stdinModifier = false;
    QString piped; // all of standard input when stdinModifier
};

CliTokens splitTokens(QStringList args)
{
    CliTokens tokens;
    if (!args.isEmpty())
        args.removeFirst();
    tokens.raw = args;
    if (!args.isEmpty())
        tokens.command = args.takeFirst();
    if (!args.isEmpty())
        tokens.first = args.takeFirst().toLower();

    // At most one modifier, and only right after the command word.
    if (tokens.first.startsWith(QLatin1String("--"))) {
        const QString modifier = tokens.first;
        tokens.first = args.isEmpty() ? QString() : args.takeFirst().toLower();
        if (modifier == QLatin1String("--ids"))
            tokens.listMode = QStringLiteral("keys");
        else if (modifier == QLatin1String("--names"))
            tokens.listMode = QStringLiteral("values");
        else
            tokens.listMode = modifier;
        tokens.listMode.remove(QLatin1String("--"));
    }
    tokens.stdinModifier = tokens.listMode.startsWith(QLatin1String("stdin")) ||
                           tokens.listMode.startsWith(QLatin1String("pipe"));
    tokens.rest = args;
    return tokens;
}

// The codec of that name, ignoring case. The registry's own lookup misses a few of the
// names it lists when they are not spelt its way, so those are matched against the list.
QTextCodec* codecByName(const QString& name)
{
    const QByteArray wanted = name.toUtf8();
    if (QTextCodec* codec = QTextCodec::codecForName(wanted))
        return codec;
    if (wanted.isEmpty())
        return nullptr;
    const QList<QByteArray> names = QTextCodec::availableCodecs();
    for (const QByteArray& listed : names) {
        if (qstricmp(listed.constData(), wanted.constData()) == 0)
            return QTextCodec::codecForName(listed);
    }
    return nullptr;
}

// Reads all of standard input, in the codec the list mode names after its last "=".
CFResult readPipedText(CliTokens& tokens)
{
    QTextStream in(stdin, QIODevice::ReadOnly);
    if (tokens.listMode.contains(QLatin1Char('='))) {
        const QString name = tokens.listMode.split(QLatin1Char('=')).last();
        QTextCodec* codec = codecByName(name);
        if (!codec)
            return {1, QStringLiteral("Unknown stdin codec: %1").arg(name)};
        in.setCodec(codec);
    }
    tokens.piped = in.readAll();
    return {0, QString()};
}

CFResult undefinedCommand()
{
    return {-1, QString()};
}

CFResult wrongCountOverRest(const QStringList& rest)
{
    return {1, QStringLiteral("Wrong params count: %1 / %2")
                   .arg(QString::number(rest.size()), rest.join(QLatin1Char(' ')))};
}

CFResult runHelp(const CliTokens&)
{
    printHelp();
    return {0, QString()};
}

CFResult runCodecs(const CliTokens&)
{
    printCodecs();
    return {0, QString()};
}

CFResult runGet(const CliTokens& t)
{
    if (t.first.isEmpty())
        return undefinedCommand();
    switch (t.rest.size()) {
    case 0:
        return ipcGetCF(t.first, OutFormatText);
    case 1: // template and field: documentation-field reads are not served yet
    case 2: // template, document and field
        return undefinedCommand();
    default:
        return wrongCountOverRest(t.rest);
    }
}

CFResult runSet(const CliTokens& t)
{
    if (t.first.isEmpty())
        return undefinedCommand();
    if (t.stdinModifier)
        return ipcSetCF(t.first, t.piped, OutFormatText);
    return ipcSetCF(t.first, t.rest.join(QLatin1Char(' ')), OutFormatText);
}

CFResult runClear(const CliTokens& t)
{
    if (t.first.isEmpty())
        return undefinedCommand();
    return ipcClearCF(t.first, OutFormatText);
}

CFResult runOptions(const CliTokens& t)
{
    return ipcOptionsCF(t.first, OutFormatText);
}

CFResult runTemplates(const CliTokens& t)
{
    return ipcTemplatesCF(OutFormatText, t.listMode);
}

CFResult runDocuments(const CliTokens& t)
{
    return ipcDocumentsCF(t.first, OutFormatText, t.listMode);
}

struct CommandRow
{
    const char* word;
    CFResult (*run)(const CliTokens&);
};

// Command words, matched exactly and case-sensitively. Words served by no row here
// ("org-set", "org-clear", "org-options", the tag, unmanaged-device and user
// commands) end as an undefined command until their handlers exist.
CFResult dispatch(const CliTokens& tokens)
{
    const CommandRow rows[] = {
        {"help", runHelp},
        {"codecs", runCodecs},
        {"get", runGet},
        {"set", runSet},
        {"clear", runClear},
        {"options", runOptions},
        {"templates", runTemplates},
        {"documents", runDocuments},
    };
    for (const CommandRow& row : rows) {
        if (tokens.command == QLatin1String(row.word))
            return row.run(tokens);
    }
    return undefinedCommand();
}

} // namespace

CFResult parseCLIArgumentsAndSTDIN(QStringList args)
{
    CliTokens tokens = splitTokens(std::move(args));
    // Standard input is read before the command word is looked at, whatever it is.
    if (tokens.stdinModifier) {
        const CFResult read = readPipedText(tokens);
        if (read.code != 0)
            return read;
    }
    return dispatch(tokens);
}

} // namespace CFAdaptor
