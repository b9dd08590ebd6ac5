#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The antenna controller's byte protocol, with no socket or widget: command frames,
// the status poll, reply decoding and reply framing.
namespace protocol {

// Full mapping: set-frequency and set-direction frames. Short: Auto, Calibrate, Home.
enum class Mapping { Full, Short };

// The highest frequency the 24-bit field (10-Hz units) carries exactly.
inline constexpr qint64 MaxFieldKHz = 167772;
bool fieldCarries(qint64 kHz);

// Eight upper-case hex digits, two's complement for a negative value.
QString hex32(qint32 value);
// Six hex digits: kHz x 100 (10-Hz units), the low 24 bits of it.
QString frequencyField(qint64 kHz);
QString directionByte(const QString &direction, Mapping mapping);

QByteArray setFrequencyFrame(qint64 kHz, const QString &direction);
QByteArray setDirectionFrame(qint64 frequencyKHz, const QString &direction);
// No frame before the first reply has told the tracking state (trackFlag not 0 or 1).
std::optional<QByteArray> autoFrame(qint64 frequencyKHz, const QString &direction, qint64 trackFlag);
QByteArray calibrateFrame(qint64 frequencyKHz, const QString &direction);
QByteArray homeFrame(qint64 frequencyKHz, const QString &direction);
QByteArray statusPoll();

struct StatusReply
{
    qint64 frequencyKHz = 0;
    bool moving = false;
    std::optional<QString> direction;  // none for an unknown direction code
    qint64 trackFlag = 0;
};

// One reply as hex text, closing 0D included. Missing bytes read empty.
StatusReply decodeReply(const QString &hexReply);

// Whether a frame has a status reply's shape: 11 bytes, the last of them 0D. Any other
// frame is noise (a stray 0D, bytes stuck to the front of a reply) and is not decoded:
// guessing where a reply starts in it would misread every field, and the frame built from
// a misread reply would move the antenna. Dropping costs one poll.
bool isStatusReply(const QByteArray &frame);

// Receive framing: bytes in, complete frames out. A status reply is 11 bytes ending in 0D,
// and its data bytes can hold 0D as well (7243 kHz is 0B 0D 4C), so nothing is cut while
// fewer than 11 bytes are held: the front of a reply waits for the rest until the next
// poll. From 11 bytes on, a frame is the 11 bytes from its start when the 11th is 0D, and
// otherwise everything up to its first 0D, to be dropped as noise (isStatusReply). Bytes
// that make no frame by the next poll answer none: the link clears them as it polls, so
// they never become the front of the reply to that poll. Bounded: at most MaxPending bytes
// after the last 0D and MaxHeld bytes in all, oldest dropped (whole frames where frames
// are dropped).
class ReplyBuffer
{
public:
    static constexpr qsizetype ReplySize = 11;
    // A reply is 11 bytes: a run this long without a 0D is noise, whatever follows it.
    static constexpr qsizetype MaxPending = 1024;
    // Every run of the assembly decodes and draws all the replies held, so this bounds its
    // work to MaxHeldReplies. A controller answers one poll every 1.5 s, and even one that
    // also pushes its status and answers every command sends a few dozen between two polls.
    // A backlog past that is a flood, and decoding all of it would keep the panel from
    // reading the line until it fell ever further behind; its oldest replies go instead.
    static constexpr qsizetype MaxHeld = 4096;
    static constexpr qsizetype MaxHeldReplies = MaxHeld / ReplySize;
    // Noise with no 0D never pushes out a reply held before it; noise cut at a 0D is frames,
    // and a flood of those pushes out the oldest frames, replies among them.
    static_assert(MaxHeld >= MaxPending + ReplySize);

    void append(const QByteArray &bytes);
    // Every complete frame held, oldest first, 0D included; bytes after the last 0D stay.
    QList<QByteArray> takeFrames();
    // What is held, oldest first: bytes not yet taken as frames.
    const QByteArray &pending() const { return m_bytes; }
    // Drops what is held: bytes that belong to no reply still to come.
    void clear() { m_bytes.clear(); }

private:
    QByteArray m_bytes;
};

} // namespace protocol
