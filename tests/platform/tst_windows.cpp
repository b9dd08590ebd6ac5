/*
 * Checks platform::implicitInstance, which gives one window per name and builds a new one only
 * once the old one is gone. TestWindow counts its constructions in built and reports its closing
 * through platform::windowClosed. The cases close, delete, hide or merely drop the window, then
 * compare the next accessor call with the first one by pointer and by count. A name already held
 * by another window class makes the accessor throw platform::TypeMismatch without building
 * anything.
 */
#include <QCloseEvent>
#include <QPointer>
#include <QWidget>
#include <QtTest>

#include "platform/Windows.h"

namespace {

// A window class as the program's own are: deleted on close, and it reports its closing.
class TestWindow : public QWidget
{
    Q_OBJECT
public:
    TestWindow()
    {
        setAttribute(Qt::WA_DeleteOnClose);
        // Counts the constructions, so a case can tell a window that was reused from one that was
        // built anew; init resets it.
        ++built;
    }
    static inline int built = 0;
    // The checks show that the accessor sets this to the window itself on every call.
    QPointer<TestWindow> implicitInstance;

protected:
    void closeEvent(QCloseEvent *event) override
    {
        QWidget::closeEvent(event);
        // Runs after the base handler, so the window leaves the registry on close, before its
        // deferred deletion.
        platform::windowClosed(this);
    }
};

class OtherWindow : public QWidget
{
    Q_OBJECT
public:
    // A second class, used to register a name under another type.
    QPointer<OtherWindow> implicitInstance;
};

const QString testName = QStringLiteral("tstWindows.TestWindow");

TestWindow *testWindow()
{
    return platform::implicitInstance<TestWindow>(testName);
}

} // namespace

class tst_Windows : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void twoCallsGiveOneWindow();
    void afterTheWindowGoes_data();
    void afterTheWindowGoes();
    void windowOfAnotherClass();
};

void tst_Windows::init()
{
    TestWindow::built = 0;
}

void tst_Windows::cleanup()
{
    if (QWidget *window = platform::openWindow(testName))
        window->close();
    // Delivers the deferred deletions, so no window outlives its case.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_Windows::twoCallsGiveOneWindow()
{
    TestWindow *first = testWindow();
    QVERIFY(first);
    QCOMPARE(first->implicitInstance.data(), first);
    // Cleared so that the second call can show that the accessor marks the window again.
    first->implicitInstance.clear();

    TestWindow *second = testWindow();
    QCOMPARE(second, first);
    QCOMPARE(second->implicitInstance.data(), first);  // marked again on every call
    QCOMPARE(TestWindow::built, 1);
    QCOMPARE(platform::openWindow(testName), first);
}

void tst_Windows::afterTheWindowGoes_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("newWindow");  // the next call builds a new one

    // Closed but not yet deleted still counts as gone: the closeEvent report is enough.
    QTest::newRow("closed, not yet deleted by Qt") << "close" << true;
    QTest::newRow("closed and deleted") << "close and delete" << true;
    QTest::newRow("deleted without closing") << "delete" << true;
    // Processing events alone does not end a shown window, so the same window comes back.
    QTest::newRow("result dropped, events processed") << "drop" << false;
    QTest::newRow("hidden, not closed") << "hide" << false;
}

void tst_Windows::afterTheWindowGoes()
{
    QFETCH(QString, how);
    QFETCH(bool, newWindow);

    QPointer<TestWindow> first = testWindow();
    first->show();
    QVERIFY(QTest::qWaitForWindowExposed(first.data()));

    if (how.startsWith(QLatin1String("close")))
        QVERIFY(first->close());
    if (how == QLatin1String("close and delete") || how == QLatin1String("drop")) {
        // Delivers the deletion that close posted, then runs the event loop once.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QTest::qWait(0);
    }
    if (how == QLatin1String("delete"))
        delete first.data();
    if (how == QLatin1String("hide"))
        first->hide();

    TestWindow *next = testWindow();
    QVERIFY(next);
    QCOMPARE(next->implicitInstance.data(), next);
    QCOMPARE(next != first.data(), newWindow);
    QCOMPARE(TestWindow::built, newWindow ? 2 : 1);
    // Only the close-and-delete and delete cases destroy the first object.
    QCOMPARE(first.isNull(), how == QLatin1String("close and delete") || how == QLatin1String("delete"));
    if (how == QLatin1String("drop"))
        QVERIFY(first->isVisible());
}

void tst_Windows::windowOfAnotherClass()
{
    const QString name = QStringLiteral("tstWindows.OtherWindow");
    OtherWindow *other = platform::implicitInstance<OtherWindow>(name);
    QVERIFY(other);

    bool mismatch = false;
    try {
        // The name is held by an OtherWindow, so asking for a TestWindow under it must throw.
        platform::implicitInstance<TestWindow>(name);
    } catch (const platform::TypeMismatch &) {
        mismatch = true;
    }
    QVERIFY(mismatch);
    // The throw comes before any TestWindow is built.
    QCOMPARE(TestWindow::built, 0);
    QCOMPARE(platform::openWindow(name), other);
    // Deleted by hand, because cleanup closes only testName.
    delete other;
}

QTEST_MAIN(tst_Windows)
#include "tst_windows.moc"
