// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the file of QSOs waiting for the link. Any bytes in it
// give an outbox whose every entry a typed QSO could be, within its bounds,
// and that reads back the same after it is written again.
#include "server/Outbox.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("qso-en-espera.json"));
    // What earlier inputs left (kept-aside files) goes first.
    for (const QString &name : QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System))
        QFile::remove(dir.filePath(name));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(reinterpret_cast<const char *>(data), qint64(size));
    file.close();
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);

    Outbox outbox(path);
    if (outbox.count() > Outbox::maxEntries)
        std::abort();
    for (const Outbox::Entry &e : outbox.entries()) {
        if (Outbox::invalidReason(e.request) || e.request.admin || e.seq >= outbox.nextSeq())
            std::abort();
    }
    const int count = outbox.count();
    // A change writes the whole outbox again: it must read back as it was.
    const quint64 seq = outbox.takeSeq();
    QsoSend::Request extra;
    if (!outbox.entries().empty())
        extra = outbox.entries().front().request;
    if (!outbox.add(seq, extra) || !outbox.remove(seq))
        return 0;
    const Outbox again(path);
    if (again.count() != count)
        std::abort();
    for (int i = 0; i < count; ++i) {
        if (again.entries()[size_t(i)].request.row != outbox.entries()[size_t(i)].request.row)
            std::abort();
    }
    return 0;
}
