// What the server keeps for the whole process, put right for a test program
// that runs whole in one process as well as one test at a time.
#include "core/log.h"

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

// The logs: a test that logs without opening a log of its own opens
// "quorvex.log" in the working directory, and the next test's own log would
// then be ignored (an open log stays open). The logs a test opened are
// closed when it ends, whatever it was.
struct close_logs_after_each_test : ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo &) override { log_close_all(); }
};

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new close_logs_after_each_test);
    return true;
}();

const pid_t test_program_pid = getpid();

}  // namespace

// The leak check at exit is the test program's own. A forked child that ends
// by exit (the server's quit paths) holds a copy of the parent's heap, but
// not the threads the parent runs (the save writer, the send thread), whose
// stacks the check can then not read: it would report the parent's blocks as
// lost, and the child's exit status would say so. The parent's blocks are
// checked when the parent ends.
extern "C" int __lsan_is_turned_off()
{
    return getpid() != test_program_pid;
}
