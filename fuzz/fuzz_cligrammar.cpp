// The pure steps of the command-line grammar over argument lists and piped bytes.
// Nothing here opens a socket or reads a stream of the process.
//
// Input: the first byte, modulo 16, is the number of arguments (the program path
// included); that many NUL-terminated arguments follow, as UTF-8 (the last one may
// end the input instead); what is left is the piped bytes.
//
// Properties:
// - the raw arguments are the arguments without the program path, the command word
//   the first of them, case kept;
// - the first argument is lower-case, the list mode holds no "--", and the rest is
//   what follows the command word, the modifier and the first argument;
// - the stdin modifier is a list mode beginning with "stdin" or "pipe";
// - a list mode without "=" names no codec; with one, the codec is the one its last
//   piece names, or the run is refused with that name;
// - the codec lookup ignores the case of an ASCII name;
// - valid UTF-8, decoded with the UTF-8 codec, is the same text (a leading byte order
//   mark dropped).

#include "clitokens.h"
#include "fuzzsupport.h"

#include <QTextCodec>

using CFAdaptor::CliTokens;

namespace {

bool isAscii(const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() > 0x7f)
            return false;
    }
    return true;
}

QByteArray joined(const QStringList& list)
{
    return list.join(QLatin1Char('|')).toUtf8();
}

void checkTokens(const QStringList& args, const CliTokens& tokens)
{
    const QStringList raw = args.mid(1);
    if (tokens.raw != raw)
        Fuzz::fail("raw is every argument after the program path", joined(tokens.raw), joined(raw));
    if (tokens.command != raw.value(0))
        Fuzz::fail("the command word is the first raw argument", tokens.command.toUtf8());
    if (tokens.first != tokens.first.toLower())
        Fuzz::fail("the first argument is lower-case", tokens.first.toUtf8());
    if (tokens.listMode.contains(QLatin1String("--")))
        Fuzz::fail("the list mode holds no \"--\"", tokens.listMode.toUtf8());

    // The command word, the modifier when the argument after it is one, the first argument.
    const bool modifier = raw.size() > 1 && raw.at(1).toLower().startsWith(QLatin1String("--"));
    const int firstAt = modifier ? 2 : 1;
    if (tokens.first != raw.value(firstAt).toLower())
        Fuzz::fail("the first argument follows the command word and the modifier",
                   tokens.first.toUtf8());
    if (tokens.rest != raw.mid(firstAt + 1))
        Fuzz::fail("the rest is what follows the first argument", joined(tokens.rest),
                   joined(raw.mid(firstAt + 1)));
    if (!modifier && !tokens.listMode.isEmpty())
        Fuzz::fail("no modifier, no list mode", tokens.listMode.toUtf8());
    const bool stdinMode = tokens.listMode.startsWith(QLatin1String("stdin")) ||
                           tokens.listMode.startsWith(QLatin1String("pipe"));
    if (tokens.stdinModifier != stdinMode)
        Fuzz::fail("the stdin modifier is a list mode beginning with stdin or pipe",
                   tokens.listMode.toUtf8());
}

QTextCodec* checkPipedCodec(const QString& listMode)
{
    QTextCodec* codec = reinterpret_cast<QTextCodec*>(&codec); // must be overwritten
    const CFResult result = CFAdaptor::pipedCodec(listMode, codec);
    if (!listMode.contains(QLatin1Char('='))) {
        if (result.code != 0 || codec)
            Fuzz::fail("no \"=\", no codec", listMode.toUtf8());
        return codec;
    }
    const QString name = listMode.split(QLatin1Char('=')).last();
    QTextCodec* named = CFAdaptor::codecByName(name);
    if (named) {
        if (result.code != 0 || codec != named)
            Fuzz::fail("the codec is the one named last", listMode.toUtf8());
    } else {
        if (result.code != 1 || codec)
            Fuzz::fail("an unknown codec is refused", listMode.toUtf8());
        if (result.text != QStringLiteral("Unknown stdin codec: ") + name)
            Fuzz::fail("the refusal names the codec", result.text.toUtf8());
    }
    return codec;
}

void checkLookupIgnoresCase(const QString& name)
{
    if (!isAscii(name))
        return;
    QTextCodec* codec = CFAdaptor::codecByName(name);
    const QString lower = QString::fromLatin1(name.toLatin1().toLower());
    const QString upper = QString::fromLatin1(name.toLatin1().toUpper());
    if (CFAdaptor::codecByName(lower) != codec)
        Fuzz::fail("the lookup ignores case (lower)", name.toUtf8());
    if (CFAdaptor::codecByName(upper) != codec)
        Fuzz::fail("the lookup ignores case (upper)", name.toUtf8());
}

void checkUtf8Decoding(const QByteArray& piped)
{
    QTextCodec* utf8 = QTextCodec::codecForName("UTF-8");
    QTextCodec::ConverterState state;
    const QString text = utf8->toUnicode(piped.constData(), piped.size(), &state);
    if (state.invalidChars != 0 || state.remainingChars != 0)
        return;
    // The decoder above has already dropped a leading byte order mark.
    const QString decoded = CFAdaptor::decodePiped(piped, utf8);
    if (decoded != text)
        Fuzz::fail("valid UTF-8 decodes to the same text", decoded.toUtf8(), text.toUtf8());
}

QtMessageHandler& qtHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The codec registry reports each name it lists but cannot open; that would drown
// the run's output. Every other message passes on to Qt's own handler.
void dropCodecReports(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtDebugMsg && message.startsWith(QLatin1String("codecForName:")))
        return;
    qtHandler()(type, context, message);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    qtHandler() = qInstallMessageHandler(dropCodecReports);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input = Fuzz::bytes(data, size);
    const int count = data[0] % 16;
    QStringList args;
    int at = 1;
    while (args.size() < count && at < input.size()) {
        int end = input.indexOf('\0', at);
        if (end < 0)
            end = input.size();
        args.append(QString::fromUtf8(input.mid(at, end - at)));
        at = end + 1;
    }
    const QByteArray piped = input.mid(at);

    const CliTokens tokens = CFAdaptor::splitTokens(args);
    checkTokens(args, tokens);
    QTextCodec* codec = checkPipedCodec(tokens.listMode);
    checkLookupIgnoresCase(tokens.listMode.split(QLatin1Char('=')).last());
    // The locale's codec when none is named, as for the run itself.
    CFAdaptor::decodePiped(piped, codec);
    checkUtf8Decoding(piped);
    return 0;
}
