/*
 * Builds the main window once, under a temporary home with preferences initialised, and checks it
 * against fixed tables. The checks cover creation order, kind, parent, window-coordinate geometry,
 * captions, tab order, colours both as properties and as painted pixels, fonts, text field
 * settings, focus display, and the window's fixed size and placement. All slots share that one
 * window, so a test that changes it puts the change back for the slots that follow. The last test
 * uses a standalone bevel button to pin down where a picture is drawn.
 */
#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QTest>

#include "app/MainMenuBar.h"
#include "main_window/formMainWindow.h"
#include "platform/Controls.h"
#include "prefs/Prefs.h"
#include "support/TestEnv.h"

using formMainWindow::Window;

// One window, built once, checked against the panel's table of controls.
class tst_Layout : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void controls_data();
    void controls();
    void tabOrder();
    void colours_data();
    void colours();
    void paintedColours_data();
    void paintedColours();
    void fonts_data();
    void fonts();
    void textFields();
    void textFieldsShowFocus_data();
    void textFieldsShowFocus();
    void window();
    void buttonPicture_data();
    void buttonPicture();

private:
    // Looks a control up by name through the window; gives null if there is none or it is not a
    // widget.
    QWidget *widget(const QString &name) const { return qobject_cast<QWidget *>(m_window->control(name)); }
    QRect windowGeometry(const QWidget *control) const
    {
        // Maps into the central widget so controls inside the group box compare in window
        // coordinates too: bb40 at 81,26 in GroupBox1, which sits at 8,61, gives 89,87.
        return QRect(control->mapTo(m_window->centralWidget(), QPoint(0, 0)), control->size());
    }

    TempHome m_home;
    MessageRecorder m_messages;
    // QPointer becomes null if the window is destroyed first, so the delete in cleanupTestCase is
    // then a no-op.
    QPointer<Window> m_window;
};

void tst_Layout::initTestCase()
{
    AppPreferences::Initialise(QStringLiteral("Tolvane"));
    m_window = formMainWindow::formMainWindow();
    QVERIFY(m_window);
    // Geometry, focus and pixel checks need the window shown on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void tst_Layout::cleanupTestCase()
{
    delete m_window;
}

void tst_Layout::controls_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<QString>("caption");

    // A parent of "window" means the central widget; any other parent is looked up by name.
    const QString group = QStringLiteral("GroupBox1");
    const QString window = QStringLiteral("window");
    const QString bevel = QStringLiteral("BevelButton");
    int i = 0;
    // Each row's index counts up in the order rows are added, so the table order is the creation
    // order the window must list; the row tag is the control name.
    auto row = [&](const char *name, const QString &kind, const QString &parent, QRect geometry, const char *caption) {
        QTest::newRow(name) << i++ << kind << parent << geometry << QString::fromLatin1(caption);
    };
    row("GroupBox1", QStringLiteral("GroupBox"), window, {8, 61, 194, 86}, "Bands");
    row("bb40", bevel, group, {89, 87, 31, 22}, "40");
    row("bb30", bevel, group, {124, 87, 31, 22}, "30");
    row("bb20", bevel, group, {159, 87, 31, 22}, "20");
    row("bb17", bevel, group, {18, 115, 31, 22}, "17");
    row("bb15", bevel, group, {54, 115, 31, 22}, "15");
    row("bb12", bevel, group, {89, 115, 31, 22}, "12");
    row("bb10", bevel, group, {124, 115, 31, 22}, "10");
    row("bb6", bevel, group, {159, 115, 31, 22}, "6");
    // bb60 and bb80 sit left of bb40 but are created after bb6, so they come last among the band
    // buttons.
    row("bb60", bevel, group, {53, 87, 31, 22}, "60");
    row("bb80", bevel, group, {18, 87, 31, 22}, "80");
    row("bbDownCoarse", bevel, window, {260, 24, 31, 22}, "<<");
    row("bbUpCourse", bevel, window, {295, 24, 31, 22}, ">>");
    row("bbDownFine", bevel, window, {260, 48, 31, 22}, "<");
    row("bbUpFine", bevel, window, {295, 48, 31, 22}, ">");
    row("bbNormal", bevel, window, {266, 82, 60, 22}, "Normal");
    row("bb180", bevel, window, {266, 108, 60, 22}, "180");
    row("bbBiDir", bevel, window, {266, 134, 60, 22}, "Bi-Dir");
    row("bb34", bevel, window, {266, 159, 60, 22}, "3/4");
    row("bbAuto", bevel, window, {8, 154, 60, 22}, "Auto");
    row("bbManual", bevel, window, {80, 154, 60, 22}, "Calibrate");
    row("bbHome", bevel, window, {152, 154, 60, 22}, "Home");
    row("bbGo", bevel, window, {109, 37, 31, 22}, "Go");
    // Ovals have no caption; controls() expects empty text for any kind it has no caption check
    // for.
    row("AntennaStatus", QStringLiteral("Oval"), window, {311, 7, 12, 12}, "");
    row("Label1", QStringLiteral("Label"), window, {196, 82, 64, 20}, "Tuning");
    row("oTuning", QStringLiteral("Oval"), window, {216, 104, 20, 20}, "");
    row("NewFreqText", QStringLiteral("TextField"), window, {10, 37, 96, 22}, "14.175");
    row("FreqLabel", QStringLiteral("TextField"), window, {152, 37, 96, 22}, "14.175");
    row("Label2", QStringLiteral("Label"), window, {8, 13, 131, 20}, "Send To Antenna");
    row("Label3", QStringLiteral("Label"), window, {152, 13, 100, 20}, "Tuned To");
}

