#include "cliparser.h"

#include "clitokens.h"
#include "devicefieldcommands.h"
#include "helptexts.h"

#include <QByteArray>

#include <cstdio>

namespace CFAdaptor {

namespace {

// Piped input is one field value or one device record. The longest value any field
// takes is a rich text of 200000 characters: at most 800 KB in any codec, about
// 1.2 MB as escaped JSON. 64 MiB lies far beyond that, yet input piped by mistake
// (an image, an endless stream) cannot exhaust memory.
const int pipedInputCapMiB = 64;
const qint64 pipedInputCap = qint64(pipedInputCapMiB) * 1024 * 1024;

// All of standard input, as bytes; false once it holds more than the cap, having
// read one byte beyond the cap and no further.
bool readStandardInput(QByteArray& bytes)
{
    bytes.clear();
    char chunk[65536];
    for (;;) {
        const qint64 wanted = qMin<qint64>(sizeof chunk, pipedInputCap + 1 - bytes.size());
        const size_t got = std::fread(chunk, 1, static_cast<size_t>(wanted), stdin);
        if (got == 0)
            return true;
        bytes.append(chunk, static_cast<int>(got));
        if (bytes.size() > pipedInputCap)
            return false;
    }
}

// Reads all of standard input, in the codec the list mode names after its last "=";
// an unknown codec ends the run before anything is read, input above the cap before
// the agent is contacted.
CFResult readPipedText(CliTokens& tokens)
{
    QTextCodec* codec = nullptr;
    const CFResult found = pipedCodec(tokens.listMode, codec);
    if (found.code != 0)
        return found;
    QByteArray bytes;
    if (!readStandardInput(bytes))
        return {1, QStringLiteral("Standard input is larger than %1 MiB").arg(pipedInputCapMiB)};
    tokens.piped = decodePiped(bytes, codec);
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
