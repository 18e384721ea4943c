#pragma once

#include <QByteArray>

// Texts of the tool that the tests of several commands expect.
namespace CliText {

// The whole answer to words that name no command.
const QByteArray undefinedCommand =
    QByteArrayLiteral("Undefined command. Call 'quenvar-cli help' to get help\n");

// How a failure to reach the agent begins; the socket's reason follows.
const QByteArray connectFailure = QByteArrayLiteral("Unable to establish IPC to the agent: ");

// A compute value whose type the target field cannot take.
const QByteArray typeCast = QByteArrayLiteral(
    "Wrong value format: Computed field can't be set to target field for type cast reasons\n");

// The refusals of an address by "user-set", without their line ends.
const QByteArray emailMandatory = QByteArrayLiteral("User email is mandatory parameter");
const QByteArray emailFormat =
    QByteArrayLiteral("Value should be in basic RFC 5322 format (Latin letters in lower/upper "
                      "cases, digits, @, _ and .)");

} // namespace CliText
