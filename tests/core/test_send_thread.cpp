// The send thread: a connection's output reaches the socket whole and in
// order, what the thread holds goes out before bytes sent past the buffer, a
// client that reads nothing fills its slot and then its buffer, and a failed
// send fails the next flush.
#include "core/connection.h"
#include "core/send_thread.h"
#include "core/sockbuf.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

struct send_thread_test : ::testing::Test {
    int fds[2] = {-1, -1};
    sockbuf_type wb{};

    void SetUp() override
    {
        std::signal(SIGPIPE, SIG_IGN);
        alloc_player_table();
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        for (int fd : fds)
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
        ASSERT_EQ(sockbuf_init(&wb, fds[0], WRITE_BUF_SIZE, SOCKBUF_WRITABLE), 0);
        start_send_thread();
        attach_send_slot(3, &wb);
        ASSERT_NE(wb.io, nullptr);
    }
    void TearDown() override
    {
        settle_send_slot(3, &wb);
        sockbuf_cleanup(&wb);
        for (int fd : fds)
            if (fd >= 0)
                close(fd);
    }

    // Everything that arrives at the far end until it has `want` bytes or
    // nothing came for a while.
    std::string read_far_end(size_t want)
    {
        std::string got;
        char buf[65536];
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got.size() < want && std::chrono::steady_clock::now() < until) {
            struct pollfd p = {fds[1], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            ssize_t n = read(fds[1], buf, sizeof buf);
            if (n <= 0)
                break;
            got.append(buf, (size_t)n);
        }
        return got;
    }
};

TEST_F(send_thread_test, output_arrives_whole_and_in_order_before_a_direct_send)
{
    std::string expected;
    for (int i = 0; i < 300; i++) {
        std::string chunk = "packet " + std::to_string(i) + ";";
        ASSERT_EQ(sockbuf_write(&wb, chunk.data(), (int32_t)chunk.size()), (int32_t)chunk.size());
        ASSERT_EQ(sockbuf_flush(&wb), (int32_t)chunk.size());
        expected += chunk;
    }
    // As a connection's end does it: what the thread holds first, then the
    // quit straight to the socket.
    settle_send_slot(3, &wb);
    EXPECT_EQ(wb.io, nullptr);
    ASSERT_EQ(write(fds[0], "QUIT", 4), 4);
    expected += "QUIT";
    EXPECT_EQ(read_far_end(expected.size()), expected);
}

TEST_F(send_thread_test, a_client_reading_nothing_fills_its_slot_then_its_buffer)
{
    std::string block(4096, 'x');
    int32_t flushed = 0;
    bool full = false;
    // The socket's own buffer, then the slot's WRITE_BUF_SIZE bytes, then
    // the write buffer: bounded well past all three.
    for (int i = 0; i < 4000 && !full; i++) {
        if (sockbuf_write(&wb, block.data(), (int32_t)block.size()) != (int32_t)block.size()) {
            full = true;
            break;
        }
        int32_t n = sockbuf_flush(&wb);
        ASSERT_GE(n, 0);
        flushed += n;
        // The thread gets its turn now and then, as between ticks.
        if (i % 8 == 0)
            drain_send_thread();
    }
    EXPECT_TRUE(full);
    EXPECT_GE(flushed, WRITE_BUF_SIZE);
}

TEST_F(send_thread_test, a_failed_send_fails_the_next_flush)
{
    close(fds[1]);
    fds[1] = -1;
    ASSERT_EQ(sockbuf_write(&wb, "hello", 5), 5);
    ASSERT_EQ(sockbuf_flush(&wb), 5);   // taken by the slot
    drain_send_thread();                // the send fails on the closed pair
    ASSERT_EQ(sockbuf_write(&wb, "again", 5), 5);
    EXPECT_EQ(sockbuf_flush(&wb), -1);
}

}  // namespace
