// SPDX-License-Identifier: GPL-3.0-or-later
// Writing files in full or not at all, and reading only regular files.
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "UnfinishedSave.h"
#include "model/AppSettings.h"
#include "model/InputFile.h"
#include "model/SafeFile.h"
#include "interchange/AdifWriter.h"
#include "interchange/CabrilloWriter.h"
#include "logfile/KuxFile.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestFiles;
using Row = LogTable::Row;

namespace {

// These tests save files through every writer of the program and check that a save either replaces
// the whole file or leaves the old one as it was, with no temporary file left in the folder. The
// writers are reached through runWriter, which turns their different results into one text, empty
// on success. Other tests call SafeFile and InputFile directly for permissions, links, pipes,
// folders and size limits. Each test works in a temporary folder of its own and mostly judges by
// the folder's listing and the bytes on disk. The program can also run as a helper child process,
// which main settles before any test starts.
enum class Writer { Kux, KuxBytes, Adif, Cabrillo, Settings };

// What lies in a log's folder next to it when the log is saved.
enum class Beside {
    KilledSave,        // a save of this log was killed half-way
    KilledSaveOfOther, // the same, of another log in the folder
    RunningSave,       // another copy of the program is saving this log
    OlderVersionName,  // a name of the form earlier versions used
    UserFiles,         // files of the user that look temporary
    LinkInPlace,       // a link where a killed save's file was
    FolderInPlace,     // a folder where a killed save's file was
};

// Rows differ only in their number and QRZ: the first is 001 with 30XY0, the sixtieth 060 with
// 30XY59.
std::vector<LogTable::Row> someQsos(int n)
{
    std::vector<LogTable::Row> rows(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        Row &r = rows[size_t(i)];
        // The cells are given by position, so their order here must be that of the table's
        // columns.
        r = {QStringLiteral("30KUX"), QStringLiteral("30AB004"), QStringLiteral("%1").arg(i + 1, 3, 10, QLatin1Char('0')),
             QStringLiteral("30XY%1").arg(i), QStringLiteral("QRA"), QStringLiteral("01/02/2024"),
             QStringLiteral("12:34"), QStringLiteral("27555"), QStringLiteral("SSB"), QStringLiteral("59"),
             QStringLiteral("NO"), QStringLiteral("SI"), QStringLiteral("COMENTARIO")};
    }
    return rows;
}

// Runs one writer on path with contents larger than 4 KiB; returns why it
// failed, empty when it succeeded.
QString runWriter(Writer writer, const QString &path)
{
    // Sixty rows take the file past 4096 bytes, so a limit of that size is met with part of it
    // already written.
    const std::vector<LogTable::Row> qsos = someQsos(60);
    switch (writer) {
    case Writer::Kux: {
        LogTable table;
        table.replaceAll(LogTable::defaultCaptions(), qsos);
        const KuxWriteResult r = KuxFile::save(path, table, {QStringLiteral("OP"), QStringLiteral("1"),
                                                             QStringLiteral("30KUX")});
        return r.ok ? QString() : r.error;
    }
    // Bytes that are no valid log will do here, as this path writes what it is given.
    case Writer::KuxBytes: {
        const KuxWriteResult r = KuxFile::writeBytes(path, QByteArray(10000, 'k'));
        return r.ok ? QString() : r.error;
    }
    case Writer::Adif: {
        AdifExportHeader header;
        header.creator = QStringLiteral("30AB004");
        header.logName = QStringLiteral("30KUX");
        const SafeFile::Result r = AdifWriter::writeFile(path, header, qsos);
        return r.ok ? QString() : r.error;
    }
    case Writer::Cabrillo: {
        CabrilloExport answers;
        answers.contest = QStringLiteral("30KUX");
        answers.callSign = QStringLiteral("30AB004");
        const SafeFile::Result r = CabrilloWriter::writeFile(path, answers, qsos);
        return r.ok ? QString() : r.error;
    }
    case Writer::Settings: {
        AppSettings settings(path);
        // The settings may already fail on opening; that reason is returned before anything is
        // written.
        if (!settings.problem().isEmpty())
            return settings.problem();
        // The value alone is longer than 4096 characters, for the same reason as the sixty rows.
        return settings.setValue(AppSettings::installFolderKey(), QString(5000, u'x')) ? QString()
                                                                                         : settings.problem();
    }
    }
    // No listed writer gets here. The text is not empty, so a value outside the list counts as a
    // failure.
    return QStringLiteral("?");
}

// Hidden is needed to see names that start with a dot, as temporary files may, and System to see
// pipes. Without them a leftover would go unnoticed.
QStringList folderEntries(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// Follows links and gives 0 when the file can't be read about. The result holds the file type as
// well as the permissions, so callers mask it with 07777 when they want only the latter.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

} // namespace

// QFETCH and addColumn need these types known to Qt's metatype system. The macro specialises a Qt
// template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Writer)
Q_DECLARE_METATYPE(Beside)

class TestSafeFile : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls the slot ending in _data first, then runs the slot of the same name once for
    // each row it added.
    void fullDiskIsReportedAndOldFileKept_data();
    void fullDiskIsReportedAndOldFileKept();
    void leftoversOfThisLogGoWithTheNextSave_data();
    void leftoversOfThisLogGoWithTheNextSave();
    void longestFileNamesCanBeSaved_data();
    void longestFileNamesCanBeSaved();
    void replacedFileKeepsItsPermissions();
    void readOnlyFileIsNotReplaced();
    void linkIsWrittenThrough();
    void onlyRegularFilesAreReplaced_data();
    void onlyRegularFilesAreReplaced();
    void onlyRegularFilesAreRead_data();
    void onlyRegularFilesAreRead();
    void readingStopsAtTheLimit();
};

