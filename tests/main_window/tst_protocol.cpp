/*
 * Checks the controller protocol helpers and ReplyBuffer. The helpers build command frames from a
 * frequency in kHz and a direction name, map directions to a status byte, and encode frequencies
 * as a 3-byte field in 10-Hz units. decodeReply turns the hex text of a status reply into
 * frequency, motion, direction and tracking. ReplyBuffer takes raw link bytes through append,
 * hands back whole frames from takeFrames, and keeps the rest in pending. Its tests cover 0D bytes
 * inside 11-byte replies, input cut at any point, and its bounds on unframed and held data.
 */
#include <QTest>

#include <iterator>

#include "main_window/Protocol.h"

using namespace protocol;

class tst_Protocol : public QObject
{
    Q_OBJECT

private slots:
    void commandFrames_data();
    void commandFrames();
    void autoFrameBeforeFirstReply();
    void directionByte_data();
    void directionByte();
    void frequencyField_data();
    void frequencyField();
    void fieldRange_data();
    void fieldRange();
    void hex32_data();
    void hex32();
    void statusPoll();
    void decodeReply_data();
    void decodeReply();
    void framing_data();
    void framing();
    void replyWithCarriageReturnsInside_data();
    void replyWithCarriageReturnsInside();
    void everyFrequencyComesOutWhole();
    void framingAcrossChunks();
    void noiseWithoutCarriageReturnIsBounded();
    void boundKeepsCompleteFrames();
    void heldFramesAreBoundedWhole();
    void floodKeepsItsNewestReplies();
};

void tst_Protocol::commandFrames_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QByteArray>("expected");

    // Every expected frame is 11 bytes: 40 41, a 00 or 40, the 3-byte frequency, 00, the direction
    // byte, a command byte (31 here), 00 and a closing 0D. 14200 kHz × 100 = 1420000 = 0x15AAE0.
    QTest::newRow("set frequency 14200, Normal")
        << setFrequencyFrame(14200, "Normal") << QByteArray::fromHex("404100 15AAE0 00 00 31 00 0D");
    QTest::newRow("set frequency 7150, BID")
        << setFrequencyFrame(7150, "BID") << QByteArray::fromHex("404100 0AE8F8 00 80 31 00 0D");
    QTest::newRow("set frequency while 34")
        << setFrequencyFrame(14200, "34") << QByteArray::fromHex("404100 15AAE0 00 20 31 00 0D");
    // An empty direction, as before any reply has told one, encodes as 00, the same as Normal.
    QTest::newRow("set frequency before first reply")
        << setFrequencyFrame(14200, "") << QByteArray::fromHex("404100 15AAE0 00 00 31 00 0D");
    QTest::newRow("set direction 180 at 14200")
        << setDirectionFrame(14200, "180") << QByteArray::fromHex("404100 15AAE0 00 40 00 00 0D");
    QTest::newRow("set direction before first reply")
        << setDirectionFrame(0, "BID") << QByteArray::fromHex("404100 000000 00 80 00 00 0D");
    QTest::newRow("set direction 34, full mapping")
        << setDirectionFrame(14200, "34") << QByteArray::fromHex("404100 15AAE0 00 20 00 00 0D");
    QTest::newRow("auto, tracking on, BID")
        << *autoFrame(14200, "BID", 1) << QByteArray::fromHex("404100 15AAE0 00 80 55 00 0D");
    QTest::newRow("auto, tracking off, BID")
        << *autoFrame(14200, "BID", 0) << QByteArray::fromHex("404100 15AAE0 00 80 52 00 0D");
    // Auto, calibrate and home use the short mapping, so 34 gives 00 there. Set frequency and set
    // direction use the full mapping and give 20.
    QTest::newRow("auto while 34, short mapping")
        << *autoFrame(14200, "34", 1) << QByteArray::fromHex("404100 15AAE0 00 00 55 00 0D");
    QTest::newRow("calibrate, 180")
        << calibrateFrame(14200, "180") << QByteArray::fromHex("404140 15AAE0 00 40 56 00 0D");
    QTest::newRow("calibrate while 34, short mapping")
        << calibrateFrame(14200, "34") << QByteArray::fromHex("404140 15AAE0 00 00 56 00 0D");
    QTest::newRow("home, Normal, 7150")
        << homeFrame(7150, "Normal") << QByteArray::fromHex("404140 0AE8F8 00 00 53 00 0D");
    QTest::newRow("home while 34, short mapping")
        << homeFrame(7150, "34") << QByteArray::fromHex("404140 0AE8F8 00 00 53 00 0D");
}

