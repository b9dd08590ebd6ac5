#include <QCoreApplication>
#include <QEventLoop>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>
#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <chrono>
#include <memory>

#include <sys/ioctl.h>

#include "dialogs/formSettings.h"
#include "main_window/Protocol.h"
#include "main_window/formMainWindow.h"
#include "platform/Clock.h"
#include "platform/Controls.h"
#include "platform/SerialDevices.h"
#include "platform/Windows.h"
#include "prefs/PrefKeys.h"
#include "prefs/Prefs.h"
#include "support/FakeController.h"
#include "support/ModemLines.h"
#include "support/PtyPair.h"
#include "support/WindowFixture.h"

using formMainWindow::Window;

namespace {

const QColor Red = platform::rgb(0xFF0000);
const QColor Green = platform::rgb(0x00FF00);
// Once this much waits unsent, polls and commands are dropped.
constexpr qint64 UnsentLimit = 4 * 1024;
// Longer than the link lamp stays green after the last bytes.
constexpr std::chrono::seconds PastTheLamp{31};

QByteArray hex(const char *spaced) { return QByteArray::fromHex(spaced); }
QString replyHex(const char *spaced) { return QString::fromLatin1(hex(spaced).toHex()); }

// QTest's waits pause 10 ms between rounds of events, long enough for the assembly delay
// to run out between two chunks sent a few milliseconds apart. A live event loop hands
// each chunk over as it comes, as the program's own loop does.
bool runUntil(const std::function<bool()> &done, int timeoutMs = 5000)
{
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    check.start(0);
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    return done();
}

// Waits, handling no event, until the system holds this many bytes for the descriptor
// that the program has not read.
bool waitUntilUnread(int descriptor, qsizetype count)
{
    const QDeadlineTimer deadline(5000);
    for (;;) {
        int unread = 0;
        if (::ioctl(descriptor, FIONREAD, &unread) != 0)
            return false;
        if (unread >= count)
            return true;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(1);
    }
}

} // namespace

class tst_Link : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    // Over TCP, through the real window and a loopback controller.
    void pollsEveryPeriod();
    void burstsAreDecodedOnceEachReply_data();
    void burstsAreDecodedOnceEachReply();
    void assemblyWaitsForTenMillisecondsOfQuiet();
    void replyIsReadWholeHoweverSlowlyItComes_data();
    void replyIsReadWholeHoweverSlowlyItComes();
    void noiseBetweenRepliesIsDroppedAtThePoll_data();
    void noiseBetweenRepliesIsDroppedAtThePoll();
    void noiseStuckToAReplyIsDropped_data();
    void noiseStuckToAReplyIsDropped();
    void noiseOfAReplysShapeIsReadAsOne_data();
    void noiseOfAReplysShapeIsReadAsOne();
    void replyJustBeforeThePollIsRead_data();
    void replyJustBeforeThePollIsRead();
    void misreadDirectionIsNeverEnforced();
    void carriedOutPressFollowsTheReportsAgain_data();
    void carriedOutPressFollowsTheReportsAgain();
    void requestEndsWithItsConnection_data();
    void requestEndsWithItsConnection();
    void requestAcrossTheSettingsDialog_data();
    void requestAcrossTheSettingsDialog();
    void noBytesOfALostConnectionJoinTheNext();
    void bytesWithoutCarriageReturnWait();
    void reconnectsWhenTheControllerComesBack();
    void portTextIsTruncated();
    void repeatedStartUpKeepsTheConnection();
    void startUpWithAnotherAddressMovesTheLink();
    void shutdownClosesOnlyTheTcpLink();
    void lampFollowsTheAgeOfTheLastBytes();
    void lampIgnoresSystemTimeSteps_data();
    void lampIgnoresSystemTimeSteps();
    void directionRequestIsResentUntilReported();
    void writesToAClosedLinkFailQuietly();

    // The frame senders and the reply decoder on the window.
    void setFrequency_data();
    void setFrequency();
    void setFrequencyRefusesWhatTheFieldCannotCarry_data();
    void setFrequencyRefusesWhatTheFieldCannotCarry();
    void setDirectionIgnoresTheReportedMode();
    void processResponse_data();
    void processResponse();
    void followRule_data();
    void followRule();

    // Over a pseudo-terminal standing in for the serial adapter.
    void serialLinkPollsAndDecodes();
    void serialLinesAreLowAfterOpening();
    void serialSendersFollowTheLinkType_data();
    void serialSendersFollowTheLinkType();
    void leavingTcpForAnotherLinkType_data();
    void leavingTcpForAnotherLinkType();
    void switchingLinkTypeReleasesTheOldLink_data();
    void switchingLinkTypeReleasesTheOldLink();
    void serialDeviceThatCannotBeOpened_data();
    void serialDeviceThatCannotBeOpened();
    void repeatedStartUpKeepsOrMovesTheSerialPort();
    void noBytesFromBeforeTheSerialPortOpenedJoinAReply();
    void unpluggedSerialDeviceIsClosed();

    // What the link holds for a controller that takes what it is sent, and for one that
    // does not.
    void healthyLinkDropsNothing_data();
    void healthyLinkDropsNothing();
    void unsentBytesStayFewOnTheSerialLink();
    void pollGoesWholeOrNotAtAll_data();
    void pollGoesWholeOrNotAtAll();

private:
    // The lamp's clock, from here on moved by the case alone through m_steady.
    void holdSteadyClock()
    {
        m_steady = platform::SteadyTime(std::chrono::hours(1000));
        platform::setSteadyClockForTesting([this] { return m_steady; });
    }

    QDateTime m_now;
    platform::SteadyTime m_steady;
};

void tst_Link::init()
{
    initFixture();
}

void tst_Link::cleanup()
{
    cleanupFixture();
    platform::setClockForTesting({});
    platform::setSteadyClockForTesting({});
    QLocale::setDefault(QLocale::c());
}

void tst_Link::pollsEveryPeriod()
{
    // Stamped in the tick itself, not when the bytes reach the controller's side.
    QElapsedTimer clock;
    clock.start();
    QList<qint64> ticks;
    Window *w = openOverTcp(false);
    QVERIFY(w);
    auto *timer = w->AntennaStatusUpdated();
    connect(timer, &QTimer::timeout, this, [&] { ticks.append(clock.elapsed()); });
    QCOMPARE(timer->interval(), 1500);
    QVERIFY(!timer->isSingleShot());

    QVERIFY(m_controller->waitForBytes(15, 15000));
    QCOMPARE(m_controller->received().left(15).toHex(' '), hex("3F410D 3F410D 3F410D 3F410D 3F410D").toHex(' '));
    QTRY_VERIFY(ticks.size() >= 5);

    // A coarse timer fires up to 5 % early or late, and a busy machine can hold a tick back,
    // which shortens the gap after it. Over four periods only the ends' delays count.
    const double period = double(ticks[4] - ticks[0]) / 4;
    QVERIFY2(period >= 1300 && period <= 1750, qPrintable(QStringLiteral("period of %1 ms").arg(period)));
}

void tst_Link::burstsAreDecodedOnceEachReply_data()
{
    QTest::addColumn<QList<QByteArray>>("chunks");  // 3 ms apart
    QTest::addColumn<qint64>("frequency");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QColor>("tuning");
    // Every decode retunes towards the radio at 14211 kHz, so the frames count the decodes,
    // and each carries the direction byte of the reply just decoded.
    QTest::addColumn<QByteArray>("sent");

    const QByteArray retuneBiDir = hex("404100 15AF2C 00 80 31 00 0D");
    QTest::newRow("one reply in four chunks")
        << QList<QByteArray>{hex("3F41"), hex("0015AA"), hex("E00084"), hex("00000D")} << qint64(14200) << "BID" << Green
        << retuneBiDir;
    QTest::newRow("two replies in one chunk")
        << QList<QByteArray>{hex("3F410015AAE00084 00000D 3F41000AE8F80060 00000D")} << qint64(7150) << "34" << Green
        << retuneBiDir + hex("404100 15AF2C 00 20 31 00 0D");
    // 0B 0D 4C is 7243 kHz: the controller's 0D inside the frequency is no frame end.
    QTest::newRow("reply split at its inner 0D")
        << QList<QByteArray>{hex("4041000B0D"), hex("4C008400000D")} << qint64(7243) << "BID" << Green << retuneBiDir;
    QTest::newRow("two replies with inner 0Ds in one chunk")
        << QList<QByteArray>{hex("404100 0B0D4C 00 84 00 00 0D 404100 0D0020 0D 60 00 00 0D")} << qint64(8520) << "34"
        << Red << retuneBiDir + hex("404100 15AF2C 00 20 31 00 0D");
}

void tst_Link::burstsAreDecodedOnceEachReply()
{
    QFETCH(QList<QByteArray>, chunks);
    QFETCH(qint64, frequency);
    QFETCH(QByteArray, sent);

    // Only a round in which the window reads each chunk by itself, all before the assembly
    // runs, shows the framing. A loaded machine can hold two chunks apart for longer than
    // the assembly delay, or hand them over in one read; such a round is run again.
    for (int round = 0;; ++round) {
        if (round == 10)
            QFAIL("no round delivered the chunks one by one within the assembly delay");
        m_window.reset();
        m_controller = std::make_unique<FakeController>();
        Window *w = openOverTcp();
        QVERIFY(w);
        w->RadioFreq = 14211;
        m_controller->clearReceived();

        QObject watch;
        qsizetype reads = 0;
        QByteArray arrived;
        bool oneByOne = true;
        // Connected after the window's own handler, so it sees the buffer that read left.
        connect(w->AntennaSocket1(), &QTcpSocket::readyRead, &watch, [&] {
            arrived += chunks.value(reads++);
            oneByOne = oneByOne && w->Antennabuffer.pending() == arrived;
        });
        m_controller->sendChunks(chunks, 3);
        runUntil([&] { return !oneByOne || (reads == chunks.size() && w->Antennabuffer.pending().isEmpty()); });
        if (!oneByOne)
            continue;

        QCOMPARE(w->Frequency, frequency);
        QTEST(w->Direction, "direction");
        QTEST(w->oTuning()->fillColor(), "tuning");
        QCOMPARE(sentSoFar().toHex(' '), sent.toHex(' '));
        return;
    }
}

