/*
 * Feeds byte reads to a radiostatus::FrequencyReader and checks which frequency, in kHz, each read
 * yields. readAll runs one reader over a list of reads in order, so acrossReads can cut a key or
 * value at a read's end and expect it to be completed by the next read, while frequency checks a
 * single read. The expected values fix the parsing rules. The first RF_frequency key counts, in
 * any letter case. A value counts only once a blank or line end closes it. MHz become kHz by
 * truncation, exactly where a double would lose a digit. Any malformed number gives no result.
 * longLineWithoutEndIsDropped checks that the text carried between reads never passes
 * FrequencyReader::MaxCarried.
 */
#include <QtTest>

#include "main_window/RadioStatus.h"

using radiostatus::FrequencyReader;

namespace {

// What each read yields, -1 where it yields no frequency and the window keeps the one it has.
QList<qint64> readAll(const QList<QByteArray> &reads)
{
    // One reader serves all the reads, so text left over at the end of one read is seen by the
    // next.
    FrequencyReader reader;
    QList<qint64> kHz;
    for (const QByteArray &read : reads)
        kHz.append(reader.read(read).value_or(-1));
    return kHz;
}

// A status line up to just before the key, ending in a blank so that the key starts a field of its
// own in the middle of a line.
const QByteArray Slice = "S1A2B3C4D|slice 0 in_use=1 sample_rate=24000 ";

} // namespace

// What the radio's reads say about its frequency.
class tst_RadioStatus : public QObject
{
    Q_OBJECT
private slots:
    void frequency_data();
    void frequency();
    void acrossReads_data();
    void acrossReads();
    void longLineWithoutEndIsDropped_data();
    void longLineWithoutEndIsDropped();
};

void tst_RadioStatus::frequency_data()
{
    QTest::addColumn<QByteArray>("read");
    QTest::addColumn<qint64>("kHz");

    const QByteArray slice = Slice;
    // The blank after the value closes it: 14.225000 MHz gives 14225 kHz.
    QTest::newRow("middle of a status line")
        << slice + "RF_frequency=14.225000 client_handle=0x1A2B3C4D index_letter=A\n" << qint64(14225);
    QTest::newRow("key at the very first character") << QByteArray("RF_frequency=7.150000 mode=USB\n") << qint64(7150);
    // The fourth decimal is cut off, so 14.2259 gives 14225 and not 14226.
    QTest::newRow("truncated, not rounded") << QByteArray("RF_frequency=14.2259 mode=USB") << qint64(14225);
    // Only the first key of a read counts: the 14.1 line gives 14100 although a 21.2 line follows.
    QTest::newRow("first of two occurrences")
        << slice + "RF_frequency=14.100000 x=1\n" + slice + "RF_frequency=21.200000 x=1\n" << qint64(14100);
    // A newline closes the value just as a blank does.
    QTest::newRow("value ends the line, more lines follow")
        << slice + "RF_frequency=28.074000\nS1A2B3C4D|slice 1 in_use=0 mode=CW\n" << qint64(28074);
    // A CR before the LF still ends the value cleanly.
    QTest::newRow("value ends a CR LF line") << slice + "RF_frequency=3.573000\r\n" << qint64(3573);
    // The key is matched without regard to letter case.
    QTest::newRow("lower-case key") << QByteArray("S1|slice 0 rf_frequency=18.100000 x=1\n") << qint64(18100);
    QTest::newRow("mixed-case key") << QByteArray("S1|slice 0 Rf_Frequency=24.915000 x=1\n") << qint64(24915);
    // 2.002 * 1000 in floating point is 2001.99999..., which truncates to 2001.
    QTest::newRow("exact where a double is not") << QByteArray("RF_frequency=2.002000 x") << qint64(2002);
    // Like 2.002, 8.001 must give 8001, which needs a conversion that works on the digits.
    QTest::newRow("exact where a double is not 2") << QByteArray("RF_frequency=8.001000 x") << qint64(8001);
    // Missing decimals count as zeros: 7.1 gives 7100.
    QTest::newRow("fewer than three decimals") << QByteArray("RF_frequency=7.1 x") << qint64(7100);
    // A value without a point is whole MHz: 50 gives 50000.
    QTest::newRow("whole MHz") << QByteArray("RF_frequency=50 x") << qint64(50000);
    // Zero comes back as a value, 0, not as no result.
    QTest::newRow("zero stops following") << QByteArray("RF_frequency=0.000000 x") << qint64(0);

    QTest::newRow("no key") << QByteArray("S1A2B3C4D|slice 0 in_use=1 sample_rate=24000 mode=USB\n") << qint64(-1);
    QTest::newRow("empty read") << QByteArray() << qint64(-1);
    QTest::newRow("greeting and reply only") << QByteArray("V1.4.0.0\nH1A2B3C4D\nR1|0|\n") << qint64(-1);
    // A key at the very end of a read, with nothing after it, gives nothing yet.
    QTest::newRow("key at the end of the read") << slice + "RF_frequency=" << qint64(-1);
    // A value that runs to the end of the read is not closed, because more digits may follow, so
    // it gives nothing.
    QTest::newRow("value ends the read") << slice + "RF_frequency=50.313000" << qint64(-1);
    // The number must start right after the equals sign; a blank there gives nothing.
    QTest::newRow("blank right after the key") << QByteArray("RF_frequency= 14.2 x") << qint64(-1);
    QTest::newRow("no number") << QByteArray("RF_frequency=abc x") << qint64(-1);
    // Trailing letters reject the whole value; the leading 14.2 is not taken.
    QTest::newRow("number with trailing garbage") << QByteArray("RF_frequency=14.2MHz x") << qint64(-1);
    // Only a point is a decimal mark here.
    QTest::newRow("decimal comma") << QByteArray("RF_frequency=14,225000 x") << qint64(-1);
    QTest::newRow("negative") << QByteArray("RF_frequency=-14.2 x") << qint64(-1);
    // An out-of-range value gives nothing rather than a wrapped number.
    QTest::newRow("absurdly large") << QByteArray("RF_frequency=99999999999999999999.0 x") << qint64(-1);
}