void tst_Protocol::commandFrames()
{
    QFETCH(QByteArray, frame);
    QFETCH(QByteArray, expected);
    // The comparison is on spaced hex text so that a failure prints readable bytes.
    QCOMPARE(frame.toHex(' '), expected.toHex(' '));
}

void tst_Protocol::autoFrameBeforeFirstReply()
{
    // Neither 55 nor 52 is right while the tracking state is unknown.
    QCOMPARE(autoFrame(14200, "BID", -1), std::nullopt);
}

void tst_Protocol::directionByte_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("full");
    QTest::addColumn<QString>("shortMapping");

    QTest::newRow("BID") << "BID" << "80" << "80";
    QTest::newRow("180") << "180" << "40" << "40";
    // Only 34 differs between the mappings. Names are matched exactly, so lower-case "bid" falls
    // to 00.
    QTest::newRow("34") << "34" << "20" << "00";
    QTest::newRow("Normal") << "Normal" << "00" << "00";
    QTest::newRow("empty") << "" << "00" << "00";
    QTest::newRow("unknown") << "bid" << "00" << "00";
}

void tst_Protocol::directionByte()
{
    QFETCH(QString, direction);
    QFETCH(QString, full);
    QFETCH(QString, shortMapping);
    QCOMPARE(protocol::directionByte(direction, Mapping::Full), full);
    QCOMPARE(protocol::directionByte(direction, Mapping::Short), shortMapping);
}

void tst_Protocol::frequencyField_data()
{
    QTest::addColumn<qint64>("kHz");
    QTest::addColumn<QByteArray>("field");

    // 50300 kHz × 100 = 5030000 = 0x4CC070, and 167772 × 100 = 16777200 = 0xFFFFF0, the largest
    // multiple of 100 that fits in 24 bits.
    QTest::newRow("14200") << qint64(14200) << QByteArray::fromHex("15AAE0");
    QTest::newRow("50300") << qint64(50300) << QByteArray::fromHex("4CC070");
    QTest::newRow("0") << qint64(0) << QByteArray::fromHex("000000");
    QTest::newRow("167772, the top") << qint64(167772) << QByteArray::fromHex("FFFFF0");
}

void tst_Protocol::frequencyField()
{
    QFETCH(qint64, kHz);
    QFETCH(QByteArray, field);
    // frequencyField returns hex text; converting it back to bytes makes the check independent of
    // the letter case of its digits.
    QCOMPARE(QByteArray::fromHex(protocol::frequencyField(kHz).toLatin1()).toHex(), field.toHex());
}

void tst_Protocol::fieldRange_data()
{
    QTest::addColumn<qint64>("kHz");
    QTest::addColumn<bool>("carried");

    QTest::newRow("negative") << qint64(-50) << false;
    QTest::newRow("0") << qint64(0) << true;
    QTest::newRow("167772") << qint64(167772) << true;
    // 167773 × 100 = 16777300 exceeds 0xFFFFFF, so it would not survive the 3-byte field.
    QTest::newRow("167773 would wrap") << qint64(167773) << false;
    QTest::newRow("far above") << qint64(1000000) << false;
    // fieldCarries must refuse this value even though multiplying it by 100 does not fit in
    // qint64.
    QTest::newRow("64-bit overflow of x100") << std::numeric_limits<qint64>::max() << false;
}

