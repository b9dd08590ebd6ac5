#include <QDir>
#include <QTest>

#include <memory>

#include "support/FakeController.h"
#include "support/TolvaneProcess.h"

namespace {

const QColor Red(0xFF, 0x00, 0x00);
const QColor Green(0x00, 0xFF, 0x00);
const QColor Grey(0xEF, 0xEE, 0xEE);

const QByteArray Poll = QByteArray::fromHex("3F410D");

// Bytes 4 to 8 are 15 AA E0 00 84: 14200 kHz, at rest, Bi-Dir, tracking on.
const QByteArray Reply14200BiDirTracking = QByteArray::fromHex("40410015AAE0008400000D");
// Bytes 4 to 8 are 15 AA E0 00 00: 14200 kHz, at rest, Normal, tracking off.
const QByteArray Reply14200NormalNotTracking = QByteArray::fromHex("40410015AAE0000000000D");
// Bytes 4 to 8 are 0B 0D 4C 00 84: 7243 kHz, with a 0D in the frequency; at rest, Bi-Dir,
// tracking on.
const QByteArray Reply7243BiDirTracking = QByteArray::fromHex("4041000B0D4C008400000D");

// Where the panel is not as that reply shows it (40, Bi-Dir and Auto lit, at rest, the
// rest unlit); empty when it is.
QString unlike7243BiDirTracking(const QImage &panel)
{
    QStringList wrong;
    const auto expect = [&](const char *what, const QPoint &at, const QColor &colour) {
        if (panel.pixelColor(at).name() != colour.name())
            wrong.append(QStringLiteral("%1 is %2").arg(QLatin1StringView(what), panel.pixelColor(at).name()));
    };
    expect("40", Panel::onBar(Panel::bb40), Green);
    expect("Bi-Dir", Panel::onBar(Panel::bbBiDir), Green);
    expect("Auto", Panel::onBar(Panel::bbAuto), Green);
    expect("Tuning", Panel::oTuning, Green);
    expect("80", Panel::onBar(Panel::bb80), Grey);
    expect("20", Panel::onBar(Panel::bb20), Grey);
    expect("Normal", Panel::onBar(Panel::bbNormal), Grey);
    expect("180", Panel::onBar(Panel::bb180), Grey);
    return wrong.join(QStringLiteral(", "));
}

} // namespace

class tst_E2eController : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void pollsEveryPeriod();
    void replyLightsItsButtonsAndTheLampAtTheNextTick();
    void clicksSendTheirFrames();
    void replyWithACarriageReturnInsideIsShownWhole();
    void slowReplyWithACarriageReturnInsideIsShownAndSteppedFrom();

private:
    // The program started against the fake controller, its window found and its link up.
    // Clicks a control and waits for the frame it should send.
    bool clickSends(const char *caption, const QRect &control, const QByteArray &frame);

    std::unique_ptr<FakeController> m_controller;
    std::unique_ptr<TolvaneProcess> m_tolvane;
};

void tst_E2eController::init()
{
    const QString reason = TolvaneProcess::cannotRun();
    if (!reason.isEmpty())
        QSKIP(qPrintable(reason));
    m_controller = std::make_unique<FakeController>();
    m_tolvane = std::make_unique<TolvaneProcess>();
}

void tst_E2eController::cleanup()
{
    if (m_tolvane) {
        const QString trouble = m_tolvane->trouble();
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
    }
    m_tolvane.reset();
    m_controller.reset();
}

void tst_E2eController::pollsEveryPeriod()
{
    QVERIFY(startConnected(*m_controller, *m_tolvane));
    m_controller->clearReceived();
    QVERIFY(QTest::qWaitFor([&] { return m_controller->received().count(Poll) >= 4; }, 8000));

    // Nothing but polls while no one presses anything, and no direction request pending.
    const QByteArray received = m_controller->received();
    QCOMPARE(received, Poll.repeated(received.size() / Poll.size()));
    // A coarse timer fires up to 5 % early or late, and a busy machine delays a tick or its
    // bytes, which shortens the gap after it; over three periods only the ends' delays count.
    const QList<qint64> starts = m_controller->arrivalTimesOf('\x3F');
    const double period = double(starts.at(3) - starts.at(0)) / 3;
    QVERIFY2(period >= 1300 && period <= 1750, qPrintable(QStringLiteral("polls %1 ms apart").arg(period)));
}

