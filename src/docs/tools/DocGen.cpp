// SPDX-License-Identifier: GPL-3.0-or-later
// qd-docgen: writes the reference documents that are installed beside the
// program.
//
//   qd-docgen html <source.html> <output.pdf> <title>
//   qd-docgen divisions <divisiones.txt> <output.pdf>
//   qd-docgen icon <size> <output.png>
//
// Runs without a display: it only lays out text and draws the icon.

#include "DivisionSheet.h"
#include "PdfRenderer.h"
#include "docs/ProgramArt.h"

#include <QFile>
#include <QGuiApplication>
#include <QStringList>

#include <cstdio>

namespace {
int fail(const QString &message)
{
    std::fprintf(stderr, "qd-docgen: %s\n", qPrintable(message));
    return 1;
}

bool readFile(const QString &path, QByteArray *bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    *bytes = file.readAll();
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();

    const QString mode = args.value(1);
    if (mode == QLatin1String("icon")) {
        // The menus' PNG icons are the drawing the windows show, at each size.
        bool isNumber = false;
        const int size = args.value(2).toInt(&isNumber);
        if (args.size() != 4 || !isNumber || size < 16 || size > 1024)
            return fail(QStringLiteral("usage: qd-docgen icon <size> <output.png>"));
        if (!ProgramArt::icon(size).save(args.at(3), "PNG"))
            return fail(QStringLiteral("cannot write %1").arg(args.at(3)));
        return 0;
    }
    QByteArray source;
    if (args.size() < 4 || !readFile(args.at(2), &source)) {
        return fail(QStringLiteral("usage: qd-docgen html <source.html> <output.pdf> <title> | "
                                   "divisions <divisiones.txt> <output.pdf> | icon <size> <output.png> (%1)")
                        .arg(args.value(2)));
    }
    const QString output = args.at(3);

    QString html;
    QString title;
    if (mode == QLatin1String("html") && args.size() == 5) {
        html = QString::fromUtf8(source);
        title = args.at(4);
    } else if (mode == QLatin1String("divisions") && args.size() == 4) {
        html = DivisionSheet::html(DivisionSheet::splitLines(source));
        title = QStringLiteral("Tabla de divisiones 11 m");
    } else {
        return fail(QStringLiteral("unknown mode or wrong arguments: %1").arg(args.mid(1).join(u' ')));
    }

    QString error;
    if (!renderHtmlToPdf(html, title, output, &error))
        return fail(error);
    return 0;
}