void tst_Protocol::fieldRange()
{
    QFETCH(qint64, kHz);
    QFETCH(bool, carried);
    QCOMPARE(fieldCarries(kHz), carried);
}

void tst_Protocol::hex32_data()
{
    QTest::addColumn<qint32>("value");
    QTest::addColumn<QString>("expected");

    QTest::newRow("zero") << 0 << "00000000";
    QTest::newRow("padded") << 1420000 << "0015AAE0";
    QTest::newRow("all digits") << qint32(0x7FFFFFFF) << "7FFFFFFF";
    // A negative input prints as its 32-bit two's complement bit pattern.
    QTest::newRow("negative, two's complement") << -1 << "FFFFFFFF";
}

void tst_Protocol::hex32()
{
    QFETCH(qint32, value);
    QFETCH(QString, expected);
    // toUpper is applied, so the test accepts either letter case from hex32.
    QCOMPARE(protocol::hex32(value).toUpper(), expected);
}

void tst_Protocol::statusPoll()
{
    // The poll is the three bytes 3F 41 0D; replies in the decode rows begin with the same 3F 41.
    QCOMPARE(protocol::statusPoll(), QByteArray::fromHex("3F410D"));
}

void tst_Protocol::decodeReply_data()
{
    QTest::addColumn<QString>("hex");
    QTest::addColumn<qint64>("kHz");
    QTest::addColumn<bool>("moving");
    QTest::addColumn<QString>("direction");  // "?" for an unknown code
    QTest::addColumn<qint64>("trackFlag");

    // Bytes 1-3 and 9 onwards are not read; they carry a poll echo and the frame end here.
    QTest::newRow("14200, at rest, BID, tracking") << "3f4100 15aae0 00 84 00 00 0d" << qint64(14200) << false << "BID" << qint64(1);
    QTest::newRow("upper-case hex") << "3F4100 15AAE0 00 84 00 00 0D" << qint64(14200) << false << "BID" << qint64(1);
    QTest::newRow("moving") << "3f4100 15aae0 01 84 00 00 0d" << qint64(14200) << true << "BID" << qint64(1);
    // Byte 8 holds a direction code in its top three bits and the tracking flag in bit 2. For
    // example, 0x84 = 100 00100 gives code 4 (BID) with tracking, 0x60 gives code 3 (34) without
    // it, 0x44 gives code 2 (180) with it, and 0x00 gives Normal.
    QTest::newRow("34") << "3f4100 15aae0 00 60 00 00 0d" << qint64(14200) << false << "34" << qint64(0);
    QTest::newRow("180, tracking") << "3f4100 15aae0 00 44 00 00 0d" << qint64(14200) << false << "180" << qint64(1);
    QTest::newRow("Normal") << "3f4100 15aae0 00 00 00 00 0d" << qint64(14200) << false << "Normal" << qint64(0);
    QTest::newRow("code 1 unknown") << "3f4100 15aae0 00 20 00 00 0d" << qint64(14200) << false << "?" << qint64(0);
    QTest::newRow("code 5 unknown, tracking") << "3f4100 15aae0 00 a4 00 00 0d" << qint64(14200) << false << "?" << qint64(1);
    QTest::newRow("code 6 unknown") << "3f4100 15aae0 00 c0 00 00 0d" << qint64(14200) << false << "?" << qint64(0);
    QTest::newRow("code 7 unknown") << "3f4100 15aae0 00 e0 00 00 0d" << qint64(14200) << false << "?" << qint64(0);
    // 0x9B = 1001 1011: the top bits give code 4 (BID), bit 2 is clear, and the other set bits
    // change nothing.
    QTest::newRow("other bits ignored") << "3f4100 15aae0 00 9b 00 00 0d" << qint64(14200) << false << "BID" << qint64(0);
    // 0x15AAE7 = 1420007 tens of Hz; integer division by 100 gives 14200, dropping the leftover 70
    // Hz.
    QTest::newRow("below 1 kHz dropped") << "3f4100 15aae7 00 00 00 00 0d" << qint64(14200) << false << "Normal" << qint64(0);
    QTest::newRow("the top") << "3f4100 ffffff 00 00 00 00 0d" << qint64(167772) << false << "Normal" << qint64(0);
    QTest::newRow("zero") << "3f4100 000000 00 00 00 00 0d" << qint64(0) << false << "Normal" << qint64(0);
    // Short replies: missing bytes read empty, byte 7 then counts as moving.
    QTest::newRow("no byte 8") << "3f4100 15aae0 00" << qint64(14200) << false << "Normal" << qint64(0);
    QTest::newRow("no byte 7") << "3f4100 15aae0" << qint64(14200) << true << "Normal" << qint64(0);
    // Only the bytes present are read as the field: 0x15AA = 5546 → 55 kHz.
    QTest::newRow("part of the frequency") << "3f4100 15aa" << qint64(55) << true << "Normal" << qint64(0);
    QTest::newRow("a lone carriage return") << "0d" << qint64(0) << true << "Normal" << qint64(0);
    // The stray byte shifts every field one place, so 00 15 AA is read as the frequency (55 kHz)
    // and E0 as motion (moving).
    QTest::newRow("stray byte in front") << "7e 3f4100 15aae0 00 84 0d" << qint64(55) << true << "Normal" << qint64(0);
}

