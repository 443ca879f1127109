// SPDX-License-Identifier: GPL-3.0-or-later
#include "ServerTestDb.h"

#include "server/Outbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A valid QSO of a community session. The fields not set here, such as seq and admin, keep their
// defaults; tests that need a faulty request change one cell of this one.
QsoSend::Request request(const QString &logName, const QString &prg)
{
    QsoSend::Request r;
    r.sessionServer = ServerId::Community;
    r.sessionUser = QStringLiteral("30KUX001");
    r.logName = logName;
    r.creator = QStringLiteral("30KUX001");
    // The number also goes into the call sign, "003" giving "14AT003", so rows with different
    // numbers differ in two cells.
    r.row = qsoRow(logName, prg, QStringLiteral("14AT") + prg);
    return r;
}

// Reduces the outbox to its PRG cells in the order of its entries, so that one comparison checks
// content and order together.
QStringList prgs(const Outbox &o)
{
    QStringList out;
    for (const Outbox::Entry &e : o.entries())
        out << e.request.row[LogTable::ColPrg];
    return out;
}

} // namespace

// The tests use Outbox from outside: they add requests under numbers from takeSeq(), then often
// make a second Outbox on the same path, which stands for the next start of the program. What it
// reads back, what it reports through takeNotices() and the files left in the folder are compared.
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
            // Lives in a block of its own, so it is gone before the second Outbox reads the path.
            Outbox o(path);
            const quint64 a = o.takeSeq();
            const quint64 b = o.takeSeq();
            const quint64 c = o.takeSeq();
            // The numbers were taken as a, b, c but are added as c, a, b. The entries must come
            // out by number, not in the order of the calls.
            QVERIFY(o.add(c, request(QStringLiteral("LOG A"), QStringLiteral("003"))));
            QVERIFY(o.add(a, request(QStringLiteral("LOG A"), QStringLiteral("001"))));
            QVERIFY(o.add(b, request(QStringLiteral("LOG B"), QStringLiteral("002"))));
            // Adding a number already present succeeds without making a second entry, so a caller
            // may repeat an add.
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
        // Marks a request that was read back from the file; the row itself must come through
        // unchanged, as the next line checks.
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
        // nextSeq() shows the coming number without using it up. With numbers 1 and 2 taken, say,
        // the upload starts at 3: LOG A's QSO 1 is dropped, and the one added next, with number 3,
        // stays.
        const quint64 uploadStarted = o.nextSeq();
        o.add(o.takeSeq(), request(QStringLiteral("LOG A"), QStringLiteral("002")));
        QVERIFY(o.dropLog(QStringLiteral("LOG A"), uploadStarted));
        // The PRG "001" alone does not say whose QSO was kept, since both logs have one; the log
        // name in the next line does.
        QCOMPARE(prgs(o), (QStringList{"001", "002"}));
        QCOMPARE(o.entries().front().request.logName, QString("LOG B"));
    }

    // What is found at the outbox's place and is no file of the program's
    // is not read, is kept aside under another name and is told once; the
    // outbox then works on a file of its own, owner-only, and never writes
    // through a link.
    void plantedFiles_data()
    {
        QTest::addColumn<QString>("planted");
        QTest::addColumn<QString>("notice");
        QTest::newRow("link to another file") << "link" << "es un enlace simbólico";
        QTest::newRow("writable by others") << "0666" << "pueden modificarlo otros usuarios";
        QTest::newRow("damaged") << "damaged" << "está dañado";
        QTest::newRow("too large") << "large" << "es demasiado grande (más de 8 MB)";
    }
    void plantedFiles()
    {
        QFETCH(QString, planted);
        QFETCH(QString, notice);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qso-en-espera.json"));
        const QString victim = dir.filePath(QStringLiteral("otro.txt"));
        {
            // Every case starts from a valid file with one entry, so that just the change made
            // below can be the reason for setting it aside.
            Outbox good(path);
            QVERIFY(good.add(good.takeSeq(), request(QStringLiteral("LOG A"), QStringLiteral("001"))));
        }
        QFile file(path);
        if (planted == "link") {
            // The real file has to move away first, because QFile::link does not replace an
            // existing name.
            QVERIFY(file.rename(dir.filePath(QStringLiteral("victim-was-here"))));
            QFile other(victim);
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write("no es del programa");
            other.close();
            // Group and others may read the target. The check at the end uses this to show that
            // the owner-only mode was not applied through the link.
            QVERIFY(other.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
            QVERIFY(QFile::link(victim, path));
        } else if (planted == "0666") {
            // The content stays valid; the write permission for group and others is enough to have
            // the file set aside.
            QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup
                                        | QFile::ReadOther | QFile::WriteOther));
        } else if (planted == "damaged") {
            // The text breaks off inside the last object, so it cannot be parsed as JSON at all.
            // Single bad entries in a readable file are treated differently, as
            // entriesAreCheckedLikeATypedQso() shows.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write("[{\"seq\":\"1\",\"row\":[\"only one cell\"]}, 42, {\"seq\":\"x\"");
            file.close();
        } else {
            // One byte past the limit, the smallest size that must be turned away.
            QVERIFY(file.resize(Outbox::maxFileBytes + 1));
        }

        Outbox o(path);
        QVERIFY(o.isEmpty());
        const QStringList notices = o.takeNotices();
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.front().contains(notice), qPrintable(notices.front()));
        QVERIFY2(notices.front().contains(QLatin1String("Se ha apartado como")), qPrintable(notices.front()));
        // takeNotices() empties the list, so a second call has nothing to tell.
        QVERIFY(o.takeNotices().isEmpty());
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("qso-en-espera.json.apartado-*")},
                                                             QDir::Files | QDir::System);
        QCOMPARE(aside.size(), 1);

        QVERIFY2(o.add(o.takeSeq(), request(QStringLiteral("LOG B"), QStringLiteral("001"))), qPrintable(o.errorText()));
        const QFileInfo written(path);
        QVERIFY(!written.isSymLink());
        // Qt reports the current user's rights beside the owner's; the User bits are masked out so
        // that exactly read and write for the owner remain.
        QCOMPARE(written.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        if (planted == "link") {
            QFile other(victim);
            QVERIFY(other.open(QIODevice::ReadOnly));
            QCOMPARE(other.readAll(), QByteArray("no es del programa"));
            QCOMPARE(other.permissions() & QFile::ReadOther, QFile::ReadOther);
        }
        // A new Outbox reads the file just written and finds one entry: LOG B's was saved, and LOG
        // A's did not come back from the file set aside.
        QCOMPARE(Outbox(path).count(), 1);
    }

    // A link planted after the outbox was read is not written through, and
    // the owner-only mode comes back with every write.
    void neverWritesThroughALink()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qso-en-espera.json"));
        const QString victim = dir.filePath(QStringLiteral("otro.txt"));
        Outbox o(path);
        QVERIFY(o.add(o.takeSeq(), request(QStringLiteral("LOG A"), QStringLiteral("001"))));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther));
        // The mode is loosened between two adds, so the second write has to restore it, not merely
        // keep what it finds.
        QVERIFY(o.add(o.takeSeq(), request(QStringLiteral("LOG A"), QStringLiteral("002"))));
        QCOMPARE(QFile::permissions(path) & QFile::ReadOther, QFileDevice::Permissions());

        QFile other(victim);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write("no es del programa");
        other.close();
        // The link replaces the file while the outbox is still in use, after its checks at the
        // start; the check has to be repeated on writing.
        QVERIFY(QFile::remove(path));
        QVERIFY(QFile::link(victim, path));
        // The add must fail and name the link as the reason, not report a QSO as kept that never
        // reached the disk.
        QVERIFY(!o.add(o.takeSeq(), request(QStringLiteral("LOG A"), QStringLiteral("003"))));
        QVERIFY2(o.errorText().contains(QStringLiteral("enlace simbólico")), qPrintable(o.errorText()));
        QVERIFY(other.open(QIODevice::ReadOnly));
        QCOMPARE(other.readAll(), QByteArray("no es del programa"));
    }

    // Every entry must be a QSO the entry row could have stored; others are
    // kept aside in a file of their own and told once. Rights written into
    // the file are not read.
    void entriesAreCheckedLikeATypedQso_data()
    {
        // The column is passed as an int, so its type needs no registration; the test casts it to
        // size_t to index the row.
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("reason");
        QTest::newRow("log name with a line break") << int(LogTable::ColLogName) << "JUNK\nLOG" << "caracteres de control";
        QTest::newRow("empty QRZ") << int(LogTable::ColQrz) << "" << "el QRZ tiene menos de tres caracteres";
        QTest::newRow("QRZ with a space") << int(LogTable::ColQrz) << "30 AB004" << "el QRZ tiene caracteres";
        // The leading digits are read as the division: 400 is past 351, while the rest of the call
        // sign is well formed.
        QTest::newRow("division past 351") << int(LogTable::ColQrz) << "400AB004" << "la división del QRZ";
        QTest::newRow("empty PRG") << int(LogTable::ColPrg) << "" << "el PRG no es un número";
        QTest::newRow("date") << int(LogTable::ColDate) << "2014-03-03" << "la fecha no es válida";
        QTest::newRow("time") << int(LogTable::ColTime) << "25:00" << "la hora no es válida";
        QTest::newRow("QSL") << int(LogTable::ColQslRcv) << "QUIZA" << "una QSL no dice SI ni NO";
        QTest::newRow("comment past the server's column") << int(LogTable::ColComment) << QString(1025, u'x')
                                                           << "más largo de lo que admite el servidor";
    }
    void entriesAreCheckedLikeATypedQso()
    {
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("qso-en-espera.json"));
        // Valid but for the one cell changed next, so the reason reported must come from that
        // cell. For the log name too only the cell changes; logName keeps "LOG A".
        QsoSend::Request bad = request(QStringLiteral("LOG A"), QStringLiteral("002"));
        bad.row[size_t(column)] = value;
        // nullopt means valid. This comparison shows that the unchanged request passes, so the
        // check does not simply turn everything down.
        QVERIFY(Outbox::invalidReason(request(QStringLiteral("LOG A"), QStringLiteral("001"))) == std::nullopt);
        QVERIFY(Outbox::invalidReason(bad).has_value());
        {
            // Written as a planted file would be, with the rights of an
            // administrator added.
            Outbox o(path);
            QVERIFY(o.add(o.takeSeq(), request(QStringLiteral("LOG A"), QStringLiteral("001"))));
            // add() takes the faulty entry and writes it: the entries are checked when the file is
            // read, which is what the rest of the test relies on.
            QVERIFY(o.add(o.takeSeq(), bad));
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QByteArray text = file.readAll();
        file.close();
        // Puts the flag into both entries, the good one included, whose admin must still read as
        // false below.
        text.replace("\"seq\":", "\"admin\":true,\"seq\":");
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
        file.close();

        Outbox o(path);
        QCOMPARE(prgs(o), QStringList{"001"});
        QVERIFY(!o.entries().front().request.admin);
        const QStringList notices = o.takeNotices();
        QCOMPARE(notices.size(), 1);
        QVERIFY2(notices.front().startsWith(QStringLiteral("1 QSO del archivo de QSO en espera no son QSO válidos")),
                 qPrintable(notices.front()));
        QVERIFY2(notices.front().contains(reason), qPrintable(notices.front()));
        // Another name pattern than in plantedFiles(): there the whole file is moved aside, here
        // the faulty entry alone, and the good one stays in use.
        const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("qso-apartados-*.json")});
        QCOMPARE(aside.size(), 1);
        QCOMPARE(QFile::permissions(dir.filePath(aside.front())) & (QFile::ReadGroup | QFile::ReadOther),
                 QFileDevice::Permissions());
        // Read once: the next start finds nothing to tell.
        Outbox again(path);
        // Holds only if the first reading also took the faulty entry out of the outbox's own file.
        QCOMPARE(again.count(), 1);
        QVERIFY(again.takeNotices().isEmpty());
    }

    void boundedInSize()
    {
        Outbox o;
        // The request is the same each time, yet every add counts: entries are told apart by their
        // number, not by their content.
        for (int i = 0; i < Outbox::maxEntries; ++i)
            QVERIFY(o.add(o.takeSeq(), request(QStringLiteral("LOG A"), QStringLiteral("001"))));
        // A full outbox refuses the new QSO and says why; it does not push out an older one to
        // make room.
        QVERIFY(!o.add(o.takeSeq(), request(QStringLiteral("LOG A"), QStringLiteral("002"))));
        QVERIFY(!o.errorText().isEmpty());
        QCOMPARE(o.count(), Outbox::maxEntries);
    }
};

QTEST_GUILESS_MAIN(TestOutbox)
#include "tst_outbox.moc"