void tst_Layout::controls()
{
    QFETCH(int, index);
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, geometry);
    QFETCH(QString, caption);
    const QString name = QString::fromLatin1(QTest::currentDataTag());

    // Creation order, kind and width as the window lists them.
    const QList<platform::ControlInfo> list = m_window->controlList();
    // Guards the list access so a short list fails here instead of reading past its end.
    QVERIFY(index < list.size());
    QCOMPARE(list.at(index).name, name);
    QCOMPARE(list.at(index).kind, kind);
    QCOMPARE(list.at(index).width, geometry.width());

    QWidget *control = widget(name);
    QVERIFY(control);
    QWidget *expectedParent = parent == QLatin1String("window") ? m_window->centralWidget() : widget(parent);
    QCOMPARE(control->parentWidget(), expectedParent);
    QCOMPARE(windowGeometry(control), geometry);
    QVERIFY(control->isVisible());
    QVERIFY(control->isEnabled());
    QVERIFY(control->toolTip().isEmpty());

    if (auto *box = qobject_cast<QGroupBox *>(control))
        QCOMPARE(box->title(), caption);
    else if (auto *button = qobject_cast<platform::BevelButton *>(control)) {
        QCOMPARE(button->text(), caption);
        // At start no bevel button carries a picture; the display sets pictures once a reply is
        // decoded.
        QVERIFY(button->picture().isNull());
        QVERIFY(!button->isCheckable());
    } else if (auto *label = qobject_cast<QLabel *>(control))
        QCOMPARE(label->text(), caption);
    else if (auto *field = qobject_cast<QLineEdit *>(control))
        QCOMPARE(field->text(), caption);
    else
        QVERIFY(caption.isEmpty());
}

void tst_Layout::tabOrder()
{
    // Inside the group box by creation, not by position; then the window's tab indices.
    const QStringList expected{
        "bb40", "bb30", "bb20", "bb17", "bb15", "bb12", "bb10", "bb6", "bb60", "bb80",
        "bbDownCoarse", "bbUpCourse", "bbDownFine", "bbUpFine", "bbNormal", "bb180", "bbBiDir", "bb34",
        "bbAuto", "bbManual", "bbHome", "bbGo", "NewFreqText", "FreqLabel"};

    QStringList chain;
    QWidget *start = widget(QStringLiteral("bb40"));
    QWidget *current = start;
    // Walks the focus chain from bb40, keeping only the window's own controls that take Tab focus.
    // The expected list leaves out the labels, ovals and group box, so they must not take Tab
    // focus.
    do {
        if (m_window->control(current->objectName()) && (current->focusPolicy() & Qt::TabFocus))
            chain.append(current->objectName());
        current = current->nextInFocusChain();
    } while (current != start && chain.size() <= expected.size());
    QCOMPARE(chain, expected);
}

