#include "main_window/Protocol.h"

#include "platform/Numbers.h"

namespace protocol {

namespace {

constexpr char FrameEnd = '\r';

// Every command frame is 40 41, byte 3, the frequency field, 00, the direction byte, the
// command byte, 00, 0D. The frames differ in three parts only: this table.
struct CommandFrame
{
    const char *byte3;
    Mapping mapping;  // of the direction byte
    const char *command;
};

constexpr CommandFrame SetFrequency{"00", Mapping::Full, "31"};
constexpr CommandFrame SetDirection{"00", Mapping::Full, "00"};
constexpr CommandFrame AutoWhileTracking{"00", Mapping::Short, "55"};
constexpr CommandFrame AutoWhileNotTracking{"00", Mapping::Short, "52"};
constexpr CommandFrame Calibrate{"40", Mapping::Short, "56"};
constexpr CommandFrame Home{"40", Mapping::Short, "53"};

// Put together as hex text, because the frequency field is itself hex text (the last six
// digits of a 32-bit rendering), and decoded to bytes in one go.
QByteArray build(const CommandFrame &frame, qint64 frequencyKHz, const QString &direction)
{
    const QString hex = "4041" + QString::fromLatin1(frame.byte3) + frequencyField(frequencyKHz) + "00"
                        + directionByte(direction, frame.mapping) + frame.command + "000D";
    return QByteArray::fromHex(hex.toLatin1());
}

QString byteAt(const QString &hexReply, int byteNumber, int count = 1)
{
    return hexReply.mid((byteNumber - 1) * 2, count * 2);
}

qint64 hexValue(const QString &digits)
{
    return qint64(platform::Val(QStringLiteral("&h") + digits));
}

// Where the frame that starts at `start` ends (its 0D), or -1 while it is incomplete. Short
// of a reply's length, a 0D may be the reply's own data, so nothing ends there yet.
qsizetype frameEnd(const QByteArray &bytes, qsizetype start)
{
    const qsizetype replyEnd = start + ReplyBuffer::ReplySize - 1;
    if (replyEnd >= bytes.size())
        return -1;
    if (bytes.at(replyEnd) == FrameEnd)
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

QByteArray setFrequencyFrame(qint64 kHz, const QString &direction) { return build(SetFrequency, kHz, direction); }

QByteArray setDirectionFrame(qint64 frequencyKHz, const QString &direction)
{
    return build(SetDirection, frequencyKHz, direction);
}

std::optional<QByteArray> autoFrame(qint64 frequencyKHz, const QString &direction, qint64 trackFlag)
{
    if (trackFlag == 1)
        return build(AutoWhileTracking, frequencyKHz, direction);
    if (trackFlag == 0)
        return build(AutoWhileNotTracking, frequencyKHz, direction);
    return std::nullopt;
}

QByteArray calibrateFrame(qint64 frequencyKHz, const QString &direction) { return build(Calibrate, frequencyKHz, direction); }

QByteArray homeFrame(qint64 frequencyKHz, const QString &direction) { return build(Home, frequencyKHz, direction); }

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

bool isStatusReply(const QByteArray &frame)
{
    return frame.size() == ReplyBuffer::ReplySize && frame.endsWith(FrameEnd);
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
