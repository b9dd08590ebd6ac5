// Any bytes from the controller, in any chunks, with polls among them: framed by the
// receive buffer, decoded, and shown by the real window. The frames must be those that the
// framing rule, stated here over the pieces between carriage returns, makes of the bytes at
// hand at each assembly (bytes are lost only to the buffer's bounds, oldest first, and to
// the polls, which drop what makes no frame); every decode must match the reply layout
// read straight from the frame's bytes, and the window must show the last frame of a
// reply's length, never one of any other length.
//
// Input: byte 0 sets the largest chunk (1 to 256 bytes), byte 1 seeds the chunk sizes and
// the points where the assembly runs and the polls come. Byte 2: its low nibble n sets how
// rarely the assembly runs (after one chunk in 2^n, n = 0 to 15), its high nibble n how
// rarely a poll comes (after one chunk in 2^(n-1), n = 1 to 15; 0: never); a poll takes
// every whole frame, then drops the rest, as the window does before it writes one. Byte 3
// repeats the stream (0xF0 and up: 2 to 65536 times, up to 80 KiB and 2048 largest chunks,
// to reach the buffer's bounds), byte 4 sets the radio's frequency for the follow rule
// (0: none); the rest is the stream. Streams beyond 1 KiB go through the framing only:
// their frames are no different, and decoding thousands of them would slow the search.
#include <QApplication>
#include <QByteArray>
#include <QList>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>

#include "main_window/Protocol.h"
#include "main_window/formMainWindow.h"
#include "platform/Controls.h"
#include "platform/Messages.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"

