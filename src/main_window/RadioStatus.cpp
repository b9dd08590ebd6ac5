#include "main_window/RadioStatus.h"

#include <QByteArray>

namespace radiostatus {

namespace {

constexpr QByteArrayView Key("rf_frequency=");

bool endsValue(char c)
{
    // The radio separates fields with one blank; a value that closes its status line is
    // followed by the line end instead.
    return c == ' ' || c == '\r' || c == '\n';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// MHz text to kHz, done on the decimal digits: through a double, 2.002 MHz would come
// out as 2001 kHz.
std::optional<qint64> mhzTextToKHz(QByteArrayView text)
{
    qint64 whole = 0;
    qsizetype i = 0;
    int wholeDigits = 0;
    for (; i < text.size() && isDigit(text[i]); ++i, ++wholeDigits) {
        if (wholeDigits == 9)
            return std::nullopt;  // no radio tunes a million MHz; refuse rather than wrap
        whole = whole * 10 + (text[i] - '0');
    }
    qint64 thousandths = 0;
    int fractionDigits = 0;
    if (i < text.size() && text[i] == '.') {
        for (++i; i < text.size() && isDigit(text[i]); ++i, ++fractionDigits) {
            if (fractionDigits < 3)
                thousandths = thousandths * 10 + (text[i] - '0');
        }
    }
    if (i != text.size() || wholeDigits + fractionDigits == 0)
        return std::nullopt;
    for (int pad = fractionDigits; pad < 3; ++pad)
        thousandths *= 10;
    return whole * 1000 + thousandths;
}

} // namespace

std::optional<qint64> frequencyKHz(QByteArrayView read)
{
    // ASCII lower-casing keeps every byte where it was, so positions carry over.
    const qsizetype keyAt = read.toByteArray().toLower().indexOf(Key);
    if (keyAt < 0)
        return std::nullopt;

    const qsizetype start = keyAt + Key.size();
    qsizetype end = start;
    while (end < read.size() && !endsValue(read[end]))
        ++end;
    return mhzTextToKHz(read.sliced(start, end - start));
}

} // namespace radiostatus
