/*
 * Tests the frequency rules one at a time, with no window. The rules cover typed MHz text (read
 * alike under C and German), band text (read and written in the default locale), the radio's plain
 * decimal text, the MHz shown to the user, and when the antenna should follow the radio. Each rule
 * answers a std::optional, which answer() turns into a QVariant so a table row can write a refusal
 * as the invalid Refused. Several tests set the default locale, so cleanup puts the C locale back
 * after each test function.
 */
#include <QLocale>
#include <QTest>

#include <limits>

#include "main_window/Frequency.h"

namespace {

// A rule's answer as the tables write it: the kHz, or an invalid variant for a refusal.
QVariant answer(std::optional<qint64> kHz) { return kHz ? QVariant(*kHz) : QVariant(); }
QVariant kHz(qint64 value) { return QVariant(value); }
const QVariant Refused;

const QLocale German(QLocale::German, QLocale::Germany);

} // namespace

// The number rules by themselves, each against the cases that tell it from its neighbours.
class tst_Frequency : public QObject
{
    Q_OBJECT

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void typedKHz_data();
    void typedKHz();
    void bandKHz_data();
    void bandKHz();
    void bandTextReadsBack_data();
    void bandTextReadsBack();
    void radioKHz_data();
    void radioKHz();
    void shownMHz_data();
    void shownMHz();
    void followsRadio_data();
    void followsRadio();
};

void tst_Frequency::typedKHz_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("14.175") << "14.175" << kHz(14175);
    QTest::newRow("decimal comma") << "14,175" << kHz(14175);
    QTest::newRow("blanks around") << " 7 " << kHz(7000);
    // 1.005 is stored just below 1.005, so its product with 1000 falls just short of 1005 and
    // truncation gives 1004.
    QTest::newRow("truncated after the double product") << "1.005" << kHz(1004);
    // Values out of range, negative or too high, come back as numbers rather than refusals.
    QTest::newRow("negative goes on to the frame") << "-0.05" << kHz(-50);
    QTest::newRow("beyond the field goes on to the frame") << "200" << kHz(200000);
    // A value past qint64 saturates at its limit instead of being refused.
    QTest::newRow("beyond any integer") << "1e300" << kHz(std::numeric_limits<qint64>::max());
    QTest::newRow("below any integer") << "-1e300" << kHz(std::numeric_limits<qint64>::min());
    QTest::newRow("empty") << "" << Refused;
    QTest::newRow("letters") << "abc" << Refused;
    QTest::newRow("number then letters") << "14.175abc" << Refused;
    QTest::newRow("two separators") << "14.1,75" << Refused;
    QTest::newRow("infinity") << "inf" << Refused;
    QTest::newRow("not a number") << "nan" << Refused;
}

void tst_Frequency::typedKHz()
{
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    // Typed text is read the same way in every locale.
    for (const QLocale &locale : {QLocale::c(), German}) {
        QLocale::setDefault(locale);
        QCOMPARE(answer(frequency::typedKHz(text)), expected);
    }
}

void tst_Frequency::bandKHz_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QVariant>("expected");

    const QLocale c = QLocale::c();
    // Unlike typedKHz, this rounds to the nearest kHz: 14.2004 MHz is 14200.4 kHz, giving 14200,
    // and 14.2006 gives 14201.
    QTest::newRow("rounds down") << c << "14.2004" << kHz(14200);
    QTest::newRow("rounds up") << c << "14.2006" << kHz(14201);
    QTest::newRow("top bound") << c << "60" << kHz(60000);
    // The range of 1 to 60000 kHz is checked after rounding. 60.0004 rounds into it, while 60.001
    // gives 60001 and is refused. 0.0006 rounds up to 1, and 0.0004 rounds to 0 and is refused.
    QTest::newRow("rounds to the top bound") << c << "60.0004" << kHz(60000);
    QTest::newRow("above the top") << c << "60.001" << Refused;
    QTest::newRow("bottom bound") << c << "0.001" << kHz(1);
    QTest::newRow("rounds to the bottom bound") << c << "0.0006" << kHz(1);
    QTest::newRow("rounds to zero") << c << "0.0004" << Refused;
    QTest::newRow("negative") << c << "-1" << Refused;
    QTest::newRow("empty") << c << "" << Refused;
    QTest::newRow("number and text") << c << "14.2 MHz" << Refused;
    // 1e400 is past a double's range, unlike the 1e300 that typedKHz saturates.
    QTest::newRow("overflows a double") << c << "1e400" << Refused;
    QTest::newRow("infinity") << c << "inf" << Refused;
    // Under German both separators are read.
    QTest::newRow("decimal comma where the locale writes one") << German << "14,2" << kHz(14200);
    QTest::newRow("a point in that locale too") << German << "14.2" << kHz(14200);
}

void tst_Frequency::bandKHz()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QFETCH(QVariant, expected);
    QLocale::setDefault(locale);
    QCOMPARE(answer(frequency::bandKHz(text)), expected);
}

