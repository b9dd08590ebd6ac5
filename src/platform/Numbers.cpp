#include "platform/Numbers.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// 0 to 15 in either case, or -1, which ends Val's hex scan.
int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    return -1;
}

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

} // namespace

double Val(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Only spaces and tabs are skipped; other leading whitespace gives 0.
    while (i < n && (text[i] == u' ' || text[i] == u'\t'))
        ++i;

    // Digits accumulate left to right: "&h1F" gives 1*16 + 15 = 31. No sign is read, and "&h"
    // alone gives 0.
    if (i + 1 < n && text[i] == u'&' && (text[i + 1] == u'h' || text[i + 1] == u'H')) {
        double value = 0;
        for (i += 2; i < n && hexDigit(text[i]) >= 0; ++i)
            value = value * 16 + hexDigit(text[i]);
        return value;
    }

    // The number itself is always written with a point, whatever the user's locale:
    // it comes from the preferences file and from the wire, not from a person.
    const qsizetype start = i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    const qsizetype digitsStart = i;
    while (i < n && isDigit(text[i]))
        ++i;
    // A point needs a digit beside it: ".5" and "5." read, while a lone "." gives 0.
    bool anyDigit = i > digitsStart;
    if (i < n && text[i] == u'.') {
        const qsizetype fractionStart = ++i;
        while (i < n && isDigit(text[i]))
            ++i;
        anyDigit = anyDigit || i > fractionStart;
    }
    if (!anyDigit)
        return 0;
    // The exponent joins only if digits follow: "2e" reads as 2, "2e3x" as 2000.
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        qsizetype j = i + 1;
        if (j < n && (text[j] == u'+' || text[j] == u'-'))
            ++j;
        const qsizetype exponentStart = j;
        while (j < n && isDigit(text[j]))
            ++j;
        if (j > exponentStart)
            i = j;
    }
    bool ok = false;
    const double value = text.mid(start, i - start).toDouble(&ok);
    // An overflow such as "1e999" gives 0, just as text with no number does.
    return ok && std::isfinite(value) ? value : 0;
}

QString Format(double value, const QString &pattern)
{
    const qsizetype point = pattern.indexOf(u'.');
    const QString integerPattern = point < 0 ? pattern : pattern.left(point);
    const QString fractionPattern = point < 0 ? QString() : pattern.mid(point + 1);

    // Each '0' and '#' counts wherever it stands in its half of the pattern; other characters are
    // ignored.
    const int minIntegerDigits = int(integerPattern.count(u'0'));
    const int decimals = int(fractionPattern.count(u'0') + fractionPattern.count(u'#'));
    const int minDecimals = int(fractionPattern.count(u'0'));

    if (!std::isfinite(value))
        return QString::number(value);

    // The only rounding. For 1.5 with "0.0##" the digits are "1.500", trimmed below to "1.5",
    // since one '0' keeps one decimal.
    QString digits = QString::number(std::fabs(value), 'f', decimals);
    QString integerPart = digits;
    QString fractionPart;
    if (decimals > 0) {
        const qsizetype dot = digits.indexOf(u'.');
        integerPart = digits.left(dot);
        fractionPart = digits.mid(dot + 1);
    }
    // Judged after rounding, so -0.0004 with "0.00" gives "0.00" with no minus sign.
    const bool isZero = std::none_of(digits.cbegin(), digits.cend(),
                                     [](QChar c) { return c >= u'1' && c <= u'9'; });

    // '#' shows a digit only where it counts, so a leading zero goes unless '0' asks for it.
    qsizetype leadingZeros = 0;
    while (leadingZeros < integerPart.size() && integerPart.at(leadingZeros) == u'0')
        ++leadingZeros;
    integerPart.remove(0, leadingZeros);
    if (integerPart.size() < minIntegerDigits)
        integerPart = integerPart.rightJustified(minIntegerDigits, u'0');
    while (fractionPart.size() > minDecimals && fractionPart.endsWith(u'0'))
        fractionPart.chop(1);

    QString result = (value < 0 && !isZero) ? QStringLiteral("-") : QString();
    result += integerPart;
    if (!fractionPart.isEmpty())
        result += QLocale().decimalPoint() + fractionPart;
    return result;
}

std::optional<double> toDouble(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;

    // Group separators are refused: in a comma locale "14.175" would otherwise read as
    // 14175, and an operator who types a point means a decimal point.
    QLocale user;
    user.setNumberOptions(QLocale::RejectGroupSeparator);
    QLocale c = QLocale::c();
    c.setNumberOptions(QLocale::RejectGroupSeparator);

    bool ok = false;
    // The user's locale goes first; the C locale is tried only when it fails.
    double value = user.toDouble(trimmed, &ok);
    if (!ok)
        value = c.toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

} // namespace platform