void TestSafeFile::fullDiskIsReportedAndOldFileKept_data()
{
    QTest::addColumn<Writer>("writer");
    QTest::addColumn<int>("room");
    QTest::addColumn<QString>("reason"); // start of the reason given

    // The tests limit the size of files rather than fill a disk, so the reason expected is that
    // the file is too big. The settings writer puts its own sentence first.
    const QString tooBig = QStringLiteral("El archivo supera el tamaño máximo permitido.");
    const QString settings = QStringLiteral("No se puede guardar el archivo de configuración");
    const std::pair<Writer, const char *> writers[] = {{Writer::Kux, "log"},
                                                       {Writer::KuxBytes, "log bytes"},
                                                       {Writer::Adif, "ADIF"},
                                                       {Writer::Cabrillo, "Cabrillo"},
                                                       {Writer::Settings, "settings"}};
    for (const auto &[writer, name] : writers) {
        // With 0 the first byte already fails; with 4096 the writing starts well and breaks off
        // later. Five writers by two limits make ten rows.
        for (int room : {0, 4096}) {
            QTest::addRow("%s, %d bytes free", name, room)
                << writer << room << (writer == Writer::Settings ? settings : tooBig);
        }
    }
}

void TestSafeFile::fullDiskIsReportedAndOldFileKept()
{
    QFETCH(Writer, writer);
    QFETCH(int, room);
    QFETCH(QString, reason);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("salida"));
    // The old file: what the writer itself made with the disk still free.
    QCOMPARE(runWriter(writer, path), QString());
    const QByteArray old = readAll(path);
    // An empty old file would make the comparison at the end prove nothing.
    QVERIFY(!old.isEmpty());

    QString error;
    {
        // The limit lives only in this block, so the checks after it read the files once the
        // object is gone.
        FileSizeLimit limit{rlim_t(room)};
        QVERIFY(limit.ok());
        error = runWriter(writer, path + QString());
        if (writer != Writer::Settings) {
            // A second, different file would have been cut short just the same.
            QVERIFY(!runWriter(writer, dir.filePath(QStringLiteral("nuevo"))).isEmpty());
        }
    }
    // An empty error fails here too, so a writer that claims success under the limit is caught.
    QVERIFY2(error.startsWith(reason), qPrintable(error));
    QCOMPARE(readAll(path), old);
    // No cut-short file, no temporary left behind.
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("salida")});
}

void TestSafeFile::leftoversOfThisLogGoWithTheNextSave_data()
{
    QTest::addColumn<Beside>("beside");
    QTest::addColumn<int>("age"); // seconds since the files were last written
    QTest::addColumn<bool>("kept");

    const int hour = 3600;
    // The one row whose file must go: it carries this log's temporary name, nobody is writing it
    // any more and it is old enough.
    QTest::newRow("killed save, an hour ago") << Beside::KilledSave << hour << false;
    // A save that may still be under way is not touched.
    QTest::newRow("killed save, just now") << Beside::KilledSave << 0 << true;
    // Age alone is not enough to remove a file: a slow save that is still running must keep its
    // own.
    QTest::newRow("save of another copy, untouched for an hour") << Beside::RunningSave << hour << true;
    QTest::newRow("killed save of another log") << Beside::KilledSaveOfOther << hour << true;
    QTest::newRow("name of an earlier version") << Beside::OlderVersionName << hour << true;
    QTest::newRow("files of the user") << Beside::UserFiles << hour << true;
    // Only regular files may be cleared away, even when the name matches that of a leftover.
    QTest::newRow("link in the place of a leftover") << Beside::LinkInPlace << hour << true;
    QTest::newRow("folder in the place of a leftover") << Beside::FolderInPlace << hour << true;
}

