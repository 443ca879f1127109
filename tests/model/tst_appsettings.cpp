// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file: every key written, edited by hand and read back; the
// files it may and may not touch.
#include "FileSizeLimit.h"
#include "TestFiles.h"
#include "model/AppSettings.h"
#include "docs/DocumentCatalog.h"
#include "server/ServerSettings.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace TestFiles;

namespace {

// Gives the whole st_mode, file type included, and 0 when stat fails. Links are followed. Callers
// mask with 07777 to compare the permissions alone.
mode_t modeOf(const QString &path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode : 0;
}

// The text of an INI file with the value of key (group/name) replaced, as a
// user would edit it.
QByteArray edited(const QByteArray &ini, const QString &key, const QString &value)
{
    // The key is cut at its first slash: "club/host" gives group "club" and name "host". A key the
    // text lacks changes nothing, and the value goes in as it is, without quoting or escaping.
    const QString group = key.section(QLatin1Char('/'), 0, 0);
    const QString name = key.section(QLatin1Char('/'), 1);
    QStringList lines = QString::fromUtf8(ini).split(QLatin1Char('\n'));
    QString current;
    for (QString &line : lines) {
        // A header sets the group for the lines below it: in "[club]" the bracket closes at index
        // 5, so mid(1, 4) gives "club". The same name may stand in several groups, which is why
        // the group is compared as well.
        if (line.startsWith(QLatin1Char('[')))
            current = line.mid(1, line.indexOf(QLatin1Char(']')) - 1);
        else if (current == group && line.startsWith(name + QLatin1Char('=')))
            line = name + QLatin1Char('=') + value;
    }
    return lines.join(QLatin1Char('\n')).toUtf8();
}

} // namespace

// Tests that need a file make their own temporary folder, which goes away with them, so the order
// they run in does not matter.
class TestAppSettings : public QObject
{
    Q_OBJECT
private slots:
    void newFileHoldsEveryKeyForItsOwnerOnly();
    void everyKeyIsWrittenEditedAndReadBack();
    void setValueIsReadBack();
    void serverKeysAreWrittenEditedAndReadBack();
    void missingKeysAreAddedAndOldGroupTakenOver();
    void userFileIsLeftAsItIs();
    // Qt Test runs the slot ending in _data first and then the test once for each row; the two
    // names must match up to that ending.
    void pathThatIsNoFileIsRefusedAndLeftAlone_data();
    void pathThatIsNoFileIsRefusedAndLeftAlone();
    void documentHostDefaultIsTheCatalogs();
    void junkFileIsKeptAsideAndReplaced_data();
    void junkFileIsKeptAsideAndReplaced();
    void neverWrittenThroughALink();
    void fullDiskIsTold();
};

void TestAppSettings::newFileHoldsEveryKeyForItsOwnerOnly()
{
    QTemporaryDir dir;
    // The folder "conf" does not exist yet, so the constructor has to make it too.
    const QString path = dir.filePath(QStringLiteral("conf/quirvodex.ini"));
    AppSettings settings(path);
    QCOMPARE(settings.problem(), QString());
    QVERIFY(!settings.refused());
    QCOMPARE(modeOf(path) & 07777, mode_t(0600));

    // Read with plain QSettings, so that the file itself is checked and not what AppSettings would
    // answer for a missing key.
    const QSettings file(path, QSettings::IniFormat);
    QStringList names;
    for (const AppSettings::Key &key : AppSettings::keys()) {
        names << key.name;
        QCOMPARE(file.value(key.name).toString(), key.defaultValue);
    }
    // The lists are compared whole, so the order counts, and a key in the file that keys() does
    // not name fails the test as well.
    names.sort();
    QCOMPARE(file.allKeys(), names);
}

void TestAppSettings::everyKeyIsWrittenEditedAndReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quirvodex.ini"));
    { AppSettings created(path); }

    // Edit every value in the text of the file, the way a user does.
    QByteArray ini = readAll(path);
    // Each key gets its own number, "/editado/1", "/editado/2" and so on, so a value read back
    // under the wrong key would show.
    int n = 0;
    for (const AppSettings::Key &key : AppSettings::keys())
        ini = edited(ini, key.name, QStringLiteral("/editado/%1").arg(++n));
    QVERIFY(writeAll(path, ini));

    const AppSettings settings(path);
    QCOMPARE(settings.problem(), QString());
    // Counting starts again over the same list, so each key meets the number it was given above.
    n = 0;
    for (const AppSettings::Key &key : AppSettings::keys())
        QCOMPARE(settings.value(key.name).toString(), QStringLiteral("/editado/%1").arg(++n));
    QCOMPARE(settings.installFolder(), settings.value(AppSettings::installFolderKey()).toString());
    // "/editado/2" is no code page the system knows: the default stands in,
    // and the reason is there for the start to tell.
    QCOMPARE(settings.codePage(), QStringLiteral("windows-1252"));
    // The 2 comes from the place of the code page in AppSettings::keys(). Moving that key, or
    // adding one before it, changes the text expected here.
    QVERIFY2(settings.codePageProblem().contains(QStringLiteral("\"/editado/2\"")), qPrintable(settings.codePageProblem()));
    // Reading changed nothing.
    QCOMPARE(readAll(path), ini);
}