void tst_Protocol::decodeReply()
{
    QFETCH(QString, hex);
    QFETCH(qint64, kHz);
    QFETCH(bool, moving);
    QFETCH(QString, direction);
    QFETCH(qint64, trackFlag);

    // decodeReply expects unspaced hex, so the readable spaces in the rows are stripped first.
    const StatusReply reply = protocol::decodeReply(hex.remove(u' '));
    QCOMPARE(reply.frequencyKHz, kHz);
    QCOMPARE(reply.moving, moving);
    QCOMPARE(reply.direction.value_or(QStringLiteral("?")), direction);
    QCOMPARE(reply.trackFlag, trackFlag);
}

void tst_Protocol::framing_data()
{
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<QByteArray>("left");

    QTest::newRow("nothing") << QByteArray() << QList<QByteArray>{} << QByteArray();
    QTest::newRow("no carriage return")
        << QByteArray::fromHex("15AAE000") << QList<QByteArray>{} << QByteArray::fromHex("15AAE000");

    // Fewer than 11 bytes: any 0D among them may be a reply's data, so all of them wait.
    QTest::newRow("a lone 0D waits") << QByteArray::fromHex("0D") << QList<QByteArray>{} << QByteArray::fromHex("0D");
    QTest::newRow("0D 0D waits") << QByteArray::fromHex("0D 0D") << QList<QByteArray>{} << QByteArray::fromHex("0D0D");
    QTest::newRow("front of a reply cut at its inner 0D waits")
        << QByteArray::fromHex("404100 0B0D") << QList<QByteArray>{} << QByteArray::fromHex("4041000B0D");
    QTest::newRow("two short pieces ending in 0D wait")
        << QByteArray::fromHex("15AA0D 01020D") << QList<QByteArray>{} << QByteArray::fromHex("15AA0D01020D");
    QTest::newRow("ten bytes ending in 0D wait")
        << QByteArray::fromHex("404100 0B0D4C 00 84 00 0D") << QList<QByteArray>{}
        << QByteArray::fromHex("4041000B0D4C0084000D");

    // From 11 bytes on: the 11 when the 11th is 0D, else up to the first 0D.
    QTest::newRow("eleven bytes, the 11th no 0D: cut at the first 0D")
        << QByteArray::fromHex("404100 0B0D4C 00 84 00 00 7E")
        << QList<QByteArray>{QByteArray::fromHex("4041000B0D")} << QByteArray::fromHex("4C00840000 7E");
    // 11-byte replies whose data bytes hold 0D: 0B 0D 4C is 7243 kHz.
    QTest::newRow("reply with 0D in its frequency")
        << QByteArray::fromHex("404100 0B0D4C 00 84 00 00 0D")
        << QList<QByteArray>{QByteArray::fromHex("4041000B0D4C008400000D")} << QByteArray();
    QTest::newRow("bytes after a reply stay")
        << QByteArray::fromHex("404100 15AAE0 00 84 00 00 0D 0102")
        << QList<QByteArray>{QByteArray::fromHex("40410015AAE0008400000D")} << QByteArray::fromHex("0102");
    // Bytes 1–11 here end in 00, not 0D, so the cut goes to the first 0D. That is the twelfth
    // byte, and the whole run becomes one frame.
    QTest::newRow("noise byte in front of a reply: one 12-byte frame")
        << QByteArray::fromHex("7E 404100 15AAE0 00 84 00 00 0D")
        << QList<QByteArray>{QByteArray::fromHex("7E40410015AAE0008400000D")} << QByteArray();
    // The first 11 bytes end in 00, so the cut is at the leading 0D. The remaining 11 bytes end in
    // 0D and form the reply.
    QTest::newRow("a lone 0D, then a reply")
        << QByteArray::fromHex("0D 404100 15AAE0 00 84 00 00 0D")
        << QList<QByteArray>{QByteArray::fromHex("0D"), QByteArray::fromHex("40410015AAE0008400000D")}
        << QByteArray();
    QTest::newRow("noise ending in 0D, then a reply")
        << QByteArray::fromHex("15AA0D 404100 15AAE0 00 84 00 00 0D")
        << QList<QByteArray>{QByteArray::fromHex("15AA0D"), QByteArray::fromHex("40410015AAE0008400000D")}
        << QByteArray();
    QTest::newRow("stray piece before a reply split at byte 5")
        << QByteArray::fromHex("7E0D 404100 0B0D4C 00 84 00 00 0D")
        << QList<QByteArray>{QByteArray::fromHex("7E0D"), QByteArray::fromHex("4041000B0D4C008400000D")}
        << QByteArray();
    QTest::newRow("stray piece before a reply split at byte 7")
        << QByteArray::fromHex("7E0D 404100 15AAE0 0D 84 00 00 0D")
        << QList<QByteArray>{QByteArray::fromHex("7E0D"), QByteArray::fromHex("40410015AAE00D8400000D")}
        << QByteArray();
    QTest::newRow("two split replies back to back")
        << QByteArray::fromHex("404100 0B0D4C 00 84 00 00 0D 404100 15AAE0 00 0D 00 00 0D")
        << QList<QByteArray>{QByteArray::fromHex("4041000B0D4C008400000D"),
                             QByteArray::fromHex("40410015AAE0000D00000D")}
        << QByteArray();
    // The second reply's start is six bytes and fewer than 11, so it waits despite the 0D inside
    // it.
    QTest::newRow("split reply, then the start of the next")
        << QByteArray::fromHex("404100 0B0D4C 00 84 00 00 0D 4041000B0D 4C")
        << QList<QByteArray>{QByteArray::fromHex("4041000B0D4C008400000D")} << QByteArray::fromHex("4041000B0D4C");
}

