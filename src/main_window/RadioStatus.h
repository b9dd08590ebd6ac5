#pragma once

#include <QByteArrayView>

#include <optional>

// The transceiver's status text, with no socket: what one read says about its frequency.
namespace radiostatus {

// The first "RF_frequency=" of the read (any letter case), in kHz: the MHz value after
// it, times 1000, truncated toward zero. None when the read has no key or no number
// after it. Each read stands alone; nothing carries over to the next.
std::optional<qint64> frequencyKHz(QByteArrayView read);

} // namespace radiostatus
