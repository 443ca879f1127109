// SPDX-License-Identifier: GPL-3.0-or-later
#include "divisions/DivisionTable.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Checks DivisionTable from the raw bytes of a file to the text shown for a division. Lines count
// from 1, and the two lookups, one for text being typed and one for a selected row, turn digits
// into such a line number. The key and the count work on the qrz text alone, with no table loaded.
// The loading tests write real files into a temporary folder and pass a list of paths, whose order
// decides the result. No state is shared between tests: each builds its own table or uses static
// calls.
class TestDivisionTable : public QObject
{
    Q_OBJECT

    static DivisionTable table()
    {
        // 140 lines, so that 141 is the first number without a line while its first two digits,
        // 14, still have one.
        QStringList lines;
        for (int i = 1; i <= 140; ++i)
            lines << QStringLiteral("linea %1").arg(i);
        // Index 4 is division 5. The spaces at both ends show whether a lookup trims the line.
        lines[4] = QStringLiteral("  cinco con espacios ");
        return DivisionTable(lines);
    }

private slots:
    void decodesEncodingsAndLineEnds_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QStringList>("lines");
        const QStringList esp = {QStringLiteral("30 - España"), QStringLiteral("Ñandú")};
        // The literals are split after an escape because \x takes every hex digit that follows:
        // "\xB1a" would be read as one number, not as a byte and the letter a.
        QTest::newRow("utf8 bom crlf") << QByteArray("\xEF\xBB\xBF" "30 - Espa\xC3\xB1" "a\r\n\xC3\x91" "and\xC3\xBA\r\n") << esp;
        QByteArray utf16le("\xFF\xFE", 2);
        // Low byte first, to match the FF FE mark: ñ (U+00F1) becomes F1 00.
        for (QChar c : QStringLiteral("30 - España\nÑandú")) {
            utf16le.append(char(c.unicode() & 0xFF));
            utf16le.append(char(c.unicode() >> 8));
        }
        QTest::newRow("utf16le bom lf") << utf16le << esp;
        // F1 before an "a" is not valid UTF-8 and there is no byte order mark, so the bytes must
        // be read in the encoding passed as the second argument.
        QTest::newRow("cp1252 cr") << QByteArray("30 - Espa\xF1" "a\r\xD1" "and\xFA") << esp;
        // CR LF counts as one end, the next LF closes an empty line, CR ends "b", and "c" needs no
        // end: four lines.
        QTest::newRow("mixed ends keep empty lines") << QByteArray("a\r\n\nb\rc")
                                                     << QStringList{"a", "", "b", "c"};
        // The final line end closes the last line and does not add an empty one.
        QTest::newRow("spaces kept") << QByteArray("  x  \n") << QStringList{"  x  "};
    }
    void decodesEncodingsAndLineEnds()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QStringList, lines);
        QCOMPARE(DivisionTable::decodeLines(bytes, QStringLiteral("windows-1252")), lines);
    }

    void lookupWhileTyping_data()
    {
        QTest::addColumn<QString>("text");
        // A missing result is turned into a null QString by value_or below, and QString compares
        // null and empty as equal, so "" covers it.
        QTest::addColumn<QString>("shown"); // "" = box keeps what it shows
        QTest::newRow("3") << "3" << "linea 3";
        QTest::newRow("30") << "30" << "linea 30";
        QTest::newRow("030 by number") << "030" << "linea 30";
        // The whole text has to be a number; leading digits alone are not enough here, unlike in
        // lookupOnSelection.
        QTest::newRow("letters follow") << "30A" << "";
        QTest::newRow("lone zero") << "0" << "";
        QTest::newRow("beyond last line") << "141" << "";
        // Too big for a 32-bit int: it must find nothing, not wrap round to some valid line.
        QTest::newRow("long digits") << "99999999999999" << "";
        QTest::newRow("line verbatim") << "5" << "  cinco con espacios ";
        QTest::newRow("empty") << "" << "";
    }
    void lookupWhileTyping()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(table().lookupWhileTyping(text).value_or(QString()), shown);
    }

    void lookupOnSelection_data()
    {
        QTest::addColumn<QString>("qrz");
        QTest::addColumn<bool>("entryRow");
        QTest::addColumn<QString>("shown");
        QTest::newRow("30AB004") << "30AB004" << false << "linea 30";
        QTest::newRow("123AB1") << "123AB1" << false << "linea 123";
        QTest::newRow("05AB1 shorter prefix") << "05AB1" << false << "  cinco con espacios ";
        // 141 is one past the table's 140 lines, so the search goes on with 14 instead of giving
        // up.
        QTest::newRow("3 digits missing, 2 found") << "141AB" << false << "linea 14";
        QTest::newRow("no digit") << "XYZ1" << false << "Quirvo+Dex";
        QTest::newRow("zero") << "0AB" << false << "Quirvo+Dex";
        QTest::newRow("entry row") << "30AB004" << true << "Quirvo+Dex";
    }
    void lookupOnSelection()
    {
        QFETCH(QString, qrz);
        QFETCH(bool, entryRow);
        QFETCH(QString, shown);
        QCOMPARE(table().lookupOnSelection(qrz, entryRow), shown);
    }

    // A key has three characters: a number padded with zeros, or the first three characters as
    // they stand. Different spellings of one division meet in one key, as 030AB001 and 30AB004 do
    // in "030".
    void divisionKey_data()
    {
        QTest::addColumn<QString>("qrz");
        QTest::addColumn<QString>("key");
        QTest::newRow("three digits") << "123AB001" << "123";
        QTest::newRow("three with zero") << "030AB001" << "030";
        QTest::newRow("two digits") << "30AB004" << "030";
        // Two digits are padded only from 10 up. 05 is below that, so the first three characters
        // stay as they are, while a single 5 would give "005".
        QTest::newRow("two below ten") << "05AB1" << "05A";
        QTest::newRow("one digit") << "1AB23" << "001";
        QTest::newRow("zero letter") << "0AB" << "0AB";
        QTest::newRow("letters") << "XYZ1" << "XYZ";
        QTest::newRow("short") << "7" << "007";
        QTest::newRow("empty") << "" << "";
    }
    void divisionKey()
    {
        QFETCH(QString, qrz);
        QFETCH(QString, key);
        QCOMPARE(DivisionTable::divisionKey(qrz), key);
    }

    void countDivisions_data()
    {
        QTest::addColumn<QStringList>("qrzs");
        QTest::addColumn<int>("count");
        // 30AB001 and 030AB002 share the key 030, 14CD001 gives 014, and XYZ1 has no number and is
        // left out: two.
        QTest::newRow("two") << QStringList{"30AB001", "030AB002", "14CD001", "XYZ1"} << 2;
        // The keys are "05A" and "005", so these count as two although both start with the number
        // 5.
        QTest::newRow("05A apart from 005") << QStringList{"05AB1", "5AB1"} << 2;
        // 400 is left out; 9AB1 and 1AB give 009 and 001.
        QTest::newRow("4xx not counted") << QStringList{"400AB", "9AB1", "1AB"} << 2;
        QTest::newRow("empty log") << QStringList{} << 0;
        QTest::newRow("empty qrz") << QStringList{""} << 0;
    }
    void countDivisions()
    {
        QFETCH(QStringList, qrzs);
        QFETCH(int, count);
        LogCells qsos;
        // Only the qrz cell is filled, as the count needs no other column.
        for (const QString &qrz : qrzs) {
            LogCells::Row row;
            row[QsoColumns::Qrz] = qrz;
            qsos.append(row);
        }
        QCOMPARE(DivisionTable::countDivisions(qsos), count);
    }

    void loadsFirstReadablePlace()
    {
        QTemporaryDir dir;
        const QString first = dir.filePath(QStringLiteral("a.txt"));
        const QString third = dir.filePath(QStringLiteral("c.txt"));
        // The file is closed when the lambda returns, so its bytes are on disk before loadFirst
        // reads them.
        auto write = [](const QString &path, const QByteArray &bytes) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(bytes);
        };
        // Only the last of the three places exists now; the two missing ones must be passed over
        // without ending the search.
        write(third, "tercero\n");
        DivisionTable t;
        const QStringList paths = {first, dir.filePath(QStringLiteral("b.txt")), third};
        QCOMPARE(t.loadFirst(paths, QStringLiteral("windows-1252")).value_or(QString()), third);
        QCOMPARE(t.lines(), QStringList{"tercero"});
        // The first place now wins although the third is still there, and the same table object
        // must replace its old lines, not add to them.
        write(first, "primero\n");
        QCOMPARE(t.loadFirst(paths, QStringLiteral("windows-1252")).value_or(QString()), first);
        QCOMPARE(t.lines(), QStringList{"primero"});
        QFile::remove(first);
        QFile::remove(third);
        // With no place left the result is empty, and so is the table: lines of an earlier load
        // must not survive a failed one.
        QVERIFY(!t.loadFirst(paths, QStringLiteral("windows-1252")));
        QVERIFY(t.isEmpty());
    }

    void placesThatAreNoFileArePassedOver()
    {
        // A pipe would never end, a folder holds no lines: both are skipped
        // at once for the next place.
        QTemporaryDir dir;
        QDir base(dir.path());
        QVERIFY(base.mkdir(QStringLiteral("carpeta")));
        const QString pipe = base.filePath(QStringLiteral("tuberia"));
        // Opening a pipe for reading normally blocks until somebody opens it for writing. Nobody
        // does here, so a plain open would hang the test.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        const QString file = base.filePath(QStringLiteral("divisiones.txt"));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write("uno\n") == 4);
        f.close();
        DivisionTable t;
        // The pipe and the folder come before the file, so both have to be passed over to reach
        // it.
        QCOMPARE(t.loadFirst({pipe, base.filePath(QStringLiteral("carpeta")), file}, QStringLiteral("windows-1252")),
                 std::optional<QString>(file));
        QCOMPARE(t.lines(), QStringList{"uno"});
        QVERIFY(t.warning().isEmpty());
    }

    void longFileIsReadInPart_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("lines");     // lines kept
        QTest::addColumn<QString>("last");  // the last line kept
        QTest::addColumn<bool>("warned");

        // Builds lines that carry their own number, so the last line kept tells where reading
        // stopped.
        auto numbered = [](int from, int to, const QByteArray &end) {
            QByteArray b;
            for (int i = from; i <= to; ++i)
                b += "linea " + QByteArray::number(i) + end;
            return b;
        };
        QTest::newRow("the shipped size") << numbered(1, 351, "\r\n") << 351 << QStringLiteral("linea 351") << false;
        // 999 is the highest three-digit division. This row and the next one fix the limit from
        // both sides: 999 lines give no warning, 1000 do.
        QTest::newRow("exactly the last division") << numbered(1, 999, "\n") << 999 << QStringLiteral("linea 999")
                                                   << false;
        QTest::newRow("one line more") << numbered(1, 1000, "\n") << 999 << QStringLiteral("linea 999") << true;
        QTest::newRow("a huge file") << numbered(1, 300000, "\n") << 999 << QStringLiteral("linea 999") << true;
        // Past the byte limit in the middle of a line: that line is left out.
        const QByteArray longLines = QByteArray(300, 'x') + "\n";
        QByteArray wide;
        for (int i = 0; i < 1000; ++i)
            wide += longLines;
        // Each line is 301 bytes with its end, and the integer division drops the one that is cut.
        // With a limit of 3000 bytes, for instance, 9 lines (2709 bytes) would be whole and the
        // tenth left out.
        const int whole = int(DivisionTable::maxBytes() / longLines.size());
        QTest::newRow("lines longer than a division's") << wide << whole << QString(300, u'x') << true;
        // No line end comes before the byte limit, so there is no whole line to keep.
        QTest::newRow("one line without end") << QByteArray(DivisionTable::maxBytes() * 2, 'y') << 0 << QString()
                                              << true;
    }

    void longFileIsReadInPart()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, lines);
        QFETCH(QString, last);
        QFETCH(bool, warned);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("divisiones.txt"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
        f.close();

        DivisionTable t;
        // Loading counts as successful even when the file is cut, and also when no line of it is
        // kept.
        QVERIFY(t.loadFirst({path}, QStringLiteral("windows-1252")));
        QCOMPARE(t.lines().size(), lines);
        // For the row with 0 lines this asks for index -1, where value() returns an empty string
        // instead of failing as at() would.
        QCOMPARE(t.lines().value(lines - 1), last);
        if (warned) {
            // The number in the message is that of the lines really kept, so it differs between
            // the line limit and the byte limit.
            QCOMPARE(t.warning(), QStringLiteral("El archivo de divisiones \"%1\" es más largo que una tabla de "
                                                 "divisiones: solo se han leído sus %2 primeras líneas.")
                                      .arg(QDir::toNativeSeparators(path))
                                      .arg(lines));
        } else {
            QVERIFY(t.warning().isEmpty());
        }
    }
};

// A plain QCoreApplication is enough, so the test runs without a display.
QTEST_GUILESS_MAIN(TestDivisionTable)
#include "tst_divisiontable.moc"
