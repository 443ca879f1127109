// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "EntryFields.h"

#include <QString>

// What the entry row needs of the fields that show it: their texts, which of
// them the user typed into, where the cursor goes, and the two answers shown
// beside the call sign (its division and whether it is logged). The window's
// fields are one such panel; a test keeps the texts in memory.
class EntryPanel
{
public:
    // The fields the user has typed into (or chosen, for the mode): the
    // entry clock and a new QSO's preparation leave them as they are.
    struct Typed {
        bool operatorCall = false, prg = false, date = false, time = false, qrg = false, mode = false, qsa = false;
        bool operator==(const Typed &) const = default;
    };
    enum class Focus { Qrz, Date, Time };

    virtual ~EntryPanel() = default;

    virtual EntryFields fields() const = 0;
    // Writes only the fields whose text changes; a field written by the
    // program is no longer one the user typed into.
    virtual void show(const EntryFields &fields) = 0;
    virtual Typed typed() const = 0;
    // Sets the marks of typed; clears none.
    virtual void markTyped(const Typed &typed) = 0;
    // The clock may write the date and time again.
    virtual void releaseDateAndTime() = 0;
    virtual void focus(Focus where) = 0;
    // The call shown is selected: a new call typed replaces it.
    virtual void selectQrz() = 0;
    virtual void showDivision(const QString &text) = 0;
    // The call typed is of a division this log has no QSO of yet.
    virtual void showNewDivision(bool isNew) = 0;
    // Red when the call is logged already (or is the call of the QSO
    // shown), green when not.
    virtual void showQrzLogged(bool logged) = 0;
};
