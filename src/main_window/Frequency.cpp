/*
 * Turns frequency text from the operator, a band settings row, the settings store and the radio
 * into whole kHz, and kHz back into text. Each reader returns no value for input it cannot read,
 * so a caller can refuse it. followsRadio joins the reported and radio frequencies with the
 * frame's range check.
 */
#include "main_window/Frequency.h"

#include <QLocale>

#include <cmath>
#include <limits>

#include "main_window/Protocol.h"
#include "platform/Numbers.h"
#include "prefs/Prefs.h"

namespace frequency {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

} // namespace

std::optional<qint64> typedKHz(const QString &text)
{
    QString number = text.trimmed();
    number.replace(u',', u'.');
    bool ok = false;
    const double mHz = number.toDouble(&ok);
    if (!ok || !std::isfinite(mHz))
        return std::nullopt;
    // A product beyond any integer goes on as one that the frame refuses all the same.
    const double kHz = mHz * 1000;
    // Kept below 2^63 (about 9.22e18) with room to spare, so the cast to qint64 below cannot
    // overflow.
    constexpr double Limit = 9.0e18;
    if (kHz >= Limit)
        return std::numeric_limits<qint64>::max();
    if (kHz <= -Limit)
        return std::numeric_limits<qint64>::min();
    return qint64(kHz);
}

std::optional<qint64> bandKHz(const QString &text)
{
    const std::optional<double> mHz = platform::toDouble(text);
    if (!mHz)
        return std::nullopt;
    // Checked as a double first: infinity, NaN and huge values never reach the integer.
    const double kHz = std::round(*mHz * 1000.0);
    if (!std::isfinite(kHz) || kHz < double(MinBandKHz) || kHz > double(MaxBandKHz))
        return std::nullopt;
    return qint64(kHz);
}

QString bandText(qint64 kHz)
{
    return platform::Format(double(kHz) / 1000.0, QStringLiteral("0.000"));
}

std::optional<qint64> storedBandKHz(const QJsonValue &value)
{
    const std::optional<qint64> kHz = toWholeNumber(value);
    if (!kHz || *kHz <= 0)
        return std::nullopt;
    return kHz;
}

std::optional<qint64> radioKHz(QByteArrayView text)
{
    qint64 whole = 0;
    qsizetype i = 0;
    int wholeDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++wholeDigits) {
        // At most nine whole digits: 999999999 MHz gives about 1e12 kHz, far inside qint64.
        if (wholeDigits == 9)
            return std::nullopt;  // no radio tunes a million MHz; refuse rather than wrap
        whole = whole * 10 + (text[i] - '0');
    }
    qint64 thousandths = 0;
    int fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++fractionDigits) {
            // Digits past the third are read but dropped, which truncates: "7.0745" gives 7074
            // kHz.
            if (fractionDigits < 3)
                thousandths = thousandths * 10 + (text[i] - '0');
        }
    }
    // Refuses trailing characters ("7.1 MHz") and text with no digit at all (an empty text, or "."
    // alone).
    if (i != text.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    // Scales the fraction to thousandths: "7.1" has thousandths 1, padded to 100, giving 7100 kHz.
    for (int pad = fractionDigits; pad < 3; ++pad)
        thousandths *= 10;
    return whole * 1000 + thousandths;
}

QString shownMHz(qint64 kHz)
{
    QString text = platform::Format(double(kHz) / 1000, QStringLiteral("#.000"));
    const QString separator = QLocale().decimalPoint();
    // Swaps the locale's decimal mark for a point, so "14,175" on a comma locale shows as
    // "14.175".
    if (const qsizetype at = text.indexOf(separator); at >= 0)
        text.replace(at, separator.size(), u'.');
    return text;
}

bool followsRadio(qint64 antennaKHz, qint64 radioKHz)
{
    return antennaKHz != 0 && radioKHz != 0 && qAbs(antennaKHz - radioKHz) > FollowToleranceKHz
           && protocol::fieldCarries(radioKHz);
}

} // namespace frequency