void tst_Layout::colours_data()
{
    QTest::addColumn<QString>("role");
    QTest::addColumn<QColor>("colour");

    const QColor black(0, 0, 0);
    // Rows are tagged "<name> <role>", and colours() takes the first word of the tag as the
    // control name.
    for (const char *name : {"bb40", "bb6", "bb80", "bbUpCourse", "bbNormal", "bb34", "bbManual", "bbHome", "bbGo"}) {
        QTest::addRow("%s text", name) << "text" << black;
        QTest::addRow("%s background", name) << "background" << black;
        // Plain bevel buttons report black as their background but have it switched off; only
        // bbAuto has a background colour on.
        QTest::addRow("%s has background", name) << "hasBackground" << QColor();
    }
    QTest::newRow("bbAuto text") << "text" << black;
    QTest::newRow("bbAuto background") << "background" << QColor(0x00, 0xF9, 0x00);
    QTest::newRow("bbAuto has background") << "hasBackground" << QColor(Qt::white);
    QTest::newRow("AntennaStatus border") << "border" << QColor(0xC0, 0xC0, 0xC0);
    QTest::newRow("AntennaStatus fill") << "fill" << QColor(0xFF, 0x7E, 0x79);
    QTest::newRow("oTuning border") << "border" << black;
    QTest::newRow("oTuning fill") << "fill" << QColor(0xFF, 0xFF, 0xFF);
    for (const char *name : {"Label1", "Label2", "Label3"})
        QTest::addRow("%s text", name) << "text" << black;
    for (const char *name : {"NewFreqText", "FreqLabel"}) {
        QTest::addRow("%s text", name) << "text" << black;
        QTest::addRow("%s background", name) << "background" << QColor(0x76, 0xD6, 0xFF);
    }
}

// "hasBackground" rows give white for on and an invalid colour for off.
void tst_Layout::colours()
{
    QFETCH(QString, role);
    QFETCH(QColor, colour);
    const QString name = QString::fromLatin1(QTest::currentDataTag()).section(QLatin1Char(' '), 0, 0);
    QObject *control = m_window->control(name);
    QVERIFY(control);

    // Any other kind of control leaves actual invalid, which fails against a row's valid colour.
    QColor actual;
    if (auto *button = qobject_cast<platform::BevelButton *>(control)) {
        if (role == QLatin1String("text"))
            actual = button->textColor();
        else if (role == QLatin1String("background"))
            actual = button->backgroundColor();
        else
            actual = button->hasBackgroundColor() ? QColor(Qt::white) : QColor();
    } else if (auto *oval = qobject_cast<platform::Oval *>(control)) {
        // Both ovals must also have a one-pixel border.
        QCOMPARE(oval->borderWidth(), 1);
        actual = role == QLatin1String("border") ? oval->borderColor() : oval->fillColor();
    } else if (auto *label = qobject_cast<QLabel *>(control)) {
        actual = label->palette().color(QPalette::WindowText);
    } else if (auto *field = qobject_cast<QLineEdit *>(control)) {
        actual = field->palette().color(role == QLatin1String("text") ? QPalette::Text : QPalette::Base);
    }
    QCOMPARE(actual, colour);
}

void tst_Layout::paintedColours_data()
{
    QTest::addColumn<QPoint>("point");  // window coordinates, clear of any caption
    QTest::addColumn<QColor>("colour");

    // bbAuto spans 8,154 to 67,175, so 13,165 is on its face to the left of the caption.
    QTest::newRow("bbAuto face") << QPoint(13, 165) << QColor(0x00, 0xF9, 0x00);
    QTest::newRow("AntennaStatus fill") << QPoint(317, 13) << QColor(0xFF, 0x7E, 0x79);
    QTest::newRow("oTuning fill") << QPoint(226, 114) << QColor(0xFF, 0xFF, 0xFF);
    QTest::newRow("NewFreqText background") << QPoint(12, 39) << QColor(0x76, 0xD6, 0xFF);
    QTest::newRow("FreqLabel background") << QPoint(245, 56) << QColor(0x76, 0xD6, 0xFF);
}