void tst_Protocol::framing()
{
    QFETCH(QByteArray, received);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(QByteArray, left);

    ReplyBuffer buffer;
    buffer.append(received);
    QCOMPARE(buffer.takeFrames(), frames);
    QCOMPARE(buffer.pending(), left);
    // A second take with nothing new appended returns no frames and leaves pending as it was.
    QCOMPARE(buffer.takeFrames(), QList<QByteArray>{});
    QCOMPARE(buffer.pending(), left);
}

namespace {

// A status reply as the controller sends it: bytes 1-3 and 9-10 are not read.
QByteArray controllerReply(quint32 tensOfHz, quint8 motion, quint8 status)
{
    // The frequency is written big-endian into bytes 4–6; each char() keeps only the low 8 bits of
    // its shifted value.
    const char bytes[] = {0x40, 0x41, 0x00, char(tensOfHz >> 16), char(tensOfHz >> 8), char(tensOfHz),
                          char(motion), char(status), 0x00, 0x00, 0x0D};
    return QByteArray(bytes, sizeof bytes);
}

} // namespace

void tst_Protocol::replyWithCarriageReturnsInside_data()
{
    QTest::addColumn<QByteArray>("reply");
    QTest::addColumn<qint64>("kHz");
    QTest::addColumn<bool>("moving");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<qint64>("trackFlag");

    QTest::newRow("0D at byte 3") << QByteArray::fromHex("40410D 15AAE0 00 84 00 00 0D") << qint64(14200) << false << "BID" << qint64(1);
    // 0x0D0020 = 852000 tens of Hz = 8520 kHz, so the 0D is the field's first byte.
    QTest::newRow("0D at byte 4, 8520 kHz") << QByteArray::fromHex("404100 0D0020 00 84 00 00 0D") << qint64(8520) << false << "BID" << qint64(1);
    QTest::newRow("0D at byte 5, 7243 kHz") << QByteArray::fromHex("404100 0B0D4C 00 84 00 00 0D") << qint64(7243) << false << "BID" << qint64(1);
    QTest::newRow("0D at byte 6") << QByteArray::fromHex("404100 15AB0D 00 84 00 00 0D") << qint64(14200) << false << "BID" << qint64(1);
    QTest::newRow("0D at byte 7, moving") << QByteArray::fromHex("404100 15AAE0 0D 84 00 00 0D") << qint64(14200) << true << "BID" << qint64(1);
    QTest::newRow("0D at byte 8, Normal, tracking") << QByteArray::fromHex("404100 15AAE0 00 0D 00 00 0D") << qint64(14200) << false << "Normal" << qint64(1);
    QTest::newRow("0D at byte 9") << QByteArray::fromHex("404100 15AAE0 00 64 0D 00 0D") << qint64(14200) << false << "34" << qint64(1);
    QTest::newRow("0D at byte 10") << QByteArray::fromHex("404100 15AAE0 00 40 00 0D 0D") << qint64(14200) << false << "180" << qint64(0);
    QTest::newRow("0D at bytes 5 and 8") << QByteArray::fromHex("404100 0B0D4C 00 0D 00 00 0D") << qint64(7243) << false << "Normal" << qint64(1);
    // 0x0D0D0D = 855309 → 8553 kHz. A 0D in byte 7 counts as moving; 0x0D in byte 8 gives code 0
    // (Normal) with bit 2 set (tracking).
    QTest::newRow("0D in every byte") << QByteArray::fromHex("0D0D0D 0D0D0D 0D 0D 0D 0D 0D") << qint64(8553) << true << "Normal" << qint64(1);
}

