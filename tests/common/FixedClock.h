// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Clock.h"

// A clock the test sets by hand.
class FixedClock : public Clock
{
public:
    QDateTime utc = QDateTime(QDate(2026, 12, 15), QTime(10, 30, 0), Qt::UTC);
    QDate local = QDate(2026, 12, 15);

    QDateTime utcNow() const override { return utc; }
    QDate localToday() const override { return local; }
};
