#include "main_window/Protocol.h"

#include "platform/Numbers.h"

namespace protocol {

namespace {

constexpr char FrameEnd = '\r';

// Frames are put together as hex text and decoded in one go, as the controller's
// documentation writes them.
QByteArray frame(const QString &hexText)
{
    return QByteArray::fromHex(hexText.toLatin1());
}

QString byteAt(const QString &hexReply, int byteNumber, int count = 1)
{
    return hexReply.mid((byteNumber - 1) * 2, count * 2);
}

qint64 hexValue(const QString &digits)
{
    return qint64(platform::Val(QStringLiteral("&h") + digits));
}

// Where the frame that starts at `start` ends (its 0D), or -1 while it is incomplete.
qsizetype frameEnd(const QByteArray &bytes, qsizetype start)
{
    const qsizetype replyEnd = start + ReplyBuffer::ReplySize - 1;
    if (replyEnd < bytes.size() && bytes.at(replyEnd) == FrameEnd)
        return replyEnd;
    return bytes.indexOf(FrameEnd, start);
}

} // namespace

bool fieldCarries(qint64 kHz) { return kHz >= 0 && kHz <= MaxFieldKHz; }

QString hex32(qint32 value)
{
    // Two's complement for a negative value, as the 32-bit rendering writes it.
    return QString::number(quint32(value), 16).toUpper().rightJustified(8, u'0');
}

QString frequencyField(qint64 kHz)
{
    // Unsigned, so that no value can overflow; the low 32 bits are the same either way.
    const quint64 tensOfHz = quint64(kHz) * 100u;
    return hex32(qint32(quint32(tensOfHz))).right(6);
}

QString directionByte(const QString &direction, Mapping mapping)
{
    if (direction == QLatin1StringView("BID"))
        return QStringLiteral("80");
    if (direction == QLatin1StringView("180"))
        return QStringLiteral("40");
    if (direction == QLatin1StringView("34"))
        return mapping == Mapping::Full ? QStringLiteral("20") : QStringLiteral("00");
    return QStringLiteral("00");
}

QByteArray setFrequencyFrame(qint64 kHz, const QString &direction)
{
    return frame("404100" + frequencyField(kHz) + "00" + directionByte(direction, Mapping::Full)
                 + "31000D");
}

QByteArray setDirectionFrame(qint64 frequencyKHz, const QString &direction)
{
    return frame("404100" + frequencyField(frequencyKHz) + "00"
                 + directionByte(direction, Mapping::Full) + "00000D");
}

std::optional<QByteArray> autoFrame(qint64 frequencyKHz, const QString &direction, qint64 trackFlag)
{
    QString command;
    if (trackFlag == 1)
        command = QStringLiteral("55");
    else if (trackFlag == 0)
        command = QStringLiteral("52");
    else
        return std::nullopt;
    return frame("404100" + frequencyField(frequencyKHz) + "00"
                 + directionByte(direction, Mapping::Short) + command + "000D");
}

QByteArray calibrateFrame(qint64 frequencyKHz, const QString &direction)
{
    return frame("404140" + frequencyField(frequencyKHz) + "00"
                 + directionByte(direction, Mapping::Short) + "56000d");
}

QByteArray homeFrame(qint64 frequencyKHz, const QString &direction)
{
    return frame("404140" + frequencyField(frequencyKHz) + "00"
                 + directionByte(direction, Mapping::Short) + "53000d");
}

QByteArray statusPoll() { return QByteArray::fromHex("3F410D"); }

StatusReply decodeReply(const QString &hexReply)
{
    StatusReply reply;
    reply.frequencyKHz = qint64(double(hexValue(byteAt(hexReply, 4, 3))) / 100);
    reply.moving = byteAt(hexReply, 7) != QLatin1StringView("00");

    const qint64 status = hexValue(byteAt(hexReply, 8));
    switch ((status & 0xE0) >> 5) {
    case 0: reply.direction = QStringLiteral("Normal"); break;
    case 2: reply.direction = QStringLiteral("180"); break;
    case 3: reply.direction = QStringLiteral("34"); break;
    case 4: reply.direction = QStringLiteral("BID"); break;
    default: break;
    }
    reply.trackFlag = (status & 0x04) >> 2;
    return reply;
}

void ReplyBuffer::append(const QByteArray &bytes)
{
    m_bytes.append(bytes);

    // Bytes that never meet a carriage return are noise: keep only the newest of them.
    const qsizetype tailStart = m_bytes.lastIndexOf(FrameEnd) + 1;
    const qsizetype tail = m_bytes.size() - tailStart;
    if (tail > MaxPending)
        m_bytes.remove(tailStart, tail - MaxPending);

    // A peer that never pauses for the assembly delay could pile up whole frames too;
    // the oldest go first, always whole, so no frame is ever decoded from a cut.
    qsizetype cut = 0;
    for (qsizetype end; m_bytes.size() - cut > MaxHeld && (end = frameEnd(m_bytes, cut)) >= 0;)
        cut = end + 1;
    m_bytes.remove(0, cut);
}

QList<QByteArray> ReplyBuffer::takeFrames()
{
    QList<QByteArray> frames;
    qsizetype start = 0;
    for (qsizetype end; (end = frameEnd(m_bytes, start)) >= 0; start = end + 1)
        frames.append(m_bytes.mid(start, end - start + 1));
    if (start > 0)
        m_bytes.remove(0, start);
    return frames;
}

} // namespace protocol