void tst_Layout::paintedColours()
{
    QFETCH(QPoint, point);
    QFETCH(QColor, colour);
    const QImage image = m_window->centralWidget()->grab().toImage();
    // The point is scaled by the grab's device pixel ratio so it lands on the same spot on
    // high-density screens.
    QCOMPARE(image.pixelColor(point * image.devicePixelRatio()), colour);
}

void tst_Layout::fonts_data()
{
    QTest::addColumn<bool>("frequencyField");
    for (const char *name : {"GroupBox1", "bb40", "bbNormal", "bbGo", "Label1", "Label2", "Label3"})
        QTest::newRow(name) << false;
    QTest::newRow("NewFreqText") << true;
    QTest::newRow("FreqLabel") << true;
}

void tst_Layout::fonts()
{
    QFETCH(bool, frequencyField);
    const QWidget *control = widget(QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY(control);
    const QFont font = control->font();
    if (frequencyField) {
        QCOMPARE(font.family(), QStringLiteral("Courier New"));
        QCOMPARE(font.pixelSize(), 18);
        QVERIFY(font.bold());
    } else {
        // The platform's own control font.
        QCOMPARE(font, QApplication::font(control));
        QVERIFY(!font.bold());
    }
    QVERIFY(!font.italic());
    QVERIFY(!font.underline());
}

void tst_Layout::textFields()
{
    auto *entry = qobject_cast<QLineEdit *>(widget(QStringLiteral("NewFreqText")));
    auto *shown = qobject_cast<QLineEdit *>(widget(QStringLiteral("FreqLabel")));
    QVERIFY(entry && shown);
    // Only NewFreqText takes typing; FreqLabel is read-only.
    QVERIFY(!entry->isReadOnly());
    QVERIFY(shown->isReadOnly());
    for (QLineEdit *field : {entry, shown}) {
        QVERIFY(!field->hasFrame());
        QCOMPARE(field->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        QCOMPARE(field->echoMode(), QLineEdit::Normal);
        QVERIFY(field->inputMask().isEmpty());
        QVERIFY(field->placeholderText().isEmpty());
        QVERIFY(!field->validator());
    }
    for (const char *name : {"Label1", "Label2", "Label3"}) {
        auto *label = qobject_cast<QLabel *>(widget(QString::fromLatin1(name)));
        QCOMPARE(label->alignment(), Qt::AlignHCenter | Qt::AlignVCenter);
        QVERIFY(!label->wordWrap());
        QCOMPARE(label->textInteractionFlags(), Qt::NoTextInteraction);
    }

    // Any text of any length goes in; only Go reads it.
    const QString longText(40000, QLatin1Char('7'));
    // QLineEdit's default maxLength is 32767, so 40000 characters going in whole means the field's
    // limit has been raised.
    entry->setText(longText);
    QCOMPARE(entry->text(), longText);
    // Put back because later slots use the same window.
    entry->setText(QStringLiteral("14.175"));
}

void tst_Layout::textFieldsShowFocus_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("NewFreqText") << QStringLiteral("NewFreqText");
    QTest::newRow("FreqLabel") << QStringLiteral("FreqLabel");
}

// Neither field has a border for the style to mark, so the focus must show some other way,
// and without moving or recolouring the field.
void tst_Layout::textFieldsShowFocus()
{
    QFETCH(QString, name);
    auto *field = qobject_cast<QLineEdit *>(widget(name));
    QVERIFY(field);
    // Focus takes effect only in an active window.
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window));

    // Focus is moved away first so the unfocused grab is taken without the mark.
    widget(QStringLiteral("bbGo"))->setFocus();
    QTRY_VERIFY(!field->hasFocus());
    const QImage unfocused = field->grab().toImage();
    field->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(field->hasFocus());
    const QImage focused = field->grab().toImage();

    const QColor background(0x76, 0xD6, 0xFF);
    const QColor ring = field->palette().color(QPalette::Highlight);
    QVERIFY(ring != background);
    const qreal ratio = focused.devicePixelRatio();
    // Clear of the centred text and of the caret.
    for (const QPoint edge : {QPoint(0, 11), QPoint(95, 11), QPoint(4, 0), QPoint(4, 21)}) {
        QCOMPARE(unfocused.pixelColor(edge * ratio), background);
        QCOMPARE(focused.pixelColor(edge * ratio), ring);
    }
    // Four pixels in, the field keeps its background, so the mark is a thin ring on the edge.
    QCOMPARE(focused.pixelColor(QPoint(4, 4) * ratio), background);

    // Showing focus must not resize the field or change its colours or font.
    QCOMPARE(windowGeometry(field).size(), QSize(96, 22));
    QCOMPARE(field->palette().color(QPalette::Base), background);
    QCOMPARE(field->palette().color(QPalette::Text), QColor(Qt::black));
    QCOMPARE(field->font().pixelSize(), 18);
}