bool tst_E2eController::clickSends(const char *caption, const QRect &control, const QByteArray &frame)
{
    const qsizetype before = withoutPolls(m_controller->received()).size();
    if (!m_tolvane->click(control))
        return false;
    const bool sent = QTest::qWaitFor([&] { return withoutPolls(m_controller->received()).size() >= before + frame.size(); },
                                      3000);
    const QByteArray seen = withoutPolls(m_controller->received()).mid(before);
    if (!sent || seen != frame)
        qWarning("\"%s\" sent %s, not %s", caption, seen.toHex(' ').constData(), frame.toHex(' ').constData());
    return sent && seen == frame;
}

void tst_E2eController::replyLightsItsButtonsAndTheLampAtTheNextTick()
{
    // The reply alone does not touch the lamp; the tick does. A busy machine may let the
    // next tick in before the screenshot: its poll then shows that green proves nothing,
    // and the round is run again with a program that has not heard from the controller.
    QColor seen;
    for (int round = 0;; ++round) {
        if (round == 5)
            QFAIL("no round took its screenshot before the next tick");
        if (round > 0) {
            const QString trouble = m_tolvane->trouble();
            QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
            m_tolvane.reset();
            m_controller = std::make_unique<FakeController>();
            m_tolvane = std::make_unique<TolvaneProcess>();
        }
        QVERIFY(startConnected(*m_controller, *m_tolvane));
        QVERIFY(waitForPoll(*m_controller));
        QVERIFY2(m_tolvane->waitForColour(Panel::AntennaStatus, Red, 5000, &seen), qPrintable(seen.name()));

        // Right after a tick, so that the next one is normally well over a second away.
        m_controller->clearReceived();
        m_controller->send(Reply14200BiDirTracking);
        QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bb20), Green, 5000, &seen), qPrintable(seen.name()));
        const QImage lit = m_tolvane->grab();
        QCOMPARE(lit.pixelColor(Panel::onBar(Panel::bbBiDir)).name(), Green.name());
        QCOMPARE(lit.pixelColor(Panel::onBar(Panel::bbAuto)).name(), Green.name());
        for (const QRect &unlit : {Panel::bb80, Panel::bb15, Panel::bbUpCourse, Panel::bbNormal, Panel::bb180})
            QCOMPARE(lit.pixelColor(Panel::onBar(unlit)).name(), Grey.name());
        if (QTest::qWaitFor([&] { return m_controller->received().contains(Poll); }, 500))
            continue;
        QCOMPARE(lit.pixelColor(Panel::AntennaStatus).name(), Red.name());
        break;
    }

    QVERIFY(waitForPoll(*m_controller));
    QVERIFY2(m_tolvane->waitForColour(Panel::AntennaStatus, Green, 5000, &seen), qPrintable(seen.name()));

    if (qEnvironmentVariable("TOLVANE_UPDATE_SCREENSHOT") == QLatin1String("1")) {
        const QString path = TolvaneProcess::sourceDir() + QStringLiteral("/docs/tolvane.png");
        QVERIFY(QDir().mkpath(TolvaneProcess::sourceDir() + QStringLiteral("/docs")));
        QVERIFY(m_tolvane->grabWindow().save(path, "PNG"));
        qInfo("screenshot written to %s", qPrintable(path));
    }
}