void tst_Link::assemblyWaitsForTenMillisecondsOfQuiet()
{
    Window *w = openOverTcp();
    QVERIFY(w);

    // Both bounds are races between the assembly and a timer of the test's own. Due timers
    // fire in the order of their deadlines however late the loop gets to them, so a
    // stalled machine cannot turn either race; a wrong delay always does.
    // From below: a timer 1 ms short of the delay, armed before the last chunk leaves the
    // controller, so before the window can read it, must have fired first.
    QTimer shorter;
    shorter.setSingleShot(true);
    shorter.setTimerType(Qt::PreciseTimer);
    bool shorterFired = false;
    connect(&shorter, &QTimer::timeout, this, [&] { shorterFired = true; });
    connect(m_controller.get(), &FakeController::aboutToSendChunk, this, [&](qsizetype left) {
        if (left == 0)
            shorter.start(9);
    });
    // From above: a timer of twice the delay, armed after the window's own at every read,
    // must still be pending. Connected after the window's handler, so it runs after it.
    QTimer longer;
    longer.setSingleShot(true);
    longer.setTimerType(Qt::PreciseTimer);
    connect(w->AntennaSocket1(), &QTcpSocket::readyRead, this, [&] { longer.start(20); });

    struct Decode
    {
        bool afterShorter;
        bool beforeLonger;
    };
    QList<Decode> decodes;
    connect(w->FreqLabel(), &QLineEdit::textChanged, this,
            [&] { decodes.append({shorterFired, longer.isActive()}); });

    // A reply of 7150 kHz in four chunks a few milliseconds apart; only the last holds a 0D,
    // so however a busy machine spaces them, nothing before it can be taken for a reply.
    m_controller->sendChunks({hex("3F41"), hex("000AE8"), hex("F80000"), hex("00000D")}, 3);
    QVERIFY(runUntil([&] { return !decodes.isEmpty(); }));
    runUntil([] { return false; }, 50);  // room for a second decode, which must not come

    QCOMPARE(decodes.size(), 1);
    QCOMPARE(w->FreqLabel()->text(), QStringLiteral("7.150"));
    // Decoded once the link has been quiet for the assembly delay, not in the read itself,
    // and not much later.
    QVERIFY2(decodes.first().afterShorter, "decoded before 9 ms of quiet after the last chunk");
    QVERIFY2(decodes.first().beforeLonger, "decoded after 20 ms of quiet after the last read");
}

void tst_Link::replyIsReadWholeHoweverSlowlyItComes_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<QList<QByteArray>>("pieces");
    QTest::addColumn<qint64>("kHz");

    struct Reply
    {
        const char *name;
        const char *bytes;  // at rest, Bi-Dir, tracking
        qint64 kHz;
    };
    // The low byte of the frequency field is never 0D for a whole number of kHz.
    const Reply replies[] = {
        {"8.520 MHz, 0D in the field's high byte", "404100 0D0020 00 84 00 00 0D", 8520},
        {"7.243 MHz, 0D in its middle byte", "404100 0B0D4C 00 84 00 00 0D", 7243},
        {"0D in unread byte 9", "404100 15AAE0 00 84 0D 00 0D", 14200},
        {"0D in unread byte 10", "404100 15AAE0 00 84 00 0D 0D", 14200},
        {"no inner 0D", "404100 15AAE0 00 84 00 00 0D", 14200},
    };
    for (const Reply &reply : replies) {
        const QByteArray bytes = hex(reply.bytes);
        // Right after its inner 0D, as a controller or an adapter may hand it over.
        const qsizetype inner = bytes.indexOf('\r');
        const qsizetype cut = inner < 10 ? inner + 1 : 5;
        QList<QByteArray> oneByOne;
        for (char byte : bytes)
            oneByOne.append(QByteArray(1, byte));
        for (bool serial : {false, true}) {
            const char *link = serial ? "serial" : "tcp";
            QTest::addRow("%s, whole, %s", reply.name, link) << serial << QList<QByteArray>{bytes} << reply.kHz;
            QTest::addRow("%s, split, %s", reply.name, link)
                << serial << QList<QByteArray>{bytes.left(cut), bytes.mid(cut)} << reply.kHz;
            QTest::addRow("%s, a byte at a time, %s", reply.name, link) << serial << oneByOne << reply.kHz;
        }
    }
}

// However slowly its bytes come (a 600-baud line, an adapter that hands them over in
// batches), a reply is read as the reply it is. Cut at its inner 0D once the assembly ran,
// 7.243 MHz was dropped, and ">" then sent 5 kHz.
void tst_Link::replyIsReadWholeHoweverSlowlyItComes()
{
    QFETCH(bool, serial);
    QFETCH(QList<QByteArray>, pieces);
    QFETCH(qint64, kHz);

    Window *w = openOver(serial);
    QVERIFY(w);
    const ControllerEnd end = linkEnd();

    // Each piece is read and the assembly has run over it before the next comes: a pause
    // longer than the assembly's wait, however busy the machine.
    for (qsizetype i = 0; i + 1 < pieces.size(); ++i)
        QVERIFY2(feed(pieces[i], 0, 0, end), qPrintable(QStringLiteral("cut at piece %1").arg(i + 1)));
    QVERIFY(report(pieces.last(), 1, end));

    QCOMPARE(w->Frequency, kHz);
    QCOMPARE(w->FreqLabel()->text(), QString::number(double(kHz) / 1000, 'f', 3));
    QCOMPARE(w->Direction, QStringLiteral("BID"));
    QCOMPARE(w->TrackFlag, qint64(1));
    QCOMPARE(w->oTuning()->fillColor(), Green);
    QCOMPARE(sentDuring([w] { w->bbUpFine()->click(); }, end).toHex(' '),
             protocol::setFrequencyFrame(kHz + 5, QStringLiteral("BID")).toHex(' '));
}

void tst_Link::noiseBetweenRepliesIsDroppedAtThePoll_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<bool>("pressed");      // 180 pending; otherwise the radio is followed where the antenna is
    QTest::addColumn<QByteArray>("noise");  // after a reply, before the next poll
    QTest::addColumn<QByteArray>("reply");  // the controller's report, before the noise and after it

    // Bi-Dir, at rest: 0B 0D 4C is 7.243 MHz, 0D BB A0 9.000 MHz.
    const QByteArray at7243 = hex("404100 0B0D4C 00 84 00 00 0D");
    const QByteArray at9000 = hex("404100 0DBBA0 00 84 00 00 0D");
    for (bool pressed : {true, false}) {
        const char *state = pressed ? "180 pending" : "following the radio";
        // With the noise in front, the reply's inner 0D is the 11th byte: read as 82.899 MHz,
        // moving, 180, and as 3/4 at 9.000.
        QTest::addRow("six noise bytes before 7.243, %s", state)
            << false << pressed << hex("7E7E7E7E7E7E") << at7243;
        QTest::addRow("seven noise bytes before 9.000, %s", state)
            << false << pressed << hex("7E7E7E7E7E7E7E") << at9000;
        QTest::addRow("a lone 0D, %s", state) << false << pressed << hex("0D") << at7243;
        QTest::addRow("a noise byte, %s", state) << false << pressed << hex("7E") << at7243;
    }
    QTest::newRow("six noise bytes before 7.243, 180 pending, serial") << true << true << hex("7E7E7E7E7E7E") << at7243;
}

// Bytes that come between two replies answer no poll: the next poll drops them, so the
// reply to it is read whole, and nothing is sent that nobody asked for.
void tst_Link::noiseBetweenRepliesIsDroppedAtThePoll()
{
    QFETCH(bool, serial);
    QFETCH(bool, pressed);
    QFETCH(QByteArray, noise);
    QFETCH(QByteArray, reply);

    holdSteadyClock();
    Window *w = openOver(serial);
    QVERIFY(w);
    const ControllerEnd end = linkEnd();
    const QByteArray poll = hex("3F410D");

    QVERIFY(report(reply, 1, end));
    const qint64 kHz = w->Frequency;
    QByteArray request;
    if (pressed) {
        request = protocol::setDirectionFrame(kHz, QStringLiteral("180"));
        QCOMPARE(sentDuring([w] { w->bb180()->click(); }, end).toHex(' '), request.toHex(' '));
    } else {
        w->RadioFreq = kHz;
    }

    for (int round = 0; round < 2; ++round) {
        // Long after the last reply, so only the noise can keep the lamp green.
        m_steady += PastTheLamp;
        QCOMPARE(sentDuring([&] { QVERIFY(sendNoise(noise, 0, end)); }, end).toHex(' '), QByteArray());
        QCOMPARE(sentDuring([this] { tick(); }, end).toHex(' '), (poll + request).toHex(' '));
        QCOMPARE(w->Antennabuffer.pending(), QByteArray());
        // Noise is no reply, but it is the controller talking.
        QCOMPARE(w->AntennaStatus()->fillColor(), Green);

        QCOMPARE(sentDuring([&] { QVERIFY(report(reply, 1, end)); }, end).toHex(' '), QByteArray());
        QCOMPARE(w->Frequency, kHz);
        QCOMPARE(w->Direction, QStringLiteral("BID"));
        QCOMPARE(w->NewDir, pressed ? QStringLiteral("180") : QStringLiteral("BID"));
        QCOMPARE(w->oTuning()->fillColor(), Green);
    }
}