void TestAppSettings::setValueIsReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quirvodex.ini"));
    // Texts the file format must quote or escape.
    const QStringList values{QStringLiteral("C:/Archivos de programa/Quirvo+Dex"), QStringLiteral(" espacios "),
                             QStringLiteral("a;b,c=d \"comillas\" \\barra"), QStringLiteral("@arroba ÑANDÚ")};
    {
        // The block ends the life of this object before the file is read again, so anything it
        // saves at its end is on disk by then.
        AppSettings settings(path);
        // The four texts are dealt out in turn: key 0 gets the first, key 3 the last and key 4 the
        // first again. The check below uses the same sum, so both loops must change together.
        for (int i = 0; i < AppSettings::keys().size(); ++i)
            QVERIFY(settings.setValue(AppSettings::keys()[i].name, values[i % values.size()]));
    }
    const AppSettings settings(path);
    for (int i = 0; i < AppSettings::keys().size(); ++i)
        QCOMPARE(settings.value(AppSettings::keys()[i].name).toString(), values[i % values.size()]);
}

void TestAppSettings::serverKeysAreWrittenEditedAndReadBack()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quirvodex.ini"));
    {
        AppSettings settings(path);
        // The server keys are added by this call, so without it the file would not be sure to hold
        // the groups looked for below.
        ServerSettings::writeMissingDefaults(settings);
        QCOMPARE(settings.problem(), QString());
    }
    // Both groups, every key, as the user finds them.
    const QSettings written(path, QSettings::IniFormat);
    QStringList serverKeys;
    for (const QString &key : written.allKeys()) {
        if (key.startsWith(QLatin1String("club/")) || key.startsWith(QLatin1String("community/")))
            serverKeys << key;
    }
    // Ten keys for each of the two servers, the ten fields checked at the end of this test. A new
    // server setting needs this number raised and a check of its own there.
    QCOMPARE(serverKeys.size(), 20);

    // A new value of the same kind for each, typed into the file.
    QByteArray ini = readAll(path);
    QMap<QString, QString> typed;
    int n = 0;
    for (const QString &key : serverKeys) {
        const QString old = written.value(key).toString();
        bool number = false;
        old.toInt(&number);
        // The kind is judged from the default: a whole number becomes 4001 or more, "false"
        // becomes "true", and other text, empty text included, becomes "editado" with a number.
        // The counter runs on across both groups, so numbers and texts stay distinct and a host
        // read from the wrong server would be noticed.
        const QString value = number ? QString::number(4000 + ++n)
                              : old == QLatin1String("false") ? QStringLiteral("true")
                                                              : QStringLiteral("editado%1").arg(++n);
        typed.insert(key, value);
        ini = edited(ini, key, value);
    }
    QVERIFY(writeAll(path, ini));

    const AppSettings settings(path);
    // First the plain values, then the same ones through ServerConfig: a failure here points to
    // the file, a failure further down to the reading of the fields.
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        QCOMPARE(settings.value(it.key()).toString(), it.value());
    const ServerConfig config = ServerConfig::read(settings);
    for (ServerId id : {ServerId::Club, ServerId::Community}) {
        // The prefix with its slash, as the keys in typed have it. A misspelt key would make
        // typed.value() return an empty string, not an error.
        const QString g = ServerSettings::group(id) + QLatin1Char('/');
        const ServerSettings &s = config.of(id);
        QCOMPARE(s.host, typed.value(g + QStringLiteral("host")));
        // Numbers are turned back into text, as typed holds what stands in the file.
        QCOMPARE(QString::number(s.port), typed.value(g + QStringLiteral("port")));
        QCOMPARE(s.database, typed.value(g + QStringLiteral("database")));
        QCOMPARE(s.user, typed.value(g + QStringLiteral("user")));
        QCOMPARE(s.password, typed.value(g + QStringLiteral("password")));
        QCOMPARE(QString::number(s.connectTimeout), typed.value(g + QStringLiteral("connectTimeout")));
        QCOMPARE(QString::number(s.readTimeout), typed.value(g + QStringLiteral("readTimeout")));
        QVERIFY(s.compression);
        QCOMPARE(s.caFile, typed.value(g + QStringLiteral("caFile")));
        // Any value but "off" keeps the link encrypted.
        QVERIFY(s.tls);
    }
}

