// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTestDb.h"

#include "server/Outbox.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

QsoSend::Request request(const QString &logName, const QString &prg)
{
    QsoSend::Request r;
    r.sessionServer = ServerId::Community;
    r.sessionUser = QStringLiteral("30KUX001");
    r.logName = logName;
    r.creator = QStringLiteral("30KUX001");
    r.row = qsoRow(logName, prg, QStringLiteral("14AT") + prg);
    return r;
}

QStringList prgs(const Outbox &o)
{
    QStringList out;
    for (const Outbox::Entry &e : o.entries())
        out << e.request.row[LogTable::ColPrg];
    return out;
}

} // namespace

class TestOutbox : public QObject
{
    Q_OBJECT

private slots:
    // A QSO keeps the place its number gives it, also when its failure is
    // known after a later one's, and across a restart of the program.
    void orderAndRestart()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qso-en-espera.json"));
        {
            Outbox o(path);
            const quint64 a = o.takeSeq();
            const quint64 b = o.takeSeq();
            const quint64 c = o.takeSeq();
            QVERIFY(o.add(c, request(QStringLiteral("LOG A"), QStringLiteral("003"))));
            QVERIFY(o.add(a, request(QStringLiteral("LOG A"), QStringLiteral("001"))));
            QVERIFY(o.add(b, request(QStringLiteral("LOG B"), QStringLiteral("002"))));
            QVERIFY(o.add(a, request(QStringLiteral("LOG A"), QStringLiteral("001")))); // once only
            QCOMPARE(prgs(o), (QStringList{"001", "002", "003"}));
            QVERIFY(o.remove(b));
        }
        QCOMPARE(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFileDevice::Permissions());
        Outbox o(path);
        QCOMPARE(prgs(o), (QStringList{"001", "003"}));
        // Numbers go on after the ones kept, and entries read back know theirs.
        QVERIFY(o.nextSeq() > o.entries().back().seq);
        QCOMPARE(o.entries().front().request.seq, o.entries().front().seq);
        QVERIFY(o.entries().front().request.again);
        QCOMPARE(o.entries().front().request.row, request(QStringLiteral("LOG A"), QStringLiteral("001")).row);
    }

    // An upload of a log takes the place of its QSOs numbered before it
    // started; later ones and other logs' stay.
    void uploadDropsItsLogOnly()
    {
        Outbox o;
        o.add(o.takeSeq(), request(QStringLiteral("LOG A"), QStringLiteral("001")));
        o.add(o.takeSeq(), request(QStringLiteral("LOG B"), QStringLiteral("001")));
        const quint64 uploadStarted = o.nextSeq();
        o.add(o.takeSeq(), request(QStringLiteral("LOG A"), QStringLiteral("002")));
        QVERIFY(o.dropLog(QStringLiteral("LOG A"), uploadStarted));
        QCOMPARE(prgs(o), (QStringList{"001", "002"}));
        QCOMPARE(o.entries().front().request.logName, QString("LOG B"));
    }

    void damagedFileIsNoEntry()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qso-en-espera.json"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[{\"seq\":\"1\",\"row\":[\"only one cell\"]}, 42, {\"seq\":\"x\"");
        f.close();
        Outbox o(path);
        QVERIFY(o.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestOutbox)
#include "tst_outbox.moc"