void tst_RadioStatus::frequency()
{
    QFETCH(QByteArray, read);
    QFETCH(qint64, kHz);
    QCOMPARE(readAll({read}), QList<qint64>{kHz});
}

void tst_RadioStatus::acrossReads_data()
{
    QTest::addColumn<QList<QByteArray>>("reads");
    QTest::addColumn<QList<qint64>>("kHz");  // what each read yields

    // Closes the value with a blank and then ends the line.
    const QByteArray tail = " tx=1 client_handle=0x1A2B3C4D index_letter=A\n";
    // The first read leaves "21.2" open; the second completes it to 21.225000, which gives 21225.
    QTest::newRow("value cut after a digit")
        << QList<QByteArray>{Slice + "RF_frequency=21.2", "25000" + tail} << QList<qint64>{-1, 21225};
    QTest::newRow("value cut after the point")
        << QList<QByteArray>{Slice + "RF_frequency=14.", "225000" + tail} << QList<qint64>{-1, 14225};
    QTest::newRow("value cut before its line end")
        << QList<QByteArray>{Slice + "RF_frequency=28.074000", "\nS1A2B3C4D|slice 1 in_use=0\n"} << QList<qint64>{-1, 28074};
    // A key split across two reads is still found.
    QTest::newRow("key cut")
        << QList<QByteArray>{Slice + "RF_freq", "uency=14.225000" + tail} << QList<qint64>{-1, 14225};
    // Letter case is ignored across the cut as well: "r" followed by "F_FREQUENCY".
    QTest::newRow("key cut after one character")
        << QList<QByteArray>{Slice + "r", "F_FREQUENCY=3.5" + tail} << QList<qint64>{-1, 3500};
    QTest::newRow("key cut before its equals sign")
        << QList<QByteArray>{Slice + "RF_frequency", "=7.15" + tail} << QList<qint64>{-1, 7150};
    // Only the fourth read closes the value: "1" + "8.1" + "00000" makes 18.100000, which gives
    // 18100.
    QTest::newRow("key and value cut three times")
        << QList<QByteArray>{Slice + "RF_fre", "quency=1", "8.1", "00000" + tail} << QList<qint64>{-1, -1, -1, 18100};
    // "RF_fre" followed by "x=1" is no key; the full key later in the second read gives 7100.
    QTest::newRow("a cut start of the key that goes on otherwise")
        << QList<QByteArray>{Slice + "RF_fre", "x=1 RF_frequency=7.1" + tail} << QList<qint64>{-1, 7100};
    // The completed "14.2MHz" is rejected and leaves nothing behind, so the third read's line
    // gives 7100.
    QTest::newRow("cut value that is no number")
        << QList<QByteArray>{Slice + "RF_frequency=14", ".2MHz" + tail, Slice + "RF_frequency=7.1" + tail}
        << QList<qint64>{-1, -1, 7100};

    // Text used by one read is not taken again by the next, over a newer value.
    QTest::newRow("value closed by a blank, its line ended later")
        << QList<QByteArray>{Slice + "RF_frequency=14.1 mo", "de=USB\n" + Slice + "RF_frequency=21.2" + tail}
        << QList<qint64>{14100, 21200};
    // The rest of the line adds no new key, so the value already given is not given again.
    QTest::newRow("value closed by a blank, nothing new after it")
        << QList<QByteArray>{Slice + "RF_frequency=14.1 mo", "de=USB\n"} << QList<qint64>{14100, -1};
    QTest::newRow("second value of a read is used up with the first")
        << QList<QByteArray>{"RF_frequency=14.1 x RF_frequency=21.2 y", "\nRF_frequency=7.15 z\n"}
        << QList<qint64>{14100, 7150};
    // Unlike the case above, this second value is cut by the read's end, so it is carried over and
    // completed to 21.2.
    QTest::newRow("second value of a read cut by its end")
        << QList<QByteArray>{Slice + "RF_frequency=14.1 x\n" + Slice + "RF_frequency=21.", "2" + tail}
        << QList<qint64>{14100, 21200};
}

