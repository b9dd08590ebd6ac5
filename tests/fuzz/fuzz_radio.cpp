// Any bytes as the transceiver's status text, cut into reads at every byte FF. For each read,
// the reader must yield what one walk over the whole text says: a key (any letter case)
// takes the text up to the blank or line end that closes its value, and a read yields the
// first value that it closes, in kHz truncated, if that value is a plain decimal MHz
// number; otherwise nothing. A value still unfinished at the end of a read, and longer
// with its key than the carry bound, is dropped with all text before that end.
#include <QByteArray>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "main_window/RadioStatus.h"

namespace {

using radiostatus::FrequencyReader;

const QByteArray Key("rf_frequency=");

[[noreturn]] void failed(const char *what)
{
    std::fprintf(stderr, "fuzz_radio: %s\n", what);
    std::abort();
}

qsizetype findKey(const QByteArray &text, qsizetype from)
{
    for (qsizetype at = from; at + Key.size() <= text.size(); ++at) {
        bool match = true;
        for (qsizetype i = 0; i < Key.size() && match; ++i) {
            const char c = text.at(at + i);
            match = (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) == Key.at(i);
        }
        if (match)
            return at;
    }
    return -1;
}

qsizetype findEnd(const QByteArray &text, qsizetype from)
{
    for (qsizetype at = from; at < text.size(); ++at) {
        if (text.at(at) == ' ' || text.at(at) == '\r' || text.at(at) == '\n')
            return at;
    }
    return -1;
}

// For each read, the value that it closes first, if any.
QList<std::optional<QByteArray>> closedValues(const QByteArray &text, const QList<qsizetype> &readEnds)
{
    QList<std::optional<QByteArray>> values(readEnds.size());
    QList<bool> judged(readEnds.size(), false);
    qsizetype from = 0;
    for (qsizetype key; (key = findKey(text, from)) >= 0;) {
        const qsizetype value = key + Key.size();
        const qsizetype end = findEnd(text, value);
        // Every read that ends after the key and before the value's end carries them over.
        bool dropped = false;
        for (qsizetype readEnd : readEnds) {
            if (readEnd >= value && (end < 0 || readEnd <= end) && readEnd - key > FrequencyReader::MaxCarried) {
                from = readEnd;
                dropped = true;
                break;
            }
        }
        if (dropped)
            continue;
        if (end < 0)
            break;
        const qsizetype read = std::upper_bound(readEnds.begin(), readEnds.end(), end) - readEnds.begin();
        if (!judged[read]) {
            judged[read] = true;
            values[read] = text.mid(value, end - value);
        }
        from = end;
    }
    return values;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QList<QByteArray> reads = QByteArray(reinterpret_cast<const char *>(data), qsizetype(size)).split('\xff');
    QByteArray text;
    QList<qsizetype> readEnds;
    for (const QByteArray &read : reads) {
        text += read;
        readEnds.append(text.size());
    }
    const QList<std::optional<QByteArray>> values = closedValues(text, readEnds);

    // A plain decimal number of MHz: no sign, no exponent, no separator but one point, and
    // fewer than a billion MHz.
    static const QRegularExpression plain(QStringLiteral("^[0-9]{0,9}(\\.[0-9]*)?$"));
    FrequencyReader reader;
    for (qsizetype i = 0; i < reads.size(); ++i) {
        const std::optional<qint64> kHz = reader.read(reads[i]);
        if (reader.carried() > FrequencyReader::MaxCarried)
            failed("more carried over than the bound");
        const std::optional<QByteArray> &value = values[i];
        const bool readable = value && plain.match(QString::fromLatin1(*value)).hasMatch()
                              && std::any_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; });
        if (kHz.has_value() != readable)
            failed(kHz ? "a frequency was read from no plain MHz value" : "a plain MHz value was not read");
        if (!kHz)
            continue;

        // Decimal digits give the exact value; a double may sit a hair below it (2.002 MHz
        // is 2001.9999... kHz), so allow that hair and nothing more.
        const double exact = std::strtod(value->constData(), nullptr) * 1000;
        const double hair = 1e-9 * std::max(1.0, exact);
        if (*kHz < 0 || double(*kHz) > exact + hair || double(*kHz) <= exact - 1 - hair)
            failed("the frequency is not the value in kHz, truncated");
    }
    return 0;
}
