// SPDX-License-Identifier: GPL-3.0-or-later
#include "WidgetDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrintDialog>

#include <unistd.h>

namespace {

QMessageBox::Icon toQt(Dialogs::Icon icon)
{
    switch (icon) {
    case Dialogs::Icon::Information: return QMessageBox::Information;
    case Dialogs::Icon::Warning: return QMessageBox::Warning;
    case Dialogs::Icon::Error: return QMessageBox::Critical;
    case Dialogs::Icon::Question: return QMessageBox::Question;
    case Dialogs::Icon::None: break;
    }
    return QMessageBox::NoIcon;
}

// "KUX|*.kux" (the program's filter form) becomes "KUX (*.kux)".
QString toQtFilter(const QString &filter)
{
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2)
        out << parts[i] + QStringLiteral(" (") + QString(parts[i + 1]).replace(QLatin1Char(';'), QLatin1Char(' ')) + QLatin1Char(')');
    return out.isEmpty() ? filter : out.join(QStringLiteral(";;"));
}

void prepare(QFileDialog &dialog, const QString &caption, const QString &filter, const QString &suffix)
{
    dialog.setWindowTitle(caption);
    dialog.setNameFilter(toQtFilter(filter));
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontUseNativeDialog, false);
}

// The save dialog. The toolkit's dialog reads a name with '"' as a list of
// quoted names and returns the first of them; this one returns the one name
// typed. A name longer than the file system holds turns the toolkit's
// "Guardar" grey without a word; this one says why under the name, and
// counts bytes, as the file system does, where the toolkit counts letters.
class SaveDialog : public QFileDialog
{
public:
    explicit SaveDialog(QWidget *parent) : QFileDialog(parent) {}

    // The path chosen: the folder shown and the whole name typed, with the
    // default suffix when the name has none.
    QString chosenPath() const
    {
        const QString typed = mName ? mName->text() : QString();
        if (!typed.contains(u'"'))
            return selectedFiles().value(0);
        QString path = QDir(directory()).absoluteFilePath(typed);
        if (!defaultSuffix().isEmpty() && !QFileInfo(path).fileName().contains(u'.'))
            path += u'.' + defaultSuffix();
        return path;
    }

    // Why the name cannot be saved, empty when it can.
    QString nameProblem() const
    {
        if (!mName || mName->text().isEmpty())
            return {};
        const QFileInfo chosen(chosenPath());
        if (chosen.exists())
            return {};
        const qsizetype bytes = QFile::encodeName(chosen.fileName()).size();
        long limit = ::pathconf(QFile::encodeName(chosen.absolutePath()).constData(), _PC_NAME_MAX);
        if (limit <= 0)
            limit = 255;
        if (bytes <= limit)
            return {};
        return QStringLiteral("El nombre del archivo es demasiado largo para el sistema de archivos: admite %1 bytes "
                              "y este tiene %2.")
            .arg(limit)
            .arg(bytes);
    }

    void accept() override
    {
        showProblem();
        if (mNotice && !mNotice->isHidden())
            return;
        QFileDialog::accept();
    }

protected:
    void showEvent(QShowEvent *event) override
    {
        QFileDialog::showEvent(event);
        if (mName)
            return;
        // The toolkit's own dialog (not a native one) has the name field.
        mName = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
        auto *grid = qobject_cast<QGridLayout *>(layout());
        if (!mName || !grid)
            return;
        mNotice = new QLabel(this);
        mNotice->setWordWrap(true);
        mNotice->hide();
        grid->addWidget(mNotice, grid->rowCount(), 0, 1, grid->columnCount());
        connect(mName, &QLineEdit::textChanged, this, [this] { showProblem(); });
        connect(this, &QFileDialog::directoryEntered, this, [this] { showProblem(); });
        showProblem();
    }

private:
    void showProblem()
    {
        if (!mNotice)
            return;
        const QString problem = nameProblem();
        mNotice->setText(problem);
        mNotice->setVisible(!problem.isEmpty());
    }

    QLineEdit *mName = nullptr;
    QLabel *mNotice = nullptr;
};

} // namespace

Dialogs::Answer WidgetDialogs::message(QWidget *parent, const QString &caption, const QString &text,
                                       Icon icon, Buttons buttons)
{
    QMessageBox box(toQt(icon), caption, text, QMessageBox::NoButton, parent);
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        break;
    case Buttons::YesNoCancel:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    switch (box.exec()) {
    case QMessageBox::Yes: return Answer::Yes;
    case QMessageBox::No: return Answer::No;
    case QMessageBox::Cancel: return Answer::Cancel;
    default: return Answer::Ok;
    }
}

QString WidgetDialogs::openFileName(QWidget *parent, const QString &caption, const QString &filter,
                                    const QString &defaultSuffix)
{
    QFileDialog dialog(parent);
    prepare(dialog, caption, filter, defaultSuffix);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString WidgetDialogs::saveFileName(QWidget *parent, const QString &caption,
                                    const QString &proposedName, const QString &filter,
                                    const QString &defaultSuffix)
{
    SaveDialog dialog(parent);
    prepare(dialog, caption, filter, defaultSuffix);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    // The program asks its own replace question where it needs one.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenPath();
}

bool WidgetDialogs::print(QWidget *parent, QPrinter *printer)
{
    QPrintDialog dialog(printer, parent);
    // Here "print to file" is the dialog's PDF printer, not a dump of a
    // printer driver's output: without it a machine with no printer queue
    // gets an empty printer list, and the report could not be kept as a PDF.
    dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
    return dialog.exec() == QDialog::Accepted;
}
