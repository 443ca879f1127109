// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target: a log of any names and cells, exported to ADIF and read
// back, keeps its number of QSOs (see AdifRoundTrip.h).
#include "AdifRoundTrip.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!AdifRoundTrip::holds(QByteArray(reinterpret_cast<const char *>(data), qsizetype(size))))
        __builtin_trap();
    return 0;
}
