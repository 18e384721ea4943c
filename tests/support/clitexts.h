#pragma once

#include <QByteArray>

// Texts of the tool that the tests of several commands expect.
namespace CliText {

// The whole answer to words that name no command.
const QByteArray undefinedCommand =
    QByteArrayLiteral("Undefined command. Call 'quenvar-cli help' to get help\n");

// How a failure to reach the agent begins; the socket's reason follows.
const QByteArray connectFailure = QByteArrayLiteral("Unable to establish IPC to the agent: ");

} // namespace CliText