namespace {

constexpr char FrameEnd = '\r';
constexpr qsizetype ReplySize = 11;
constexpr qsizetype MaxStream = 80 * 1024;
constexpr qsizetype MaxDecodedStream = 1024;

std::unique_ptr<QApplication> application;
std::unique_ptr<formMainWindow::Window> window;

[[noreturn]] void failed(const char *what)
{
    std::fprintf(stderr, "fuzz_reply: %s\n", what);
    std::abort();
}

void require(bool condition, const char *what)
{
    if (!condition)
        failed(what);
}

// The reply layout as the controller documents it, read from the bytes themselves.
struct Expected
{
    qint64 kHz = 0;
    bool moving = true;
    int directionCode = 0;
    qint64 trackFlag = 0;
};

Expected expectedFor(const QByteArray &frame)
{
    const auto byte = [&](qsizetype number) { return quint8(frame.at(number - 1)); };
    Expected e;
    quint32 tensOfHz = 0;
    for (qsizetype number = 4; number <= 6 && number <= frame.size(); ++number)
        tensOfHz = tensOfHz << 8 | byte(number);
    e.kHz = tensOfHz / 100;
    e.moving = frame.size() < 7 || byte(7) != 0;
    const quint8 status = frame.size() >= 8 ? byte(8) : 0;
    e.directionCode = (status & 0xE0) >> 5;
    e.trackFlag = (status & 0x04) >> 2;
    return e;
}

std::optional<QString> directionOf(int code)
{
    switch (code) {
    case 0: return QStringLiteral("Normal");
    case 2: return QStringLiteral("180");
    case 3: return QStringLiteral("34");
    case 4: return QStringLiteral("BID");
    default: return std::nullopt;
    }
}

// The framing rule, over the pieces that end at each carriage return: while fewer than a
// reply's length of bytes are held from a frame's start, pieces and tail alike, nothing is
// a frame yet; otherwise pieces that add up to exactly one reply's length are that reply,
// with its inner 0Ds, and else the first piece is a frame by itself. Takes the frames off
// `bytes`.
QList<QByteArray> framesByRule(QByteArray &bytes)
{
    QList<QByteArray> pieces;
    for (qsizetype start = 0, end; (end = bytes.indexOf(FrameEnd, start)) >= 0; start = end + 1)
        pieces.append(bytes.mid(start, end - start + 1));

    QList<QByteArray> frames;
    qsizetype framed = 0;
    for (qsizetype first = 0; first < pieces.size() && bytes.size() - framed >= ReplySize;) {
        QByteArray joined;
        qsizetype next = first;
        while (next < pieces.size() && joined.size() + pieces.at(next).size() <= ReplySize)
            joined += pieces.at(next++);
        if (joined.size() == ReplySize) {
            frames.append(joined);
            first = next;
        } else {
            frames.append(pieces.at(first++));
        }
        framed += frames.constLast().size();
    }
    bytes.remove(0, framed);
    return frames;
}

class Chooser
{
public:
    explicit Chooser(quint8 seed) : m_state(0x9E3779B9u ^ seed) {}
    quint32 next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

private:
    quint32 m_state;
};

void checkDecode(const QByteArray &frame)
{
    const Expected e = expectedFor(frame);
    const protocol::StatusReply reply = protocol::decodeReply(QString::fromLatin1(frame.toHex()));
    require(reply.frequencyKHz == e.kHz, "decoded frequency differs from bytes 4-6");
    require(reply.moving == e.moving, "decoded motion differs from byte 7");
    require(reply.direction == directionOf(e.directionCode), "decoded direction differs from byte 8");
    require(reply.trackFlag == e.trackFlag, "decoded tracking bit differs from byte 8");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    application = std::make_unique<QApplication>(*argc, *argv);
    platform::setMessageAnswerForTesting([](const QString &) {});
    platform::setBeepHookForTesting([] {});

    // No address and no file: the window opens no link and writes no preferences.
    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    prefs()[PrefKeys::Radio] = QString(PrefKeys::RadioOff);
    prefs()[PrefKeys::AntennaComType] = 0;
    prefs()[PrefKeys::AntennaIP] = QString();
    prefs()[PrefKeys::AntennaPort] = QString();
    window = std::make_unique<formMainWindow::Window>();
    window->AntennaStatusUpdated()->stop();
    std::atexit([] {
        window.reset();
        application.reset();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    const int maxChunk = data[0] + 1;
    Chooser choose(data[1]);
    const quint32 assemblyMask = (1u << (data[2] & 0x0F)) - 1;
    const int pollRarity = data[2] >> 4;
    const quint32 pollMask = pollRarity ? (1u << (pollRarity - 1)) - 1 : 0;
    const QByteArray once(reinterpret_cast<const char *>(data + 5), qsizetype(size - 5));
    QByteArray stream = once;
    if (data[3] >= 0xF0 && !once.isEmpty()) {
        // Small chunks make many appends; the bounds are reached with large ones.
        const qsizetype most = qMin<qsizetype>(MaxStream, maxChunk * 2048);
        const qsizetype times = qMin<qsizetype>(qsizetype(1) << (data[3] - 0xEF), most / once.size());
        stream = once.repeated(qMax<qsizetype>(times, 1));
    }
    const bool decoded = stream.size() <= MaxDecodedStream;
    // Below the bound on bytes without a carriage return, no bound ever drops a byte.
    const bool whole = stream.size() <= protocol::ReplyBuffer::MaxPending;

    // A fresh window state for each input, as after the window's opening.
    window->Antennabuffer.clear();
    window->Frequency = 0;
    window->Direction.clear();
    window->NewDir.clear();
    window->TrackFlag = -1;
    window->RadioFreq = data[4] ? 14180 + data[4] % 41 : 0;

    protocol::ReplyBuffer buffer;
    const QByteArray &held = buffer.pending();
    QByteArray unframed;  // what the rule has yet to frame
    QList<QByteArray> frames;
    QByteArray accounted;          // frames and the bytes polls dropped, in stream order
    QList<qsizetype> replyStarts;  // where each frame of a reply's length starts in it
    QList<qsizetype> clearedAt;    // stream offsets where a poll dropped what was held
    QString direction;
    std::optional<QByteArray> lastReply;

    const auto assemble = [&] {
        const QList<QByteArray> taken = buffer.takeFrames();
        require(held.size() < ReplySize || !held.contains(FrameEnd), "a complete frame stayed in the buffer");
        const QList<QByteArray> byRule = framesByRule(unframed);
        if (whole) {
            require(taken == byRule, "the frames are not those the rule makes of the pieces");
            require(held == unframed, "the buffer holds other bytes than the rule leaves");
        }
        if (decoded) {
            const qint64 takenBefore = window->framesTaken();
            window->myProcessingMethodAntenna();
            require(window->framesTaken() - takenBefore == taken.size(), "the window took another number of frames");
            require(window->Antennabuffer.pending() == held, "the window's buffer differs from the framing's");
        }

        for (const QByteArray &frame : taken) {
            require(frame.endsWith(FrameEnd) && (frame.count(FrameEnd) == 1 || frame.size() == ReplySize),
                    "a frame that is no reply's length holds a carriage return before its end");
            frames.append(frame);
            if (frame.size() == ReplySize)
                replyStarts.append(accounted.size());
            accounted.append(frame);
            if (!decoded)
                continue;
            checkDecode(frame);
            if (frame.size() != ReplySize)
                continue;
            lastReply = frame;
            if (const auto known = directionOf(expectedFor(frame).directionCode))
                direction = *known;
        }
        if (!decoded)
            return;
        if (!lastReply) {
            require(window->Frequency == 0 && window->TrackFlag == -1 && window->Direction.isEmpty(),
                    "a frame that is no reply's length was shown");
            return;
        }

        const Expected last = expectedFor(*lastReply);
        require(window->Frequency == last.kHz, "window frequency is not the last reply's");
        require(window->TrackFlag == last.trackFlag, "window tracking flag is not the last reply's");
        require(window->Direction == direction, "window direction is not the last known one");
        // Nobody asked for a direction: the request follows the report.
        require(window->NewDir == direction, "the requested direction does not follow the reported one");
        require(window->oTuning()->fillColor() == platform::rgb(last.moving ? 0xFF0000 : 0x00FF00),
                "motion lamp does not follow byte 7");
        static const QRegularExpression shown(QStringLiteral("^[0-9]*\\.[0-9]{3}$"));
        const QString text = window->FreqLabel()->text();
        require(shown.match(text).hasMatch(), "frequency is not shown as MHz with a point and three decimals");
        require(qRound64(text.toDouble() * 1000) == last.kHz, "frequency shown is not the reply's");
    };

    for (qsizetype at = 0; at < stream.size();) {
        const qsizetype length = qMin<qsizetype>(1 + choose.next() % maxChunk, stream.size() - at);
        const QByteArray chunk = stream.mid(at, length);
        at += length;
        buffer.append(chunk);
        unframed.append(chunk);
        if (decoded)
            window->Antennabuffer.append(chunk);

        const qsizetype pending = held.size() - (held.lastIndexOf(FrameEnd) + 1);
        require(pending <= protocol::ReplyBuffer::MaxPending, "bytes without a carriage return grew past the bound");
        require(held.size() <= protocol::ReplyBuffer::MaxHeld, "the buffer grew past its bound");
        // The assembly runs after a quiet moment, which may come after any chunk.
        if ((choose.next() & assemblyMask) == 0)
            assemble();
        if (pollRarity && (choose.next() & pollMask) == 0) {
            assemble();
            accounted.append(held);
            clearedAt.append(at);
            buffer.clear();
            unframed.clear();
            if (decoded)
                window->Antennabuffer.clear();
        }
    }
    assemble();

    // Frames come out in stream order, and the bounds and the polls drop only bytes, never
    // add any: each frame is found in the stream after the one before it.
    qsizetype next = 0;
    for (const QByteArray &frame : frames) {
        const qsizetype at = stream.indexOf(frame, next);
        require(at >= 0, "a frame is not a run of the stream's bytes, in order");
        next = at + frame.size();
    }
    if (!whole)
        return 0;
    require(accounted + held == stream, "a short stream lost bytes other than those the polls dropped");

    // Where a cut at each carriage return gave a whole reply, the rule still does, unless a
    // poll came while it arrived.
    for (qsizetype start = 0, end; (end = stream.indexOf(FrameEnd, start)) >= 0; start = end + 1) {
        const auto firstPollAfterStart = std::upper_bound(clearedAt.cbegin(), clearedAt.cend(), start);
        const bool polledWithin = firstPollAfterStart != clearedAt.cend() && *firstPollAfterStart <= end;
        if (end - start + 1 == ReplySize && !polledWithin)
            require(replyStarts.contains(start), "a reply without an inner carriage return was not framed whole");
    }
    return 0;
}
