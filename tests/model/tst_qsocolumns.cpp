// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/QsoColumns.h"

#include <QFile>
#include <QRegularExpression>
#include <QTest>

class TestQsoColumns : public QObject
{
    Q_OBJECT

private slots:
    // The servers' table holds the columns of a QSO row in the row's order,
    // under the names the program sends them by (and the creator after them).
    void serverColumnsAreThoseOfTheServersTables_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow("club") << "club.sql";
        QTest::newRow("community") << "community.sql";
    }
    void serverColumnsAreThoseOfTheServersTables()
    {
        QFETCH(QString, file);
        QFile sql(QStringLiteral(QD_SOURCE_DATA_DIR "/../sql/") + file);
        QVERIFY2(sql.open(QIODevice::ReadOnly), qPrintable(sql.fileName()));
        const QString text = QString::fromUtf8(sql.readAll());
        const qsizetype start = text.indexOf(QLatin1String("CREATE TABLE activaciones ("));
        QVERIFY(start >= 0);
        const qsizetype end = text.indexOf(QLatin1String(") ENGINE"), start);
        QVERIFY(end > start);
        QStringList declared;
        static const QRegularExpression columnLine(QStringLiteral("^\\s+([A-Z]+)\\s+VARCHAR\\(([0-9]+)\\)"),
                                                   QRegularExpression::MultilineOption);
        for (const QRegularExpressionMatch &m : columnLine.globalMatch(text.mid(start, end - start)))
            declared << m.captured(1) + u'(' + m.captured(2) + u')';

        // A cell read from a file is cut to what its server column takes.
        QStringList expected;
        for (const QsoColumns::Column &c : QsoColumns::columns)
            expected << QString::fromLatin1(c.serverColumn.data(), qsizetype(c.serverColumn.size())) + u'('
                            + QString::number(c.serverLength) + u')';
        expected << QStringLiteral("CREADO(255)");
        QCOMPARE(declared, expected);
    }

    // The servers' routines write and read the rows with the same columns
    // in the same order: the rows they take are the row's cells in order.
    void routinesUseTheColumnsInOrder()
    {
        QFile sql(QStringLiteral(QD_SOURCE_DATA_DIR "/../sql/program-routines.sql"));
        QVERIFY2(sql.open(QIODevice::ReadOnly), qPrintable(sql.fileName()));
        const QString text = QString::fromUtf8(sql.readAll());
        QStringList expected;
        for (const QsoColumns::Column &c : QsoColumns::columns)
            expected << QString::fromLatin1(c.serverColumn.data(), qsizetype(c.serverColumn.size()));
        expected << QStringLiteral("CREADO");

        static const QRegularExpression lists(
            QStringLiteral("INSERT INTO (?:`[^`]+`\\.)?activaciones \\(([^)]*)\\)|SELECT (ACTIVACION,[^;]*?)\\s+FROM activaciones"));
        int found = 0;
        for (const QRegularExpressionMatch &m : lists.globalMatch(text)) {
            const QString list = m.captured(1).isEmpty() ? m.captured(2) : m.captured(1);
            // A routine reading one row into its variables lists no row.
            if (list.contains(QLatin1String(" INTO ")))
                continue;
            QStringList names = list.split(QLatin1Char(','));
            for (QString &n : names)
                n = n.simplified();
            QCOMPARE(names, expected);
            ++found;
        }
        // Four inserts (a whole log's rows and one QSO, each on either
        // server) and the rows of an import.
        QCOMPARE(found, 5);
    }
};

QTEST_GUILESS_MAIN(TestQsoColumns)
#include "tst_qsocolumns.moc"
