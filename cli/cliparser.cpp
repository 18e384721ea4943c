#include "cliparser.h"

#include "clitokens.h"
#include "devicefieldcommands.h"
#include "helptexts.h"

#include <QByteArray>

#include <cstdio>

namespace CFAdaptor {

namespace {

// All of standard input, as bytes.
QByteArray readStandardInput()
{
    QByteArray bytes;
    char chunk[65536];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, stdin)) > 0)
        bytes.append(chunk, static_cast<int>(got));
    return bytes;
}

// Reads all of standard input, in the codec the list mode names after its last "=";
// an unknown codec ends the run before anything is read.
CFResult readPipedText(CliTokens& tokens)
{
    QTextCodec* codec = nullptr;
    const CFResult found = pipedCodec(tokens.listMode, codec);
    if (found.code != 0)
        return found;
    tokens.piped = decodePiped(readStandardInput(), codec);
    return {};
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
