#pragma once

#include <QtGlobal>

// The colours the panel paints as the controller reports; those a control starts with
// are in its row of the layout table.
namespace colours {

// The bar on a bevel button: lit for the reported band, direction and tracking.
inline constexpr quint32 Lit = 0x00FF00;
inline constexpr quint32 Unlit = 0xEFEEEE;

// oTuning, from the motion byte of each reply.
inline constexpr quint32 Moving = 0xFF0000;
inline constexpr quint32 AtRest = 0x00FF00;

// AntennaStatus, at each status tick, from the age of the last bytes received.
inline constexpr quint32 LinkStale = 0xFF0000;
inline constexpr quint32 LinkFresh = 0x00FF00;

} // namespace colours