void tst_Protocol::replyWithCarriageReturnsInside()
{
    QFETCH(QByteArray, reply);
    QFETCH(qint64, kHz);
    QFETCH(bool, moving);
    QFETCH(QString, direction);
    QFETCH(qint64, trackFlag);

    ReplyBuffer buffer;
    const QByteArray &held = buffer.pending();
    buffer.append(reply + reply);
    // The brace list is parenthesised because its comma would otherwise split the QCOMPARE macro's
    // arguments.
    QCOMPARE(buffer.takeFrames(), (QList<QByteArray>{reply, reply}));

    // In chunks that end at each 0D, as a link may hand them over within the assembly delay.
    for (qsizetype start = 0, end; start < reply.size(); start = end + 1) {
        // Each reply ends in 0D, so indexOf always finds one. The last chunk stops at the final
        // byte, and the loop ends when start passes the reply's size.
        end = reply.indexOf('\r', start);
        buffer.append(reply.mid(start, end - start + 1));
    }
    QCOMPARE(buffer.takeFrames(), QList<QByteArray>{reply});
    // held was bound before any append and is read after all of them; it must show that the
    // chunked reply left nothing behind.
    QVERIFY(held.isEmpty());

    const StatusReply decoded = protocol::decodeReply(QString::fromLatin1(reply.toHex()));
    QCOMPARE(decoded.frequencyKHz, kHz);
    QCOMPARE(decoded.moving, moving);
    QCOMPARE(decoded.direction.value_or(QStringLiteral("?")), direction);
    QCOMPARE(decoded.trackFlag, trackFlag);
}