void tst_Link::noiseStuckToAReplyIsDropped_data()
{
    QTest::addColumn<QByteArray>("bytes");  // what follows a reply of 14.200, at rest, Normal
    QTest::addColumn<qint64>("dropped");    // frames cut off them and dropped
    QTest::addColumn<bool>("decoded");      // whether the reply among them reached the panel

    // 14.200 again, but moving and Bi-Dir: the panel tells whether it was read.
    const QByteArray reply = hex("3F4100 15AAE0 01 84 00 00 0D");
    // 7243 kHz is 0B 0D 4C: a 0D among the data.
    const QByteArray replyWithInner0D = hex("3F4100 0B0D4C 01 84 00 00 0D");
    QTest::newRow("a noise byte before a reply") << hex("7E") + reply << qint64(1) << false;
    QTest::newRow("noise bytes before a reply") << hex("7E 00 FF") + reply << qint64(1) << false;
    QTest::newRow("a lone 0D, then a reply") << hex("0D") + reply << qint64(1) << true;
    QTest::newRow("noise ending in 0D, then a reply") << hex("7E 7E 7E 0D") + reply << qint64(1) << true;
    // Cut at the inner 0D; the reply's last six bytes wait for the poll, which drops them.
    QTest::newRow("a noise byte before a reply with a 0D among its data")
        << hex("7E") + replyWithInner0D << qint64(1) << false;
    QTest::newRow("the front of a cut reply, then a reply") << reply.left(6) + reply << qint64(1) << false;
}

// Noise that comes with a reply, between a poll and its answer, cannot be told apart by
// when it came. Only a frame of a reply's shape is read: read with the noise in front, the
// first row's reply was 55 kHz, moving, Normal, and the radio's retune and the pending
// request then took the antenna there.
void tst_Link::noiseStuckToAReplyIsDropped()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, dropped);
    QFETCH(bool, decoded);

    holdSteadyClock();
    Window *w = openOverTcp();
    QVERIFY(w);
    QVERIFY(report(hex("3F4100 15AAE0 00 00 00 00 0D")));
    w->RadioFreq = 14200;
    const QByteArray to180 = hex("404100 15AAE0 00 40 00 00 0D");
    QCOMPARE(sentDuring([w] { w->bb180()->click(); }).toHex(' '), to180.toHex(' '));
    // Long after that reply, so only what comes next can keep the lamp green.
    m_steady += PastTheLamp;

    QSignalSpy shown(w->FreqLabel(), &QLineEdit::textChanged);  // not even for a moment
    QCOMPARE(sentDuring([&] { QVERIFY(feed(bytes, decoded ? 1 : 0, dropped)); }).toHex(' '), QByteArray());
    QCOMPARE(w->Frequency, qint64(14200));
    QCOMPARE(shown.count(), 0);
    QCOMPARE(w->oTuning()->fillColor(), decoded ? Red : Green);
    QCOMPARE(w->Direction, decoded ? QStringLiteral("BID") : QStringLiteral("Normal"));
    // The request goes on at the reported frequency, and the next reply is read whole.
    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), (hex("3F410D") + to180).toHex(' '));
    QCOMPARE(w->Antennabuffer.pending(), QByteArray());
    // A dropped frame is still the controller talking.
    QCOMPARE(w->AntennaStatus()->fillColor(), Green);
    QVERIFY(report(hex("3F4100 15AAE0 00 40 00 00 0D")));
    QCOMPARE(w->Direction, QStringLiteral("180"));
    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), hex("3F410D").toHex(' '));
}

void tst_Link::noiseOfAReplysShapeIsReadAsOne_data()
{
    QTest::addColumn<QByteArray>("bytes");       // after a poll at 7.243, Bi-Dir, at rest
    QTest::addColumn<qint64>("dropped");         // frames dropped on the way to the misread one
    QTest::addColumn<QString>("shown");          // the misread frequency; every misread here is moving
    QTest::addColumn<QString>("direction");      // the misread direction
    QTest::addColumn<QString>("pressed");        // pending, or none
    QTest::addColumn<bool>("radio");             // the radio followed at 7.243
    QTest::addColumn<QByteArray>("onMisread");   // sent as it is read
    QTest::addColumn<QByteArray>("stepped");     // sent by ">" while it shows
    QTest::addColumn<QByteArray>("atNextPoll");  // sent with the poll after it
    QTest::addColumn<QByteArray>("afterReply");  // sent with the poll after the next true reply

    const QByteArray reply = hex("404100 0B0D4C 00 84 00 00 0D");
    const QByteArray none;
    // Ten noise bytes and a 0D, alone or after a 0D that is cut off by itself: 82.899 MHz,
    // moving, 3/4.
    const QByteArray tenAnd0D = hex("7E7E7E7E7E7E7E7E7E7E 0D");
    const QByteArray to82904 = hex("404100 7E8060 00 20 31 00 0D");
    const QByteArray retuned = hex("404100 0B0D4C 00 20 31 00 0D");  // with the misread 3/4
    const QByteArray to180AtTheMisread = hex("404100 7E7E6C 00 40 00 00 0D");
    const QByteArray to180 = hex("404100 0B0D4C 00 40 00 00 0D");
    QTest::newRow("noise, 180 pending: repeated with the misread frequency")
        << tenAnd0D << qint64(0) << "82.899" << "34" << "180" << false << none << to82904 << to180AtTheMisread << to180;
    QTest::newRow("noise, radio followed: retuned with the misread direction")
        << tenAnd0D << qint64(0) << "82.899" << "34" << "" << true << retuned << to82904 << none << none;
    QTest::newRow("noise, radio followed and 180 pending: two frames")
        << tenAnd0D << qint64(0) << "82.899" << "34" << "180" << true << retuned << to82904 << to180AtTheMisread << to180;
    QTest::newRow("noise, 3/4 pending: ended by the misread report")
        << tenAnd0D << qint64(0) << "82.899" << "34" << "34" << false << none << to82904 << none << none;
    QTest::newRow("0D, then noise, 180 pending")
        << hex("0D") + tenAnd0D << qint64(1) << "82.899" << "34" << "180" << false << none << to82904 << to180AtTheMisread << to180;
    // Six noise bytes and the front of a reply up to its inner 0D: 82.899 MHz, moving, 180.
    QTest::newRow("noise and the front of a reply, radio followed")
        << hex("7E7E7E7E7E7E") + reply << qint64(0) << "82.899" << "180" << "" << true
        << hex("404100 0B0D4C 00 40 31 00 0D") << hex("404100 7E8060 00 40 31 00 0D") << none << none;

    // Two noise bytes, then a reply twice (pushed, or answering a command): the first frame
    // runs to its inner 0D, and the next 11 bytes are its tail and the second one's front:
    // 0 kHz, moving, 180. The follow rule never retunes from 0 kHz.
    const QByteArray tailAndFront = hex("7E7E") + reply + reply;
    const QByteArray to5 = hex("404100 0001F4 00 40 31 00 0D");
    QTest::newRow("tail and front, 3/4 pending: repeated at 0 kHz")
        << tailAndFront << qint64(1) << ".000" << "180" << "34" << true << none << to5
        << hex("404100 000000 00 20 00 00 0D") << hex("404100 0B0D4C 00 20 00 00 0D");
    QTest::newRow("tail and front, 180 pending: ended by the misread report")
        << tailAndFront << qint64(1) << ".000" << "180" << "180" << false << none << to5 << none << none;
}

// Every frame of 11 bytes that ends in a 0D has a reply's shape, whatever its bytes came
// from, with no header or checksum to tell it by. Until the next reply the panel shows it,
// and what is sent meanwhile is built from it.
void tst_Link::noiseOfAReplysShapeIsReadAsOne()
{
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, dropped);
    QFETCH(QString, shown);
    QFETCH(QString, direction);
    QFETCH(QString, pressed);
    QFETCH(bool, radio);
    QFETCH(QByteArray, onMisread);
    QFETCH(QByteArray, stepped);
    QFETCH(QByteArray, atNextPoll);
    QFETCH(QByteArray, afterReply);

    Window *w = openOverTcp();
    QVERIFY(w);
    const QByteArray poll = hex("3F410D");
    const QByteArray reply = hex("404100 0B0D4C 00 84 00 00 0D");  // 7.243, at rest, Bi-Dir
    QVERIFY(report(reply));
    if (radio)
        w->RadioFreq = 7243;
    QByteArray request;
    if (!pressed.isEmpty()) {
        request = protocol::setDirectionFrame(7243, pressed);
        auto *button = pressed == QLatin1StringView("180") ? w->bb180() : w->bb34();
        QCOMPARE(sentDuring([button] { button->click(); }).toHex(' '), request.toHex(' '));
    }
    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), (poll + request).toHex(' '));

    QCOMPARE(sentDuring([&] { QVERIFY(feed(bytes, 1, dropped)); }).toHex(' '), onMisread.toHex(' '));
    QCOMPARE(w->FreqLabel()->text(), shown);
    QCOMPARE(w->Direction, direction);
    QCOMPARE(w->oTuning()->fillColor(), Red);
    QCOMPARE(sentDuring([w] { w->bbUpFine()->click(); }).toHex(' '), stepped.toHex(' '));
    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), (poll + atNextPoll).toHex(' '));
    QCOMPARE(w->Antennabuffer.pending(), QByteArray());

    QVERIFY(report(reply));
    QCOMPARE(w->FreqLabel()->text(), QStringLiteral("7.243"));
    QCOMPARE(w->Direction, QStringLiteral("BID"));
    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), (poll + afterReply).toHex(' '));
}

