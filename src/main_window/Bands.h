#pragma once

#include <QtGlobal>

#include <array>
#include <optional>
#include <string_view>

#include "prefs/PrefKeys.h"

// The band buttons: the stored frequency each one sends, and the reported frequencies
// that light it. The keys and their defaults are the preferences' own.
namespace formMainWindow {

struct LitRange
{
    qint64 lowKHz;   // inclusive
    qint64 highKHz;  // inclusive
};

struct BandButton
{
    const char *name;
    QLatin1StringView key;
    std::optional<LitRange> lit;

    constexpr bool lights(qint64 kHz) const { return lit && kHz >= lit->lowKHz && kHz <= lit->highKHz; }
};

// In the preferences' band order, 80 m down to 6 m. 80 m and 60 m have no range: their
// buttons are never lit.
inline constexpr std::array<BandButton, PrefKeys::Bands.size()> BandButtons{{
    {"bb80", PrefKeys::Bands[0].key, std::nullopt},
    {"bb60", PrefKeys::Bands[1].key, std::nullopt},
    {"bb40", PrefKeys::Bands[2].key, LitRange{7000, 7350}},
    {"bb30", PrefKeys::Bands[3].key, LitRange{10100, 10150}},
    {"bb20", PrefKeys::Bands[4].key, LitRange{14000, 14350}},
    {"bb17", PrefKeys::Bands[5].key, LitRange{18000, 18150}},
    {"bb15", PrefKeys::Bands[6].key, LitRange{21000, 21350}},
    {"bb12", PrefKeys::Bands[7].key, LitRange{24800, 25000}},
    {"bb10", PrefKeys::Bands[8].key, LitRange{28000, 29700}},
    {"bb6", PrefKeys::Bands[9].key, LitRange{50000, 60000}},
}};

// A button's row, found while compiling: a name without one does not build.
consteval const BandButton &bandButton(std::string_view name)
{
    for (const BandButton &band : BandButtons) {
        if (name == band.name)
            return band;
    }
    throw "no band button of that name";
}

} // namespace formMainWindow
