// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QWidget>

// The cursor of the main window and its log table while a server window
// works for it: the arrow with an hourglass, then the normal arrow again.
struct MainCursor {
    QWidget *window = nullptr;
    QWidget *table = nullptr;

    void busy() const { set(Qt::BusyCursor); }
    void normal() const { set(Qt::ArrowCursor); }

private:
    void set(Qt::CursorShape shape) const
    {
        if (window)
            window->setCursor(shape);
        if (table)
            table->setCursor(shape);
    }
};
