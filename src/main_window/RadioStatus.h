#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

// The transceiver's status text, with no socket: what each read says about its frequency.
namespace radiostatus {

// Reads the radio's frequency from its status text, read by read. A value counts once a
// blank or a line end closes it, so a status line cut by the end of a read is followed
// when the rest arrives: the unfinished end is carried over to the next read.
class FrequencyReader
{
public:
    // The most carried over; an unfinished value longer than this is noise, dropped whole.
    static constexpr qsizetype MaxCarried = 64 * 1024;

    // The first "RF_frequency=" (any letter case) whose value this read closes, in kHz as
    // frequency::radioKHz reads it. None when no value closes here or the first one is no
    // plain number; later values closed by the same read are passed over.
    std::optional<qint64> read(QByteArrayView bytes);
    // A new connection starts with nothing carried.
    void clear() { m_carried.clear(); }
    qsizetype carried() const { return m_carried.size(); }

private:
    // Either the start of a key cut by the read's end, or a whole key with its value so far.
    QByteArray m_carried;
};

} // namespace radiostatus
