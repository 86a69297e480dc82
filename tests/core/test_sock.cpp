/*
 * Runs the socket helpers against real kernel sockets, mostly a loopback connection whose three
 * descriptors one object opens and closes. Failure tests preset socket_error to -1, so that the
 * expected code must come from the call under test, and compare descriptor counts to catch a
 * leaked socket. The buffer layer is driven over the same connection, from an empty read through a
 * packet to a vanished peer. Whatever changes the environment runs in a child process.
 */
#include "core/sock.h"
#include "core/sockbuf.h"
#include "support/fixtures.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Counts the entries of the process's descriptor directory, leaving out "." and "..". The
// descriptor opendir itself holds is counted too, so only the difference between two calls means
// anything.
int open_descriptors()
{
    int n = 0;
    DIR *d = opendir("/proc/self/fd");
    while (struct dirent *e = readdir(d))
        if (e->d_name[0] != '.')
            n++;
    closedir(d);
    return n;
}

// A bad descriptor makes fcntl return -1, whose bits would all look set, hence the sign check
// first.
bool close_on_exec(int fd)
{
    int flags = fcntl(fd, F_GETFD);
    return flags >= 0 && (flags & FD_CLOEXEC);
}

// A listener on a free loopback port with one client connected to it.
struct loopback {
    // -1 marks a descriptor the destructor must skip; a test that closes one itself has to put -1
    // back here.
    int listener = -1, client = -1, server = -1;
    int port = 0;
    loopback()
    {
        // Port 0 lets the kernel pick a free port, which is then read back. The checks are EXPECT
        // because a constructor cannot use the returning ASSERT forms.
        listener = open_listen_socket(0);
        EXPECT_GE(listener, 0);
        port = socket_port(listener);
        EXPECT_GT(port, 0);
        client = connect_tcp("127.0.0.1", port);
        EXPECT_GE(client, 0);
        // The kernel completes the connect from the listen queue, so one thread can connect first
        // and accept afterwards.
        server = accept_socket(listener);
        EXPECT_GE(server, 0);
    }
    ~loopback()
    {
        for (int fd : {listener, client, server})
            if (fd >= 0)
                close_socket(fd);
    }
};

TEST(Sock, ListenConnectAccept)
{
    loopback l;
    // The accept left the client's address here in network byte order, hence ntohs.
    EXPECT_EQ(ntohs(last_peer_address.sin_port), socket_port(l.client));
    EXPECT_STREQ(peer_address_text(l.server), "127.0.0.1");
    // Each end sees the other's port: the server side sees the client's own port, the client side
    // the listening one.
    EXPECT_EQ(peer_port(l.server), socket_port(l.client));
    EXPECT_EQ(peer_port(l.client), l.port);
    EXPECT_NE(std::string(peer_host_name(l.server)), "");

    // Every socket the server holds stays out of the programs it starts.
    for (int fd : {l.listener, l.client, l.server})
        EXPECT_TRUE(close_on_exec(fd)) << fd;
    EXPECT_EQ(set_close_on_exec(l.server, 0), 0);
    EXPECT_FALSE(close_on_exec(l.server));

    // The outgoing connect hands back a blocking descriptor.
    EXPECT_EQ(fcntl(l.client, F_GETFL) & O_NONBLOCK, 0);

    const char hello[] = "hello";
    EXPECT_EQ(socket_send(l.client, hello, 5), 5);
    // Zeroed and longer than the five bytes sent, so the text is terminated for the comparison.
    char got[8] = {};
    EXPECT_EQ(socket_receive(l.server, got, sizeof got), 5);
    EXPECT_STREQ(got, "hello");

    EXPECT_EQ(set_socket_linger(l.server), 0);
    EXPECT_EQ(set_receive_buffer(l.server, 8448), 0);
    EXPECT_EQ(set_send_buffer(l.server, 65792), 0);
    EXPECT_EQ(set_no_delay(l.server, 1), 0);
}

TEST(Sock, PortAlreadyHeldFailsWithBind)
{
    int first = open_listen_socket(0);
    ASSERT_GE(first, 0);
    // Counted with the first listener already open, so an equal count later means the failed
    // attempt closed its own socket.
    int before = open_descriptors();
    socket_error = -1;
    EXPECT_EQ(open_listen_socket(socket_port(first)), -1);
    EXPECT_EQ(socket_error, SOCKET_ERROR_BIND);
    EXPECT_EQ(open_descriptors(), before);
    close_socket(first);
}

