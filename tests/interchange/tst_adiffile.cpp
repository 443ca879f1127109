// SPDX-License-Identifier: GPL-3.0-or-later
// A file of many megabytes is read piece by piece: what it gives must be
// what the whole text gives, wherever the pieces end.

#include "interchange/AdifReader.h"

#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

// Builds large ADIF logs in memory, writes each to a temporary file and checks that
// AdifReader::readFile gives the same content as decoding and reading the same bytes in one go. Qt
// Test calls the _data slot first, then the test slot once per row it added. The expected result
// comes from the reader itself, so agreement between the two paths is tested, not the correctness
// of either.
class TestAdifFile : public QObject
{
    Q_OBJECT
private slots:
    void largeFileReadsAsItsWholeText_data();
    void largeFileReadsAsItsWholeText();
};

namespace {

// About `records` QSOs with values of every length, letters of one to four
// UTF-8 bytes, type indicators, names in any case, fields the log does not
// keep and, from time to time, a value of over a megabyte.
QByteArray bigAdif(int records, bool ownHeader)
{
    // A fixed seed makes the same bytes on each run, so a failing row number can be reproduced.
    QRandomGenerator rng(77);
    QString text;
    text.reserve(records * 200);
    text += ownHeader ? QStringLiteral("ADIF creado por Quirvo+Dex Ver.: 5.28.5.15.CB\r\nDE: 30KUX004\r\n"
                                              "FECHA: 01/01/2026 10:00 (Local)\r\nACTIVACION: ISLA NORTE\r\n<EOH>\r\n")
                     : QStringLiteral("Cabecera\r\n<ADIF_VER:5>3.0.4 <eoh>\r\n");
    // The "<" makes values that look like the start of a tag, so only the declared length tells
    // where a value ends.
    const QString letters[] = {QStringLiteral("A"), QStringLiteral("ñ"), QStringLiteral("€"),
                               QString::fromUtf8("\xF0\x9F\x98\x80"), QStringLiteral("z"), QStringLiteral("<")};
    const char *const names[] = {"CALL", "call", "Name", "QSO_DATE:8:D", "TIME_ON", "FREQ", "MODE", "COMMENT",
                                 "STX_STRING", "OPERATOR", "BAND", "QSL_RCVD", "contest_id", "RST_SENT", "X_OTHER"};
    QString longValue;
    for (int i = 0; i < 600000; ++i)
        longValue += letters[rng.bounded(6)];
    for (int r = 0; r < records; ++r) {
        for (const char *name : names) {
            QString value;
            // With 12000 records this picks r = 5, 2004, 4003 and so on up to 11999.
            if (r % 1999 == 5 && qstrcmp(name, "COMMENT") == 0) {
                value = longValue;
            } else {
                // Zero to thirteen letters, so some fields are empty and declare length 0.
                for (int i = int(rng.bounded(14)); i > 0; --i)
                    value += letters[rng.bounded(6)];
            }
            // "QSO_DATE:8:D" gives "QSO_DATE" here; its 8 is dropped, and a five-unit value is
            // written as <QSO_DATE:5:D>.
            const QString bare = QString::fromLatin1(name).section(u':', 0, 0);
            const QString type = QString::fromLatin1(name).contains(u':') ? QStringLiteral(":D") : QString();
            text += u'<';
            text += bare;
            text += u':';
            // Lengths count UTF-16 units, not bytes: "€" adds 1 though it takes three bytes, the
            // four-byte letter adds 2.
            text += QString::number(value.size());
            text += type;
            text += u'>';
            text += value;
            text += u' ';
        }
        text += r % 3 ? QStringLiteral("<EOR>\r\n") : QStringLiteral("<eor>\n");
    }
    return text.toUtf8();
}

} // namespace

void TestAdifFile::largeFileReadsAsItsWholeText_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray own = bigAdif(12000, true);
    const QByteArray foreign = bigAdif(10000, false);
    QTest::newRow("own file") << own;
    QTest::newRow("foreign file") << foreign;
    // The text ends in "<EOR>\r\n", so losing three bytes leaves an unclosed "<EOR".
    QTest::newRow("cut inside the last field") << own.left(own.size() - 3);
    // Keeps two of the letter's four bytes.
    QTest::newRow("cut inside a letter") << own.left(own.lastIndexOf("\xF0\x9F") + 2);
    QByteArray invalid = own;
    // 0xFF occurs nowhere in valid UTF-8, and everything before it is valid, so the early pieces
    // give no hint of it.
    invalid[invalid.size() * 2 / 3] = char(0xFF);
    QTest::newRow("not UTF-8 far into the file") << invalid;
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBF") + foreign;
}

void TestAdifFile::largeFileReadsAsItsWholeText()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.adi"));
    {
        // The inner block closes the file, flushing buffered bytes before readFile opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    QVERIFY(bytes.size() > 8 << 20); // several of the pieces the file is read in

    const AdifContent expected = AdifReader::read(AdifReader::decode(bytes, QStringLiteral("windows-1252")));
    QString error;
    const std::optional<AdifContent> content = AdifReader::readFile(path, QStringLiteral("windows-1252"), &error);
    QVERIFY2(content.has_value(), qPrintable(error));
    QCOMPARE(content->ownFile, expected.ownFile);
    QCOMPARE(content->creator, expected.creator);
    QCOMPARE(content->logName, expected.logName);
    QCOMPARE(content->error, expected.error);
    QCOMPARE(content->cellsCut, expected.cellsCut);
    QCOMPARE(content->rows.size(), expected.rows.size());
    // Stops two nearly empty results from passing as equal.
    QVERIFY(expected.rows.size() > 1000);
    for (int i = 0; i < expected.rows.size(); ++i) {
        if (content->rows.row(i) != expected.rows.row(i))
            QFAIL(qPrintable(QStringLiteral("row %1 differs").arg(i)));
    }
}

QTEST_GUILESS_MAIN(TestAdifFile)
#include "tst_adiffile.moc"
