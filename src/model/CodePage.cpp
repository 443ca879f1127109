// SPDX-License-Identifier: GPL-3.0-or-later
#include "CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace {

// Passes text through iconv for both directions, with UTF-8 as the Unicode side. Bytes that cannot
// be converted become '?', so ok stays false only when iconv cannot open the pair. Decoding then
// returns nothing, while encoding falls back to Latin-1.
QByteArray convert(const QByteArray &in, const char *to, const char *from, bool *ok)
{
    *ok = false;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return {};
    QByteArray out;
    std::vector<char> buffer(4096);
    char *inPtr = const_cast<char *>(in.constData());
    size_t inLeft = size_t(in.size());
    for (;;) {
        char *outPtr = buffer.data();
        size_t outLeft = buffer.size();
        // With no input left, a null input pointer makes iconv write whatever returns the output
        // to its initial shift state.
        size_t r = iconv(cd, inLeft ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
        out.append(buffer.data(), qsizetype(buffer.size() - outLeft));
        if (r != size_t(-1)) {
            if (inLeft == 0)
                break;
            continue;
        }
        // The buffer was full: its content is already in out, and inPtr stands at the first unread
        // byte. 10000 ASCII bytes come out as 4096, 4096 and 1808.
        if (errno == E2BIG)
            continue;
        // An invalid or incomplete sequence: stand in a '?' and go on.
        if (inLeft == 0)
            break;
        out.append('?');
        // Skipping one byte shortens the input, so bad data cannot loop forever.
        ++inPtr;
        --inLeft;
    }
    iconv_close(cd);
    *ok = true;
    return out;
}

} // namespace

namespace CodePage {

bool isKnown(const QString &codePage)
{
    const QByteArray cp = codePage.toLatin1();
    // toLatin1() replaces characters it lacks, so the comparison rejects names that would reach
    // iconv altered.
    if (cp.isEmpty() || QString::fromLatin1(cp) != codePage)
        return false;
    for (const auto &[to, from] : {std::pair{"UTF-8", cp.constData()}, std::pair{cp.constData(), "UTF-8"}}) {
        iconv_t cd = iconv_open(to, from);
        if (cd == reinterpret_cast<iconv_t>(-1))
            return false;
        iconv_close(cd);
    }
    return true;
}

std::optional<QString> decode(const QByteArray &bytes, const QString &codePage)
{
    bool ok = false;
    const QByteArray cp = codePage.toLatin1();
    QByteArray utf8 = convert(bytes, "UTF-8", cp.constData(), &ok);
    if (!ok)
        return std::nullopt;
    return QString::fromUtf8(utf8);
}

QByteArray encode(const QString &text, const QString &codePage)
{
    bool ok = false;
    const QByteArray target = codePage.toLatin1() + "//TRANSLIT";
    QByteArray out = convert(text.toUtf8(), target.constData(), "UTF-8", &ok);
    return ok ? out : text.toLatin1();
}

} // namespace CodePage