TEST(Sock, ConnectFailures)
{
    int before = open_descriptors();
    socket_error = -1;
    EXPECT_EQ(connect_tcp("", 18360), -1);
    EXPECT_EQ(socket_error, SOCKET_ERROR_LOOKUP);
    socket_error = -1;
    EXPECT_EQ(connect_tcp(nullptr, 18360), -1);
    EXPECT_EQ(socket_error, SOCKET_ERROR_LOOKUP);

    // A port that was free a moment ago refuses the connect.
    int l = open_listen_socket(0);
    ASSERT_GE(l, 0);
    // Read before the close, as the descriptor can no longer be asked afterwards.
    int port = socket_port(l);
    close_socket(l);
    socket_error = -1;
    EXPECT_EQ(connect_tcp("127.0.0.1", port), -1);
    EXPECT_EQ(socket_error, SOCKET_ERROR_CONNECT);
    EXPECT_EQ(open_descriptors(), before);
}

TEST(Sock, ConnectByName)
{
    int l = open_listen_socket(0);
    ASSERT_GE(l, 0);
    int c = connect_tcp("localhost", socket_port(l));
    // EXPECT and not ASSERT, so that a failed connect still reaches the close of the listener.
    EXPECT_GE(c, 0);
    if (c >= 0)
        close_socket(c);
    close_socket(l);
}

TEST(Sock, WouldBlockAndPeerClose)
{
    loopback l;
    // Without this the receive on an empty connection would block for good.
    ASSERT_EQ(set_non_blocking(l.server, 1), 0);
    char block[16];
    errno = 0;
    EXPECT_EQ(socket_receive(l.server, block, sizeof block), -1);
    EXPECT_TRUE(errno == EAGAIN || errno == EWOULDBLOCK);

    // The buffer sees "nothing now" and then the packet once it arrives.
    sockbuf_type rb{};
    ASSERT_EQ(sockbuf_init(&rb, l.server, 8192, SOCKBUF_READABLE | SOCKBUF_WRITABLE), 0);
    EXPECT_EQ(sockbuf_read(&rb), 0);
    sockbuf_type wb{};
    ASSERT_EQ(sockbuf_init(&wb, l.client, 65536, SOCKBUF_WRITABLE), 0);
    // 11 bytes: 1 for %c, 2 for %hu, and 8 for the seven letters with their terminator.
    ASSERT_EQ(packet_encode(&wb, "%c%hu%s", 20, 0x4403, "quorvex"), 11);
    EXPECT_EQ(sockbuf_flush(&wb), 11);
    uint8_t type = 0;
    uint16_t version = 0;
    char text[PACKET_TEXT_SHORT] = {};
    int32_t r = 0;
    // The loopback delivers at once; the bound only guards a stalled kernel.
    for (int i = 0; i < 1000 && r == 0; i++) {
        // A result of 0 means the packet is not complete yet; 3 is the number of fields decoded.
        // No sockbuf_read stands in the loop, so the decode has to fetch from the socket itself.
        r = packet_decode(&rb, "%c%hu%s", &type, &version, text);
        if (r == 0)
            usleep(1000);
    }
    EXPECT_EQ(r, 3);
    EXPECT_EQ(type, 20);
    EXPECT_EQ(version, 0x4403);
    EXPECT_STREQ(text, "quorvex");

    // The peer goes away: the reads see the end, the writes fail without
    // killing the process.
    close_socket(l.client);
    l.client = -1;
    EXPECT_EQ(socket_receive(l.server, block, sizeof block), 0);
    // The same 0 as with nothing waiting earlier, so this result alone does not tell a closed peer
    // from a quiet one.
    EXPECT_EQ(sockbuf_read(&rb), 0);
    testing::internal::CaptureStderr();
    int32_t flushed = 0;
    // The first send after a TCP peer has closed may still succeed, and only the reset it provokes
    // fails a later one, so the flush is repeated.
    for (int i = 0; i < 100 && flushed >= 0; i++) {
        packet_encode(&wb, "%c", 1);
        // The buffer was set up on the client's descriptor, now closed; it is pointed at the end
        // that is still open.
        wb.sock = l.server;
        flushed = sockbuf_flush(&wb);
    }
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(flushed, -1);
    EXPECT_NE(log.find("Can't write on socket"), std::string::npos);
    sockbuf_cleanup(&rb);
    sockbuf_cleanup(&wb);
}

// A peer that stopped reading must not hold the close up for the linger
// time: the game closes its sockets on its one thread.
TEST(Sock, CloseNeverWaitsForAPeerThatStoppedReading)
{
    // Puts the global setting back even when an ASSERT leaves the test early.
    struct keep_linger {
        struct linger kept = linger_setting;
        ~keep_linger() { linger_setting = kept; }
    } keep;
    // Linger on, 30 seconds: a close that waited would take about that long, well past the 10
    // allowed below.
    linger_setting = {1, 30};
    loopback l;
    // A small receive buffer on the silent client makes the connection fill up sooner.
    int small = 4096;
    setsockopt(l.client, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    ASSERT_EQ(set_socket_linger(l.server), 0);
    ASSERT_EQ(set_non_blocking(l.server, 1), 0);
    std::string block(65536, 'x');
    size_t queued = 0;
    // Ends when the non-blocking write returns -1, with both ends' buffers full and data still
    // queued for sending.
    for (ssize_t w; (w = write(l.server, block.data(), block.size())) > 0;)
        queued += (size_t)w;
    ASSERT_GT(queued, 0u);
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(close_socket(l.server), 0);
    l.server = -1;
    auto waited = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start);
    EXPECT_LT(waited.count(), 10) << "the close lingered for the peer";
    // What was queued still reaches the peer once it reads again.
    char buf[4096];
    EXPECT_GT(read(l.client, buf, sizeof buf), 0);
}

