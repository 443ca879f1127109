// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: ADIF decoding and reading must accept any bytes.
#include "interchange/AdifReader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = AdifReader::decode(bytes, QStringLiteral("windows-1252"));
    const AdifContent content = AdifReader::read(text);
    // Every row comes from at least one "<EOR>" of the input.
    if (content.rows.size() > size_t(size / 5) + 1)
        __builtin_trap();
    return 0;
}
