#pragma once

#include <QString>

#include <optional>

namespace platform {

// The number parser: the leading number of a text ("  23.9 baud" gives 23.9), always
// with a point; "&h" introduces hexadecimal digits. A text that starts with no number
// gives 0. Callers that need an integer truncate the result.
double Val(const QString &text);

// Pattern formatting, rounded to the pattern's decimals: '0' a digit always shown, '#' a
// digit shown only when significant ("#.000" gives ".500" for 0.5, "0.000" gives
// "0.500"), '.' the current locale's decimal separator. No group separators.
QString Format(double value, const QString &pattern);

// Text to number as a person types it, in the current locale or with a point; the whole
// text must be the number and group separators are refused. None when it is not one.
// Reads back whatever Format wrote.
std::optional<double> toDouble(const QString &text);

} // namespace platform
