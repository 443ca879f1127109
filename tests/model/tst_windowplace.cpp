// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/WindowPlace.h"

#include <QTest>

#include <algorithm>

using WindowPlace::Placement;
using WindowPlace::Saved;

// Runs WindowPlace through tables of cases: where a window goes for given saved values and
// screens, and how its text forms are read and written back. Each slot ending in _data fills a
// table, and Qt Test then calls the slot of the same name once per row, which fetches the cells by
// column name. The optional types are declared as metatypes because the cells travel through Qt's
// metatype system.
Q_DECLARE_METATYPE(std::optional<QSize>)
Q_DECLARE_METATYPE(std::optional<QPoint>)

class TestWindowPlace : public QObject
{
    Q_OBJECT
private slots:
    void place_data();
    void place();
    void texts_data();
    void texts();
};

namespace {
// Left, top, right, bottom: a frame adds 8 to the width and 34 to the height, so the designed
// 1066x640 takes 1074x674 on the screen.
const QMargins kFrame(4, 30, 4, 4);
const QSize kDesigned(1066, 640);
const QSize kSmallest(800, 400);
const QRect kLaptop(0, 0, 1366, 740);       // 1366x768 less a task bar
// Starts at x = 1366, right after the last column of kLaptop (1365), so the two screens touch
// without overlapping.
const QRect kRight(1366, 0, 1920, 1080);    // a second screen to the right
const QRect kScaled(0, 0, 960, 510);        // 1920x1080 at scale 2
} // namespace

// The first three columns are the input, the last two the expected result. Positions are those of
// the frame's top left corner, while sizes leave the frame out; that is why the sums below use
// 1074 or 908 for widths of 1066 or 900.
void TestWindowPlace::place_data()
{
    QTest::addColumn<std::optional<QSize>>("savedSize");
    QTest::addColumn<std::optional<QPoint>>("savedPosition");
    QTest::addColumn<QList<QRect>>("screens");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QSize>("size");

    const QList<QRect> laptop = {kLaptop};
    const QList<QRect> two = {kLaptop, kRight};
    // First run: the designed size, centred (frame included).
    QTest::newRow("first run") << std::optional<QSize>() << std::optional<QPoint>() << laptop
                               << QPoint((1366 - 1074) / 2, (740 - 674) / 2) << kDesigned;
    // A place that still lies on the screen is kept as it is.
    QTest::newRow("saved place kept") << std::optional<QSize>(QSize(900, 500)) << std::optional<QPoint>(QPoint(10, 20))
                                      << laptop << QPoint(10, 20) << QSize(900, 500);
    // With its frame this is 1208x834, too high for the first screen (740) but wholly inside the
    // second.
    QTest::newRow("on the second screen") << std::optional<QSize>(QSize(1200, 800))
                                          << std::optional<QPoint>(QPoint(1500, 100)) << two << QPoint(1500, 100)
                                          << QSize(1200, 800);
    // The second screen is gone: back to the centre of the first.
    QTest::newRow("screen unplugged") << std::optional<QSize>(QSize(900, 500))
                                      << std::optional<QPoint>(QPoint(1500, 100)) << laptop
                                      << QPoint((1366 - 908) / 2, (740 - 534) / 2) << QSize(900, 500);
    // Half off the screen: centred on the screen that holds most of it.
    QTest::newRow("half off") << std::optional<QSize>(QSize(900, 500)) << std::optional<QPoint>(QPoint(-450, 100))
                              << laptop << QPoint((1366 - 908) / 2, (740 - 534) / 2) << QSize(900, 500);
    // The frame covers x from 1300 to 2207: 66 columns on the first screen and 842 on the second,
    // so it is centred on the second, at 1872,273.
    QTest::newRow("mostly on the second") << std::optional<QSize>(QSize(900, 500))
                                          << std::optional<QPoint>(QPoint(1300, 100)) << two
                                          << QPoint(1366 + (1920 - 908) / 2, (1080 - 534) / 2) << QSize(900, 500);
    // Larger than the screen: as large as it shows, title bar on it.
    QTest::newRow("too large") << std::optional<QSize>(QSize(3000, 2000)) << std::optional<QPoint>(QPoint(0, 0))
                               << laptop << QPoint(0, 0) << QSize(1366 - 8, 740 - 34);
    // The designed size does not fit 960x510 with its frame, so it shrinks to 952x476, which is
    // still above kSmallest.
    QTest::newRow("scale 2") << std::optional<QSize>() << std::optional<QPoint>() << QList<QRect>{kScaled}
                             << QPoint(0, 0) << QSize(960 - 8, 510 - 34);
    // Never below the smallest size, unless the screen is smaller still.
    QTest::newRow("too small") << std::optional<QSize>(QSize(100, 100)) << std::optional<QPoint>(QPoint(10, 10))
                               << laptop << QPoint(10, 10) << kSmallest;
}