// The first save makes the log, then the other files are laid beside it and aged, and the second
// save is the one under test. What it removed or kept is read from the folder's listing.
void TestSafeFile::leftoversOfThisLogGoWithTheNextSave()
{
    QFETCH(Beside, beside);
    QFETCH(int, age);
    QFETCH(bool, kept);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("isla.kux"));
    QCOMPARE(runWriter(Writer::Kux, path), QString());
    // This file must survive every case; in the link case it is also what the link points to.
    const QString userFile = dir.filePath(QStringLiteral("notas.txt"));
    QVERIFY(writeAll(userFile, "notas"));

    QStringList besides;
    // Declared outside the switch so that the other save is still running when the log is saved
    // again below.
    std::unique_ptr<UnfinishedSave::Running> running;
    switch (beside) {
    case Beside::KilledSave:
    case Beside::LinkInPlace:
    case Beside::FolderInPlace:
        // The link and the folder must stand under the very name a killed save uses, so a real
        // leftover is made first and swapped for them further down.
        besides << UnfinishedSave::killed(path);
        break;
    case Beside::KilledSaveOfOther:
        besides << UnfinishedSave::killed(dir.filePath(QStringLiteral("otra.kux")));
        break;
    case Beside::RunningSave:
        running = std::make_unique<UnfinishedSave::Running>(path);
        besides << running->name();
        break;
    case Beside::OlderVersionName:
        besides << QStringLiteral(".qdxab12cd.tmp");
        break;
    case Beside::UserFiles:
        besides << QStringLiteral("isla.kux.tmp") << QStringLiteral(".isla.kux.swp") << QStringLiteral("notas.tmp")
                << QStringLiteral(".qdx.tmp");
        break;
    }
    // An empty name gives no file to lay beside the log, so the test stops here rather than go on
    // with nothing to check.
    QVERIFY(!besides.contains(QString()));
    for (const QString &name : besides) {
        const QString file = dir.filePath(name);
        // Files the helpers have already made are left as they are; only the names given as plain
        // text are written here.
        if (!QFileInfo::exists(file))
            QVERIFY(writeAll(file, QByteArray(100, 't')));
    }
    if (beside == Beside::LinkInPlace) {
        QVERIFY(QFile::remove(dir.filePath(besides[0])));
        QVERIFY(QFile::link(userFile, dir.filePath(besides[0])));
    } else if (beside == Beside::FolderInPlace) {
        QVERIFY(QFile::remove(dir.filePath(besides[0])));
        QVERIFY(QDir(dir.path()).mkdir(besides[0]));
    }
    // Ageing comes after all the writing, which would set the times back to now. The link is
    // passed over; its target is the user's file, aged just below.
    for (const QString &name : besides) {
        if (beside != Beside::LinkInPlace)
            QVERIFY(UnfinishedSave::age(dir.filePath(name), age));
    }
    QVERIFY(UnfinishedSave::age(userFile, age));

    QCOMPARE(runWriter(Writer::Kux, path), QString());
    QStringList expected{QStringLiteral("isla.kux"), QStringLiteral("notas.txt")};
    if (kept)
        expected << besides;
    // Both lists are sorted the same way, since QDir's own order ignores letter case and need not
    // match that of QStringList.
    expected.sort();
    QStringList found = folderEntries(dir.path());
    found.sort();
    QCOMPARE(found, expected);
    // In the link case this also shows that nothing was written or cut through the link.
    QCOMPARE(readAll(userFile), QByteArray("notas"));
}

void TestSafeFile::longestFileNamesCanBeSaved_data()
{
    // The four bytes of .kux are part of the count: 249 is 245 letters and the ending.
    QTest::addColumn<QString>("name");
    // The system allows 255 bytes in a name; a temporary name built by
    // adding to it would not fit.
    for (int bytes : {249, 250, 254, 255})
        QTest::addRow("%d bytes", bytes) << QString(bytes - 4, u'a') + QStringLiteral(".kux");
    // The limit is in bytes, not letters: 125 letters of two bytes, four for .kux and one more
    // make 255, in only 130 characters.
    QTest::newRow("255 bytes, two per letter") << QString(125, u'Ñ') + QStringLiteral(".kux") + u'x';
}