void tst_RadioStatus::acrossReads()
{
    QFETCH(QList<QByteArray>, reads);
    QFETCH(QList<qint64>, kHz);
    QCOMPARE(readAll(reads), kHz);
}

void tst_RadioStatus::longLineWithoutEndIsDropped_data()
{
    QTest::addColumn<QByteArray>("start");
    QTest::addColumn<qsizetype>("readSize");

    // A key followed by 1 MiB of digits and no line end.
    QTest::newRow("value, in 4 KiB reads") << Slice + "RF_frequency=" << qsizetype(4096);
    QTest::newRow("value, in one read") << Slice + "RF_frequency=" << qsizetype(1 << 20);
    // Without any key, a line with no end must not be carried without bound either.
    QTest::newRow("no key, in 4 KiB reads") << Slice << qsizetype(4096);
}

void tst_RadioStatus::longLineWithoutEndIsDropped()
{
    QFETCH(QByteArray, start);
    QFETCH(qsizetype, readSize);

    FrequencyReader reader;
    // The start of the line alone gives nothing.
    QVERIFY(!reader.read(start));
    const QByteArray digits(readSize, '1');
    // Sends 1 MiB of digits in total, in chunks of readSize; with readSize at 1 << 20, that is a
    // single chunk.
    for (qsizetype sent = 0; sent < 1 << 20; sent += readSize) {
        QVERIFY(!reader.read(digits));
        // After every read the carried text stays within the cap; on failure its size is printed.
        QVERIFY2(reader.carried() <= FrequencyReader::MaxCarried, qPrintable(QString::number(reader.carried())));
    }
    // The rest of the dropped line closes nothing; the line after it is followed.
    QCOMPARE(reader.read(" x=1\n" + Slice + "RF_frequency=14.225000 x=1\n").value_or(-1), 14225);
}

QTEST_APPLESS_MAIN(tst_RadioStatus)
#include "tst_radio_status.moc"
