#include "clitokens.h"

#include <QList>
#include <QTextCodec>
#include <QTextStream>

namespace CFAdaptor {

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

// The registry's own lookup misses a few of the names it lists when they are not
// spelt its way, so those are matched against the list. A few more it takes in one
// spelling only and does not list (names kept from Qt 4, compared exactly), so no
// lower-cased name would ever reach them; they are matched against that spelling.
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
    const char* const exactOnly[] = {"CP949", "Apple Roman", "ISO 8859-11"};
    for (const char* spelling : exactOnly) {
        if (qstricmp(spelling, wanted.constData()) == 0)
            return QTextCodec::codecForName(spelling);
    }
    return nullptr;
}

CFResult pipedCodec(const QString& listMode, QTextCodec*& codec)
{
    codec = nullptr;
    if (!listMode.contains(QLatin1Char('=')))
        return {};
    const QString name = listMode.split(QLatin1Char('=')).last();
    codec = codecByName(name);
    if (!codec)
        return {1, QStringLiteral("Unknown stdin codec: %1").arg(name)};
    return {};
}

QString decodePiped(const QByteArray& bytes, QTextCodec* codec)
{
    QTextStream in(bytes, QIODevice::ReadOnly);
    if (codec)
        in.setCodec(codec);
    return in.readAll();
}

} // namespace CFAdaptor
