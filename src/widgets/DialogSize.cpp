// SPDX-License-Identifier: GPL-3.0-or-later
#include "DialogSize.h"

#include <QAbstractButton>
#include <QLayout>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace DialogSize {

int textRoom(const QWidget *widget, const QString &sample)
{
    const int text = widget->fontMetrics().horizontalAdvance(sample);
    const int frame = widget->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, widget);
    return text + 2 * frame + 12;
}

void atLeast(QWidget *control, QSize designed)
{
    // A button needs room for its text, not the width some styles give
    // every dialog button.
    if (auto *button = qobject_cast<QAbstractButton *>(control); button && !button->text().isEmpty()) {
        control->setMinimumSize(designed.expandedTo(buttonRoom(button)));
        return;
    }
    control->setMinimumSize(designed.expandedTo(control->sizeHint()));
}

QSize buttonRoom(const QAbstractButton *button)
{
    const QStyle *style = button->style();
    const int margin = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button);
    const int frame = style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
    const QSize text = button->fontMetrics().size(Qt::TextShowMnemonic, button->text());
    return text + QSize(2 * (margin + frame) + 4, 2 * frame + 4);
}

void fixToContents(QWidget *window, QSize designed)
{
    QLayout *layout = window->layout();
    if (layout)
        layout->activate();
    QSize size = designed.expandedTo(window->sizeHint()).expandedTo(window->minimumSizeHint());
    // Wrapped text is as high as the width it is given makes it.
    if (layout && layout->hasHeightForWidth())
        size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
    window->setFixedSize(size);
}

} // namespace DialogSize
