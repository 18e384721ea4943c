#include "helptoroff.h"

#include <QChar>
#include <QStringList>

namespace ManPage {

namespace {

const char itemSeparator[] = " - ";
// Before a word: roff never breaks it with a hyphen of its own.
const char noHyphenation[] = "\\%";

// The roff for one part of the page, built line by line. An entry indented deeper
// than the entry before it (a hint or a modifier under its command, a detail under
// its line) is set inside .RS/.RE, indented like the text of its parent.
struct RoffBlock
{
    QStringList lines;
    int entryIndent = -1; // of the last entry at the outer level; -1 after a heading
    bool nested = false;
    bool afterHeading = true;
};

int indentOf(const QString& line)
{
    int indent = 0;
    while (indent < line.size() && line.at(indent) == QLatin1Char(' '))
        ++indent;
    return indent;
}

bool isHeading(const QString& text)
{
    return text.endsWith(QLatin1Char(':')) && !text.contains(QLatin1String(itemSeparator));
}

// "tag - text", a command, switch or type and what it does. A colon before the
// separator makes it prose ("exit codes: 0 - Success").
bool splitEntry(const QString& text, QString& tag, QString& description)
{
    const QLatin1String separator(itemSeparator);
    const int at = text.indexOf(separator);
    if (at <= 0 || text.leftRef(at).contains(QLatin1Char(':')))
        return false;
    tag = text.left(at);
    description = text.mid(at + separator.size());
    return true;
}

// Every character as roff prints it, dashes as minus signs.
QString roffLiteral(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        if (c == QLatin1Char('\\'))
            out += QLatin1String("\\e");
        else if (c == QLatin1Char('-'))
            out += QLatin1String("\\-");
        else
            out += c;
    }
    return out;
}

// One word of prose; see roffText.
QString roffWord(const QString& word)
{
    int start = 0;
    while (start < word.size() && QStringLiteral("([\"").contains(word.at(start)))
        ++start;
    const QString rest = word.mid(start);
    if (rest.startsWith(QLatin1Char('-')) || rest.startsWith(QLatin1Char('\'')))
        return QLatin1String(noHyphenation) + roffLiteral(word);
    QString out = word;
    return out.replace(QLatin1Char('\\'), QLatin1String("\\e"));
}

bool isTypedCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_');
}

// Outside the placeholders: each run of letters, digits, dashes and underscores in bold.
QString roffTypedWords(const QString& text)
{
    QString out;
    int at = 0;
    while (at < text.size()) {
        int end = at;
        while (end < text.size() && isTypedCharacter(text.at(end)))
            ++end;
        if (end > at) {
            out +=
                QLatin1String("\\fB") + roffLiteral(text.mid(at, end - at)) + QLatin1String("\\fR");
            at = end;
        } else {
            out += roffLiteral(text.mid(at, 1));
            ++at;
        }
    }
    return out;
}

void closeNesting(RoffBlock& block)
{
    if (block.nested)
        block.lines << QStringLiteral(".RE");
    block.nested = false;
}

void addHeading(RoffBlock& block, const QString& macro, const QString& title)
{
    closeNesting(block);
    // The title on the line after the macro, so that no quoting is needed.
    block.lines << macro << roffLine(roffText(title));
    block.entryIndent = -1;
    block.afterHeading = true;
}

void addEntry(RoffBlock& block, int indent, const QString& text)
{
    const bool nested = block.entryIndent >= 0 && indent > block.entryIndent;
    if (nested && !block.nested) {
        block.lines << QStringLiteral(".RS");
        block.nested = true;
    } else if (!nested) {
        closeNesting(block);
        block.entryIndent = indent;
    }
    QString tag;
    QString description;
    if (splitEntry(text, tag, description)) {
        block.lines << QStringLiteral(".TP") << roffLine(roffTag(tag))
                    << roffLine(roffText(description));
    } else {
        // A paragraph macro right after a heading would only add space.
        if (!block.afterHeading)
            block.lines << QStringLiteral(".PP");
        block.lines << roffLine(roffText(text));
    }
    block.afterHeading = false;
}

