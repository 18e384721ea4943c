#pragma once

#include <QString>
#include <QTextStream>

#include <cstdio>

// The stream through which the entry writes the one result text of a run. It writes
// exactly as a plain QTextStream on the C stream (locale encoding); the text goes out
// at finish(), or when the stream is destroyed.
class ConsoleTextStream : public QTextStream
{
public:
    explicit ConsoleTextStream(FILE* target);
    ~ConsoleTextStream() override;

    ConsoleTextStream(const ConsoleTextStream&) = delete;
    ConsoleTextStream& operator=(const ConsoleTextStream&) = delete;

    // Sends what was written on to the C stream and out of it. False, with the
    // system's reason in `why`, when any of it, or anything written to the C stream
    // before (such as the help text), could not be written.
    bool finish(QString& why);

private:
    FILE* const m_target;
};
