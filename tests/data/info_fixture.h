// Runs a data-file parser over a text held in the test.
#pragma once

#include "data/parse.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <string>

struct parse_run {
    int err;
    std::string buf; // the line buffer as the parser left it
    std::string log; // what the parse wrote to the server log (and standard output)
};

// The log is captured through a file under /tmp that only the end of the
// capture removes: a parse that stops the process (in a child) must pass
// capture = false.
inline parse_run parse_text(int (*parser)(FILE *, char *), const std::string &text,
                            bool capture = true)
{
    FILE *fp = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), fp);
    std::rewind(fp);
    char buf[PARSE_LINE_SIZE] = {};
    if (capture)
        testing::internal::CaptureStdout();
    int err = parser(fp, buf);
    std::string log = capture ? testing::internal::GetCapturedStdout() : "";
    std::fclose(fp);
    return {err, buf, log};
}

// The records after the file's version line, parsed into the table its
// allocation makes anew.
inline parse_run parse_records(void (*alloc)(), int (*parser)(FILE *, char *),
                               const std::string &records)
{
    alloc();
    return parse_text(parser, "V:4.4.0\n" + records);
}