void tst_Frequency::bandTextReadsBack_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("kHz");
    QTest::addColumn<QString>("text");

    // bandText writes three decimals in the default locale's form, and bandKHz must read that text
    // back to the same kHz.
    QTest::newRow("20 m") << QLocale::c() << qint64(14200) << "14.200";
    QTest::newRow("bottom bound") << QLocale::c() << qint64(1) << "0.001";
    QTest::newRow("top bound") << QLocale::c() << qint64(60000) << "60.000";
    QTest::newRow("locale's comma") << German << qint64(7150) << "7,150";
}

void tst_Frequency::bandTextReadsBack()
{
    QFETCH(QLocale, locale);
    QFETCH(qint64, kHz);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    QCOMPARE(frequency::bandText(kHz), text);
    QCOMPARE(answer(frequency::bandKHz(text)), QVariant(kHz));
}

void tst_Frequency::radioKHz_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("six decimals") << QByteArray("14.225000") << kHz(14225);
    QTest::newRow("truncated, not rounded") << QByteArray("14.2259") << kHz(14225);
    // 2.002 * 1000 in floating point is 2001.99999..., which truncates to 2001.
    QTest::newRow("exact where a double is not") << QByteArray("2.002000") << kHz(2002);
    QTest::newRow("fewer than three decimals") << QByteArray("7.1") << kHz(7100);
    QTest::newRow("whole MHz") << QByteArray("50") << kHz(50000);
    QTest::newRow("no whole digits") << QByteArray(".5") << kHz(500);
    QTest::newRow("zero") << QByteArray("0.000000") << kHz(0);
    // At most nine whole digits are read: 123456789 MHz is 123456789000 kHz, well inside qint64.
    QTest::newRow("nine whole digits") << QByteArray("123456789") << kHz(123456789000);
    QTest::newRow("ten whole digits") << QByteArray("1234567890") << Refused;
    QTest::newRow("empty") << QByteArray() << Refused;
    QTest::newRow("point alone") << QByteArray(".") << Refused;
    // Only digits and one point are read; comma, sign, exponent and letters are refused.
    QTest::newRow("decimal comma") << QByteArray("14,225") << Refused;
    QTest::newRow("sign") << QByteArray("-14.2") << Refused;
    QTest::newRow("exponent") << QByteArray("1.4e1") << Refused;
    QTest::newRow("trailing letter") << QByteArray("14.2x") << Refused;
}

void tst_Frequency::radioKHz()
{
    QFETCH(QByteArray, text);
    QFETCH(QVariant, expected);
    QCOMPARE(answer(frequency::radioKHz(text)), expected);
}

void tst_Frequency::shownMHz_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<qint64>("kHz");
    QTest::addColumn<QString>("text");

    // The result always has a point and three decimals whatever the locale, with no grouping and
    // no leading zero below 1 MHz, as the 500 and 0 rows show.
    QTest::newRow("20 m") << QLocale::c() << qint64(14200) << "14.200";
    QTest::newRow("point in a comma locale") << German << qint64(7150) << "7.150";
    QTest::newRow("no thousands separator") << German << qint64(167772) << "167.772";
    QTest::newRow("below 1 MHz") << QLocale::c() << qint64(500) << ".500";
    QTest::newRow("zero") << German << qint64(0) << ".000";
}

void tst_Frequency::shownMHz()
{
    QFETCH(QLocale, locale);
    QFETCH(qint64, kHz);
    QFETCH(QString, text);
    QLocale::setDefault(locale);
    QCOMPARE(frequency::shownMHz(kHz), text);
}

void tst_Frequency::followsRadio_data()
{
    QTest::addColumn<qint64>("antenna");
    QTest::addColumn<qint64>("radio");
    QTest::addColumn<bool>("follows");

    // The radio is followed only when it is more than 10 kHz from the antenna either way: 11
    // follows, 10 does not.
    QTest::newRow("11 kHz above") << qint64(14200) << qint64(14211) << true;
    QTest::newRow("11 kHz below") << qint64(14200) << qint64(14189) << true;
    QTest::newRow("10 kHz above") << qint64(14200) << qint64(14210) << false;
    QTest::newRow("10 kHz below") << qint64(14200) << qint64(14190) << false;
    // A zero on either side never follows.
    QTest::newRow("radio not known") << qint64(14200) << qint64(0) << false;
    QTest::newRow("antenna reports 0") << qint64(0) << qint64(14211) << false;
    // 167772 kHz is the most the antenna's three-byte 10 Hz field can hold. 16777200 fits under
    // 2^24, while 167773 needs 16777300 and does not, so the radio is ignored there.
    QTest::newRow("top of the field") << qint64(14200) << qint64(167772) << true;
    QTest::newRow("beyond the field: silent") << qint64(14200) << qint64(167773) << false;
    QTest::newRow("2 m, inside the field") << qint64(14200) << qint64(144300) << true;
    QTest::newRow("70 cm transverter, above the field") << qint64(14200) << qint64(432100) << false;
}

void tst_Frequency::followsRadio()
{
    QFETCH(qint64, antenna);
    QFETCH(qint64, radio);
    QFETCH(bool, follows);
    QCOMPARE(frequency::followsRadio(antenna, radio), follows);
}

// No QApplication is created: the rules are plain functions.
QTEST_APPLESS_MAIN(tst_Frequency)
#include "tst_frequency.moc"