void TestWindowPlace::place()
{
    // The type and name given to QFETCH must match those of the column in place_data().
    QFETCH(std::optional<QSize>, savedSize);
    QFETCH(std::optional<QPoint>, savedPosition);
    QFETCH(QList<QRect>, screens);
    QFETCH(QPoint, position);
    QFETCH(QSize, size);
    Saved saved;
    saved.size = savedSize;
    saved.position = savedPosition;
    const Placement got = WindowPlace::place(saved, kDesigned, kSmallest, kFrame,
                                             std::vector<QRect>(screens.begin(), screens.end()));
    QCOMPARE(got.size, size);
    QCOMPARE(got.position, position);
    // Whatever was saved, the whole frame is on one screen.
    const QRect frame(got.position, got.size.grownBy(kFrame));
    // One screen must hold the whole frame; a frame split between two neighbours fails even if no
    // part of it is hidden.
    QVERIFY(std::any_of(screens.begin(), screens.end(), [&](const QRect &s) { return s.contains(frame); }));
}

void TestWindowPlace::texts_data()
{
    QTest::addColumn<QString>("size");
    QTest::addColumn<bool>("sizeReads");
    QTest::addColumn<QString>("position");
    QTest::addColumn<bool>("positionReads");
    QTest::addColumn<QString>("widths");
    QTest::addColumn<bool>("widthsRead");
    QTest::newRow("as written") << "1066x640" << true << "-20,35" << true << "85,80,42" << true;
    // Blanks around numbers and separators are accepted.
    QTest::newRow("spaces") << " 900 x 500 " << true << " 1 , 2 " << true << "85, 80 ,42" << true;
    QTest::newRow("empty") << "" << false << "" << false << "" << false;
    QTest::newRow("not numbers") << "ancho" << false << "a,b" << false << "85,x,42" << false;
    // Zero is refused as a size or a width and 999999 as a coordinate, though negative coordinates
    // such as -20 above are read.
    QTest::newRow("zero or absurd") << "0x640" << false << "999999,0" << false << "85,0,42" << false;
    // "85,80" is well formed but fails because texts() asks for three widths.
    QTest::newRow("missing parts") << "1066" << false << "12" << false << "85,80" << false;
}

void TestWindowPlace::texts()
{
    QFETCH(QString, size);
    QFETCH(bool, sizeReads);
    QFETCH(QString, position);
    QFETCH(bool, positionReads);
    QFETCH(QString, widths);
    QFETCH(bool, widthsRead);
    const auto s = WindowPlace::parseSize(size);
    QCOMPARE(s.has_value(), sizeReads);
    // The round trip compares values, not texts: " 900 x 500 " need not come back with its blanks.
    if (s)
        QCOMPARE(WindowPlace::parseSize(WindowPlace::sizeText(*s)), s);
    const auto p = WindowPlace::parsePosition(position);
    QCOMPARE(p.has_value(), positionReads);
    if (p)
        QCOMPARE(WindowPlace::parsePosition(WindowPlace::positionText(*p)), p);
    const auto w = WindowPlace::parseWidths(widths, 3);
    QCOMPARE(w.has_value(), widthsRead);
    if (w)
        QCOMPARE(WindowPlace::parseWidths(WindowPlace::widthsText(*w), 3), w);
}

// Runs with a QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TestWindowPlace)
#include "tst_windowplace.moc"
