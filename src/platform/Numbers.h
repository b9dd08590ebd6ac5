#pragma once

#include <QString>

#include <optional>

namespace platform {

// The number parser: the leading number of a text, "&h" for hexadecimal; a text that
// starts with no number gives 0.
double Val(const QString &text);

// Pattern formatting: '0' a digit always shown, '#' a digit shown when significant,
// '.' the locale's decimal separator.
QString Format(double value, const QString &pattern);

// Text to number as a person types it, in the user's locale or with a point; the whole
// text must be the number. None when it is not one.
std::optional<double> toDouble(const QString &text);

} // namespace platform