void tst_E2eController::clicksSendTheirFrames()
{
    QVERIFY(startConnected(*m_controller, *m_tolvane));
    QVERIFY(waitForPoll(*m_controller));

    // Before the controller's first reply a click sends nothing: there is no reported
    // frequency or direction to build a frame from. Two polls later every click has long
    // been handled.
    m_controller->clearReceived();
    for (const QRect &control : {Panel::bb20, Panel::bbUpCourse, Panel::bb180, Panel::bbAuto, Panel::bbGo})
        QVERIFY(m_tolvane->click(control));
    const qsizetype polls = m_controller->received().count(Poll);
    QVERIFY(QTest::qWaitFor([&] { return m_controller->received().count(Poll) >= polls + 2; }, 2 * 1500 + 5000));
    QCOMPARE(withoutPolls(m_controller->received()).toHex(' '), QByteArray());

    m_controller->send(Reply14200BiDirTracking);
    QVERIFY(m_tolvane->waitForColour(Panel::onBar(Panel::bb20), Green, 2000));
    m_controller->clearReceived();

    // 14200 kHz, Bi-Dir and tracking as reported; "Go" sends the field's first text, 14.175.
    QVERIFY(clickSends("20", Panel::bb20, QByteArray::fromHex("40410015AAE0008031000D")));
    QVERIFY(clickSends(">>", Panel::bbUpCourse, QByteArray::fromHex("40410015BE68008031000D")));
    QVERIFY(clickSends("Auto", Panel::bbAuto, QByteArray::fromHex("40410015AAE0008055000D")));
    QVERIFY(clickSends("Go", Panel::bbGo, QByteArray::fromHex("40410015A11C008031000D")));

    m_controller->send(Reply14200NormalNotTracking);
    QVERIFY(m_tolvane->waitForColour(Panel::onBar(Panel::bbNormal), Green, 2000));
    QVERIFY(clickSends("Auto", Panel::bbAuto, QByteArray::fromHex("40410015AAE0000052000D")));
    const QByteArray toBiDir = QByteArray::fromHex("40410015AAE0008000000D");
    QVERIFY(clickSends("Bi-Dir", Panel::bbBiDir, toBiDir));

    // Asked again with every poll until the controller reports Bi-Dir, and then no more.
    QVERIFY(waitForPoll(*m_controller));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->received(), Poll + toBiDir, 1000);
    m_controller->send(Reply14200BiDirTracking);
    QVERIFY(m_tolvane->waitForColour(Panel::onBar(Panel::bbBiDir), Green, 2000));
    QVERIFY(waitForPoll(*m_controller));
    QTest::qWait(200);
    QCOMPARE(m_controller->received(), Poll);
}

void tst_E2eController::replyWithACarriageReturnInsideIsShownWhole()
{
    QVERIFY(startConnected(*m_controller, *m_tolvane));
    QVERIFY(waitForPoll(*m_controller));
    m_controller->send(Reply7243BiDirTracking);
    QColor seen;
    QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bb40), Green, 2000, &seen), qPrintable(seen.name()));
    const QString shown = unlike7243BiDirTracking(m_tolvane->grab());
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    // The request carries the reported frequency, and so does each poll's reminder of it.
    m_controller->clearReceived();
    const QByteArray to180 = QByteArray::fromHex("4041000B0D4C004000000D");
    QVERIFY(clickSends("180", Panel::bb180, to180));
    QVERIFY(waitForPoll(*m_controller));
    QTRY_COMPARE_WITH_TIMEOUT(m_controller->received(), Poll + to180, 1000);
}

// At 600 baud a reply takes a byte every 17 ms, so its inner 0D comes well apart from the
// rest. Missed, the panel would stay dark and ">" would step from 0 kHz.
void tst_E2eController::slowReplyWithACarriageReturnInsideIsShownAndSteppedFrom()
{
    m_controller->answerPollsWith(Reply7243BiDirTracking, 17);
    QVERIFY(startConnected(*m_controller, *m_tolvane));
    // The first poll within a period of the link coming up, and 170 ms for the reply.
    QColor seen;
    QVERIFY2(m_tolvane->waitForColour(Panel::onBar(Panel::bb40), Green, 1500 + 5000, &seen), qPrintable(seen.name()));
    const QString shown = unlike7243BiDirTracking(m_tolvane->grab());
    QVERIFY2(shown.isEmpty(), qPrintable(shown));

    // 7248 kHz is 0B 0F 40, Bi-Dir kept.
    m_controller->clearReceived();
    const QByteArray to7248 = QByteArray::fromHex("4041000B0F40008031000D");
    QVERIFY(clickSends(">", Panel::bbUpFine, to7248));
    // Over the next polls the press goes out once and nothing else is asked, and no piece
    // of a reply is shown as one.
    QVERIFY(QTest::qWaitFor([&] { return m_controller->received().count(Poll) >= 3; }, 3 * 1500 + 5000));
    QCOMPARE(withoutPolls(m_controller->received()).toHex(' '), to7248.toHex(' '));
    const QString still = unlike7243BiDirTracking(m_tolvane->grab());
    QVERIFY2(still.isEmpty(), qPrintable(still));
}

QTEST_MAIN(tst_E2eController)
#include "tst_e2e_controller.moc"
