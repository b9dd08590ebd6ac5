#pragma once

#include <QLatin1StringView>

#include <array>
#include <variant>

// Every preference key, written once.
namespace PrefKeys {

inline constexpr QLatin1StringView AntennaIP{"AntennaIP"};
inline constexpr QLatin1StringView AntennaPort{"AntennaPort"};
inline constexpr QLatin1StringView AntennaSerialPort{"AntennaSerialPort"};
inline constexpr QLatin1StringView AntennaSerialBaud{"AntennaSerialBaud"};
inline constexpr QLatin1StringView AntennaComType{"AntennaComType"};
inline constexpr QLatin1StringView Top{"Top"};
inline constexpr QLatin1StringView Left{"Left"};
inline constexpr QLatin1StringView Radio{"Radio"};

// What a start without a readable preferences file writes, in this order.
struct FirstRunValue
{
    QLatin1StringView key;
    std::variant<QLatin1StringView, qint64> value;  // a text or an integer
};

inline constexpr std::array<FirstRunValue, 7> FirstRun{{
    {AntennaIP, QLatin1StringView("")},
    {AntennaPort, QLatin1StringView("")},
    {AntennaSerialPort, QLatin1StringView("")},
    {AntennaSerialBaud, QLatin1StringView("")},
    {AntennaComType, qint64(0)},
    {Top, qint64(50)},
    {Left, qint64(1)},
}};

// The radio address that switches the radio link off, and Radio's default.
inline constexpr QLatin1StringView RadioOff{"0.0.0.0"};

struct Band
{
    QLatin1StringView key;
    QLatin1StringView label;  // as the band settings list shows it
    qint64 defaultKHz;
};

// In band-table order: the order of the band settings rows, reads and writes.
inline constexpr std::array<Band, 10> Bands{{
    {QLatin1StringView("Band80Frequency"), QLatin1StringView("80 m"), 3650},
    {QLatin1StringView("Band60Frequency"), QLatin1StringView("60 m"), 5125},
    {QLatin1StringView("Band40Frequency"), QLatin1StringView("40 m"), 7150},
    {QLatin1StringView("Band30Frequency"), QLatin1StringView("30 m"), 10125},
    {QLatin1StringView("Band20Frequency"), QLatin1StringView("20 m"), 14200},
    {QLatin1StringView("Band17Frequency"), QLatin1StringView("17 m"), 18125},
    {QLatin1StringView("Band15Frequency"), QLatin1StringView("15 m"), 21200},
    {QLatin1StringView("Band12Frequency"), QLatin1StringView("12 m"), 24915},
    {QLatin1StringView("Band10Frequency"), QLatin1StringView("10 m"), 28300},
    {QLatin1StringView("Band6Frequency"), QLatin1StringView("6 m"), 50300},
}};

} // namespace PrefKeys
