#include "platform/Numbers.h"

namespace platform {

double Val(const QString &) { return 0; }
QString Format(double, const QString &) { return {}; }
std::optional<double> toDouble(const QString &) { return std::nullopt; }

} // namespace platform