void tst_Protocol::everyFrequencyComesOutWhole()
{
    struct State
    {
        quint8 motion;
        quint8 status;
        bool moving;
        const char *direction;
        qint64 trackFlag;
    };
    const State states[] = {
        {0x00, 0x84, false, "BID", 1},
        {0x01, 0x40, true, "180", 0},
        {0x00, 0x64, false, "34", 1},
        {0x0D, 0x0D, true, "Normal", 1},
        {0x00, 0xA0, false, "?", 0},
    };

    ReplyBuffer buffer;
    int withCarriageReturn = 0;
    for (qint64 kHz = 0; kHz <= 167772; ++kHz) {
        // The five states cycle with the frequency, so every code path of byte 7 and byte 8 is met
        // across the range. The 0x0D row also puts 0D in bytes 7 and 8.
        const State &state = states[kHz % std::size(states)];
        const QByteArray reply = controllerReply(quint32(kHz * 100), state.motion, state.status);
        // Bytes 1–3 are fixed as 40 41 00, so a 0D within the first six bytes can only come from
        // the frequency field.
        if (reply.left(6).contains('\r'))
            ++withCarriageReturn;

        buffer.append(reply);
        // One buffer serves the whole loop. Any byte left over from one reply would spoil the
        // framing of every later one.
        const QList<QByteArray> frames = buffer.takeFrames();
        if (frames != QList<QByteArray>{reply})
            QFAIL(qPrintable(QStringLiteral("%1 kHz framed as %2").arg(kHz).arg(QString::fromLatin1(frames.value(0).toHex(' ')))));

        const StatusReply decoded = protocol::decodeReply(QString::fromLatin1(reply.toHex()));
        if (decoded.frequencyKHz != kHz || decoded.moving != state.moving
            || decoded.direction.value_or(QStringLiteral("?")) != QLatin1StringView(state.direction)
            || decoded.trackFlag != state.trackFlag)
            QFAIL(qPrintable(QStringLiteral("%1 kHz decoded as %2 kHz").arg(kHz).arg(decoded.frequencyKHz)));
    }
    // The frequencies whose field carries a 0D: each one a reply the link used to cut short.
    QCOMPARE(withCarriageReturn, 1308);
}

void tst_Protocol::framingAcrossChunks()
{
    // The front of a reply waits through its inner 0D for the rest, however many chunks.
    ReplyBuffer buffer;
    // Five bytes, then nine after the next append, both under 11, so nothing is framed.
    buffer.append(QByteArray::fromHex("404100 0B0D"));
    QCOMPARE(buffer.takeFrames(), QList<QByteArray>{});
    buffer.append(QByteArray::fromHex("4C 00 84 00"));
    QCOMPARE(buffer.takeFrames(), QList<QByteArray>{});
    buffer.append(QByteArray::fromHex("00 0D 40"));
    // After the third append there are 12 bytes and the 11th is 0D, so exactly 11 bytes form the
    // frame and 40 waits.
    QCOMPARE(buffer.takeFrames(), QList<QByteArray>{QByteArray::fromHex("4041000B0D4C008400000D")});
    QCOMPARE(buffer.pending(), QByteArray::fromHex("40"));
}