QString sectionTitle(const QString& heading)
{
    // The help's usage list is the page's list of commands; its synopsis is the page's own.
    if (heading == QLatin1String("Usage"))
        return QStringLiteral("COMMANDS");
    return heading.toUpper();
}

bool replaceMarker(QString& page, const QString& marker, const QString& text, QString& error)
{
    if (!page.contains(marker)) {
        error = QStringLiteral("the page template has no %1").arg(marker);
        return false;
    }
    page.replace(marker, text);
    return true;
}

} // namespace

QString roffText(const QString& text)
{
    // Split at single blanks, so that runs of blanks stay as they are.
    QStringList words = text.split(QLatin1Char(' '));
    for (QString& word : words)
        word = roffWord(word);
    return words.join(QLatin1Char(' '));
}

QString roffTag(const QString& tag)
{
    QString out;
    int at = 0;
    while (at < tag.size()) {
        const int open = tag.indexOf(QLatin1Char('<'), at);
        const int close = open < 0 ? -1 : tag.indexOf(QLatin1Char('>'), open);
        if (close < 0) {
            out += roffTypedWords(tag.mid(at));
            break;
        }
        out += roffTypedWords(tag.mid(at, open - at));
        out += QLatin1String("<\\fI") + roffLiteral(tag.mid(open + 1, close - open - 1)) +
               QLatin1String("\\fR>");
        at = close + 1;
    }
    // A synopsis is typed as it stands: no word of it is hyphenated.
    QStringList words = out.split(QLatin1Char(' '));
    for (QString& word : words) {
        if (!word.isEmpty())
            word.prepend(QLatin1String(noHyphenation));
    }
    return words.join(QLatin1Char(' '));
}

QString roffLine(const QString& line)
{
    if (line.startsWith(QLatin1Char('.')) || line.startsWith(QLatin1Char('\'')))
        return QLatin1String("\\&") + line;
    return line;
}

bool pageFromHelp(const QString& pageTemplate, const QString& helpText, const QString& version,
                  const QString& date, QString& page, QString& error)
{
    const QStringList lines = helpText.split(QLatin1Char('\n'));
    QString name;
    QString summary;
    if (!splitEntry(lines.first().trimmed(), name, summary)) {
        error = QStringLiteral("the help text does not begin with a \"name - summary\" line");
        return false;
    }
    if (summary.endsWith(QLatin1Char('.')))
        summary.chop(1);

    RoffBlock options;
    RoffBlock sections;
    RoffBlock* current = &options;
    for (int i = 1; i < lines.size(); ++i) {
        const int indent = indentOf(lines.at(i));
        const QString text = lines.at(i).trimmed();
        if (text.isEmpty())
            continue;
        if (indent == 0 && isHeading(text)) {
            current = &sections;
            addHeading(sections, QStringLiteral(".SH"), sectionTitle(text.chopped(1)));
        } else if (current == &sections && isHeading(text)) {
            addHeading(sections, QStringLiteral(".SS"), text.chopped(1));
        } else {
            addEntry(*current, indent, text);
        }
    }
    closeNesting(options);
    closeNesting(sections);

    page = pageTemplate;
    page.replace(QLatin1String("@VERSION@"), roffText(version));
    page.replace(QLatin1String("@DATE@"), roffText(date));
    const QString nameLine = roffLine(roffText(name) + QLatin1String(" \\- ") + roffText(summary));
    return replaceMarker(page, QStringLiteral("@NAME@"), nameLine, error) &&
           replaceMarker(page, QStringLiteral("@OPTIONS@"), options.lines.join(QLatin1Char('\n')),
                         error) &&
           replaceMarker(page, QStringLiteral("@SECTIONS@"), sections.lines.join(QLatin1Char('\n')),
                         error);
}

} // namespace ManPage