void tst_Link::replyJustBeforeThePollIsRead_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<qsizetype>("readFirst");  // bytes the window has read, its assembly still to run
    // The rest waits unread in the system.

    for (bool serial : {false, true}) {
        const char *link = serial ? "serial" : "tcp";
        QTest::addRow("read, its assembly still to run, %s", link) << serial << qsizetype(11);
        QTest::addRow("unread, in the system, %s", link) << serial << qsizetype(0);
        QTest::addRow("its front read, the rest unread, %s", link) << serial << qsizetype(5);
    }
}

// The poll drops what answers no poll, but a reply that came just before it is read first:
// here the report of a press carried out, which then is not asked for again.
void tst_Link::replyJustBeforeThePollIsRead()
{
    QFETCH(bool, serial);
    QFETCH(qsizetype, readFirst);

    Window *w = openOver(serial);
    QVERIFY(w);
    const ControllerEnd end = linkEnd();
    QIODevice *link = serial ? static_cast<QIODevice *>(w->AntennaSerial1()) : w->AntennaSocket1();
    const int descriptor = serial ? w->AntennaSerial1()->handle() : int(w->AntennaSocket1()->socketDescriptor());
    const QByteArray poll = hex("3F410D");

    QVERIFY(report(hex("404100 0AE8F8 00 84 00 00 0D"), 1, end));  // 7.150, Bi-Dir
    const QByteArray to180 = hex("404100 0AE8F8 00 40 00 00 0D");
    QCOMPARE(sentDuring([w] { w->bb180()->click(); }, end).toHex(' '), to180.toHex(' '));

    // No event is handled from here to the tick: what the window has not read by then
    // stays in the system.
    const QByteArray turned = hex("404100 0AE8F8 00 40 00 00 0D");  // the request's own bytes
    const auto arrive = [&](const QByteArray &bytes) {
        return controllerSends(bytes, end) && waitUntilUnread(descriptor, bytes.size());
    };
    if (readFirst > 0) {
        QVERIFY(arrive(turned.left(readFirst)));
        const qint64 read = w->bytesReceived() + readFirst;
        // As the event loop would read it.
        while (w->bytesReceived() < read && link->waitForReadyRead(0)) {
        }
        QCOMPARE(w->bytesReceived(), read);
        QVERIFY(w->isAssemblyArmed());
    }
    if (readFirst < turned.size())
        QVERIFY(arrive(turned.mid(readFirst)));

    QString reportedAtThePoll;
    QCOMPARE(sentDuring([&] { tick(); reportedAtThePoll = w->Direction; }, end).toHex(' '), poll.toHex(' '));
    QCOMPARE(reportedAtThePoll, QStringLiteral("180"));
    QCOMPARE(w->Antennabuffer.pending(), QByteArray());
    QCOMPARE(sentDuring([this] { tick(); }, end).toHex(' '), poll.toHex(' '));
}

// Noise can still take a reply's shape: a byte gained in front and one lost before the end
// read as 27 kHz, moving, Normal. Until the operator asks for a direction, the request is
// whatever the controller reports, so the ticks that follow ask for nothing; a press then
// is repeated until reported, as always.
void tst_Link::misreadDirectionIsNeverEnforced()
{
    const QByteArray misread = hex("7E 3F4100 0AE8F8 00 84 00 0D");
    Window *w = openOverTcp();
    QVERIFY(w);
    QVERIFY(report(misread));
    QCOMPARE(w->Direction, QStringLiteral("Normal"));
    QVERIFY(report(hex("3F41000AE8F8008400000D")));
    QCOMPARE(w->Direction, QStringLiteral("BID"));
    QCOMPARE(w->NewDir, QStringLiteral("BID"));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), hex("3F410D").toHex(' '));

    const QByteArray to180 = hex("404100 0AE8F8 00 40 00 00 0D");
    QCOMPARE(sentDuring([w] { w->bb180()->click(); }).toHex(' '), to180.toHex(' '));
    // A reply misread now leaves the operator's request standing.
    QVERIFY(report(misread));
    QCOMPARE(w->Direction, QStringLiteral("Normal"));
    QCOMPARE(w->NewDir, QStringLiteral("180"));
    QVERIFY(report(hex("3F41000AE8F8008400000D")));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), (hex("3F410D") + to180).toHex(' '));
    QVERIFY(report(hex("3F41000AE8F8004000000D")));
    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), hex("3F410D").toHex(' '));
}

void tst_Link::carriedOutPressFollowsTheReportsAgain_data()
{
    QTest::addColumn<bool>("reconnect");
    QTest::addColumn<QByteArray>("later");  // what the controller sends once the press is carried out
    QTest::addColumn<QString>("shown");

    // Noise of a reply's shape as the next connection opens, read as 27 kHz, moving,
    // Normal: correcting that would send the antenna to 27 kHz.
    QTest::newRow("noise as the next connection opens") << true << hex("7E 4041000AE8F80040000D") << "Normal";
    QTest::newRow("controller turns by itself") << false << hex("4041000AE8F8008400000D") << "BID";
}

// A press lasts until the controller reports it; from then on the reports are followed
// again, as before any press.
void tst_Link::carriedOutPressFollowsTheReportsAgain()
{
    QFETCH(bool, reconnect);
    QFETCH(QByteArray, later);
    QFETCH(QString, shown);

    Window *w = openOverTcp();
    QVERIFY(w);
    QVERIFY(report(hex("3F41000AE8F8008400000D")));  // 7150 kHz, Bi-Dir
    const QByteArray to180 = hex("404100 0AE8F8 00 40 00 00 0D");
    QCOMPARE(sentDuring([w] { w->bb180()->click(); }).toHex(' '), to180.toHex(' '));
    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), (hex("3F410D") + to180).toHex(' '));
    QVERIFY(report(hex("3F41000AE8F8004000000D")));
    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), hex("3F410D").toHex(' '));

    if (reconnect) {
        m_controller->greetWith(later);
        m_controller->hangUp();
        QTRY_COMPARE(w->AntennaSocket1()->state(), QAbstractSocket::UnconnectedState);
        tick();
        QVERIFY(m_controller->waitForClient());
        QCOMPARE(m_controller->connections(), 2);
    } else {
        m_controller->send(later);
    }
    QTRY_COMPARE(w->Direction, shown);
    for (int i = 0; i < 2; ++i)
        QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), hex("3F410D").toHex(' '));
    QCOMPARE(w->NewDir, shown);
}

void tst_Link::requestEndsWithItsConnection_data()
{
    QTest::addColumn<bool>("fromSerial");
    QTest::addColumn<QString>("next");  // how the next connection comes

    QTest::newRow("the controller hangs up") << false << "hang-up";
    QTest::newRow("settings saved with another address") << false << "network";
    QTest::newRow("settings saved, network to serial") << false << "serial";
    QTest::newRow("settings saved, serial to network") << true << "network";
    QTest::newRow("settings saved with another serial device") << true << "serial";
}

// Bi-Dir at 3.650 MHz, 180 pressed and not yet reported, and the connection goes. The next
// controller was asked for nothing: it gets polls until the operator presses again, and is
// never sent the first one's frequency.
void tst_Link::requestEndsWithItsConnection()
{
    QFETCH(bool, fromSerial);
    QFETCH(QString, next);

    PtyPair firstPty(QStringLiteral("ttyTolvaneReqA"));
    PtyPair nextPty(QStringLiteral("ttyTolvaneReqB"));
    FakeController other;
    QVERIFY(firstPty.isValid() && nextPty.isValid() && other.listen());

    Window *w = fromSerial ? openOverSerial(firstPty) : openOverTcp();
    QVERIFY(w);
    QVERIFY(!fromSerial || w->AntennaSerial1()->isOpen());
    const ControllerEnd first{fromSerial ? nullptr : m_controller.get(), fromSerial ? &firstPty : nullptr};
    const QByteArray poll = hex("3F410D");

    QVERIFY(report(hex("3F4100 0591C8 00 80 00 00 0D"), 1, first));
    const QByteArray to180At3650 = hex("404100 0591C8 00 40 00 00 0D");
    QCOMPARE(sentDuring([w] { w->bb180()->click(); }, first).toHex(' '), to180At3650.toHex(' '));
    QCOMPARE(sentDuring([this] { tick(); }, first).toHex(' '), (poll + to180At3650).toHex(' '));

    ControllerEnd nextEnd;
    if (next == QLatin1StringView("hang-up")) {
        m_controller->hangUp();
        QTRY_COMPARE(w->AntennaSocket1()->state(), QAbstractSocket::UnconnectedState);
        tick();
        // Pressed while the connect is under way: made on no connection, it ends as this
        // one comes up.
        QVERIFY(Window::isConnecting(w->AntennaSocket1()));
        w->bb180()->click();
        QVERIFY(m_controller->waitForClient());
        QCOMPARE(m_controller->connections(), 2);
        nextEnd.tcp = m_controller.get();
    } else {
        // As the settings dialog does after saving.
        const bool toSerial = next == QLatin1StringView("serial");
        prefs()[PrefKeys::AntennaComType] = toSerial ? 1 : 0;
        prefs()[PrefKeys::AntennaSerialPort] = nextPty.deviceName();
        prefs()[PrefKeys::AntennaIP] = other.address();
        prefs()[PrefKeys::AntennaPort] = QString::number(other.port());
        w->Shutdown();
        w->StartUP();
        if (toSerial) {
            QVERIFY(w->AntennaSerial1()->isOpen());
            nextEnd.pty = &nextPty;
        } else {
            QVERIFY(other.waitForClient());
            nextEnd.tcp = &other;
        }
    }
    if (nextEnd.tcp)
        QTRY_COMPARE(w->AntennaSocket1()->state(), QAbstractSocket::ConnectedState);

    for (int i = 0; i < 2; ++i)
        QCOMPARE(sentDuring([this] { tick(); }, nextEnd).toHex(' '), poll.toHex(' '));
    // The panel shows the last report until the new controller's first.
    QCOMPARE(w->FreqLabel()->text(), QStringLiteral("3.650"));
    QCOMPARE(w->Direction, QStringLiteral("BID"));

    QVERIFY(report(hex("3F4100 15AAE0 00 00 00 00 0D"), 1, nextEnd));
    QCOMPARE(w->FreqLabel()->text(), QStringLiteral("14.200"));
    QCOMPARE(sentDuring([this] { tick(); }, nextEnd).toHex(' '), poll.toHex(' '));
    const QByteArray to180At14200 = hex("404100 15AAE0 00 40 00 00 0D");
    QCOMPARE(sentDuring([w] { w->bb180()->click(); }, nextEnd).toHex(' '), to180At14200.toHex(' '));
    QCOMPARE(sentDuring([this] { tick(); }, nextEnd).toHex(' '), (poll + to180At14200).toHex(' '));
}