void TestAppSettings::missingKeysAreAddedAndOldGroupTakenOver()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quirvodex.ini"));
    // What earlier versions wrote, with the folder edited by the user.
    QVERIFY(writeAll(path, "[%General]\ncodePage=windows-1252\ninstallFolder=/mis/datos\n\n[otro]\nclave=valor\n"));
    // Differs from the 0600 of a new file, so a rewrite that set the permissions afresh would be
    // seen.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);

    const AppSettings settings(path);
    QCOMPARE(settings.problem(), QString());
    QCOMPARE(settings.installFolder(), QStringLiteral("/mis/datos"));
    // QSettings reads the section [%General] as a group named General, hence the key
    // General/installFolder below; a plain [General] would hold keys without a group.
    const QSettings file(path, QSettings::IniFormat);
    // The user's folder has moved to the new key, and the next check shows that the old one is
    // gone, so the two cannot disagree later.
    QCOMPARE(file.value(AppSettings::installFolderKey()).toString(), QStringLiteral("/mis/datos"));
    QVERIFY(!file.contains(QStringLiteral("General/installFolder")));
    // This key was not in the text above, so it must have been added with its default.
    QCOMPARE(file.value(QStringLiteral("docs/host")).toString(), QStringLiteral("127.0.0.1:8000"));
    // A group AppSettings knows nothing of comes through the rewrite.
    QCOMPARE(file.value(QStringLiteral("otro/clave")).toString(), QStringLiteral("valor"));
    // The user's file keeps the permissions the user gave it.
    QCOMPARE(modeOf(path) & 07777, mode_t(0640));
}

void TestAppSettings::userFileIsLeftAsItIs()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quirvodex.ini"));
    { AppSettings created(path); }
    // Opened up from 0600 on purpose: a start that tightened the permissions again would fail the
    // last check.
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0644) == 0);
    const QByteArray before = readAll(path);
    // All keys are there already, so this second start has nothing to add and must not write.
    const AppSettings settings(path);
    QCOMPARE(readAll(path), before);
    QCOMPARE(modeOf(path) & 07777, mode_t(0644));
}

void TestAppSettings::pathThatIsNoFileIsRefusedAndLeftAlone_data()
{
    // The column holds the name of an entry that the test itself makes in its folder.
    QTest::addColumn<QString>("name");
    QTest::newRow("a folder of logs") << QStringLiteral("logs");
    QTest::newRow("a pipe") << QStringLiteral("tuberia");
}

