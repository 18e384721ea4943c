#include "consoletextstream.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

ConsoleTextStream::ConsoleTextStream(FILE* target)
    : QTextStream(target, QIODevice::WriteOnly), m_target(target)
{}

// The base destructor flushes what was written.
ConsoleTextStream::~ConsoleTextStream() = default;

bool ConsoleTextStream::finish(QString& why)
{
    flush();
    errno = 0;
    const bool flushed = std::fflush(m_target) == 0;
    const int flushError = errno;
    // The C stream's error mark also keeps a failure of an earlier writer to it.
    if (status() == QTextStream::Ok && flushed && !std::ferror(m_target))
        return true;
    const auto* file = qobject_cast<const QFileDevice*>(device());
    if (file && file->error() != QFileDevice::NoError)
        why = file->errorString();
    else
        why = QString::fromLocal8Bit(std::strerror(flushError != 0 ? flushError : EIO));
    return false;
}
