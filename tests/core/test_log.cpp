/*
 * Checks the server log and the request log by writing them in a child process and reading the
 * files back. The child keeps the opened logs and an early exit away from the test program, and
 * hands back its status and output.
 */
#include "core/log.h"
#include "core/memory.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <regex>

namespace {

TEST(Log, ServerLogEchoesAndEmptiesAtStart)
{
    temp_dir dir;
    std::string path = dir.file("quorvex.log");
    write_file(path, "old contents\n");
    child_result r = run_in_child([&] {
        log_open_at(path.c_str());
        server_log("Line %d\n", 1);
        server_log("no newline");
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(read_file(path), "Line 1\nno newline");
    EXPECT_EQ(r.out, "Line 1\nno newline");
}

TEST(Log, RequestLogAppends)
{
    temp_dir dir;
    std::string path = dir.file("quorvex.rfe");
    write_file(path, "kept\n");
    run_in_child([&] {
        open_rfe_file(path.c_str());
        rfe_log("%s\n", "new");
    });
    EXPECT_EQ(read_file(path), "kept\nnew\n");
}

TEST(Log, UnopenableLogStops)
{
    child_result r = run_in_child([] {
        program_name = "srv";
        log_open_at("/nonexistent-dir/quorvex.log");
    });
    // An exit status keeps 8 bits, so exit(-1) shows as 255.
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "srv: Quitting: Cannot Open Log file\n\n");
}

TEST(Log, TimestampFormat)
{
    // The pattern checks the form only, as the time itself changes from run to run.
    std::string stamp = log_timestamp();
    EXPECT_TRUE(std::regex_match(stamp, std::regex(
        "[0-3][0-9] (Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-2][0-9]:[0-5][0-9]:[0-6][0-9]")))
        << stamp;
}

} // namespace
