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

inline parse_run parse_text(int (*parser)(FILE *, char *), const std::string &text)
{
    FILE *fp = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), fp);
    std::rewind(fp);
    char buf[PARSE_LINE_SIZE] = {};
    testing::internal::CaptureStdout();
    int err = parser(fp, buf);
    std::string log = testing::internal::GetCapturedStdout();
    std::fclose(fp);
    return {err, buf, log};
}
