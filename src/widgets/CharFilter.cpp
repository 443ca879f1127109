// SPDX-License-Identifier: GPL-3.0-or-later
#include "CharFilter.h"

#include "model/CommonTexts.h"
#include "model/Dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>

// Sits as an event filter on the line edit that is also its parent, so it lives as long as the
// field. Each key press is judged in order: Enter, editing keys, refused characters, upper-casing;
// returning true keeps the key from the field. Text that arrives without a key press is not
// checked.
CharFilter::CharFilter(QLineEdit *edit, Dialogs &dialogs, Accepts accepts, QString refusalText,
                       std::function<void()> onEnter)
    : QObject(edit)
    , mEdit(edit)
    , mDialogs(dialogs)
    , mAccepts(std::move(accepts))
    , mRefusalText(std::move(refusalText))
    , mOnEnter(std::move(onEnter))
{
    edit->installEventFilter(this);
}

bool CharFilter::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != mEdit || event->type() != QEvent::KeyPress)
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        if (mOnEnter)
            mOnEnter();
        // Swallowed even with no action set, so Enter cannot go on to the dialog.
        return true;
    }
    const QString text = key->text();
    if (text.isEmpty() || key->key() == Qt::Key_Backspace || key->key() == Qt::Key_Tab
        || key->key() == Qt::Key_Backtab || key->key() == Qt::Key_Delete || key->key() == Qt::Key_Escape)
        return false;
    for (QChar c : text) {
        if (!mAccepts(c)) {
            mDialogs.inform(mEdit->window(), CommonTexts::refusedCharTitle, mRefusalText, Dialogs::Icon::None);
            return true;
        }
    }
    // For "a", insert() puts "A" at the cursor in place of any selection, and the key itself is
    // swallowed.
    const QString upper = text.toUpper();
    if (upper != text) {
        mEdit->insert(upper);
        return true;
    }
    return false;
}