void TestSafeFile::longestFileNamesCanBeSaved()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // Checks the length as encoded for the disk, so that a failure below can't come from a name
    // the system itself refuses.
    QVERIFY(QFile::encodeName(name).size() <= 255);
    const QString path = dir.filePath(name);

    // A new file, then the same file replaced.
    for (int qsos : {3, 5}) {
        // In the first pass this makes the file and the save below replaces it; in the second both
        // replace one that exists.
        QCOMPARE(runWriter(Writer::KuxBytes, path), QString());
        LogTable table;
        table.replaceAll(LogTable::defaultCaptions(), someQsos(qsos));
        const KuxWriteResult saved = KuxFile::save(path, table, {QStringLiteral("OP"), QStringLiteral("1"),
                                                                 QStringLiteral("LOG")});
        QVERIFY2(saved.ok, qPrintable(saved.error));
        const KuxReadResult read = KuxFile::load(path);
        QVERIFY2(read.ok, qPrintable(read.error));
        // The count takes in the caption row and the empty entry row: 3 QSOs are read back as 5
        // rows, 5 as 7.
        QCOMPARE(read.rows, qsos + 2);
    }
    QCOMPARE(folderEntries(dir.path()), QStringList{name});
}

void TestSafeFile::replacedFileKeepsItsPermissions()
{
    QTemporaryDir dir;
    const QString kept = dir.filePath(QStringLiteral("compartido.kux"));
    QVERIFY(writeAll(kept, "viejo"));
    // 0640 is neither of the modes given to the new files below, 0644 and 0600, so finding it
    // again shows it was carried over.
    QVERIFY(::chmod(QFile::encodeName(kept).constData(), 0640) == 0);
    QVERIFY(SafeFile::write(kept, QByteArray("nuevo")).ok);
    QCOMPARE(readAll(kept), QByteArray("nuevo"));
    QCOMPARE(modeOf(kept) & 07777, mode_t(0640));

    // A new file is made as any new file, within the user's mask.
    const mode_t mask = ::umask(022);
    const QString fresh = dir.filePath(QStringLiteral("nuevo.kux"));
    const QString secret = dir.filePath(QStringLiteral("secreto.ini"));
    // The results are kept and checked only after the mask is put back. A failing QVERIFY returns
    // at once, and the mask belongs to the whole process, so later tests would run with it.
    const bool written = SafeFile::write(fresh, QByteArray("x")).ok && SafeFile::write(secret, QByteArray("x"), 0600).ok;
    ::umask(mask);
    QVERIFY(written);
    // 0666 less the mask 022 gives 0644. A mode asked for by the caller, 0600 here, loses nothing
    // to that mask.
    QCOMPARE(modeOf(fresh) & 07777, mode_t(0644));
    QCOMPARE(modeOf(secret) & 07777, mode_t(0600));
}

void TestSafeFile::readOnlyFileIsNotReplaced()
{
    if (::geteuid() == 0)
        QSKIP("File permissions do not stop the superuser.");
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("protegido.kux"));
    QVERIFY(writeAll(path, "viejo"));
    // The folder stays writable, and renaming another file over this one would need no more than
    // that. The refusal must therefore come from the mode of the file itself.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0444) == 0);
    const SafeFile::Result result = SafeFile::write(path, QByteArray("nuevo"));
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QStringLiteral("No tiene permiso para acceder a ese archivo o carpeta."));
    QCOMPARE(readAll(path), QByteArray("viejo"));
    QCOMPARE(folderEntries(dir.path()), QStringList{QStringLiteral("protegido.kux")});
}

void TestSafeFile::linkIsWrittenThrough()
{
    QTemporaryDir dir;
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("logs")));
    // The target lies in another folder than the link, so a save that worked beside the link would
    // show up in the wrong place.
    const QString target = dir.filePath(QStringLiteral("logs/real.kux"));
    const QString link = dir.filePath(QStringLiteral("enlace.kux"));
    QVERIFY(writeAll(target, "viejo"));
    QVERIFY(QFile::link(target, link));

    QVERIFY(SafeFile::write(link, QByteArray("nuevo")).ok);
    // Replacing the link's own name would leave a regular file here and the old text in the
    // target.
    QVERIFY(QFileInfo(link).isSymLink());
    QCOMPARE(readAll(target), QByteArray("nuevo"));
    QCOMPARE(folderEntries(dir.filePath(QStringLiteral("logs"))), QStringList{QStringLiteral("real.kux")});
}

