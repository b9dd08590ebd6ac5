/*
 * Checks that a platform::DialogWindow got through platform::implicitInstance stops being the open
 * window of its name as soon as it is left. The test leaves it by accept, reject, Escape or close,
 * both shown and never shown. Deletion on close is deferred, so each case finds the old dialog
 * still alive but hidden and expects the accessor to build a new one at once. cleanup closes
 * whatever is still registered under the name and delivers deferred deletes, so no case inherits a
 * dialog from the one before.
 */
#include <QPointer>
#include <QtTest>

#include "platform/Windows.h"

namespace {

class TestDialog : public platform::DialogWindow
{
    Q_OBJECT
public:
    // Close only schedules the deletion, so the old object can still be checked after it is left.
    TestDialog() { setAttribute(Qt::WA_DeleteOnClose); }
    QPointer<TestDialog> implicitInstance;
};

const QString testName = QStringLiteral("tstDialogWindow.TestDialog");

TestDialog *testDialog()
{
    return platform::implicitInstance<TestDialog>(testName);
}

} // namespace

class tst_DialogWindow : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void everyWayOutIsReported_data();
    void everyWayOutIsReported();
};

void tst_DialogWindow::cleanup()
{
    if (QWidget *dialog = platform::openWindow(testName))
        dialog->close();
    // Delivers the pending deletions now, so the next case starts with no old dialog waiting to be
    // deleted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void tst_DialogWindow::everyWayOutIsReported_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<QString>("how");

    QTest::newRow("shown, accepted") << true << "accept";
    QTest::newRow("shown, rejected") << true << "reject";
    QTest::newRow("shown, Escape") << true << "escape";
    QTest::newRow("shown, closed") << true << "close";
    QTest::newRow("never shown, closed") << false << "close";
    QTest::newRow("never shown, rejected") << false << "reject";
}

// The accessor must build a new dialog at once, before Qt gets round to deleting the old.
void tst_DialogWindow::everyWayOutIsReported()
{
    QFETCH(bool, shown);
    QFETCH(QString, how);

    QPointer<TestDialog> first = testDialog();
    if (shown) {
        first->show();
        QVERIFY(QTest::qWaitForWindowExposed(first.data()));
    }

    if (how == QLatin1String("accept"))
        first->accept();
    else if (how == QLatin1String("reject"))
        first->reject();
    else if (how == QLatin1String("escape"))
        QTest::keyClick(first.data(), Qt::Key_Escape);
    else
        QVERIFY(first->close());

    // The deletion is deferred, so the old dialog still exists here.
    QVERIFY(!first.isNull());
    QVERIFY(!first->isVisible());
    // Although it still exists, it is no longer registered under its name.
    QCOMPARE(platform::openWindow(testName), nullptr);
    TestDialog *next = testDialog();
    // A new object, not the hidden old one.
    QVERIFY(next != first.data());
    QCOMPARE(platform::openWindow(testName), next);
}

QTEST_MAIN(tst_DialogWindow)
#include "tst_dialog_window.moc"
