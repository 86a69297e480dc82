/*
 * Steps the scheduler by hand, one sched_pass() at a time, to check how ticks and readable
 * descriptors turn into callbacks. The callbacks are plain functions, so they leave their traces
 * in ticks_run and calls, which a test must clear along with the scheduler's own global state.
 * Work that ends the process or arms a real timer runs in a child, whose exit status and output
 * are then compared.
 */
#include "core/memory.h"
#include "core/sched.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

int ticks_run = 0;
std::vector<int> calls;

void count_tick()
{
    ticks_run++;
}

void record(int fd, int32_t data)
{
    // Taking the byte keeps the descriptor from staying readable; the `!` quiets the unused-result
    // warning that a bare void cast leaves standing in GCC.
    char buf[16];
    (void)!read(fd, buf, sizeof buf);
    calls.push_back(data);
}

// Resets on both sides of a test, as TearDown runs even after a failed ASSERT has left the body
// early.
struct sched_fixture : ::testing::Test {
    void SetUp() override
    {
        sched_reset();
        ticks_run = 0;
        calls.clear();
    }
    void TearDown() override { sched_reset(); }
};

TEST_F(sched_fixture, SurplusTicksAreDroppedToTwoTurns)
{
    timer_callback = count_tick;
    sched_pass(); // the first poll finds nothing: the loop would now wait
    // Five ticks counted and one handled would leave four pending; the pass moves the handled
    // count to 4, so one stays pending and three never become turns.
    timer_ticks_counted = 5;
    sched_pass(); // a turn, the surplus dropped down to one pending tick
    EXPECT_EQ(ticks_run, 1);
    EXPECT_EQ(timer_ticks_handled, 4);
    sched_pass(); // the polling pass after the tick finds nothing
    sched_pass(); // the one pending tick
    EXPECT_EQ(ticks_run, 2);
    EXPECT_EQ(timer_ticks_handled, timer_ticks_counted);
}

TEST_F(sched_fixture, HandlersRunHighestDescriptorFirst)
{
    int a[2], b[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, b), 0);
    install_input_handler(record, a[0], a[0]);
    install_input_handler(record, b[0], b[0]);
    // Both descriptors are readable before the one pass, so the order in calls is the scheduler's
    // choice and not that of arrival.
    ASSERT_EQ(write(a[1], "x", 1), 1);
    ASSERT_EQ(write(b[1], "y", 1), 1);
    sched_pass();
    int hi = std::max(a[0], b[0]), lo = std::min(a[0], b[0]);
    EXPECT_EQ(calls, (std::vector<int>{hi, lo}));
    // The limit is one past the highest watched descriptor, and drops to 0 when none is left.
    EXPECT_EQ(input_fd_limit, hi + 1);
    remove_input_handler(hi);
    EXPECT_EQ(input_fd_limit, lo + 1);
    remove_input_handler(lo);
    EXPECT_EQ(input_fd_limit, 0);
    for (int fd : {a[0], a[1], b[0], b[1]})
        close(fd);
}

// Set by the test before the pass, since a handler is given only its own descriptor and one
// number.
int victim_fd = -1;
void remover(int fd, int32_t)
{
    char buf[16];
    (void)!read(fd, buf, sizeof buf);
    calls.push_back(fd);
    remove_input_handler(victim_fd);
    close(victim_fd);
}

TEST_F(sched_fixture, HandlerMayRemoveAnotherDuringThePass)
{
    int a[2], b[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, a), 0);
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, b), 0);
    // b[0] is the higher descriptor, so its handler runs first and closes a[0].
    ASSERT_GT(b[0], a[0]);
    victim_fd = a[0];
    install_input_handler(remover, b[0], 0);
    install_input_handler(record, a[0], 99);
    ASSERT_EQ(write(a[1], "x", 1), 1);
    ASSERT_EQ(write(b[1], "y", 1), 1);
    sched_pass();
    // a[0] had a byte waiting when the pass began, yet 99 is absent: a removed handler is not run
    // from readiness found earlier.
    EXPECT_EQ(calls, std::vector<int>{b[0]});
    // a[0] is left out because remover has closed it already.
    for (int fd : {a[1], b[0], b[1]})
        close(fd);
}

TEST(Sched, ManyDescriptorsBeyondSixtyFour)
{
    sched_reset();
    calls.clear();
    std::vector<int> fds;
    int p[2];
    for (int i = 0; i < 60; i++) {
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, p), 0);
        fds.push_back(p[0]);
        fds.push_back(p[1]);
    }
    // The first descriptor of the last pair: 120 are open by now, so it is at least 118 even if
    // numbering began at 0.
    int last = fds[fds.size() - 2];
    ASSERT_GT(last, 64);
    install_input_handler(record, last, 7);
    ASSERT_EQ(write(fds.back(), "z", 1), 1);
    sched_pass();
    EXPECT_EQ(calls, std::vector<int>{7});
    for (int fd : fds)
        close(fd);
    sched_reset();
}

// A forked child leaves its parent's set of watched descriptors alone: what
// it removes stays watched in the parent.
TEST(Sched, ForkedChildKeepsOffItsParentsSet)
{
    sched_reset();
    calls.clear();
    int p[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, p), 0);
    install_input_handler(record, p[0], 5);
    // Fork copies memory but shares open kernel objects, so a removal in the child could reach the
    // parent's set; the parent's pass below shows that it did not.
    child_result r = run_in_child([&] {
        remove_input_handler(p[0]);
        std::printf("%d", input_handler_installed(p[0]) ? 1 : 0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "0");
    ASSERT_EQ(write(p[1], "z", 1), 1);
    sched_pass();
    EXPECT_EQ(calls, std::vector<int>{5});
    close(p[0]);
    close(p[1]);
    sched_reset();
}

// One way to end the process, with the exact text expected on stderr; lambdas without captures
// convert to the plain function pointer.
struct fatal_case {
    const char *name;
    void (*fn)();
    const char *err;
};

TEST(Sched, FatalErrors)
{
    const fatal_case cases[] = {
        {"zero rate", [] { install_timer_tick(count_tick, 0); }, "q: illegal timer frequency: 0\n"},
        {"negative fd", [] { install_input_handler(record, -1, 0); },
         "q: install illegal input handler fd -1\n"},
        {"busy", [] { install_input_handler(record, 0, 0); install_input_handler(record, 0, 0); },
         "q: input handler 0 busy\n"},
        {"remove negative", [] { remove_input_handler(-3); }, "q: remove illegal input handler fd -3\n"},
    };
    for (const fatal_case &c : cases) {
        child_result r = run_in_child([&] {
            // Set in the child alone, so the message prefix is known and the parent keeps its own
            // name.
            program_name = "q";
            c.fn();
        });
        EXPECT_EQ(r.status, 1) << c.name;
        EXPECT_EQ(r.err, c.err) << c.name;
    }
}

TEST(Sched, TimerDeliversTicksAndReinstallForgetsPending)
{
    child_result r = run_in_child([] {
        sched_reset();
        install_timer_tick(count_tick, 200);
        // A tick landing between the check and pause() does no harm: the timer repeats, and the
        // next one wakes the loop.
        while (timer_ticks_counted < 3)
            pause();
        // No pass has run, so at least three ticks are pending here; installing again must bring
        // the two counters level.
        install_timer_tick(count_tick, 100);
        std::printf("%d", timer_ticks_handled == timer_ticks_counted ? 1 : 0);
    });
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "1");
}

} // namespace
