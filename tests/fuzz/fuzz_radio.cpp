// Any bytes as one read from the transceiver. The parser must find the frequency exactly
// when the read holds the key (any letter case) followed by a plain decimal MHz value, and
// then give that value in kHz, truncated; a read without one changes nothing.
#include <QByteArray>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "main_window/RadioStatus.h"

namespace {

[[noreturn]] void failed(const char *what)
{
    std::fprintf(stderr, "fuzz_radio: %s\n", what);
    std::abort();
}

// The value after the first key, up to the blank or line end that closes it; none without
// a key.
std::optional<QByteArray> valueAfterKey(const QByteArray &read)
{
    static const QByteArray key("rf_frequency=");
    for (qsizetype at = 0; at + key.size() <= read.size(); ++at) {
        bool match = true;
        for (qsizetype i = 0; i < key.size() && match; ++i) {
            const char c = read.at(at + i);
            match = (c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c) == key.at(i);
        }
        if (!match)
            continue;
        qsizetype end = at + key.size();
        while (end < read.size() && read.at(end) != ' ' && read.at(end) != '\r' && read.at(end) != '\n')
            ++end;
        return read.mid(at + key.size(), end - at - key.size());
    }
    return std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray read(reinterpret_cast<const char *>(data), qsizetype(size));
    const std::optional<qint64> kHz = radiostatus::frequencyKHz(read);
    const std::optional<QByteArray> value = valueAfterKey(read);

    // A plain decimal number of MHz: no sign, no exponent, no separator but one point, and
    // fewer than a billion MHz.
    static const QRegularExpression plain(QStringLiteral("^[0-9]{0,9}(\\.[0-9]*)?$"));
    const bool readable = value && plain.match(QString::fromLatin1(*value)).hasMatch()
                          && std::any_of(value->begin(), value->end(), [](char c) { return c >= '0' && c <= '9'; });
    if (kHz.has_value() != readable)
        failed(kHz ? "a frequency was read from no plain MHz value" : "a plain MHz value was not read");
    if (!kHz)
        return 0;

    // Decimal digits give the exact value; a double may sit a hair below it (2.002 MHz is
    // 2001.9999... kHz), so allow that hair and nothing more.
    const double exact = std::strtod(value->constData(), nullptr) * 1000;
    const double hair = 1e-9 * std::max(1.0, exact);
    if (*kHz < 0 || double(*kHz) > exact + hair || double(*kHz) <= exact - 1 - hair)
        failed("the frequency is not the value in kHz, truncated");
    return 0;
}