void tst_Link::requestAcrossTheSettingsDialog_data()
{
    QTest::addColumn<bool>("serial");
    QTest::addColumn<bool>("save");           // with nothing changed; otherwise Close
    QTest::addColumn<bool>("requestGoesOn");  // on the same connection

    QTest::newRow("opened and closed, network") << false << false << true;
    QTest::newRow("opened and closed, serial") << true << false << true;
    // Save restarts the network link all the same, and the request ends with its connection.
    QTest::newRow("saved, network") << false << true << false;
    QTest::newRow("saved, serial, same device") << true << true << true;
}

// Opening File > Settings starts the link, which leaves a working connection as it is, and so
// does a Save over a serial port that stays on the same device: the pending request goes on
// until the controller reports it.
void tst_Link::requestAcrossTheSettingsDialog()
{
    QFETCH(bool, serial);
    QFETCH(bool, save);
    QFETCH(bool, requestGoesOn);
    // No file in the case's home yet: the store only learns where Save writes.
    QVERIFY(!prefs().Load());
    Window *w = openOver(serial);
    QVERIFY(w);
    const ControllerEnd end = linkEnd();
    QIODevice *link = serial ? static_cast<QIODevice *>(w->AntennaSerial1()) : w->AntennaSocket1();
    QSignalSpy linkCloses(link, &QIODevice::aboutToClose);
    platform::registerWindow(QStringLiteral("formMainWindow.formMainWindow"), w);
    QVERIFY(report(hex("3F4100 0591C8 00 80 00 00 0D"), 1, end));
    const QByteArray to180 = hex("404100 0591C8 00 40 00 00 0D");
    QCOMPARE(sentDuring([w] { w->bb180()->click(); }, end).toHex(' '), to180.toHex(' '));

    QPointer<formSettings::Dialog> dialog = formSettings::formSettings();
    QPushButton *button = save ? dialog->ButtonSave() : dialog->ButtonClose();
    QSignalSpy clicks(button, &QPushButton::clicked);
    QTimer::singleShot(0, dialog, [button] { QTest::mouseClick(button, Qt::LeftButton); });
    QTimer::singleShot(10000, dialog, [dialog] { dialog->close(); });  // should the click miss
    dialog->exec();
    QVERIFY(dialog.isNull());
    QCOMPARE(clicks.count(), 1);
    QCOMPARE(m_messages->messages, QStringList());

    const QByteArray poll = hex("3F410D");
    if (requestGoesOn) {
        QCOMPARE(linkCloses.count(), 0);
        QCOMPARE(m_controller->connections(), serial ? 0 : 1);
    } else {
        QTRY_COMPARE(m_controller->connections(), 2);
        QTRY_COMPARE(w->AntennaSocket1()->state(), QAbstractSocket::ConnectedState);
    }
    const QByteArray asked = requestGoesOn ? poll + to180 : poll;
    for (int i = 0; i < 2; ++i)
        QCOMPARE(sentDuring([this] { tick(); }, end).toHex(' '), asked.toHex(' '));
    QVERIFY(report(hex("3F4100 0591C8 00 40 00 00 0D"), 1, end));
    QCOMPARE(sentDuring([this] { tick(); }, end).toHex(' '), poll.toHex(' '));
}

// A reply cut off by a lost connection: its first bytes must not join the first reply of
// the next connection (7158 kHz, moving, Normal, as they would read joined).
void tst_Link::noBytesOfALostConnectionJoinTheNext()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    m_controller->send(hex("3F41000AE8"));
    QTRY_COMPARE(w->Antennabuffer.pending().size(), 5);
    m_controller->close();
    QTRY_COMPARE(w->AntennaSocket1()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(m_controller->listenAgain());
    tick();
    QVERIFY(m_controller->waitForClient());

    QVERIFY(report(hex("3F41000AE8F8008400000D")));
    QCOMPARE(w->Frequency, qint64(7150));
    QCOMPARE(w->oTuning()->fillColor(), Green);
    QCOMPARE(w->Direction, QStringLiteral("BID"));
    QCOMPARE(w->Antennabuffer.pending(), QByteArray());
}

void tst_Link::bytesWithoutCarriageReturnWait()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    const QDateTime opened = w->tsAntennaLast;
    m_controller->send(hex("3F410015AAE000840000"));
    QTRY_COMPARE(w->Antennabuffer.pending().size(), qsizetype(10));
    QVERIFY(w->tsAntennaLast > opened);
    QTest::qWait(30);  // several assembly delays: still nothing to decode
    QCOMPARE(w->Frequency, qint64(0));
    QCOMPARE(w->Antennabuffer.pending().size(), qsizetype(10));

    m_controller->send(hex("0D"));
    QTRY_COMPARE(w->Frequency, qint64(14200));
    QVERIFY(w->Antennabuffer.pending().isEmpty());
}

void tst_Link::reconnectsWhenTheControllerComesBack()
{
    Window *w = openOverTcp();
    QVERIFY(w);

    m_controller->close();
    QTRY_COMPARE(w->AntennaSocket1()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(m_controller->listenAgain());
    m_controller->clearReceived();

    // A tick that finds the link down only reconnects: no poll, no direction request.
    tick();
    QVERIFY(m_controller->waitForClient());
    QCOMPARE(m_controller->connections(), 2);
    QTRY_COMPARE(w->AntennaSocket1()->state(), QAbstractSocket::ConnectedState);
    QCOMPARE(m_controller->received(), QByteArray());

    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), hex("3F410D").toHex(' '));
}

void tst_Link::portTextIsTruncated()
{
    QVERIFY(m_controller->listen());
    prefs()[PrefKeys::AntennaIP] = m_controller->address();
    prefs()[PrefKeys::AntennaPort] = QStringLiteral("%1.9").arg(m_controller->port());
    m_window = std::make_unique<Window>();
    QVERIFY(m_controller->waitForClient());
}

void tst_Link::repeatedStartUpKeepsTheConnection()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    QSignalSpy disconnects(w->AntennaSocket1(), &QTcpSocket::disconnected);
    w->StartUP();
    w->StartUP();
    QCOMPARE(w->AntennaSocket1()->state(), QAbstractSocket::ConnectedState);

    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), hex("3F410D").toHex(' '));
    QCOMPARE(m_controller->connections(), 1);
    QCOMPARE(disconnects.count(), 0);
}

void tst_Link::startUpWithAnotherAddressMovesTheLink()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    FakeController other;
    QVERIFY(other.listen());
    prefs()[PrefKeys::AntennaPort] = QString::number(other.port());
    w->StartUP();
    QVERIFY(other.waitForClient());
    QTRY_VERIFY(!m_controller->hasClient());

    tick();
    QVERIFY(other.waitForBytes(3));
    QCOMPARE(other.received().toHex(' '), hex("3F410D").toHex(' '));
}

void tst_Link::shutdownClosesOnlyTheTcpLink()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    w->Shutdown();
    QTRY_VERIFY(!m_controller->hasClient());
    QCOMPARE(w->AntennaStatusUpdated()->isSingleShot(), false);
    // With nothing connected it is harmless to call again.
    w->Shutdown();
    QCOMPARE(w->AntennaSocket1()->state(), QAbstractSocket::UnconnectedState);
}

void tst_Link::lampFollowsTheAgeOfTheLastBytes()
{
    holdSteadyClock();
    Window *w = openOverTcp();
    QVERIFY(w);

    // Connected and polling, but nothing heard since the link started: stale.
    tick();
    QCOMPARE(w->AntennaStatus()->fillColor(), Red);

    m_controller->send(hex("01"));  // any bytes count, reply or not
    QTRY_COMPARE(w->Antennabuffer.pending(), hex("01"));
    const platform::SteadyTime heard = m_steady;
    tick();
    QCOMPARE(w->AntennaStatus()->fillColor(), Green);

    m_steady = heard + std::chrono::seconds(30);
    tick();
    QCOMPARE(w->AntennaStatus()->fillColor(), Green);

    m_steady = heard + std::chrono::milliseconds(30500);
    tick();
    QCOMPARE(w->AntennaStatus()->fillColor(), Red);

    // A restart forgets the last bytes, however recent.
    m_steady = heard;
    w->StartUP();
    tick();
    QCOMPARE(w->AntennaStatus()->fillColor(), Red);
}

