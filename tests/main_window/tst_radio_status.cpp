#include <QtTest>

#include "main_window/RadioStatus.h"

// What one read from the radio says about its frequency. -1 in the table: the read
// yields no frequency, so the window keeps the one it has.
class tst_RadioStatus : public QObject
{
    Q_OBJECT
private slots:
    void frequency_data();
    void frequency();
    void splitKeyIsSeenInNeitherRead();
};

void tst_RadioStatus::frequency_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<qint64>("kHz");

    const QByteArray slice = "S1A2B3C4D|slice 0 in_use=1 sample_rate=24000 ";
    QTest::newRow("middle of a status line")
        << slice + "RF_frequency=14.225000 client_handle=0x1A2B3C4D index_letter=A\n" << qint64(14225);
    QTest::newRow("key at the very first character") << QByteArray("RF_frequency=7.150000 mode=USB\n") << qint64(7150);
    QTest::newRow("truncated, not rounded") << QByteArray("RF_frequency=14.2259 mode=USB") << qint64(14225);
    QTest::newRow("first of two occurrences")
        << slice + "RF_frequency=14.100000 x=1\n" + slice + "RF_frequency=21.200000 x=1\n" << qint64(14100);
    QTest::newRow("value ends the line, more lines follow")
        << slice + "RF_frequency=28.074000\nS1A2B3C4D|slice 1 in_use=0 mode=CW\n" << qint64(28074);
    QTest::newRow("value ends a CR LF line") << slice + "RF_frequency=3.573000\r\n" << qint64(3573);
    QTest::newRow("value ends the read") << slice + "RF_frequency=50.313000" << qint64(50313);
    QTest::newRow("lower-case key") << QByteArray("S1|slice 0 rf_frequency=18.100000 x=1\n") << qint64(18100);
    QTest::newRow("mixed-case key") << QByteArray("S1|slice 0 Rf_Frequency=24.915000 x=1\n") << qint64(24915);
    // 2.002 * 1000 in floating point is 2001.99999..., which truncates to 2001.
    QTest::newRow("exact where a double is not") << QByteArray("RF_frequency=2.002000 x") << qint64(2002);
    QTest::newRow("exact where a double is not 2") << QByteArray("RF_frequency=8.001000 x") << qint64(8001);
    QTest::newRow("fewer than three decimals") << QByteArray("RF_frequency=7.1 x") << qint64(7100);
    QTest::newRow("whole MHz") << QByteArray("RF_frequency=50 x") << qint64(50000);
    QTest::newRow("zero stops following") << QByteArray("RF_frequency=0.000000 x") << qint64(0);

    QTest::newRow("no key") << QByteArray("S1A2B3C4D|slice 0 in_use=1 sample_rate=24000 mode=USB\n") << qint64(-1);
    QTest::newRow("empty read") << QByteArray() << qint64(-1);
    QTest::newRow("greeting and reply only") << QByteArray("V1.4.0.0\nH1A2B3C4D\nR1|0|\n") << qint64(-1);
    QTest::newRow("key at the end of the read") << slice + "RF_frequency=" << qint64(-1);
    QTest::newRow("blank right after the key") << QByteArray("RF_frequency= 14.2 x") << qint64(-1);
    QTest::newRow("no number") << QByteArray("RF_frequency=abc x") << qint64(-1);
    QTest::newRow("number with trailing garbage") << QByteArray("RF_frequency=14.2MHz x") << qint64(-1);
    QTest::newRow("decimal comma") << QByteArray("RF_frequency=14,225000 x") << qint64(-1);
    QTest::newRow("negative") << QByteArray("RF_frequency=-14.2 x") << qint64(-1);
    QTest::newRow("absurdly large") << QByteArray("RF_frequency=99999999999999999999.0 x") << qint64(-1);
}

void tst_RadioStatus::frequency()
{
    QFETCH(QByteArray, read);
    QFETCH(qint64, kHz);
    QCOMPARE(radiostatus::frequencyKHz(read).value_or(-1), kHz);
}

void tst_RadioStatus::splitKeyIsSeenInNeitherRead()
{
    const QByteArray line = "S1A2B3C4D|slice 0 in_use=1 RF_frequency=14.225000 mode=USB\n";
    const qsizetype cut = line.indexOf("frequency");
    QCOMPARE(radiostatus::frequencyKHz(line.left(cut)).value_or(-1), -1);
    QCOMPARE(radiostatus::frequencyKHz(line.mid(cut)).value_or(-1), -1);
    QCOMPARE(radiostatus::frequencyKHz(line).value_or(-1), 14225);
}

QTEST_APPLESS_MAIN(tst_RadioStatus)
#include "tst_radio_status.moc"
