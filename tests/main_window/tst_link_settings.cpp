/*
 * Checks three helpers in linksettings with Qt's data-driven tests. radioOff decides whether an
 * address text means the radio is switched off. tcpPort and baudRate read the same text as a
 * number, each with its own range. deviceNamed looks up a serial device in a list by its name.
 * Each *_data method declares columns and rows, and the matching slot fetches one row and compares
 * the helper's answer with it.
 */
#include <QTest>

#include "main_window/LinkSettings.h"

// The link settings' texts as the links read them.
class tst_LinkSettings : public QObject
{
    Q_OBJECT

private slots:
    void radioOff_data();
    void radioOff();
    void portAndBaud_data();
    void portAndBaud();
    void deviceNamed_data();
    void deviceNamed();
};

void tst_LinkSettings::radioOff_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("off");

    QTest::newRow("0.0.0.0") << "0.0.0.0" << true;
    QTest::newRow("blank before") << " 0.0.0.0" << true;
    QTest::newRow("blank after") << "0.0.0.0 " << true;
    QTest::newRow("pasted line end") << "0.0.0.0\n" << true;
    QTest::newRow("tab before, CRLF after") << "\t0.0.0.0\r\n" << true;
    // Whitespace is ignored only around the text; what remains must read exactly 0.0.0.0. Other
    // spellings of the same address therefore leave the radio on, as does an empty or all-blank
    // text.
    QTest::newRow("blank inside") << "0.0.0. 0" << false;
    QTest::newRow("same address, other spelling") << "0.0.0.00" << false;
    QTest::newRow("one more dot") << "0.0.0.0." << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blanks only") << "  " << false;
    QTest::newRow("a radio") << "192.168.1.50" << false;
}

void tst_LinkSettings::radioOff()
{
    QFETCH(QString, address);
    QFETCH(bool, off);
    QCOMPARE(linksettings::radioOff(address), off);
}

void tst_LinkSettings::portAndBaud_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<quint16>("port");
    QTest::addColumn<qint32>("baud");

    QTest::newRow("9600") << "9600" << quint16(9600) << 9600;
    QTest::newRow("fraction truncated") << "23.9" << quint16(23) << 23;
    QTest::newRow("leading number of a text") << " 4001 baud" << quint16(4001) << 4001;
    // An "&h" prefix reads hexadecimal: 0x1F90 = 8080, which fits both as a port and as a baud
    // rate.
    QTest::newRow("hexadecimal") << "&h1F90" << quint16(8080) << 8080;
    QTest::newRow("highest port") << "65535" << quint16(65535) << 65535;
    // The two helpers reject out-of-range values with 0, each on its own bound. 115200 is past the
    // port limit of 65535 but within the 4000000 baud limit.
    QTest::newRow("beyond a port, a baud rate") << "115200" << quint16(0) << 115200;
    QTest::newRow("highest baud rate") << "4000000" << quint16(0) << 4000000;
    QTest::newRow("beyond both") << "4000001" << quint16(0) << 0;
    QTest::newRow("below 1") << "0.9" << quint16(0) << 0;
    // A negative number gives 0 for both helpers rather than wrapping into the unsigned port type.
    QTest::newRow("negative") << "-23" << quint16(0) << 0;
    QTest::newRow("empty") << "" << quint16(0) << 0;
    QTest::newRow("no number") << "fast" << quint16(0) << 0;
}

void tst_LinkSettings::portAndBaud()
{
    QFETCH(QString, text);
    QFETCH(quint16, port);
    QFETCH(qint32, baud);
    QCOMPARE(linksettings::tcpPort(text), port);
    QCOMPARE(linksettings::baudRate(text), baud);
}

void tst_LinkSettings::deviceNamed_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("location");

    QTest::newRow("first") << "ttyUSB0" << "/dev/ttyUSB0";
    QTest::newRow("second") << "usbserial-A1" << "/dev/cu.usbserial-A1";
    // The name must match exactly, including letter case; any miss gives no device.
    QTest::newRow("letter case counts") << "TTYUSB0" << QString();
    QTest::newRow("no such device") << "ttyUSB1" << QString();
    QTest::newRow("empty name") << "" << QString();
}

void tst_LinkSettings::deviceNamed()
{
    QFETCH(QString, name);
    QFETCH(QString, location);
    const QList<platform::SerialDevice> devices{
        {QStringLiteral("ttyUSB0"), QStringLiteral("/dev/ttyUSB0")},
        {QStringLiteral("usbserial-A1"), QStringLiteral("/dev/cu.usbserial-A1")},
    };
    const auto device = linksettings::deviceNamed(devices, name);
    // A miss is mapped to a null QString, so it compares equal to the QString() rows above.
    QCOMPARE(device ? device->location : QString(), location);
}

// No QApplication is created; the helpers run without one.
QTEST_APPLESS_MAIN(tst_LinkSettings)
#include "tst_link_settings.moc"
