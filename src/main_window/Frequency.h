#pragma once

#include <QByteArrayView>
#include <QJsonValue>
#include <QString>

#include <optional>

// The panel's number rules, with no window or socket: frequency text to kHz and back,
// and when the antenna follows the radio.
namespace frequency {

// Three MHz readings that differ on purpose, each fitted to who writes the text.

// What the operator types for Go: a point or a comma, blanks around it ignored, truncated
// toward zero after a double multiplication ("1.005" is 1004 kHz). None for anything
// else, so that a slip of the keyboard never moves the antenna.
std::optional<qint64> typedKHz(const QString &text);

// A band settings row: rounded to the nearest kHz, because the row shows three decimals
// and the operator means the number read there. None outside the bands the controller
// tunes.
inline constexpr qint64 MinBandKHz = 1;
inline constexpr qint64 MaxBandKHz = 60000;
std::optional<qint64> bandKHz(const QString &text);
// A stored band frequency as its row shows it, in the locale; bandKHz reads it back.
QString bandText(qint64 kHz);

// A band frequency as the store holds it, read alike by its button and its settings row: a
// whole number of kHz above 0, stored as one or as its digits in a text. None for a value
// edited by hand into something that is no frequency ("fourteen", 7.5, true, 0), which
// would otherwise send the antenna to 0 kHz or near it: it counts as missing.
std::optional<qint64> storedBandKHz(const QJsonValue &value);

// The radio's "RF_frequency=" value: exact on the decimal digits, because through a
// double 2.002 MHz would come out as 2001 kHz. Plain digits with one optional point.
std::optional<qint64> radioKHz(QByteArrayView text);

// The reported frequency as the panel shows it: three decimals and always a point, which
// is what operators read, whatever the desktop's locale says.
QString shownMHz(qint64 kHz);

// Whether a reply reporting `antennaKHz` retunes the antenna to the radio's `radioKHz`:
// both known (not 0), more than 10 kHz apart, and the radio's frequency one the frame can
// carry. A radio on a transverter band sits above that; following it would beep at every
// reply, so the antenna just stays where it is.
inline constexpr qint64 FollowToleranceKHz = 10;
bool followsRadio(qint64 antennaKHz, qint64 radioKHz);

} // namespace frequency