void tst_Layout::window()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Tolvane"));
    // The menu widget must be the same object MainMenuBar() returns.
    QCOMPARE(m_window->menuWidget(), static_cast<QWidget *>(MainMenuBar()));
    QCOMPARE(m_window->centralWidget()->size(), QSize(334, 189));
    QCOMPARE(m_window->centralWidget()->pos().x(), 0);

    // The menu bar, where it sits inside the window, adds its height above the area.
    const int barHeight = m_window->menuWidget()->isVisible() ? m_window->menuWidget()->height() : 0;
    const QSize size(334, 189 + barHeight);
    QCOMPARE(m_window->size(), size);
    // Minimum and maximum equal to the size fix the window, so the resize to 500 by 400 below must
    // leave it unchanged.
    QCOMPARE(m_window->minimumSize(), size);
    QCOMPARE(m_window->maximumSize(), size);

    m_window->resize(500, 400);
    QCOMPARE(m_window->size(), size);
    QCOMPARE(m_window->centralWidget()->size(), QSize(334, 189));

    // It opens in the middle of the main screen, give or take the frame that the platform
    // adds once the window is shown.
    const QPoint offCentre =
        m_window->frameGeometry().center() - QGuiApplication::primaryScreen()->availableGeometry().center();
    // The frame's centre must lie within a Manhattan distance of 8 pixels of the centre of the
    // screen's available area.
    QVERIFY2(offCentre.manhattanLength() <= 8, qPrintable(QStringLiteral("off by %1, %2").arg(offCentre.x()).arg(offCentre.y())));

    const Qt::WindowFlags flags = m_window->windowFlags();
    // The title bar keeps close, minimise and maximise buttons even though the size is fixed.
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(flags.testFlag(Qt::WindowMaximizeButtonHint));
}

void tst_Layout::buttonPicture_data()
{
    QTest::addColumn<QSize>("pictureSize");
    QTest::addColumn<QRect>("painted");  // in the picture
    QTest::addColumn<QPoint>("inside");  // on the button
    QTest::addColumn<QPoint>("outside");

    // A bar as the display paints it: the picture is as large as the button.
    QTest::newRow("button-sized bar") << QSize(60, 22) << QRect(0, 3, 56, 17) << QPoint(2, 5) << QPoint(58, 1);
    // A smaller picture is centred: a 20 by 10 picture on a 60 by 22 button is offset by 20,6, so
    // 21,7 is inside and 5,11 lies to its left.
    QTest::newRow("small picture, centred") << QSize(20, 10) << QRect(0, 0, 20, 10) << QPoint(21, 7)
                                            << QPoint(5, 11);
}

void tst_Layout::buttonPicture()
{
    QFETCH(QSize, pictureSize);
    QFETCH(QRect, painted);
    QFETCH(QPoint, inside);
    QFETCH(QPoint, outside);

    platform::BevelButton button;
    button.resize(60, 22);
    QPixmap picture(pictureSize);
    picture.fill(Qt::transparent);
    {
        // The painter ends at the closing brace, before the pixmap is handed to the button.
        QPainter painter(&picture);
        painter.fillRect(painted, QColor(0x00, 0xFF, 0x00));
    }
    button.setPicture(picture);

    const QImage image = button.grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    QCOMPARE(image.pixelColor(inside * ratio), QColor(0x00, 0xFF, 0x00));
    QVERIFY(image.pixelColor(outside * ratio) != QColor(0x00, 0xFF, 0x00));
}

QTEST_MAIN(tst_Layout)
#include "tst_layout.moc"
