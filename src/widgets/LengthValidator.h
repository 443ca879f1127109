// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QValidator>

// Limits what the user types or pastes into a field without cutting texts
// the program puts there: a QSO loaded from a file keeps its whole call
// sign, and the next PRG after 999 is 1000, not 100.
class LengthValidator : public QValidator
{
public:
    LengthValidator(int maxLength, QObject *parent) : QValidator(parent), mMaxLength(maxLength) {}

    int maxLength() const { return mMaxLength; }

    State validate(QString &input, int &) const override
    {
        return input.size() <= mMaxLength ? Acceptable : Invalid;
    }

private:
    int mMaxLength;
};
