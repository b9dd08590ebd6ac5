#include "main_window/RadioStatus.h"

#include "main_window/Frequency.h"

namespace radiostatus {

namespace {

constexpr QByteArrayView Key("rf_frequency=");

bool endsValue(char c)
{
    // The radio separates fields with one blank; a value that closes its status line is
    // followed by the line end instead.
    return c == ' ' || c == '\r' || c == '\n';
}

char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Whether `text` at `at` starts with the first `length` characters of the key.
bool keyPrefixAt(QByteArrayView text, qsizetype at, qsizetype length)
{
    for (qsizetype i = 0; i < length; ++i) {
        if (asciiLower(text[at + i]) != Key[i])
            return false;
    }
    return true;
}

qsizetype findKey(QByteArrayView text, qsizetype from)
{
    for (qsizetype at = from; at + Key.size() <= text.size(); ++at) {
        if (keyPrefixAt(text, at, Key.size()))
            return at;
    }
    return -1;
}

qsizetype findValueEnd(QByteArrayView text, qsizetype from)
{
    for (qsizetype at = from; at < text.size(); ++at) {
        if (endsValue(text[at]))
            return at;
    }
    return -1;
}

// How many of the last characters of `text` could begin a key that the next read completes.
qsizetype cutKeyLength(QByteArrayView text)
{
    for (qsizetype length = qMin(text.size(), Key.size() - 1); length > 0; --length) {
        if (keyPrefixAt(text, text.size() - length, length))
            return length;
    }
    return 0;
}

} // namespace

std::optional<qint64> FrequencyReader::read(QByteArrayView bytes)
{
    // A carry as long as the key holds a whole key, and its value was searched for an end
    // already: only the new bytes can close it.
    const bool valueCarried = m_carried.size() >= Key.size();
    const qsizetype newFrom = m_carried.size();
    QByteArrayView text = bytes;
    if (!m_carried.isEmpty()) {
        m_carried.append(bytes);
        text = m_carried;
    }

    std::optional<qint64> kHz;
    bool judged = false;
    qsizetype from = 0;
    qsizetype keepFrom = text.size();
    for (;;) {
        const qsizetype keyAt = valueCarried && from == 0 ? 0 : findKey(text, from);
        if (keyAt < 0) {
            keepFrom = text.size() - cutKeyLength(text.sliced(from));
            break;
        }
        const qsizetype valueAt = keyAt + Key.size();
        const qsizetype end = findValueEnd(text, valueCarried && keyAt == 0 ? newFrom : valueAt);
        if (end < 0) {
            if (text.size() - keyAt <= MaxCarried)
                keepFrom = keyAt;
            break;
        }
        // Only the first value closed by this read counts. The ones after it are used up
        // with it, so that none of them is taken later over a newer value.
        if (!judged) {
            kHz = frequency::radioKHz(text.sliced(valueAt, end - valueAt));
            judged = true;
        }
        from = end;
    }

    if (keepFrom == text.size())
        m_carried.clear();
    else if (keepFrom > 0 || text.data() != m_carried.constData())
        m_carried = text.sliced(keepFrom).toByteArray();  // a fresh array: no large buffer kept
    return kHz;
}

} // namespace radiostatus
