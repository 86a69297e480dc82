/*
 * Checks the string helpers, the allocation wrappers and the ways a program logs and stops. Code
 * that ends the process runs inside run_in_child, which hands back the exit status and the text
 * written to both output streams, so the test process lives on to compare them. The program name,
 * the hooks and the log stream are globals, set in the child before the call that reads them.
 */
#include "core/memory.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>

namespace {

TEST(Memory, StringTests)
{
    EXPECT_FALSE(string_has_suffix("./lib", "/"));
    EXPECT_TRUE(string_has_suffix("./lib/", "/"));
    EXPECT_FALSE(string_has_suffix("a", "abc"));
    EXPECT_TRUE(string_has_prefix("anything", ""));
    EXPECT_TRUE(string_has_prefix("quorvex", "quor"));
    EXPECT_TRUE(strings_equal("x", "x"));
    EXPECT_FALSE(strings_equal("x", "xy"));
}

TEST(Memory, AllocationEdges)
{
    EXPECT_EQ(mem_allocate(0), nullptr);
    EXPECT_EQ(mem_release(nullptr, 0), 0);
    EXPECT_EQ(string_duplicate(nullptr), nullptr);
    char *copy = string_duplicate("hello");
    EXPECT_STREQ(copy, "hello");
    string_release(copy);
    string_release(nullptr);
}

struct quit_case {
    const char *message;
    int status;
    const char *err;
};

TEST(Memory, QuitStatuses)
{
    // A sign with digits gives the exit status and prints nothing; other text is printed and ends
    // with 255. A status keeps its low 8 bits, so -3 comes back as 256 - 3 = 253.
    const quit_case cases[] = {
        {nullptr, 0, ""},
        {"-1", 255, ""},
        {"+0", 0, ""},
        {"+2", 2, ""},
        {"-3", 253, ""},
        {"Server state saved", 255, "srv: Quitting: Server state saved\n"},
    };
    for (const quit_case &c : cases) {
        child_result r = run_in_child([&] {
            program_name = "srv";
            quit_program(c.message);
        });
        EXPECT_EQ(r.status, c.status) << (c.message ? c.message : "(null)");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Memory, CoreAndPlainLog)
{
    child_result r = run_in_child([] {
        program_name = nullptr;
        write_plain_log("before");
        program_name = "srv";
        core("Out of Memory!");
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "???: before\nsrv: Out of Memory!\nsrv: Quitting: core() failed\n");
}

// A named stream takes the plain lines; the last words of core and
// quit_program still go to standard error, and null names it again.
TEST(Memory, PlainLogGoesToTheNamedStream)
{
    child_result r = run_in_child([] {
        program_name = "srv";
        plain_log_use_stream(stdout);
        write_plain_log("aside");
        write_plain_logf("packet %d", 7);
        plain_log_use_stream(nullptr);
        write_plain_log("back");
        // Standard output is named again before core, so that its two last lines on standard error
        // show that core passes the named stream by.
        plain_log_use_stream(stdout);
        core("Out of Memory!");
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.out, "srv: aside\nsrv: packet 7\n");
    EXPECT_EQ(r.err, "srv: back\nsrv: Out of Memory!\nsrv: Quitting: core() failed\n");
}

TEST(Memory, QuitHookSeesMessage)
{
    child_result r = run_in_child([] {
        quit_hook = [](const char *m) { printf("hook:%s\n", m ? m : "(none)"); };
        quit_program("+4");
    });
    EXPECT_EQ(r.status, 4);
    EXPECT_EQ(r.out, "hook:+4\n");
}

TEST(Memory, FailedAllocationStops)
{
    child_result r = run_in_child([] {
        program_name = "srv";
        mem_alloc_hook = [](size_t) -> void * { return nullptr; };
        // The size must not be 0: a request for no bytes gives null without stopping.
        mem_allocate(16);
    });
    EXPECT_EQ(r.status, 255);
    EXPECT_EQ(r.err, "srv: Out of Memory!\nsrv: Quitting: core() failed\n");
}

} // namespace