void tst_Link::lampIgnoresSystemTimeSteps_data()
{
    QTest::addColumn<bool>("heard");         // the controller sent something once the link was up
    QTest::addColumn<QDateTime>("steppedTo");  // the system time right after the last bytes
    QTest::addColumn<int>("silentMs");       // how long the controller then kept quiet
    QTest::addColumn<QColor>("lamp");

    const QDateTime before(QDate(2026, 6, 1), QTime(12, 0, 0));
    QTest::newRow("silent, clock stepped back an hour") << true << before.addSecs(-3600) << 31000 << Red;
    QTest::newRow("silent, clock stepped forward an hour") << true << before.addSecs(3600) << 31000 << Red;
    QTest::newRow("talking, clock stepped back an hour") << true << before.addSecs(-3600) << 1500 << Green;
    QTest::newRow("talking, clock stepped forward an hour") << true << before.addSecs(3600) << 1500 << Green;
    // A machine that boots with no clock battery starts at 1970, before the opening stamp.
    QTest::newRow("nothing heard, clock set back to 1970") << false << QDateTime(QDate(1970, 1, 1), QTime(0, 0)) << 0 << Red;
}

void tst_Link::lampIgnoresSystemTimeSteps()
{
    QFETCH(bool, heard);
    QFETCH(QDateTime, steppedTo);
    QFETCH(int, silentMs);

    m_now = QDateTime(QDate(2026, 6, 1), QTime(12, 0, 0));
    platform::setClockForTesting([this] { return m_now; });
    holdSteadyClock();
    Window *w = openOverTcp();
    QVERIFY(w);
    if (heard) {
        m_controller->send(hex("01"));
        QTRY_COMPARE(w->Antennabuffer.pending(), hex("01"));
    }

    m_now = steppedTo.addMSecs(silentMs);
    m_steady += std::chrono::milliseconds(silentMs);
    tick();
    QTEST(w->AntennaStatus()->fillColor(), "lamp");
}

void tst_Link::directionRequestIsResentUntilReported()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    m_controller->send(hex("3F410015AAE0000000000D"));
    QTRY_COMPARE(w->Direction, QStringLiteral("Normal"));
    QCOMPARE(w->NewDir, QStringLiteral("Normal"));
    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), hex("3F410D").toHex(' '));

    const QByteArray request = hex("404100 15AAE0 00 40 00 00 0D");
    QCOMPARE(sentDuring([w] { w->bb180()->click(); }).toHex(' '), request.toHex(' '));
    QCOMPARE(w->NewDir, QStringLiteral("180"));
    for (int i = 0; i < 2; ++i)
        QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), (hex("3F410D") + request).toHex(' '));

    m_controller->send(hex("3F410015AAE0004000000D"));
    QTRY_COMPARE(w->Direction, QStringLiteral("180"));
    QCOMPARE(sentDuring([this] { tick(); }).toHex(' '), hex("3F410D").toHex(' '));
}

void tst_Link::writesToAClosedLinkFailQuietly()
{
    QTest::failOnWarning(QRegularExpression(QStringLiteral("not open|connectToHost")));
    m_window = std::make_unique<Window>();  // no address: nothing opens
    Window *w = m_window.get();
    w->AntennaStatusUpdated()->stop();
    w->NewDir = QStringLiteral("BID");

    for (int comType : {0, 1, 2}) {
        prefs()[PrefKeys::AntennaComType] = comType;
        w->SetFrequency(14200);
        w->SetDirection(QStringLiteral("180"));
        w->AntennaStatus()->setFillColor(platform::rgb(0xFF7E79));
        tick();
        // The tick went on to its last steps.
        QCOMPARE(w->AntennaStatus()->fillColor(), Red);
    }
    QCOMPARE(w->AntennaSocket1()->state(), QAbstractSocket::UnconnectedState);
    QVERIFY(!w->AntennaSerial1()->isOpen());
    QCOMPARE(m_messages->messages, QStringList());
}

void tst_Link::setFrequency_data()
{
    QTest::addColumn<QString>("direction");
    QTest::addColumn<qint64>("kHz");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("14200, Normal") << "Normal" << qint64(14200) << hex("404100 15AAE0 00 00 31 00 0D");
    QTest::newRow("7150, BID") << "BID" << qint64(7150) << hex("404100 0AE8F8 00 80 31 00 0D");
    QTest::newRow("34 uses the full mapping") << "34" << qint64(14200) << hex("404100 15AAE0 00 20 31 00 0D");
    QTest::newRow("before the first reply") << "" << qint64(14200) << hex("404100 15AAE0 00 00 31 00 0D");
    QTest::newRow("50300") << "Normal" << qint64(50300) << hex("404100 4CC070 00 00 31 00 0D");
    QTest::newRow("0") << "Normal" << qint64(0) << hex("404100 000000 00 00 31 00 0D");
    QTest::newRow("167772, the top") << "Normal" << qint64(167772) << hex("404100 FFFFF0 00 00 31 00 0D");
}

void tst_Link::setFrequency()
{
    QFETCH(QString, direction);
    QFETCH(qint64, kHz);
    QFETCH(QByteArray, expected);

    Window *w = openOverTcp();
    QVERIFY(w);
    w->Direction = direction;
    QCOMPARE(sentDuring([&] { w->SetFrequency(kHz); }).toHex(' '), expected.toHex(' '));
    QCOMPARE(w->Direction, direction);
    QCOMPARE(w->NewDir, QString());
}

void tst_Link::setFrequencyRefusesWhatTheFieldCannotCarry_data()
{
    QTest::addColumn<qint64>("kHz");
    QTest::newRow("167773 would wrap to 00 00 54") << qint64(167773);
    QTest::newRow("a tuning step below 0") << qint64(-50);
    QTest::newRow("far above") << qint64(10000000000);
}

void tst_Link::setFrequencyRefusesWhatTheFieldCannotCarry()
{
    QFETCH(qint64, kHz);
    Window *w = openOverTcp();
    QVERIFY(w);
    QCOMPARE(sentDuring([&] { w->SetFrequency(kHz); }), QByteArray());
    QCOMPARE(m_messages->beeps, 1);
}

void tst_Link::setDirectionIgnoresTheReportedMode()
{
    Window *w = openOverTcp();
    QVERIFY(w);
    w->Frequency = 14200;
    w->Direction = QStringLiteral("Normal");
    w->NewDir = QStringLiteral("BID");
    QCOMPARE(sentDuring([w] { w->SetDirection(QStringLiteral("Normal")); }), QByteArray());
    QCOMPARE(w->NewDir, QStringLiteral("BID"));

    QCOMPARE(sentDuring([w] { w->SetDirection(QStringLiteral("34")); }).toHex(' '),
             hex("404100 15AAE0 00 20 00 00 0D").toHex(' '));
    QCOMPARE(w->NewDir, QStringLiteral("34"));
}

void tst_Link::processResponse_data()
{
    QTest::addColumn<QString>("earlier");  // a reply decoded first, or empty
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<qint64>("frequency");
    QTest::addColumn<QString>("freqLabel");
    QTest::addColumn<QColor>("tuning");
    QTest::addColumn<QString>("direction");
    QTest::addColumn<QString>("newDir");
    QTest::addColumn<qint64>("trackFlag");

    const auto C = QLocale::C;
    QTest::newRow("14200, at rest, BID, tracking")
        << QString() << replyHex("3F4100 15AAE0 00 84 00 00 0D") << C << qint64(14200) << "14.200" << Green << "BID" << "BID" << qint64(1);
    QTest::newRow("moving") << QString() << replyHex("3F4100 15AAE0 01 84 00 00 0D") << C << qint64(14200) << "14.200" << Red << "BID" << "BID" << qint64(1);
    QTest::newRow("34") << QString() << replyHex("3F4100 15AAE0 00 60 00 00 0D") << C << qint64(14200) << "14.200" << Green << "34" << "34" << qint64(0);
    QTest::newRow("180, tracking") << QString() << replyHex("3F4100 15AAE0 00 44 00 00 0D") << C << qint64(14200) << "14.200" << Green << "180" << "180" << qint64(1);
    QTest::newRow("code 1 before any mode") << QString() << replyHex("3F4100 15AAE0 00 20 00 00 0D") << C << qint64(14200) << "14.200" << Green << "" << "" << qint64(0);
    QTest::newRow("code 5 keeps the mode")
        << replyHex("3F4100 15AAE0 00 84 00 00 0D") << replyHex("3F4100 0AE8F8 00 A0 00 00 0D") << C << qint64(7150) << "7.150" << Green << "BID" << "BID" << qint64(0);
    QTest::newRow("below 1 kHz dropped") << QString() << replyHex("3F4100 15AAE7 00 00 00 00 0D") << C << qint64(14200) << "14.200" << Green << "Normal" << "Normal" << qint64(0);
    QTest::newRow("comma locale shows a point")
        << QString() << replyHex("3F4100 0AE8F8 00 00 00 00 0D") << QLocale::German << qint64(7150) << "7.150" << Green << "Normal" << "Normal" << qint64(0);
    QTest::newRow("comma locale, 50300")
        << QString() << replyHex("3F4100 4CC070 00 00 00 00 0D") << QLocale::German << qint64(50300) << "50.300" << Green << "Normal" << "Normal" << qint64(0);
}

void tst_Link::processResponse()
{
    QFETCH(QString, earlier);
    QFETCH(QString, reply);
    QFETCH(QLocale::Language, language);

    m_window = std::make_unique<Window>();
    Window *w = m_window.get();
    QLocale::setDefault(QLocale(language));
    if (!earlier.isEmpty())
        w->ProcessResponseAntenna(earlier);
    w->ProcessResponseAntenna(reply);

    QTEST(w->Frequency, "frequency");
    QTEST(w->FreqLabel()->text(), "freqLabel");
    QTEST(w->oTuning()->fillColor(), "tuning");
    QTEST(w->Direction, "direction");
    QTEST(w->NewDir, "newDir");
    QTEST(w->TrackFlag, "trackFlag");
}

