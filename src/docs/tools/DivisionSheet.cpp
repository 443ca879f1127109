// SPDX-License-Identifier: GPL-3.0-or-later
#include "DivisionSheet.h"

#include <QStringDecoder>

namespace DivisionSheet {

// Turns the bytes of the division list into a printable HTML table. splitLines decodes the bytes
// and cuts them into lines; html spreads these over pages and columns, calling cells for each
// position, which in turn has description strip the number. A line's position is its division
// number, index N - 1 for division N, so empty lines inside the file are kept: dropping one would
// shift all later divisions.
QStringList splitLines(const QByteArray &bytes)
{
    QString text;
    if (const auto bom = QStringConverter::encodingForData(bytes)) {
        QStringDecoder decoder(*bom);
        text = decoder.decode(bytes);
    } else {
        // Stateless makes a sequence cut off at the end of the bytes count as an error instead of
        // being held back for more input. hasError is meaningful only once the text has been
        // decoded.
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        text = utf8.decode(bytes);
        if (utf8.hasError())
            text = QString::fromLatin1(bytes);
    }
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF ends one line, not two: "a\r\n\r\nb" gives "a", an empty line and "b".
        if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

QString description(int number, const QString &line)
{
    const QString text = line.trimmed();
    if (text == QStringLiteral("División %1").arg(number))
        return {};
    const QString prefix = QStringLiteral("%1 - ").arg(number);
    if (text.startsWith(prefix))
        return text.mid(prefix.size()).trimmed();
    return text;
}

namespace {
QString cells(int number, const QStringList &lines, int count)
{
    // Positions past the last division still yield two cells, which keeps the row's columns
    // complete.
    if (number > count)
        return QStringLiteral("<td></td><td></td>");
    const QString text = description(number, lines.at(number - 1));
    // Class and text go in with a single arg call, so a "%2" inside a description is not taken for
    // a placeholder.
    return QStringLiteral("<td class=\"num\">%1</td><td class=\"%2\">%3</td>")
        .arg(number)
        .arg(text.isEmpty() ? QStringLiteral("none") : QStringLiteral("desc"),
             text.isEmpty() ? QStringLiteral("—") : text.toHtmlEscaped());
}
} // namespace

QString html(const QStringList &lines, int rowsPerColumn, int columns)
{
    const int perPage = rowsPerColumn * columns;
    const int count = int(lines.size());
    // Rounds up: 300 lines at 126 per page make 3 pages. An empty list still gets one page with
    // headings. Both arguments must be above zero, since perPage is a divisor.
    const int pages = qMax(1, (count + perPage - 1) / perPage);

    QString out;
    out += QStringLiteral(
        "<html><head><meta charset=\"utf-8\"><style>"
        "h1 { font-size: 17pt; color: #0b3d91; margin-bottom: 2pt; }"
        "p.intro { font-size: 9pt; color: #333333; margin-top: 0; }"
        "p.cont { font-size: 11pt; color: #0b3d91; font-weight: bold; }"
        "table.div { border-collapse: collapse; }"
        "th { background-color: #0b3d91; color: #ffffff; font-size: 8.5pt; }"
        "td { font-size: 8.5pt; border-bottom: 1px solid #d0d8e8; }"
        "td.num { font-weight: bold; color: #0b3d91; }"
        "td.none { color: #9aa4b4; }"
        "</style></head><body>");
    out += QStringLiteral(
        "<h1>Tabla de divisiones · 11 metros (CB 27 MHz)</h1>"
        "<p class=\"intro\">El indicativo de 11 m empieza por el número de su división "
        "(en 30AB004 la división es la 30). Quirvo+Dex muestra la línea de esta tabla "
        "que corresponde a la división del QRZ y acepta divisiones del 1 al %1. "
        "Las divisiones marcadas con «—» no tienen descripción en el archivo "
        "divisiones.txt.</p>")
        .arg(count);

    for (int page = 0; page < pages; ++page) {
        if (page > 0) {
            out += QStringLiteral("<p class=\"cont\" style=\"page-break-before: always\">"
                                  "Tabla de divisiones (continuación)</p>");
        }
        out += QStringLiteral("<table class=\"div\" width=\"100%\" cellspacing=\"0\" "
                              "cellpadding=\"3\"><tr>");
        for (int c = 0; c < columns; ++c)
            out += QStringLiteral("<th width=\"7%\">Nº</th><th width=\"26%\" align=\"left\">División</th>");
        out += QStringLiteral("</tr>");
        // The last page is shared evenly among the columns.
        const int first = page * perPage + 1;
        // With 300 lines the third page starts at 253 and has 48 left, so it gets 16 rows and its
        // columns start at 253, 269 and 285.
        const int remaining = count - first + 1;
        const int rows = remaining >= perPage ? rowsPerColumn : (remaining + columns - 1) / columns;
        for (int r = 0; r < rows; ++r) {
            out += QStringLiteral("<tr>");
            // HTML is written row by row but numbered down the columns, so neighbours differ by
            // rows: a full first page begins 1, 43, 85.
            for (int c = 0; c < columns; ++c)
                out += cells(first + c * rows + r, lines, count);
            out += QStringLiteral("</tr>");
        }
        out += QStringLiteral("</table>");
    }
    out += QStringLiteral("</body></html>");
    return out;
}

} // namespace DivisionSheet
