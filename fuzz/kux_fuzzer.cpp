// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: the .kux reader and the conversion of its result into
// table rows must accept any bytes without crashing or growing without bound.
#include "logfile/KuxFile.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArrayView bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    KuxReadResult result = KuxFile::decode(bytes);
    KuxTableContents contents = KuxFile::toTable(std::move(result));
    (void)contents;
    return 0;
}