void tst_Protocol::noiseWithoutCarriageReturnIsBounded()
{
    ReplyBuffer buffer;
    const QByteArray &held = buffer.pending();
    QByteArray noise;
    for (int i = 0; i < 5000; ++i)
        noise.append(char('A' + i % 26));
    // In two pieces, so the bound holds across appends as well as within one.
    buffer.append(noise.left(3000));
    buffer.append(noise.mid(3000));
    // Of 5000 bytes with no 0D, only the newest MaxPending are kept, whether they arrived in one
    // append or two.
    QCOMPARE(held.size(), ReplyBuffer::MaxPending);
    QCOMPARE(buffer.pending(), noise.right(ReplyBuffer::MaxPending));

    buffer.append(QByteArray::fromHex("0D"));
    const QList<QByteArray> frames = buffer.takeFrames();
    QCOMPARE(frames.size(), 1);
    // The arriving 0D is kept on top of the trimmed bytes, so the frame is MaxPending bytes plus
    // the 0D.
    QCOMPARE(frames.first().size(), ReplyBuffer::MaxPending + 1);
}

void tst_Protocol::boundKeepsCompleteFrames()
{
    ReplyBuffer buffer;
    const QByteArray &held = buffer.pending();
    const QByteArray reply = QByteArray::fromHex("3F410015AAE000840D");
    buffer.append(reply);
    buffer.append(QByteArray(5000, 'x'));
    // The 9-byte reply ending in 0D is counted apart from the bound, which trims only the x bytes
    // after it.
    QCOMPARE(held.size(), reply.size() + ReplyBuffer::MaxPending);
    // The 9 reply bytes and the x bytes after them make at least 11 bytes, and the 11th is an x,
    // so the cut falls at the reply's own 0D.
    QCOMPARE(buffer.takeFrames(), QList<QByteArray>{reply});
    QCOMPARE(buffer.pending(), QByteArray(ReplyBuffer::MaxPending, 'x'));
}

void tst_Protocol::heldFramesAreBoundedWhole()
{
    // A peer that never pauses long enough for assembly: only whole frames are dropped,
    // oldest first, so no reply is ever decoded from a cut-off front.
    ReplyBuffer buffer;
    const QByteArray &held = buffer.pending();
    const int count = 20000;
    // Each frame is six bytes: five zero-padded digits and a 0D, such as "00042\r".
    for (int i = 0; i < count; ++i)
        buffer.append(QByteArray::number(i).rightJustified(5, '0') + '\r');
    // Long enough to make 11 bytes with the last frame, so that frame is cut too.
    const QByteArray tail("the tail");
    buffer.append(tail);
    QVERIFY(held.size() <= ReplyBuffer::MaxHeld);

    const QList<QByteArray> frames = buffer.takeFrames();
    // Each held frame takes six bytes of MaxHeld next to the tail, so at least about that many
    // whole frames must survive.
    QVERIFY(frames.size() >= (ReplyBuffer::MaxHeld - tail.size()) / 6 - 1);
    for (qsizetype i = 0; i < frames.size(); ++i)
        QCOMPARE(frames[i], QByteArray::number(count - frames.size() + i).rightJustified(5, '0') + '\r');
    QCOMPARE(buffer.pending(), tail);
}

// A flood of replies keeps its newest ones, as many as the bound says.
void tst_Protocol::floodKeepsItsNewestReplies()
{
    ReplyBuffer buffer;
    const QByteArray reply = QByteArray::fromHex("3F410015AAE0008400000D");
    // 0x205940 = 2120000 tens of Hz, or 21200 kHz; this makes the newest reply tell apart from the
    // 1000 before it.
    const QByteArray newest = QByteArray::fromHex("3F4100205940008000000D");
    for (int i = 0; i < 1000; ++i)
        buffer.append(reply);
    buffer.append(newest);

    const QList<QByteArray> frames = buffer.takeFrames();
    // Of 1001 whole 11-byte replies, only the newest MaxHeldReplies come out. None is partial, so
    // pending ends empty.
    QCOMPARE(frames.size(), ReplyBuffer::MaxHeldReplies);
    QCOMPARE(frames.last(), newest);
    QCOMPARE(buffer.pending(), QByteArray());
}

// The test runs under a QCoreApplication, without a GUI.
QTEST_GUILESS_MAIN(tst_Protocol)
#include "tst_protocol.moc"
