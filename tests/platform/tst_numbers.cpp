#include <QLocale>
#include <QTest>

#include "platform/Numbers.h"

class tst_Numbers : public QObject
{
    Q_OBJECT

private slots:
    // Puts the C locale back so that a case's setDefault does not reach the next case.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void val_data();
    void val();
    void valIgnoresLocale();
    void format_data();
    void format();
    void toDouble_data();
    void toDouble();
    void formatReadsBack_data();
    void formatReadsBack();
};

void tst_Numbers::val_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");

    // After &h the digits are hex: 0x15AAE0 = 1420000.
    QTest::newRow("reply frequency field") << "&h15AAE0" << 1420000.0;
    QTest::newRow("lower-case hex and prefix") << "&hff" << 255.0;
    QTest::newRow("upper-case prefix") << "&HA0" << 160.0;
    // Hex reading stops at "g", leaving just 1.
    QTest::newRow("hex stops at a non-digit") << "&h1g" << 1.0;
    QTest::newRow("prefix alone") << "&h" << 0.0;
    QTest::newRow("port") << "4001" << 4001.0;
    // A fraction is kept, not cut off.
    QTest::newRow("port with a fraction") << "23.9" << 23.9;
    QTest::newRow("baud") << "9600" << 9600.0;
    QTest::newRow("leading blanks") << "  42" << 42.0;
    // Reading stops at the first character that cannot continue the number.
    QTest::newRow("leading number of a text") << "115200 baud" << 115200.0;
    QTest::newRow("negative") << "-7.5" << -7.5;
    QTest::newRow("explicit plus") << "+3" << 3.0;
    QTest::newRow("fraction only") << ".5" << 0.5;
    QTest::newRow("exponent") << "1e3" << 1000.0;
    // An "e" with no digits after it is ignored: 12.
    QTest::newRow("dangling exponent") << "12e" << 12.0;
    // Val knows only the point as a decimal mark, so a comma ends the number at 1.
    QTest::newRow("comma ends the number") << "1,5" << 1.0;
    QTest::newRow("no number") << "abc" << 0.0;
    QTest::newRow("sign alone") << "-" << 0.0;
    QTest::newRow("point alone") << "." << 0.0;
    QTest::newRow("empty") << "" << 0.0;
}

void tst_Numbers::val()
{
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(platform::Val(text), expected);
}

void tst_Numbers::valIgnoresLocale()
{
    // Ports and bauds come from the preferences file, written with a point.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    QCOMPARE(platform::Val(QStringLiteral("23.9")), 23.9);
    // Even under a comma locale, the comma stops Val, giving 23.
    QCOMPARE(platform::Val(QStringLiteral("23,9")), 23.0);
}

void tst_Numbers::format_data()
{
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<QString>("expected");

    const auto C = QLocale::C;
    const auto De = QLocale::German;
    QTest::newRow("MHz") << C << 14.2 << "#.000" << "14.200";
    QTest::newRow("MHz one digit") << C << 7.15 << "#.000" << "7.150";
    // A leading # drops the zero before the point: ".500".
    QTest::newRow("below 1, #") << C << 0.5 << "#.000" << ".500";
    QTest::newRow("below 1, 0") << C << 0.5 << "0.000" << "0.500";
    QTest::newRow("zero, #") << C << 0.0 << "#.000" << ".000";
    QTest::newRow("zero, 0") << C << 0.0 << "0.000" << "0.000";
    // Rounded to three decimals: 7.1499 gives 7.150.
    QTest::newRow("rounds up") << C << 7.1499 << "#.000" << "7.150";
    QTest::newRow("rounds down") << C << 7.1504 << "#.000" << "7.150";
    // Rounding can carry into the integer part: 9.9996 gives 10.000.
    QTest::newRow("carry into integer") << C << 9.9996 << "0.000" << "10.000";
    QTest::newRow("negative") << C << -0.05 << "0.000" << "-0.050";
    // With #, the minus stays although the zero goes.
    QTest::newRow("negative, #") << C << -0.05 << "#.000" << "-.050";
    // A value that rounds to zero is written without a minus.
    QTest::newRow("no negative zero") << C << -0.0001 << "0.000" << "0.000";
    QTest::newRow("no group separator") << C << 1234.5 << "#.000" << "1234.500";
    // The # decimal is dropped when it would be a trailing zero: 2.5 and not 2.50.
    QTest::newRow("optional decimals") << C << 2.5 << "0.0#" << "2.5";
    QTest::newRow("integer pattern") << C << 42.4 << "0" << "42";
    // The default locale's decimal mark is used: a comma for German.
    QTest::newRow("comma locale") << De << 14.2 << "#.000" << "14,200";
    // No thousands separator, in either locale.
    QTest::newRow("comma locale, no grouping") << De << 1234.5 << "0.000" << "1234,500";
}

void tst_Numbers::format()
{
    QFETCH(QLocale::Language, language);
    QFETCH(double, value);
    QFETCH(QString, pattern);
    QFETCH(QString, expected);
    QLocale::setDefault(QLocale(language));
    QCOMPARE(platform::Format(value, pattern), expected);
}

void tst_Numbers::toDouble_data()
{
    QTest::addColumn<QLocale::Language>("language");
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<double>>("expected");

    const auto En = QLocale::English;
    const auto De = QLocale::German;
    const std::optional<double> none;
    QTest::newRow("point") << En << "14.175" << std::optional(14.175);
    QTest::newRow("whole") << En << "7" << std::optional(7.0);
    QTest::newRow("blanks around") << En << " 7.1 " << std::optional(7.1);
    QTest::newRow("negative") << En << "-1.5" << std::optional(-1.5);
    // A point locale does not accept a comma.
    QTest::newRow("comma in a point locale") << En << "14,175" << none;
    QTest::newRow("comma locale, comma") << De << "14,175" << std::optional(14.175);
    // A comma locale also accepts a point.
    QTest::newRow("comma locale, point") << De << "14.175" << std::optional(14.175);
    // A grouping separator is refused, not skipped.
    QTest::newRow("comma locale, grouped") << De << "1.234,5" << none;
    QTest::newRow("trailing text") << En << "14.175 MHz" << none;
    QTest::newRow("no number") << En << "abc" << none;
    QTest::newRow("empty") << En << "" << none;
    // Infinity and not-a-number texts are refused.
    QTest::newRow("infinity") << En << "inf" << none;
    QTest::newRow("not a number") << En << "nan" << none;
}

void tst_Numbers::toDouble()
{
    QFETCH(QLocale::Language, language);
    QFETCH(QString, text);
    QFETCH(std::optional<double>, expected);
    QLocale::setDefault(QLocale(language));
    QCOMPARE(platform::toDouble(text), expected);
}

void tst_Numbers::formatReadsBack_data()
{
    QTest::addColumn<QLocale::Language>("language");
    QTest::newRow("C") << QLocale::C;
    QTest::newRow("English") << QLocale::English;
    QTest::newRow("German") << QLocale::German;
    QTest::newRow("French") << QLocale::French;
}

void tst_Numbers::formatReadsBack()
{
    QFETCH(QLocale::Language, language);
    QLocale::setDefault(QLocale(language));
    // Each value is written with three decimals in the locale and must read back as exactly the
    // same double.
    for (double mhz : {0.5, 1.8, 3.65, 14.2, 50.3, 60.0, 1234.5}) {
        const QString text = platform::Format(mhz, QStringLiteral("0.000"));
        QCOMPARE(platform::toDouble(text), std::optional(mhz));
    }
}

QTEST_GUILESS_MAIN(tst_Numbers)
#include "tst_numbers.moc"
