// A field definition and a typed value through value validation and the field's
// own input rules.
//
// Input: the field's JSON, as the agent sends it, up to the first NUL byte; the
// value text, as UTF-8, after it.
//
// Properties:
// - an accepted value is stored in its type's JSON kind, and typed again in the form
//   that shows it, it is accepted again and stored alike;
// - agent-only and unknown types accept nothing;
// - a refusal always says why (an unknown type alone refuses silently), and an
//   acceptance leaves no message; the input rules, asked directly, leave the message
//   alone when they accept.

#include "cfattribute.h"
#include "fuzzsupport.h"

#include <QDateTime>
#include <QLocale>
#include <QVariant>

using CFAdaptor::CFAttribute;

namespace {

const qint64 msecsPerDay = 86400000;
// Doubles hold every whole number up to here exactly.
const qint64 exactInDouble = qint64(1) << 53;

enum class Stored
{
    Bool,
    Number,
    Text,
    Rich,
    Nothing
};

Stored storedKind(CFAttribute::Type type)
{
    switch (type) {
    case CFAttribute::TypeCheckbox:
        return Stored::Bool;
    case CFAttribute::TypeNumeric:
    case CFAttribute::TypeDecimal:
    case CFAttribute::TypeDate:
    case CFAttribute::TypeDateTime:
    case CFAttribute::TypeTime:
        return Stored::Number;
    case CFAttribute::TypeText:
    case CFAttribute::TypeTextEncrypted:
    case CFAttribute::TypeEmail:
    case CFAttribute::TypeUrl:
    case CFAttribute::TypeIpAddress:
    case CFAttribute::TypePhone:
    case CFAttribute::TypeTextMultiline:
    case CFAttribute::TypeMultiSelect:
    case CFAttribute::TypeDropdown:
    case CFAttribute::TypeIdentifier:
        return Stored::Text;
    case CFAttribute::TypeWysiwyg:
        return Stored::Rich;
    default:
        return Stored::Nothing;
    }
}

bool hasStoredKind(CFAttribute::Type type, const QJsonValue& stored)
{
    switch (storedKind(type)) {
    case Stored::Bool:
        return stored.isBool();
    case Stored::Number:
        return stored.isDouble();
    case Stored::Text:
        return stored.isString();
    case Stored::Rich:
        return stored.isObject() && stored.toObject().value(QLatin1String("html")).isString() &&
               stored.toObject().value(QLatin1String("text")).isString();
    case Stored::Nothing:
        break;
    }
    return false;
}

// Stored milliseconds as the whole number they were built from.
qint64 msecs(const QJsonValue& stored)
{
    return stored.toVariant().toLongLong();
}

// The text that sets a stored value again: what the value text shows, except where
// that is not what a user types.
QString retyped(const CFAttribute& field)
{
    const QJsonValue stored = field.rawValue;
    switch (field.type()) {
    case CFAttribute::TypeDate:
    case CFAttribute::TypeDateTime:
        // Seconds are typed unsigned, so a moment before 1970 (which the ISO form
        // gives) shows as negative seconds, which are refused; its ISO form is not.
        if (msecs(stored) < 0) {
            const QDateTime moment = QDateTime::fromMSecsSinceEpoch(msecs(stored), Qt::UTC);
            // Typed as a user types it: in ASCII digits, whatever the locale.
            return field.type() == CFAttribute::TypeDate
                       ? QLocale::c().toString(moment.date(), QStringLiteral("yyyy-MM-dd"))
                       : QLocale::c().toString(moment, QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        }
        break;
    case CFAttribute::TypeWysiwyg:
        // Shown as the stored object's JSON; typed as its HTML.
        return stored.toObject().value(QLatin1String("html")).toString();
    case CFAttribute::TypeIdentifier: {
        // Stored with the field's prefix and suffix around the typed text.
        const QJsonObject identifier =
            field.advancedSettings.value(QLatin1String("identifier")).toObject();
        const int prefix = identifier.value(QLatin1String("prefix")).toString().size();
        const int suffix = identifier.value(QLatin1String("suffix")).toString().size();
        const QString text = stored.toString();
        return text.mid(prefix, text.size() - prefix - suffix);
    }
    default:
        break;
    }
    return field.valueToString();
}

bool storedAlike(CFAttribute::Type type, const QJsonValue& first, const QJsonValue& second)
{
    // 86400 seconds, the end of the day, is accepted and shows as 0: the same time of day.
    if (type == CFAttribute::TypeTime)
        return msecs(first) % msecsPerDay == msecs(second) % msecsPerDay;
    // The value text reads a stored number through a double, so a moment beyond 2^53
    // milliseconds (past the year 287000) shows rounded to the nearest double and comes
    // back as that: there only the acceptance counts.
    if ((type == CFAttribute::TypeDate || type == CFAttribute::TypeDateTime) &&
        qAbs(msecs(second)) > exactInDouble)
        return true;
    return first == second;
}

QByteArray shown(const QJsonValue& value)
{
    return Fuzz::compact(QJsonObject{{QStringLiteral("value"), value}});
}

void checkMessage(bool accepted, const CFAttribute& field, const QString& error)
{
    if (accepted && !error.isEmpty())
        Fuzz::fail("an accepted value leaves no message", error.toUtf8());
    const bool silent = field.type() == CFAttribute::TypeUnknown;
    if (!accepted && silent && !error.isEmpty())
        Fuzz::fail("an unknown type refuses silently", error.toUtf8());
    if (!accepted && !silent && error.isEmpty())
        Fuzz::fail("a refusal says why");
}

// A PAST_DATES_ONLY or FUTURE_DATES_ONLY rule may turn at midnight UTC between the two
// calls; an input that hits that instant is not worth a guard.
void checkAccepted(const QJsonObject& definition, const CFAttribute& field)
{
    const CFAttribute::Type type = field.type();
    if (!hasStoredKind(type, field.rawValue))
        Fuzz::fail("stored in its type's JSON kind", shown(field.rawValue));
    const bool moment = type == CFAttribute::TypeDate || type == CFAttribute::TypeDateTime ||
                        type == CFAttribute::TypeTime;
    if (moment && msecs(field.rawValue) % 1000 != 0)
        Fuzz::fail("dates and times are whole seconds", shown(field.rawValue));
    if (type == CFAttribute::TypeTime &&
        (msecs(field.rawValue) < 0 || msecs(field.rawValue) > msecsPerDay))
        Fuzz::fail("a time lies within the day", shown(field.rawValue));

    CFAttribute again = CFAttribute::fromJson(definition);
    QString error;
    const QString text = retyped(field);
    if (!again.setValue(text, error))
        Fuzz::fail("the stored value typed again is accepted",
                   text.toUtf8() + " / " + error.toUtf8());
    if (!storedAlike(type, again.rawValue, field.rawValue))
        Fuzz::fail("the stored value typed again is stored alike", shown(again.rawValue),
                   shown(field.rawValue));
}

// The input rules on their own, over the candidates the text can give.
void checkRules(const CFAttribute& field, const QString& text)
{
    const QString untouched = QStringLiteral("untouched");
    const QList<QVariant> candidates{QVariant(text), QVariant(text.toLongLong()),
                                     QVariant(text.toDouble())};
    for (const QVariant& candidate : candidates) {
        for (int flags = 0; flags < 4; ++flags) {
            QString error = untouched;
            const bool allowed =
                field.checkValueForMatchAdvancedFilters(candidate, error, flags & 1, flags & 2);
            if (allowed && error != untouched)
                Fuzz::fail("the rules leave the message when they accept", error.toUtf8());
            if (!allowed && (error.isEmpty() || error == untouched))
                Fuzz::fail("the rules say why they refuse", error.toUtf8());
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray input = Fuzz::bytes(data, size);
    const int separator = input.indexOf('\0');
    QJsonObject definition;
    if (!Fuzz::parses(separator < 0 ? input : input.left(separator), &definition))
        return 0;
    const QString text = separator < 0 ? QString() : QString::fromUtf8(input.mid(separator + 1));

    CFAttribute field = CFAttribute::fromJson(definition);
    QString error = QStringLiteral("left from before");
    const bool accepted = field.setValue(text, error);
    checkMessage(accepted, field, error);
    if (storedKind(field.type()) == Stored::Nothing)
        Fuzz::require(!accepted, "agent-only and unknown types accept nothing");
    if (accepted)
        checkAccepted(definition, field);
    checkRules(field, text);
    return 0;
}
