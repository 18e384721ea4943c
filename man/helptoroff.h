#pragma once

#include <QString>

// The manual page of quenvar-cli, made from the text that `quenvar-cli help` prints.
namespace ManPage {

// Fills the page template from the help text: "@NAME@" with the help's first line
// ("name - summary"), "@OPTIONS@" with the switches listed before its first heading,
// "@SECTIONS@" with one section per further heading, "@VERSION@" and "@DATE@" with
// the values given. False, with the reason in `error`, when the help text has no
// name line or the template lacks one of the three help markers.
bool pageFromHelp(const QString& pageTemplate, const QString& helpText, const QString& version,
                  const QString& date, QString& page, QString& error);

// Help prose as roff text: a backslash is kept as one, and a word typed as written
// (one that begins with a dash or a quote: a switch, a negative number, 'org-set')
// gets minus signs for its dashes and is never hyphenated; other words keep their
// hyphens.
QString roffText(const QString& text);

// The synopsis of a command, switch or type as the tag of its entry: the words one
// types in bold, the placeholders between angle brackets in italics, no word
// hyphenated.
QString roffTag(const QString& tag);

// A text line as roff input: one that begins with a control character ("." or "'")
// is guarded, so that it is printed and not taken as a request.
QString roffLine(const QString& line);

} // namespace ManPage
