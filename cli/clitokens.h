#pragma once

// The pure steps of the command-line grammar: splitting one run's arguments into the
// tokens the commands read, and finding and applying the codec of piped input.
// Nothing here touches a stream, a socket or the process.

#include "cfresult.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class QTextCodec;

namespace CFAdaptor {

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

// Splits args (program path first): command word, at most one modifier right after
// it, the first argument lower-cased, the rest unchanged.
CliTokens splitTokens(QStringList args);

// The codec of that name, ignoring case; nullptr when there is none.
QTextCodec* codecByName(const QString& name);

// The codec the stdin modifier names after the last "=" of the list mode. Without
// "=" codec is nullptr (the stream's default). {1, "Unknown stdin codec: %1"} when
// no codec has that name.
CFResult pipedCodec(const QString& listMode, QTextCodec*& codec);

// The piped bytes as text, decoded as a text stream over standard input decodes them:
// with codec, or the locale's codec when it is nullptr, a leading Unicode byte order
// mark switching to its own codec.
QString decodePiped(const QByteArray& bytes, QTextCodec* codec);

} // namespace CFAdaptor
