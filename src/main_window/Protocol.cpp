#include "main_window/Protocol.h"

namespace protocol {

bool fieldCarries(qint64 kHz) { return kHz >= 0 && kHz <= MaxFieldKHz; }
QString hex32(qint32) { return {}; }
QString frequencyField(qint64) { return {}; }
QString directionByte(const QString &, Mapping) { return {}; }
QByteArray setFrequencyFrame(qint64, const QString &) { return {}; }
QByteArray setDirectionFrame(qint64, const QString &) { return {}; }
std::optional<QByteArray> autoFrame(qint64, const QString &, qint64) { return {}; }
QByteArray calibrateFrame(qint64, const QString &) { return {}; }
QByteArray homeFrame(qint64, const QString &) { return {}; }
QByteArray statusPoll() { return QByteArray::fromHex("3F410D"); }
StatusReply decodeReply(const QString &) { return {}; }
void ReplyBuffer::append(const QByteArray &bytes) { m_bytes.append(bytes); }
QList<QByteArray> ReplyBuffer::takeFrames() { return {}; }

} // namespace protocol
