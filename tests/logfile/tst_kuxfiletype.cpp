// SPDX-License-Identifier: GPL-3.0-or-later
// The .kux file type installed for the desktop: a file manager names a log
// by its extension and, when the extension is lost, by its first bytes.

#include "logfile/KuxFile.h"

#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const QString kLogType = QStringLiteral("application/x-quirvodex-log");
}

class TestKuxFileType : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void typeOfFile_data();
    void typeOfFile();

private:
    QTemporaryDir mDataDir;
    QTemporaryDir mFiles;
};

void TestKuxFileType::initTestCase()
{
    // The desktop reads the type from the data folders; only the installed
    // definition is put in them, before the database is first used.
    QVERIFY(mDataDir.isValid());
    QVERIFY(QDir(mDataDir.path()).mkpath(QStringLiteral("mime/packages")));
    QVERIFY(QFile::copy(QStringLiteral(QD_SOURCE_DATA_DIR "/quirvodex-mime.xml"),
                        mDataDir.filePath(QStringLiteral("mime/packages/quirvodex.xml"))));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(mDataDir.path()));
    qputenv("XDG_DATA_HOME", QFile::encodeName(mDataDir.filePath(QStringLiteral("home"))));
    QVERIFY(mFiles.isValid());
}

void TestKuxFileType::typeOfFile_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("isLog");

    LogTable table;
    const QByteArray log = KuxFile::encode(table, KuxLabels{QStringLiteral("30KUX001"), QStringLiteral("0"),
                                                            QStringLiteral("30QQ000")});
    QVERIFY(log.startsWith(QByteArray("\x0d\x00\x00\x00", 4)));

    QTest::newRow("log with its extension") << "actividad.kux" << log << true;
    QTest::newRow("log without extension") << "actividad" << log << true;
    QTest::newRow("text without extension") << "notas" << QByteArray("30QQ000;30KUX001\n") << false;
    QTest::newRow("13 big-endian") << "grande" << QByteArray("\x00\x00\x00\x0d\x04\x00\x00\x00", 8) << false;
    QTest::newRow("12 columns") << "doce" << QByteArray("\x0c\x00\x00\x00\x04\x00\x00\x00", 8) << false;
    QTest::newRow("13 not at the start") << "desplazado" << QByteArray("\x00\x0d\x00\x00\x00\x04\x00\x00", 8)
                                         << false;
}

void TestKuxFileType::typeOfFile()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, isLog);

    const QString path = mFiles.filePath(name);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
    file.close();

    const QMimeDatabase db;
    QCOMPARE(db.mimeTypeForFile(path).name() == kLogType, isLog);
}

QTEST_GUILESS_MAIN(TestKuxFileType)
#include "tst_kuxfiletype.moc"