void TestSafeFile::onlyRegularFilesAreReplaced_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder") << QStringLiteral("carpeta");
    QTest::newRow("a pipe") << QStringLiteral("tuberia");
}

void TestSafeFile::onlyRegularFilesAreReplaced()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    // The folder and the pipe are both made in every run, so the listing at the end is the same
    // for either row.
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("carpeta")));
    QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath(QStringLiteral("tuberia"))).constData(), 0600), 0);
    const mode_t before = modeOf(dir.filePath(name));

    const SafeFile::Result result = SafeFile::write(dir.filePath(name), QByteArray("datos"));
    QVERIFY(!result.ok);
    QCOMPARE(result.error, QStringLiteral("No es un archivo normal."));
    // The mode is compared whole, with the type bits, so a pipe turned into a regular file would
    // fail even with equal permissions.
    QCOMPARE(modeOf(dir.filePath(name)), before);
    QCOMPARE(folderEntries(dir.path()), (QStringList{QStringLiteral("carpeta"), QStringLiteral("tuberia")}));
}

void TestSafeFile::onlyRegularFilesAreRead_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("reason");
    QTest::newRow("a pipe") << QStringLiteral("tuberia") << QStringLiteral("No es un archivo normal.");
    QTest::newRow("a folder") << QStringLiteral("carpeta") << QStringLiteral("No es un archivo normal.");
    // The absolute path is used as it is, without the temporary folder. This device never comes to
    // an end, so reading it would only stop at the limit.
    QTest::newRow("a device") << QStringLiteral("/dev/zero") << QStringLiteral("No es un archivo normal.");
    QTest::newRow("missing") << QStringLiteral("nada") << QStringLiteral("El archivo o la carpeta no existe.");
    // An empty reason stands for success, and the checks derive the bytes expected from it.
    QTest::newRow("a regular file") << QStringLiteral("normal") << QString();
}

void TestSafeFile::onlyRegularFilesAreRead()
{
    QFETCH(QString, path);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QDir base(dir.path());
    QVERIFY(base.mkdir(QStringLiteral("carpeta")));
    QCOMPARE(::mkfifo(QFile::encodeName(base.filePath(QStringLiteral("tuberia"))).constData(), 0600), 0);
    QVERIFY(writeAll(base.filePath(QStringLiteral("normal")), "contenido"));

    // A pipe without a writer would block an ordinary open for ever.
    const InputFile::Result read = InputFile::read(base.filePath(path), 1 << 20);
    QCOMPARE(read.error, reason);
    QCOMPARE(read.bytes, reason.isEmpty() ? QByteArray("contenido") : QByteArray());
    // The separate question about the file type must agree with the reading: true only for the
    // regular file, and false for a missing one.
    QCOMPARE(InputFile::isRegularFile(base.filePath(path)), reason.isEmpty());
}

void TestSafeFile::readingStopsAtTheLimit()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("grande"));
    QVERIFY(writeAll(path, QByteArray(100000, 'g')));

    // Reaching the limit is no error when a part is asked for: the first 1000 bytes come back,
    // marked as truncated.
    const InputFile::Result part = InputFile::read(path, 1000, InputFile::Oversize::ReadPart);
    QVERIFY(part.ok());
    QVERIFY(part.truncated);
    QCOMPARE(part.bytes, QByteArray(1000, 'g'));

    const InputFile::Result refused = InputFile::read(path, 1000, InputFile::Oversize::Refuse);
    // Refusing an oversized file is not reported as an error either. A caller that looks only at
    // ok() would take it for an empty file, so truncated has to be checked as well.
    QVERIFY(refused.ok());
    QVERIFY(refused.truncated);
    QVERIFY(refused.bytes.isEmpty());

    // A file of exactly the limit is read whole; only one byte more would count as too long.
    const InputFile::Result exact = InputFile::read(path, 100000);
    QVERIFY(!exact.truncated);
    QCOMPARE(exact.bytes.size(), 100000);
}

// Written out in place of Qt's test macro because the helper's child run has to be handled before
// the application object and the tests.
int main(int argc, char **argv)
{
    // A result of 0 or more is the exit code of a child run, which ends here; a negative one means
    // an ordinary run of the tests.
    if (const int child = UnfinishedSave::runChild(argc, argv); child >= 0)
        return child;
    QCoreApplication app(argc, argv);
    TestSafeFile test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_safefile.moc"
