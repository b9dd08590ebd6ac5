/*
 * Drives the main window with antenna status replies and checks which bevel buttons light up.
 * Replies come either as hex text passed to ProcessResponseAntenna or as raw bytes sent over the
 * fixture's TCP link. The two reply helpers build that text. checkLights then inspects each bevel
 * button's picture and its grabbed face, expecting the named buttons lit and the rest, apart from
 * Go, unlit. WindowFixture's init and cleanup bracket every test function, so each one opens a
 * fresh window.
 */
#include <QImage>
#include <QTest>

#include "main_window/formMainWindow.h"
#include "platform/Controls.h"
#include "support/WindowFixture.h"

using formMainWindow::Window;

namespace {

const QColor Lit(0x00, 0xFF, 0x00);
const QColor Unlit(0xEF, 0xEE, 0xEE);

// A status reply for a frequency (bytes 4-6, 10-Hz units) and the mode byte 8, as hex text.
QString reply(const char *frequencyField, const char *modeByte)
{
    // Eleven bytes: three fixed ones, the three-byte frequency field, a zero, the mode byte and
    // three closing bytes. The fromHex/toHex round trip returns them as lowercase hex text, the
    // form ProcessResponseAntenna is given here.
    const QByteArray bytes = QByteArray::fromHex(QByteArray("3F4100") + frequencyField + "00" + modeByte + "00000D");
    return QString::fromLatin1(bytes.toHex());
}

// A status reply at a whole number of kHz, Normal, not tracking.
QString replyAt(qint64 kHz)
{
    // The field counts 10 Hz, so 14200 kHz becomes 1420000, written high byte first as 15 AA E0,
    // the same field the rows below pass to reply(). Only the low 24 bits are written, so the
    // field holds at most 167772 kHz.
    const qint64 field = kHz * 100;
    QByteArray bytes = QByteArray::fromHex("3F4100");
    bytes += char(field >> 16);
    bytes += char(field >> 8);
    bytes += char(field);
    // A zero, mode byte 00 and the closing bytes, the same tail reply() adds for mode 00.
    bytes += QByteArray::fromHex("000000000D");
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

class tst_Display : public QObject, private WindowFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void lightsFollowTheReport_data();
    void lightsFollowTheReport();
    void bandLightsEndAtTheRangeEdges_data();
    void bandLightsEndAtTheRangeEdges();
    void barIsDrawnAsTheFaceShowsIt();
    void lightsFollowRepliesOverTheLink();

private:
    // Checks every bevel button against the names that should be lit.
    void checkLights(const QStringList &lit);
};

void tst_Display::init()
{
    initFixture();
}

void tst_Display::cleanup()
{
    cleanupFixture();
}

// Each QVERIFY here returns from this helper only, so callers check QTest::currentTestFailed()
// before going on.
void tst_Display::checkLights(const QStringList &lit)
{
    int buttons = 0;
    for (QObject *control : m_window->controls()) {
        auto *button = qobject_cast<platform::BevelButton *>(control);
        if (!button)
            continue;
        ++buttons;
        const QString name = button->objectName();
        const QImage face = button->grab().toImage();
        const QPoint beside = QPoint(4, 3) * face.devicePixelRatio();  // above the caption, which may be wide

        // Go takes no part in the display: it must carry no picture, and its face must not show
        // the lit colour.
        if (name == QLatin1StringView("bbGo")) {
            QVERIFY2(button->picture().isNull(), "Go has a picture");
            QVERIFY2(face.pixelColor(beside) != Lit, "Go shows green");
            continue;
        }

        // Every other button, lit or not, must carry a picture once a reply has been decoded;
        // unlit ones are painted in Unlit rather than left bare.
        const QColor expected = lit.contains(name) ? Lit : Unlit;
        const QImage picture = button->picture().toImage();
        QCOMPARE(picture.size(), button->size());
        // The bar, 4 short of the right edge and 3 below the top; clear elsewhere.
        const int w = picture.width();
        const int h = picture.height();
        // Left, centre and bottom-right points of the bar. For a 60 by 22 button the bar covers
        // columns 0 to 55 and rows 3 to 19, the rectangle buttonPicture paints.
        for (const QPoint at : {QPoint(0, 3), QPoint(w / 2, h / 2), QPoint(w - 5, h - 3)})
            QVERIFY2(picture.pixelColor(at) == expected,
                     qPrintable(name + QStringLiteral(": bar at %1,%2 is %3").arg(at.x()).arg(at.y()).arg(picture.pixelColor(at).name())));
        // Just outside each edge (row 2 above, column w-4 to the right, row h-2 below) the picture
        // must stay fully transparent.
        for (const QPoint at : {QPoint(0, 2), QPoint(w - 4, h / 2), QPoint(w / 2, h - 2)})
            QVERIFY2(picture.pixelColor(at).alpha() == 0, qPrintable(name + QStringLiteral(": painted outside the bar")));

        // What a person sees on the button itself.
        QVERIFY2(face.pixelColor(beside) == expected,
                 qPrintable(name + QStringLiteral(" shows %1").arg(face.pixelColor(beside).name())));
    }
    // Ten band buttons, four tuning steps, four mode buttons, and Auto, Calibrate, Home and Go, as
    // the layout test lists them.
    QCOMPARE(buttons, 22);
}

void tst_Display::lightsFollowTheReport_data()
{
    QTest::addColumn<QStringList>("earlier");  // replies decoded before, in order
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QStringList>("lit");

    const QStringList none;
    QTest::newRow("14200, BID, tracking") << none << reply("15AAE0", "84") << QStringList{"bb20", "bbBiDir", "bbAuto"};
    QTest::newRow("0 kHz") << none << reply("000000", "00") << QStringList{"bbNormal"};
    // 80 m and 60 m have buttons but no range, so these frequencies light no band button.
    QTest::newRow("3650, 80 m has no range") << none << reply("0591C8", "00") << QStringList{"bbNormal"};
    QTest::newRow("5125, 60 m has no range") << none << reply("07D1F4", "00") << QStringList{"bbNormal"};
    QTest::newRow("7400, outside 40") << none << reply("0B4AA0", "00") << QStringList{"bbNormal"};
    QTest::newRow("10125") << none << reply("0F7314", "00") << QStringList{"bb30", "bbNormal"};
    QTest::newRow("18125") << none << reply("1BA814", "00") << QStringList{"bb17", "bbNormal"};
    QTest::newRow("21200") << none << reply("205940", "00") << QStringList{"bb15", "bbNormal"};
    QTest::newRow("24915") << none << reply("26046C", "00") << QStringList{"bb12", "bbNormal"};
    QTest::newRow("28300") << none << reply("2B2EB0", "00") << QStringList{"bb10", "bbNormal"};
    QTest::newRow("180, tracking") << none << reply("15AAE0", "44") << QStringList{"bb20", "bb180", "bbAuto"};
    QTest::newRow("34") << none << reply("15AAE0", "60") << QStringList{"bb20", "bb34"};
    // An unrecognised mode byte lights no mode button on a fresh window; after an earlier reply,
    // as in the last row, the earlier mode button stays lit.
    QTest::newRow("unknown mode before any mode") << none << reply("15AAE0", "20") << QStringList{"bb20"};
    QTest::newRow("14200 -> 21200 moves the light")
        << QStringList{reply("15AAE0", "84")} << reply("205940", "80") << QStringList{"bb15", "bbBiDir"};
    QTest::newRow("unknown mode keeps the reported one")
        << QStringList{reply("15AAE0", "40")} << reply("15AAE0", "A4") << QStringList{"bb20", "bb180", "bbAuto"};
}

void tst_Display::lightsFollowTheReport()
{
    QFETCH(QStringList, earlier);
    QFETCH(QString, reply);
    QFETCH(QStringList, lit);

    openWindow();
    for (const QString &before : earlier)
        m_window->ProcessResponseAntenna(before);
    m_window->ProcessResponseAntenna(reply);
    checkLights(lit);
    QVERIFY(!QTest::currentTestFailed());
}

void tst_Display::bandLightsEndAtTheRangeEdges_data()
{
    QTest::addColumn<qint64>("kHz");
    QTest::addColumn<QString>("band");  // empty: no band button lit

    // Written out here rather than taken from the band table, so that an edge moved there
    // shows up as a failure.
    const struct
    {
        const char *band;
        qint64 low;
        qint64 high;
    } ranges[] = {
        {"bb40", 7000, 7350},   {"bb30", 10100, 10150}, {"bb20", 14000, 14350}, {"bb17", 18000, 18150},
        {"bb15", 21000, 21350}, {"bb12", 24800, 25000}, {"bb10", 28000, 29700}, {"bb6", 50000, 60000},
    };
    // Four rows per range: one kHz either side must light no band, and both ends must light that
    // band.
    for (const auto &range : ranges) {
        const QString band = QString::fromLatin1(range.band);
        QTest::addRow("%s: %lld, below", range.band, range.low - 1) << range.low - 1 << QString();
        QTest::addRow("%s: %lld, lowest", range.band, range.low) << range.low << band;
        QTest::addRow("%s: %lld, highest", range.band, range.high) << range.high << band;
        QTest::addRow("%s: %lld, above", range.band, range.high + 1) << range.high + 1 << QString();
    }
}

void tst_Display::bandLightsEndAtTheRangeEdges()
{
    QFETCH(qint64, kHz);
    QFETCH(QString, band);

    openWindow();
    // Comparing Frequency shows replyAt's field decodes back to the same kHz, so a wrong light
    // cannot come from the encoding.
    m_window->ProcessResponseAntenna(replyAt(kHz));
    QCOMPARE(m_window->Frequency, kHz);
    // Every other button, 80 and 60 among them, is checked unlit.
    checkLights(band.isEmpty() ? QStringList{"bbNormal"} : QStringList{band, "bbNormal"});
}

void tst_Display::barIsDrawnAsTheFaceShowsIt()
{
    // The lit bar sits in the middle of the face with the caption over it: the face is
    // green on both sides of the caption, and the caption is drawn in black.
    openWindow();
    // Mode byte 04 at 14200 kHz lights bb20 and bbNormal, the two buttons sampled below.
    m_window->ProcessResponseAntenna(reply("15AAE0", "04"));
    for (platform::BevelButton *button : {m_window->bb20(), m_window->bbNormal()}) {
        const QImage face = button->grab().toImage();
        const qreal ratio = face.devicePixelRatio();
        const int w = button->width();
        const int h = button->height();
        // Points three pixels in from each corner, on either side of the centred caption, must
        // show the lit colour.
        for (const QPoint at : {QPoint(3, 3), QPoint(w - 4, 3), QPoint(3, h - 4), QPoint(w - 4, h - 4)})
            QCOMPARE(face.pixelColor(at * ratio), Lit);

        // Counts dark pixels over the whole grab, so the caption must show through the bar in
        // black.
        int dark = 0;
        for (int y = 0; y < face.height(); ++y)
            for (int x = 0; x < face.width(); ++x)
                dark += face.pixelColor(x, y).lightness() < 80 ? 1 : 0;
        QVERIFY2(dark > 5, qPrintable(button->objectName() + QStringLiteral(" shows no caption")));
    }
}

void tst_Display::lightsFollowRepliesOverTheLink()
{
    QVERIFY(openOverTcp());

    // Until a reply has been decoded no button carries a picture.
    for (QObject *control : m_window->controls())
        if (auto *button = qobject_cast<platform::BevelButton *>(control))
            QVERIFY(button->picture().isNull());

    // Raw bytes rather than hex text: fromHex skips the spaces, giving the same eleven bytes as
    // reply("15AAE0", "84").
    m_controller->send(QByteArray::fromHex("3F4100 15AAE0 00 84 00 00 0D"));
    // The reply arrives through the event loop, so the test polls until bb20 has a picture before
    // sampling the lights.
    QTRY_VERIFY(!m_window->bb20()->picture().isNull());
    checkLights({"bb20", "bbBiDir", "bbAuto"});
    // Stops before the second reply if the first one's lights were wrong.
    QVERIFY(!QTest::currentTestFailed());

    m_controller->send(QByteArray::fromHex("3F4100 205940 00 80 00 00 0D"));
    // bb15 already carries an unlit picture after the first reply, so the test waits on the
    // decoded frequency instead.
    QTRY_COMPARE(m_window->Frequency, qint64(21200));
    checkLights({"bb15", "bbBiDir"});
}

QTEST_MAIN(tst_Display)
#include "tst_display.moc"