void tst_Link::followRule_data()
{
    QTest::addColumn<qint64>("radioFreq");
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QByteArray>("expected");

    const QString at14200 = replyHex("3F4100 15AAE0 00 00 00 00 0D");
    QTest::newRow("11 kHz above follows") << qint64(14211) << at14200 << hex("404100 15AF2C 00 00 31 00 0D");
    QTest::newRow("11 kHz below follows") << qint64(14189) << at14200 << hex("404100 15A694 00 00 31 00 0D");
    QTest::newRow("10 kHz above stays") << qint64(14210) << at14200 << QByteArray();
    QTest::newRow("10 kHz below stays") << qint64(14190) << at14200 << QByteArray();
    QTest::newRow("no radio frequency") << qint64(0) << at14200 << QByteArray();
    QTest::newRow("controller reports 0") << qint64(14200) << replyHex("3F4100 000000 00 00 00 00 0D") << QByteArray();
    QTest::newRow("radio at the field's top follows") << qint64(167772) << at14200 << hex("404100 FFFFF0 00 00 31 00 0D");
    // A transverter band: the frame cannot carry it, and a reply every 1.5 s must not beep.
    QTest::newRow("radio just above the field stays") << qint64(167773) << at14200 << QByteArray();
    QTest::newRow("radio on 432 MHz stays") << qint64(432100) << at14200 << QByteArray();
}

void tst_Link::followRule()
{
    QFETCH(qint64, radioFreq);
    QFETCH(QString, reply);
    QFETCH(QByteArray, expected);

    Window *w = openOverTcp();
    QVERIFY(w);
    w->RadioFreq = radioFreq;
    QCOMPARE(sentDuring([&] { w->ProcessResponseAntenna(reply); }).toHex(' '), expected.toHex(' '));
    QCOMPARE(m_messages->beeps, 0);
}

void tst_Link::serialLinkPollsAndDecodes()
{
    PtyPair pty(QStringLiteral("ttyTolvaneA"));
    QVERIFY(pty.isValid());
    prefs()[PrefKeys::AntennaSerialBaud] = QStringLiteral("19200.9");
    Window *w = openOverSerial(pty);
    auto *serial = w->AntennaSerial1();
    QVERIFY(serial->isOpen());
    QCOMPARE(serial->baudRate(), 19200);
    QCOMPARE(serial->dataBits(), QSerialPort::Data8);
    QCOMPARE(serial->parity(), QSerialPort::NoParity);
    QCOMPARE(serial->stopBits(), QSerialPort::OneStop);
    QCOMPARE(serial->flowControl(), QSerialPort::NoFlowControl);

    tick();
    QVERIFY(pty.waitForBytes(3));
    QCOMPARE(pty.received().toHex(' '), hex("3F410D").toHex(' '));
    QVERIFY(pty.send(hex("3F410015AAE0008400000D")));
    QTRY_COMPARE(w->Frequency, qint64(14200));
    QCOMPARE(w->FreqLabel()->text(), QStringLiteral("14.200"));

    // Shutdown closes the TCP link only.
    w->Shutdown();
    QVERIFY(serial->isOpen());
    QVERIFY(pty.send(hex("3F41000AE8F8000000000D")));
    QTRY_COMPARE(w->Frequency, qint64(7150));
}

void tst_Link::serialLinesAreLowAfterOpening()
{
    if (!ModemLines::supported())
        QSKIP("no stand-in for a pseudo-terminal's modem lines on this system");
    PtyPair pty(QStringLiteral("ttyTolvaneLines"));
    QVERIFY(pty.isValid());
    // Raised, as a serial adapter's lines are once its port is open.
    const ModemLines lines(pty.slavePath());
    QVERIFY(lines.dataTerminalReady() && lines.requestToSend());

    Window *w = openOverSerial(pty);
    QVERIFY(w->AntennaSerial1()->isOpen());
    QVERIFY(!lines.dataTerminalReady());
    QVERIFY(!lines.requestToSend());
    QVERIFY(!w->AntennaSerial1()->isDataTerminalReady());
    QVERIFY(!w->AntennaSerial1()->isRequestToSend());
}

void tst_Link::serialSendersFollowTheLinkType_data()
{
    QTest::addColumn<qint64>("comType");
    QTest::newRow("2") << qint64(2);
    QTest::newRow("-1") << qint64(-1);
    QTest::newRow("7") << qint64(7);
}

void tst_Link::serialSendersFollowTheLinkType()
{
    QFETCH(qint64, comType);
    PtyPair pty(QStringLiteral("ttyTolvaneB"));
    QVERIFY(pty.isValid());
    Window *w = openOverSerial(pty);
    QVERIFY(w->AntennaSerial1()->isOpen());

    // Any link type but 0 is serial for the senders and the tick, though StartUP opens
    // the serial port only for 1.
    prefs()[PrefKeys::AntennaComType] = comType;
    w->StartUP();
    w->Direction = QStringLiteral("BID");
    w->NewDir = QStringLiteral("BID");
    w->SetFrequency(7150);
    tick();
    const QByteArray expected = hex("404100 0AE8F8 00 80 31 00 0D 3F410D");
    QVERIFY(pty.waitForBytes(expected.size()));
    QCOMPARE(pty.received().toHex(' '), expected.toHex(' '));
}

void tst_Link::leavingTcpForAnotherLinkType_data()
{
    QTest::addColumn<qint64>("comType");
    QTest::addColumn<bool>("serialOpens");
    QTest::newRow("1, serial") << qint64(1) << true;
    QTest::newRow("2") << qint64(2) << false;
    QTest::newRow("-1") << qint64(-1) << false;
    QTest::newRow("7") << qint64(7) << false;
}

void tst_Link::leavingTcpForAnotherLinkType()
{
    QFETCH(qint64, comType);
    QFETCH(bool, serialOpens);
    PtyPair pty(QStringLiteral("ttyTolvaneF"));
    QVERIFY(pty.isValid());
    prefs()[PrefKeys::AntennaSerialPort] = pty.deviceName();
    Window *w = openOverTcp();
    QVERIFY(w);
    auto *socket = w->AntennaSocket1();
    QVERIFY(!w->AntennaSerial1()->isOpen());

    // Restarted as the settings dialog does after saving.
    prefs()[PrefKeys::AntennaComType] = comType;
    w->Shutdown();
    w->StartUP();
    QCOMPARE(w->AntennaSerial1()->isOpen(), serialOpens);
    QCOMPARE(m_messages->messages, QStringList());
    QTRY_COMPARE(socket->state(), QAbstractSocket::UnconnectedState);

    // The socket still holds the controller's address, yet the tick, for which every type
    // but 0 is serial, never calls it. A connect would leave the unconnected state at once.
    for (int i = 0; i < 3; ++i) {
        tick();
        QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
    }
    QVERIFY2(!runUntil([this] { return m_controller->connections() > 1; }, 100), "the controller was called again");
    const QByteArray polls = serialOpens ? hex("3F410D 3F410D 3F410D") : QByteArray();
    QVERIFY(pty.waitForBytes(polls.size()));
    QCOMPARE(pty.received().toHex(' '), polls.toHex(' '));
}

void tst_Link::switchingLinkTypeReleasesTheOldLink_data()
{
    QTest::addColumn<bool>("fromSerial");
    QTest::newRow("serial to network") << true;
    // Switched before the connection is up: left alone, it would come up afterwards.
    QTest::newRow("network to serial, still connecting") << false;
}

void tst_Link::switchingLinkTypeReleasesTheOldLink()
{
    QFETCH(bool, fromSerial);
    PtyPair pty(QStringLiteral("ttyTolvaneSwitch"));
    QVERIFY(pty.isValid());
    QVERIFY(m_controller->listen());
    prefs()[PrefKeys::AntennaIP] = m_controller->address();
    prefs()[PrefKeys::AntennaPort] = QString::number(m_controller->port());
    prefs()[PrefKeys::AntennaSerialPort] = pty.deviceName();
    prefs()[PrefKeys::AntennaComType] = fromSerial ? 1 : 0;
    // The old controller: 3.650 MHz, tuning, 3/4. The new one: 14.200 MHz, at rest, Bi-Dir.
    const QByteArray oldReply = hex("3F4100 0591C8 01 60 00 00 0D");
    const QByteArray newReply = hex("3F4100 15AAE0 00 80 00 00 0D");
    Window *w = openWindow();
    auto *serial = w->AntennaSerial1();
    auto *socket = w->AntennaSocket1();
    if (fromSerial) {
        QVERIFY(serial->isOpen());
        QVERIFY(pty.send(oldReply));
        QTRY_COMPARE(w->Frequency, qint64(3650));
    } else {
        QVERIFY(socket->state() != QAbstractSocket::UnconnectedState);
    }

    // As the settings dialog does after saving.
    prefs()[PrefKeys::AntennaComType] = fromSerial ? 0 : 1;
    w->Shutdown();
    w->StartUP();

    if (fromSerial) {
        QVERIFY(m_controller->waitForClient());
        QVERIFY(!serial->isOpen());
        QSerialPort probe;
        probe.setPortName(pty.slavePath());
        QVERIFY2(probe.open(QIODevice::ReadWrite), qPrintable(probe.errorString()));
        probe.close();
        m_controller->send(newReply);
    } else {
        QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
        QVERIFY(serial->isOpen());
        QVERIFY(pty.send(newReply));
    }
    QTRY_COMPARE(w->Frequency, qint64(14200));

    // The old controller talks on; nothing of it reaches the panel.
    if (fromSerial)
        QVERIFY(pty.send(oldReply));
    else
        m_controller->send(oldReply);
    runUntil([] { return false; }, 200);
    QCOMPARE(w->Frequency, qint64(14200));
    QCOMPARE(w->Direction, QStringLiteral("BID"));
    QCOMPARE(w->oTuning()->fillColor(), Green);
    QCOMPARE(w->Antennabuffer.pending(), QByteArray());
    if (!fromSerial) {
        QCOMPARE(socket->state(), QAbstractSocket::UnconnectedState);
        QVERIFY2(!m_controller->hasClient(), "the old controller is still connected");
    }
}

