#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include "platform/Controls.h"
#include "platform/Windows.h"

class tst_TabOrder : public QObject
{
    Q_OBJECT

private slots:
    void chainFollowsTheTabIndices();
};

// Created in an order that the tab indices contradict at both levels, so that only the
// indices can give the expected chain.
void tst_TabOrder::chainFollowsTheTabIndices()
{
    QWidget window;
    auto *box = new QGroupBox(&window);
    auto *choices = new platform::RadioGroup({QStringLiteral("one"), QStringLiteral("two")}, box);
    auto *boxLabel = new QLabel(box);
    auto *boxField = new QLineEdit(box);
    auto *button = new QPushButton(&window);
    auto *field = new QLineEdit(&window);

    platform::setTabOrder(&window, {
                                       {box, &window, 0},
                                       {choices, box, 2},
                                       {boxLabel, box, 1},
                                       {boxField, box, 0},
                                       {button, &window, 2},
                                       {field, &window, 1},
                                   });

    // Qt keeps the focus chain as a ring, so it is read round from the first stop.
    const QList<QWidget *> expected{boxField, choices->choice(0), choices->choice(1), field, button};
    QList<QWidget *> chain{expected.first()};
    for (QWidget *w = chain.first()->nextInFocusChain(); w != chain.first(); w = w->nextInFocusChain()) {
        if (w->focusPolicy() & Qt::TabFocus)
            chain.append(w);
    }
    QCOMPARE(chain, expected);
}

QTEST_MAIN(tst_TabOrder)
#include "tst_tab_order.moc"