void TestAppSettings::pathThatIsNoFileIsRefusedAndLeftAlone()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    QDir base(dir.path());
    QVERIFY(base.mkdir(QStringLiteral("logs")));
    QVERIFY(writeAll(base.filePath(QStringLiteral("logs/isla.kux")), "log"));
    // Folder and pipe are both made for each row; the row only chooses which of them is opened as
    // settings.
    QCOMPARE(::mkfifo(QFile::encodeName(base.filePath(QStringLiteral("tuberia"))).constData(), 0644), 0);
    const QString path = base.filePath(name);
    // The whole mode is kept, file type included, so a pipe replaced by an ordinary file would
    // show as well as changed permissions.
    const mode_t before = modeOf(path);

    // A pipe must not block the start either.
    AppSettings settings(path);
    QVERIFY(settings.refused());
    QCOMPARE(settings.problem(), QStringLiteral("No se puede leer el archivo de configuración \"%1\".\n"
                                                "No es un archivo normal.")
                                     .arg(QDir::toNativeSeparators(path)));
    // The refusal lasts for the life of the object: a later save fails too, while reading gives
    // the defaults.
    QVERIFY(!settings.setValue(AppSettings::codePageKey(), QStringLiteral("utf-8")));
    QCOMPARE(settings.installFolder(), AppSettings::defaultInstallFolder());
    QCOMPARE(modeOf(path), before);
    QCOMPARE(readAll(base.filePath(QStringLiteral("logs/isla.kux"))), QByteArray("log"));
    // Hidden files are listed too, so a temporary file left in the user's folder would be found.
    QCOMPARE(QDir(base.filePath(QStringLiteral("logs"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("isla.kux")});
}

void TestAppSettings::documentHostDefaultIsTheCatalogs()
{
    const auto &keys = AppSettings::keys();
    // The default stands in two places, the list of keys and the catalogue. This test fails when
    // only one of them is changed.
    const auto host = std::find_if(keys.begin(), keys.end(),
                                   [](const AppSettings::Key &k) { return k.name == DocumentCatalog::hostKey(); });
    // Must come before the next line, as end() may not be dereferenced.
    QVERIFY(host != keys.end());
    QCOMPARE(host->defaultValue, DocumentCatalog::defaultHost());
}

void TestAppSettings::junkFileIsKeptAsideAndReplaced_data()
{
    QTest::addColumn<QByteArray>("junk");
    // The literal is split after \x7f because E is a hex digit and would be taken into the escape.
    // The length is given because the bytes contain zeros, where a plain C string would end.
    QTest::newRow("binary") << QByteArray("\x7f" "ELF\x02\x01\x01\0\0\0\x93\xff\xfe[club]\0host=x", 24);
    // In UTF-8 the byte E9 opens a sequence of three, but a line end follows it, so the text
    // cannot be decoded.
    QTest::newRow("not UTF-8") << QByteArray("[club]\nhost=caf\xe9\n");
    // Valid text this time, but neither the bracket nor the quote is closed.
    QTest::newRow("unreadable as INI") << QByteArray("[club\nhost=\"127.0.0.1\n");
}

// A file that is no settings file is kept aside under another name and a
// fresh one of defaults takes its place; it is said once, not at every start.
void TestAppSettings::junkFileIsKeptAsideAndReplaced()
{
    QFETCH(QByteArray, junk);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quirvodex.ini"));
    QVERIFY(writeAll(path, junk));
    {
        AppSettings settings(path);
        QVERIFY(!settings.refused());
        // Not refused, yet with something to tell: the object works with the new file, and the
        // message says what became of the old one.
        QVERIFY2(settings.problem().contains(QStringLiteral("se ha apartado como")), qPrintable(settings.problem()));
        QCOMPARE(settings.codePage(), QStringLiteral("windows-1252"));
    }
    // The end of the name is left open by the pattern; what counts is that there is exactly one
    // copy.
    const QStringList aside = QDir(dir.path()).entryList({QStringLiteral("quirvodex.ini.dañado-*")});
    QCOMPARE(aside.size(), 1);
    QCOMPARE(readAll(dir.filePath(aside.front())), junk);
    // The second start finds the fresh file and so has nothing to report.
    const AppSettings again(path);
    QCOMPARE(again.problem(), QString());
    QCOMPARE(again.value(AppSettings::windowMaximizedKey()).toString(), QStringLiteral("0"));
}

void TestAppSettings::neverWrittenThroughALink()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quirvodex.ini"));
    const QString other = dir.filePath(QStringLiteral("otro.ini"));
    { AppSettings created(other); }
    const QByteArray before = readAll(other);
    // The link is made at path and points to other, so the settings are opened by the link's name.
    QVERIFY(QFile::link(other, path));
    AppSettings settings(path);
    // Read through it, never written.
    QCOMPARE(settings.value(AppSettings::windowMaximizedKey()).toString(), QStringLiteral("0"));
    QVERIFY(!settings.setValue(AppSettings::windowSizeKey(), QStringLiteral("800x600")));
    QVERIFY2(settings.problem().contains(QStringLiteral("enlace simbólico")), qPrintable(settings.problem()));
    // Two ways of going wrong are ruled out: writing through the link would change the other file,
    // and putting a new file in its place would leave path no longer a link.
    QCOMPARE(readAll(other), before);
    QVERIFY(QFileInfo(path).isSymLink());
}

// A disk with no room: the window's keys are not saved, the old file stays
// whole, and the reason is there to be told.
void TestAppSettings::fullDiskIsTold()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("quirvodex.ini"));
    { AppSettings created(path); }
    const QByteArray before = readAll(path);
    // Opened while there is still room, so that only the save meets the limit.
    AppSettings settings(path);
    QCOMPARE(settings.problem(), QString());
    {
        // Half of the present size: with a file of 600 bytes the limit is 300, too little for the
        // whole text. The limit must end with this block, as the save at the end of the test has
        // to succeed.
        FileSizeLimit full(before.size() / 2);
        QVERIFY(full.ok());
        QVERIFY(!settings.setValues({{AppSettings::windowSizeKey(), QStringLiteral("800x600")},
                                     {AppSettings::columnWidthsKey(), QStringLiteral("85,80,42")}}));
    }
    // Only the beginning is fixed; the reason that follows may differ.
    QVERIFY2(settings.problem().startsWith(QStringLiteral("No se puede guardar el archivo de configuración")),
             qPrintable(settings.problem()));
    // Neither of the two values got in and nothing was cut off: a file rewritten in place would
    // have lost its end.
    QCOMPARE(readAll(path), before);
    // A later save that works leaves nothing to tell.
    QVERIFY(settings.setValue(AppSettings::windowSizeKey(), QStringLiteral("800x600")));
    QCOMPARE(settings.problem(), QString());
}

QTEST_GUILESS_MAIN(TestAppSettings)
#include "tst_appsettings.moc"