TEST(Sock, SocketPairPeerClose)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    ASSERT_EQ(set_non_blocking(pair[0], 1), 0);
    char c;
    EXPECT_EQ(socket_receive(pair[0], &c, 1), -1);
    EXPECT_EQ(errno, EAGAIN);
    close(pair[1]);
    EXPECT_EQ(socket_receive(pair[0], &c, 1), 0);
    // Cleared so that EPIPE must come from this send. On a local socket pair the first write after
    // the peer's close already fails, with no reset to wait for.
    errno = 0;
    EXPECT_EQ(socket_send(pair[0], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    close(pair[0]);
}

TEST(Sock, PeerQueriesKeepThePreviousPeer)
{
    loopback l;
    // This query sets the answer that the unconnected socket below is then given, so a plausible
    // port or address does not prove that a socket has a peer.
    int seen = peer_port(l.server);
    int lone = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(lone, 0);
    EXPECT_EQ(peer_port(lone), seen);
    EXPECT_STREQ(peer_address_text(lone), "127.0.0.1");
    close(lone);
}

TEST(Sock, NonBlockingFailureNamesTheCallSite)
{
    testing::internal::CaptureStderr();
    // The call must stay on the very next line, because the logged number is that of the call
    // itself.
    int line = __LINE__ + 1;
    int32_t r = set_non_blocking(-1, 1);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(r, -1);
    EXPECT_NE(log.find("ioctl FIONBIO failed in socklib line " + std::to_string(line)), std::string::npos) << log;
    EXPECT_EQ(take_socket_error(-1), -1);
}

TEST(Sock, LocalHostNameFromTheEnvironment)
{
    child_result r = run_in_child([] {
        setenv("QUORVEX_HOST", "game.example.net", 1);
        char name[64];
        local_host_name(name, sizeof name);
        // Room for four characters and the terminator, so the name is cut to "game".
        char cut[5];
        local_host_name(cut, sizeof cut);
        std::printf("%s|%s", name, cut);
    });
    EXPECT_EQ(r.out, "game.example.net|game");

    r = run_in_child([] {
        unsetenv("QUORVEX_HOST");
        // Filled beforehand, so a call that left the buffer untouched would show.
        char name[256] = "unset";
        local_host_name(name, sizeof name);
        std::printf("%s", name);
    });
    EXPECT_NE(r.out, "");
    EXPECT_NE(r.out, "unset");
}

TEST(Sock, ResolverDomainLine)
{
    temp_dir dir;
    struct resolver_case {
        const char *file;
        bool appended;
        const char *expect;
    };
    // A bare "domain" is passed over and the first line with a value wins, with tabs, surrounding
    // blanks and a carriage return stripped. "search", a comment and the longer word "domains" do
    // not count, and the name stays as it was.
    const resolver_case cases[] = {
        {"nameserver 10.0.0.1\ndomain\ndomain\texample.org  \ndomain other.org\n", true, "box.example.org"},
        {"search example.org\n# domain x\n", false, "box"},
        {"domains lan\n", false, "box"},
        {"  domain   lan\r\n", true, "box.lan"},
    };
    for (const resolver_case &c : cases) {
        write_file(dir.file("resolv.conf"), c.file);
        char out[64] = "box";
        EXPECT_EQ(append_resolver_domain(out, sizeof out, dir.file("resolv.conf").c_str()), c.appended) << c.file;
        EXPECT_STREQ(out, c.expect) << c.file;
    }
    // Six bytes hold "box", the dot, one letter of the domain and the terminator, so the result is
    // cut and not overrun.
    char small[6] = "box";
    write_file(dir.file("resolv.conf"), "domain example.org\n");
    append_resolver_domain(small, sizeof small, dir.file("resolv.conf").c_str());
    EXPECT_STREQ(small, "box.e");
    char none[16] = "box";
    // A file that cannot be opened counts as having no domain line: false, and the name unchanged.
    EXPECT_FALSE(append_resolver_domain(none, sizeof none, dir.file("missing").c_str()));
    EXPECT_STREQ(none, "box");
}

} // namespace
