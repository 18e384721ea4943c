#include "consoletextstream.h"

ConsoleTextStream::ConsoleTextStream(FILE* target, bool directOut)
    : QTextStream(target, QIODevice::WriteOnly), target(target), directOut(directOut)
{}

// The base destructor flushes what was written.
ConsoleTextStream::~ConsoleTextStream() = default;
