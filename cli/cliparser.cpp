#include "cliparser.h"

#include "assignedusercommands.h"
#include "clitokens.h"
#include "devicefieldcommands.h"
#include "devicetagcommands.h"
#include "documentfieldcommands.h"
#include "helptexts.h"
#include "unmanageddevicecommands.h"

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

// The count and the arguments counted: the rest, or for "unmanaged-get" the raw
// arguments.
CFResult wrongCountOver(const QStringList& counted)
{
    return {1, QStringLiteral("Wrong params count: %1 / %2")
                   .arg(QString::number(counted.size()), counted.join(QLatin1Char(' ')))};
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
    case 1: // template and field
        return ipcIGetByTemplateNameCF(t.first, t.rest.at(0), OutFormatText);
    case 2: // template, document and field
        return ipcIGetByDocumentNameCF(t.first, t.rest.at(0), t.rest.at(1), OutFormatText);
    default:
        return wrongCountOver(t.rest);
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

// The value is the piped text, or else the last argument, so the rest holds one
// element fewer with the stdin modifier.
CFResult runOrgSet(const CliTokens& t)
{
    if (t.first.isEmpty())
        return undefinedCommand();
    QStringList addressAndValue = t.rest;
    if (t.stdinModifier)
        addressAndValue.append(t.piped);
    const QStringList& r = addressAndValue;
    switch (r.size()) {
    case 2: // template, field, value
        return ipcISetByTemplateNameCF(t.first, r.at(0), r.at(1), OutFormatText);
    case 3: // template, document, field, value
        return ipcISetByDocumentNameCF(t.first, r.at(0), r.at(1), r.at(2), OutFormatText);
    default:
        return wrongCountOver(t.rest);
    }
}

CFResult runOrgClear(const CliTokens& t)
{
    if (t.first.isEmpty())
        return undefinedCommand();
    switch (t.rest.size()) {
    case 1:
        return ipcIClearByTemplateNameCF(t.first, t.rest.at(0), OutFormatText);
    case 2:
        return ipcIClearByDocumentNameCF(t.first, t.rest.at(0), t.rest.at(1), OutFormatText);
    default:
        return wrongCountOver(t.rest);
    }
}

CFResult runOrgOptions(const CliTokens& t)
{
    switch (t.rest.size()) {
    case 1:
        return ipcIOptionsByTemplateNameCF(t.first, t.rest.at(0), OutFormatText);
    case 2:
        return ipcIOptionsByDocumentNameCF(t.first, t.rest.at(0), t.rest.at(1), OutFormatText);
    default:
        return wrongCountOver(t.rest);
    }
}

CFResult runTemplates(const CliTokens& t)
{
    return ipcTemplatesCF(OutFormatText, t.listMode);
}

CFResult runDocuments(const CliTokens& t)
{
    return ipcDocumentsCF(t.first, OutFormatText, t.listMode);
}

CFResult runTagGet(const CliTokens&)
{
    return ipcTagGet(OutFormatText);
}

CFResult runTagOptions(const CliTokens&)
{
    return ipcTagGetAll(OutFormatText);
}

CFResult runTagSet(const CliTokens& t)
{
    return ipcTagSet(t.first, OutFormatText);
}

CFResult runTagClear(const CliTokens& t)
{
    return ipcTagClear(t.first, OutFormatText);
}

// The unmanaged-device writes give the count alone.
CFResult wrongCountOfRaw(const QStringList& raw)
{
    return {1, QStringLiteral("Wrong params count: %1").arg(QString::number(raw.size()))};
}

// The device's JSON text is the argument right after the command word as typed,
// whatever it is, or the piped text.
CFResult runUnmanagedNew(const CliTokens& t)
{
    if (t.stdinModifier)
        return ipcUnmanagedDeviceNew(t.piped, OutFormatText);
    if (t.raw.size() >= 2)
        return ipcUnmanagedDeviceNew(t.raw.at(1), OutFormatText);
    return wrongCountOfRaw(t.raw);
}

CFResult runUnmanagedSet(const CliTokens& t)
{
    if (t.stdinModifier)
        return ipcUnmanagedDeviceSet(t.piped, OutFormatText);
    if (t.raw.size() == 2)
        return ipcUnmanagedDeviceSet(t.raw.at(1), OutFormatText);
    return wrongCountOfRaw(t.raw);
}

// The filters may stand anywhere; the limit counts the command word, so at most two
// of them go together.
CFResult runUnmanagedGet(const CliTokens& t)
{
    if (t.raw.size() > 3)
        return wrongCountOver(t.raw);
    const QLatin1String rolePrefix("--role="), relationPrefix("--relation="), idPrefix("--id=");
    QString role, relation, id;
    for (const QString& argument : t.raw) {
        QString* filter = nullptr;
        int prefixLength = 0;
        if (argument.startsWith(rolePrefix)) {
            filter = &role;
            prefixLength = rolePrefix.size();
        } else if (argument.startsWith(relationPrefix)) {
            filter = &relation;
            prefixLength = relationPrefix.size();
        } else if (argument.startsWith(idPrefix)) {
            filter = &id;
            prefixLength = idPrefix.size();
        }
        if (filter)
            *filter = argument.mid(prefixLength).remove(QLatin1Char('"'));
    }
    return ipcUnmanagedDeviceGet(role, relation, id, OutFormatText);
}

CFResult runUserSet(const CliTokens& t)
{
    return ipcUserSet(t.first.trimmed(), OutFormatText);
}

struct CommandRow
{
    const char* word;
    CFResult (*run)(const CliTokens&);
};

// Command words, matched exactly and case-sensitively.
CFResult dispatch(const CliTokens& tokens)
{
    const CommandRow rows[] = {
        {"help", runHelp},
        {"codecs", runCodecs},
        {"get", runGet},
        {"set", runSet},
        {"clear", runClear},
        {"options", runOptions},
        {"org-set", runOrgSet},
        {"org-clear", runOrgClear},
        {"org-options", runOrgOptions},
        {"templates", runTemplates},
        {"documents", runDocuments},
        {"tag-get", runTagGet},
        {"tag-options", runTagOptions},
        {"tag-set", runTagSet},
        {"tag-clear", runTagClear},
        {"unmanaged-new", runUnmanagedNew},
        {"unmanaged-set", runUnmanagedSet},
        {"unmanaged-get", runUnmanagedGet},
        {"user-set", runUserSet},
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