void tst_Link::serialDeviceThatCannotBeOpened_data()
{
    QTest::addColumn<QString>("location");  // empty: not in the device list at all
    QTest::addColumn<QString>("baud");
    QTest::newRow("missing") << QString() << "9600";
    QTest::newRow("listed but gone") << QStringLiteral("/nonexistent/ttyTolvane") << "9600";
    QTest::newRow("baud rate that is no number") << QStringLiteral("pty") << "fast";
}

void tst_Link::serialDeviceThatCannotBeOpened()
{
    QFETCH(QString, location);
    QFETCH(QString, baud);
    const QString name = QStringLiteral("ttyTolvaneGone");
    std::unique_ptr<PtyPair> pty;
    if (location == QLatin1StringView("pty")) {
        pty = std::make_unique<PtyPair>(name);
        QVERIFY(pty->isValid());
    } else if (!location.isEmpty()) {
        platform::addSerialDeviceForTesting(name, location);
    }
    prefs()[PrefKeys::AntennaComType] = 1;
    prefs()[PrefKeys::AntennaSerialPort] = name;
    prefs()[PrefKeys::AntennaSerialBaud] = baud;
    m_window = std::make_unique<Window>();
    platform::removeSerialDeviceForTesting(name);

    QCOMPARE(m_messages->beeps, 1);
    QCOMPARE(m_messages->messages, QStringList{QStringLiteral("The selected serial device could not be opened.")});
    QVERIFY(!m_window->AntennaSerial1()->isOpen());
    QCOMPARE(m_window->AntennaStatusUpdated()->isSingleShot(), false);
    QVERIFY(m_window->AntennaStatusUpdated()->isActive());
}

void tst_Link::repeatedStartUpKeepsOrMovesTheSerialPort()
{
    PtyPair first(QStringLiteral("ttyTolvaneC"));
    PtyPair second(QStringLiteral("ttyTolvaneD"));
    QVERIFY(first.isValid() && second.isValid());
    Window *w = openOverSerial(first);
    auto *serial = w->AntennaSerial1();
    QVERIFY(serial->isOpen());
    QSignalSpy closes(serial, &QIODevice::aboutToClose);

    QCOMPARE(first.baudRate(), 9600);

    w->StartUP();
    QCOMPARE(closes.count(), 0);
    QVERIFY(serial->isOpen());
    QCOMPARE(m_messages->messages, QStringList());

    // A new baud rate for the same device is taken on the open port, seen from both ends.
    prefs()[PrefKeys::AntennaSerialBaud] = QStringLiteral("19200");
    w->StartUP();
    QCOMPARE(closes.count(), 0);
    QCOMPARE(serial->baudRate(), 19200);
    QCOMPARE(first.baudRate(), 19200);

    prefs()[PrefKeys::AntennaSerialPort] = second.deviceName();
    w->StartUP();
    QCOMPARE(closes.count(), 1);
    QVERIFY(serial->isOpen());
    QCOMPARE(second.baudRate(), 19200);
    tick();
    QVERIFY(second.waitForBytes(3));
    QCOMPARE(second.received().toHex(' '), hex("3F410D").toHex(' '));
    QCOMPARE(first.received(), QByteArray());
}

void tst_Link::noBytesFromBeforeTheSerialPortOpenedJoinAReply()
{
    PtyPair pty(QStringLiteral("ttyTolvaneG"));
    QVERIFY(pty.isValid());
    Window *w = openWindow();  // over TCP, with no address: nothing opens
    w->Antennabuffer.append(hex("3F41000AE8"));
    prefs()[PrefKeys::AntennaComType] = 1;
    prefs()[PrefKeys::AntennaSerialPort] = pty.deviceName();
    w->StartUP();
    QVERIFY(w->AntennaSerial1()->isOpen());

    QVERIFY(pty.send(hex("3F41000AE8F8008400000D")));
    QTRY_COMPARE(w->TrackFlag, qint64(1));
    QCOMPARE(w->Frequency, qint64(7150));
    QCOMPARE(w->Direction, QStringLiteral("BID"));
}

void tst_Link::unpluggedSerialDeviceIsClosed()
{
    PtyPair pty(QStringLiteral("ttyTolvaneE"));
    QVERIFY(pty.isValid());
    Window *w = openOverSerial(pty);
    QVERIFY(w->AntennaSerial1()->isOpen());

    pty.unplug();
    QTRY_VERIFY(!w->AntennaSerial1()->isOpen());
    tick();  // nothing to write to, and no harm done
    QCOMPARE(w->AntennaStatus()->fillColor(), Red);
}

void tst_Link::healthyLinkDropsNothing_data()
{
    QTest::addColumn<bool>("serial");
    QTest::newRow("tcp") << false;
    QTest::newRow("serial") << true;
}

void tst_Link::healthyLinkDropsNothing()
{
    QFETCH(bool, serial);
    std::unique_ptr<PtyPair> pty;
    if (serial) {
        pty = std::make_unique<PtyPair>(QStringLiteral("ttyTolvaneReads"));
        QVERIFY(pty->isValid());
    }
    Window *w = serial ? openOverSerial(*pty) : openOverTcp();
    QVERIFY(w);
    const auto received = [&] { return serial ? pty->received() : m_controller->received(); };

    // Bursts of frames written in one go, as a burst of replies has them written while the
    // radio is followed, each with a poll; far more in all than the link may hold unsent.
    QByteArray expected;
    for (int burst = 0; burst < 20; ++burst) {
        for (int i = 0; i < 100; ++i) {
            const qint64 kHz = 1800 + 100 * burst + i;
            w->SetFrequency(kHz);
            expected += protocol::setFrequencyFrame(kHz, QString());
        }
        tick();
        expected += protocol::statusPoll();
        QVERIFY2(QTest::qWaitFor([&] { return received().size() >= expected.size(); }, 5000),
                 qPrintable(QStringLiteral("%1 of %2 bytes arrived").arg(received().size()).arg(expected.size())));
    }
    QCOMPARE(received(), expected);
}

void tst_Link::unsentBytesStayFewOnTheSerialLink()
{
    PtyPair pty(QStringLiteral("ttyTolvaneDeaf"));
    QVERIFY(pty.isValid());
    pty.setReading(false);
    Window *w = openOverSerial(pty);
    auto *serial = w->AntennaSerial1();
    QVERIFY(serial->isOpen());

    // Many times what the terminal holds, with the event loop writing what it can between
    // bursts.
    for (int burst = 0; burst < 100; ++burst) {
        for (int i = 0; i < 50; ++i)
            w->SetFrequency(14200);
        tick();
        QCoreApplication::processEvents();
    }
    const qint64 unsent = serial->bytesToWrite();
    QVERIFY2(unsent > 0, "the terminal never filled up");
    // What README promises: 4 KiB, and the frame that crossed it.
    QVERIFY2(unsent <= UnsentLimit + 11, qPrintable(QStringLiteral("%1 bytes unsent").arg(unsent)));
    QVERIFY(serial->isOpen());

    // Reading again, the controller takes in what waited, then what comes next.
    pty.setReading(true);
    QTRY_COMPARE(serial->bytesToWrite(), qint64(0));
    w->SetFrequency(7150);
    QTRY_VERIFY(pty.received().endsWith(hex("404100 0AE8F8 00 00 31 00 0D")));
}

void tst_Link::pollGoesWholeOrNotAtAll_data()
{
    // 11-byte frames move where the 3-byte polls meet the limit: between them, the rows
    // meet it at every remainder.
    QTest::addColumn<int>("framesFirst");
    QTest::newRow("polls alone") << 0;
    QTest::newRow("one frame first") << 1;
    QTest::newRow("two frames first") << 2;
}

void tst_Link::pollGoesWholeOrNotAtAll()
{
    QFETCH(int, framesFirst);
    PtyPair pty(QStringLiteral("ttyTolvaneHeld"));
    QVERIFY(pty.isValid());
    pty.holdOutput(true);
    Window *w = openOverSerial(pty);
    auto *serial = w->AntennaSerial1();
    QVERIFY(serial->isOpen());

    QByteArray expected;
    for (int i = 0; i < framesFirst; ++i) {
        w->SetFrequency(14200);
        expected += hex("404100 15AAE0 00 00 31 00 0D");
    }
    // Ticks until the link takes nothing more: each writes a whole poll or nothing.
    for (int ticks = 0;; ++ticks) {
        QVERIFY2(ticks < 100000, "the link never stopped taking polls");
        const qint64 before = serial->bytesToWrite();
        tick();
        const qint64 written = serial->bytesToWrite() - before;
        if (written == 0)
            break;
        QCOMPARE(written, qint64(3));
        expected += hex("3F410D");
    }
    QCOMPARE(serial->bytesToWrite(), qint64(expected.size()));
    // Taken while less than 4 KiB waited, so the last poll crossed it.
    QCOMPARE_GE(serial->bytesToWrite(), UnsentLimit);
    QCOMPARE_LT(serial->bytesToWrite(), UnsentLimit + 3);

    pty.holdOutput(false);
    QVERIFY(pty.waitForBytes(expected.size()));
    QCOMPARE(pty.received(), expected);
}

QTEST_MAIN(tst_Link)
#include "tst_link.moc"
