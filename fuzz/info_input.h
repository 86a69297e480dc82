// Feeds fuzz input to a data-file parser as an open file and checks that the
// parse kept inside its blocks.
#pragma once

#include "core/log.h"
#include "data/parse.h"
#include "support/fuzz_fixture.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

inline void fuzz_info_parser(const uint8_t *data, size_t size, void (*alloc)(),
                             int (*parser)(FILE *, char *), info_header_type **head)
{
    fuzz_quiet_log();
    alloc();
    // Read from memory: a file per input would cost more than the parse.
    static const uint8_t empty = 0;
    FILE *fp = fmemopen(const_cast<uint8_t *>(size ? data : &empty), size ? size : 1, "rb");
    if (!fp)
        return;
    if (!size)
        std::fgetc(fp);
    char buf[PARSE_LINE_SIZE];
    int err = parser(fp, buf);
    std::fclose(fp);
    if (err < 0 || err > 7)
        std::abort();
    if ((*head)->name_bytes_used > name_block_size || (*head)->text_bytes_used > text_block_size)
        std::abort();
}
