// SPDX-License-Identifier: GPL-3.0-or-later
// The real save dialog: the name typed is the one file saved, and a name the
// file system cannot hold is refused with its reason.
#include "app/Application.h"
#include "app/WidgetDialogs.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace Qt::StringLiterals;

namespace {

struct Outcome
{
    QString path;    // what saveFileName returned
    QString notice;  // the visible text of the dialog that names the name's fault
    bool stayedOpen = false; // Enter did not close the dialog
};

// Shows the save dialog in folder, types name into it and presses Enter;
// a dialog that stays open is then cancelled.
Outcome saveAs(const QString &folder, const QString &name, const QString &noticeStart)
{
    Outcome outcome;
    auto *poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
        auto *dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        poll->stop();
        auto *edit = dialog->findChild<QLineEdit *>(u"fileNameEdit"_s);
        QVERIFY(edit);
        edit->setText(name);
        QTest::keyClick(edit, Qt::Key_Return);
        QCoreApplication::processEvents();
        for (QLabel *label : dialog->findChildren<QLabel *>()) {
            if (label->isVisible() && label->text().startsWith(noticeStart))
                outcome.notice = label->text();
        }
        outcome.stayedOpen = dialog->isVisible();
        if (dialog->isVisible())
            dialog->reject();
    });
    poll->start();
    WidgetDialogs dialogs;
    // A proposal with a folder opens the dialog there.
    outcome.path = dialogs.saveFileName(nullptr, u"Guardar Como..."_s, QDir(folder).filePath(u"PROPUESTO"_s),
                                        u"KUX|*.kux"_s, u"kux"_s);
    delete poll;
    return outcome;
}

} // namespace

class TestWidgetDialogs : public QObject
{
    Q_OBJECT
private slots:
    void saveDialogGivesTheOneNameTyped_data();
    void saveDialogGivesTheOneNameTyped();
};

void TestWidgetDialogs::saveDialogGivesTheOneNameTyped_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("saved"); // file name returned; empty when the dialog refused the name
    QTest::addColumn<QString>("notice");

    const QString tooLong = u"El nombre del archivo es demasiado largo para el sistema de archivos: admite 255 "
                            "bytes y este tiene %1."_s;
    QTest::newRow("plain name") << u"isla"_s << u"isla.kux"_s << QString();
    // Quotes are part of the name, not the marks of several names.
    QTest::newRow("name with quotes") << u"30KUX004 \"PEÑA\" O'NEIL"_s << u"30KUX004 \"PEÑA\" O'NEIL.kux"_s
                                      << QString();
    QTest::newRow("name in quotes") << u"\"PEÑA\""_s << u"\"PEÑA\".kux"_s << QString();
    QTest::newRow("251 bytes and the suffix") << QString(251, u'a') << QString(251, u'a') + u".kux"_s << QString();
    QTest::newRow("252 bytes and the suffix") << QString(252, u'a') << QString() << tooLong.arg(256);
    // The file system counts bytes: "Ñ" takes two.
    QTest::newRow("126 letters of two bytes") << QString(126, u'Ñ') << QString() << tooLong.arg(256);
    QTest::newRow("125 letters of two bytes") << QString(125, u'Ñ') << QString(125, u'Ñ') + u".kux"_s << QString();
}

void TestWidgetDialogs::saveDialogGivesTheOneNameTyped()
{
    QFETCH(QString, typed);
    QFETCH(QString, saved);
    QFETCH(QString, notice);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const Outcome outcome = saveAs(dir.path(), typed, u"El nombre del archivo es demasiado largo"_s);
    QCOMPARE(outcome.path, saved.isEmpty() ? QString() : QDir(dir.path()).filePath(saved));
    QCOMPARE(outcome.notice, notice);
    QCOMPARE(outcome.stayedOpen, saved.isEmpty());
}

int main(int argc, char **argv)
{
    Application app(argc, argv);
    TestWidgetDialogs test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_widgetdialogs.moc"
