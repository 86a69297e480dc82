// File transfers on an in-memory connection: sending a library file in
// acknowledged chunks, uploads by an administrator into the library
// directory, checksum queries, and the names and lengths refused.
#include "core/file_transfer.h"

#include "core/protocol.h"
#include "data/paths.h"
#include "packet_fixture.h"
#include "support/fixtures.h"

#include <fstream>
#include <sstream>
#include <vector>
#include <sys/stat.h>

namespace {

// Player 1 sits on connection 1 with no socket behind it. A test plays the client: feed() hands
// the server the client's packets, send_file_chunks() gives the sender its turn, and queued()
// takes what the server has put out. Files go to a temporary library directory, through write()
// and read(), under the same relative names that the packets carry.
struct file_transfer_test : packet_fixture {
    temp_dir lib;
    char *saved_lib = nullptr;
    player_type *p = nullptr;
    std::string lib_path;

    void SetUp() override
    {
        packet_fixture::SetUp();
        saved_lib = lib_dir;
        // lib_dir is a bare pointer into lib_path, so lib_path has to live unchanged until
        // TearDown puts the saved pointer back.
        lib_path = lib.path + "/";
        lib_dir = lib_path.data();
        p = add_player(1);
        connection_type *c = &conns[1];
        sockbuf_init(&c->read_buf, -1, 4096, SOCKBUF_READABLE | SOCKBUF_WRITABLE);
        sockbuf_init(&c->write_buf, -1, 4096, SOCKBUF_READABLE | SOCKBUF_WRITABLE);
        mkdir(lib.file("scpt").c_str(), 0755);
    }
    void TearDown() override
    {
        // A test may stop with a transfer half done, as the full-queue one does. Dropping it here
        // keeps it from the next test, which uses connection 1 again.
        drop_connection_transfers(1);
        lib_dir = saved_lib;
        packet_fixture::TearDown();
    }

    // Puts the bytes into the read buffer and runs the receiver until it
    // waits; the number of packets taken.
    int feed(const std::string &bytes)
    {
        sockbuf_type *rb = &conns[1].read_buf;
        sockbuf_write(rb, bytes.data(), (int32_t)bytes.size());
        receipt_type r{1, 1, 1, 0, nullptr};
        int taken = 0;
        // Anything but HANDLER_CONSUMED leaves the unread bytes where they are, so the next call
        // of feed() completes them: 8 bytes of an 11-byte chunk count 0, the other 3 then count 1.
        while (rb->ptr < rb->buf + rb->len && receive_file_transfer(&r) == HANDLER_CONSUMED)
            taken++;
        return taken;
    }
    // The file packets queued since the last call; the messages (46, a
    // text) are taken into said.
    std::string said;
    std::string queued()
    {
        sockbuf_type *q = &conns[1].reliable_queue;
        std::string s((const char *)q->ptr, q->buf + q->len - q->ptr), files;
        sockbuf_clear(q);
        // Packets lie back to back with no length in front, so each kind's own layout gives its
        // end. This relies on the queue holding whole packets.
        for (size_t at = 0; at < s.size();) {
            size_t end;
            if ((uint8_t)s[at] == PKT_MESSAGE) {
                end = s.find('\0', at) + 1;
                said += s.substr(at + 1, end - at - 2) + "\n";
                at = end;
                continue;
            }
            uint8_t sub = (uint8_t)s[at + 1];
            // The length stands high byte first in bytes 4 and 5, behind the type, the kind and
            // the two-byte id; 01 00 there makes a packet of 6 + 256 = 262 bytes.
            if (sub == FILE_XFER_DATA)
                end = at + 6 + (((uint8_t)s[at + 4] << 8) | (uint8_t)s[at + 5]);
            else if (sub == FILE_XFER_CHECK || sub == FILE_XFER_OPEN)
                end = s.find('\0', at + 4) + 1;
            else if (sub == FILE_XFER_SUM)
                end = at + 8;
            else
                end = at + 4;
            files += s.substr(at, end - at);
            at = end;
        }
        return files;
    }
    void write(const std::string &name, const std::string &bytes)
    {
        std::ofstream(lib.file(name), std::ios::binary) << bytes;
    }
    std::string read(const std::string &name)
    {
        std::ifstream f(lib.file(name), std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    bool exists(const std::string &name)
    {
        struct stat st;
        return stat(lib.file(name).c_str(), &st) == 0;
    }
};

std::string be16(int v)
{
    // The braces build a string of exactly two bytes, so a zero byte is kept: 88 gives 00 58.
    return std::string{(char)(v >> 8), (char)v};
}
std::string be32(uint32_t v)
{
    return be16((int)(v >> 16)) + be16((int)(v & 0xffff));
}
std::string head(int sub, int id)
{
    return std::string{(char)PKT_FILE, (char)sub} + be16(id);
}
std::string named(int sub, int id, const std::string &name)
{
    return head(sub, id) + name + '\0';
}

TEST_F(file_transfer_test, ChecksumOfTheOneByteFileAndOfNothing)
{
    write("a", "a");
    write("empty", "");
    uint32_t sum = 0;
    ASSERT_TRUE(file_checksum("a", &sum));
    EXPECT_EQ(sum, 12845154u);
    ASSERT_TRUE(file_checksum("empty", &sum));
    EXPECT_EQ(sum, 1u);
    EXPECT_FALSE(file_checksum("missing", &sum));
}

TEST_F(file_transfer_test, SendsSixHundredBytesAsThreeAcknowledgedChunks)
{
    std::string data(600, 'x');
    // 7 is odd, so 256 bytes in a row hold every byte value once, NUL and newline among them; a
    // sender that treated the file as text would fail.
    for (int i = 0; i < 600; i++)
        data[i] = (char)(i * 7);
    write("big", data);
    ASSERT_TRUE(request_file_checksum(1, "big"));
    std::string q = queued();
    ASSERT_EQ(q.size(), 8u);
    // The server picks the id, and the later packets have to carry it. The casts keep a byte above
    // 127 from turning negative before the parts are joined.
    int id = ((uint8_t)q[2] << 8) | (uint8_t)q[3];
    EXPECT_EQ(q, named(FILE_XFER_CHECK, id, "big"));

    feed(head(FILE_XFER_SUM, id) + be32(12345));
    EXPECT_EQ(queued(), named(FILE_XFER_OPEN, id, "big"));
    send_file_chunks();
    EXPECT_EQ(queued(), "") << "nothing before the client is ready";

    std::string got;
    // 600 = 256 + 256 + 88. One acknowledgement releases one chunk, so leaving one out would leave
    // the queue empty.
    for (int len : {256, 256, 88}) {
        feed(head(FILE_XFER_ACK, id));
        send_file_chunks();
        q = queued();
        ASSERT_EQ(q.substr(0, 6), head(FILE_XFER_DATA, id) + be16(len));
        got += q.substr(6);
    }
    EXPECT_EQ(got, data);
    feed(head(FILE_XFER_ACK, id));
    // The second call finds the end packet still unacknowledged and must not send it again.
    send_file_chunks();
    send_file_chunks();
    EXPECT_EQ(queued(), head(FILE_XFER_END, id));
    feed(head(FILE_XFER_ACK, id));
    send_file_chunks();
    EXPECT_EQ(queued(), "") << "dropped at the last acknowledgement";
}

TEST_F(file_transfer_test, AChunkTheQueueCannotTakeWaitsWholeForTheNextCall)
{
    std::string data(100, 'd');
    write("f", data);
    ASSERT_TRUE(request_file_checksum(1, "f"));
    std::string q = queued();
    int id = ((uint8_t)q[2] << 8) | (uint8_t)q[3];
    feed(head(FILE_XFER_SUM, id) + be32(1));
    queued();
    feed(head(FILE_XFER_ACK, id));

    // Room for the chunk's header but not for its bytes: nothing of it goes.
    sockbuf_type *rq = &conns[1].reliable_queue;
    // 50 bytes stay free: enough for the 6 of the header, too few for the 106 of the whole packet.
    std::string filler(rq->size - rq->len - 50, '\0');
    sockbuf_write(rq, filler.data(), (int32_t)filler.size());
    testing::internal::CaptureStdout();
    send_file_chunks();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "failed sending file data\n");
    EXPECT_EQ(rq->len, (int32_t)filler.size());

    sockbuf_clear(rq);
    // No new acknowledgement comes in between, so the failed call must neither have used up the
    // earlier one nor moved on in the file.
    send_file_chunks();
    EXPECT_EQ(queued(), head(FILE_XFER_DATA, id) + be16(100) + data);
}

TEST_F(file_transfer_test, AnEqualChecksumSendsNothing)
{
    write("a", "a");
    ASSERT_TRUE(request_file_checksum(1, "a"));
    std::string q = queued();
    int id = ((uint8_t)q[2] << 8) | (uint8_t)q[3];
    // Matches the sum of "a", which ends the exchange: the acknowledgement after it finds nothing
    // to send and draws no error either.
    feed(head(FILE_XFER_SUM, id) + be32(12845154));
    feed(head(FILE_XFER_ACK, id));
    send_file_chunks();
    EXPECT_EQ(queued(), "");
}

TEST_F(file_transfer_test, AnAdministratorUploadsWholeChunksOnly)
{
    p->admin_wiz = 1;
    write("scpt/x.lua", "old");
    ASSERT_EQ(feed(named(FILE_XFER_OPEN, 9, "scpt/x.lua")), 1);
    EXPECT_EQ(queued(), head(FILE_XFER_ACK, 9));
    // A chunk whose bytes are not all there waits, then goes whole.
    std::string chunk = head(FILE_XFER_DATA, 9) + be16(5) + "new l";
    EXPECT_EQ(feed(chunk.substr(0, 8)), 0);
    EXPECT_EQ(read("scpt/x.lua"), "old") << "the old file stays until the end";
    // Three bytes complete the first chunk and nine more make the second, hence 2 packets and 2
    // acknowledgements.
    EXPECT_EQ(feed(chunk.substr(8) + head(FILE_XFER_DATA, 9) + be16(3) + "ine"), 2);
    EXPECT_EQ(queued(), head(FILE_XFER_ACK, 9) + head(FILE_XFER_ACK, 9));
    // Only the end packet puts the gathered bytes in the old file's place.
    feed(head(FILE_XFER_END, 9));
    EXPECT_EQ(queued(), head(FILE_XFER_ACK, 9));
    EXPECT_EQ(read("scpt/x.lua"), "new line");
    EXPECT_FALSE(exists("scpt/x.lua.new"));

    // The checksum query answers in the write buffer.
    write("a", "a");
    feed(named(FILE_XFER_CHECK, 4, "a"));
    sockbuf_type *wb = &conns[1].write_buf;
    EXPECT_EQ(std::string((const char *)wb->ptr, wb->buf + wb->len - wb->ptr),
              head(FILE_XFER_SUM, 4) + be32(12845154));
    EXPECT_EQ(conns[1].reliable_acked, 8) << "the reply's bytes count in the acknowledged stream";
    EXPECT_EQ(queued(), "");
}

TEST_F(file_transfer_test, BadNamesAndLengthsAreRefused)
{
    p->admin_wiz = 1;
    for (const std::string &name : std::vector<std::string>{
             "/x", "../x", "a/../x", "~x", "a//x", "x/", "./x", std::string(30, 'n')}) {
        feed(named(FILE_XFER_OPEN, 3, name));
        EXPECT_EQ(queued(), head(FILE_XFER_ERROR, 3)) << name;
        feed(named(FILE_XFER_CHECK, 3, name));
        EXPECT_EQ(queued(), head(FILE_XFER_ERROR, 3)) << name;
    }
    EXPECT_TRUE(file_transfer_name_ok(std::string(29, 'n').c_str()));
    EXPECT_FALSE(exists(std::string(29, 'n')));
    EXPECT_FALSE(exists("x"));

    // A length outside 0-256 answers 5 and ends the transfer.
    for (int len : {300, -1}) {
        feed(named(FILE_XFER_OPEN, 5, "up"));
        EXPECT_EQ(queued(), head(FILE_XFER_ACK, 5));
        // Just the 6-byte header goes in, with 01 2C or FF FF for the length: the refusal may not
        // wait for bytes to follow.
        feed(head(FILE_XFER_DATA, 5) + be16(len & 0xffff));
        EXPECT_EQ(queued(), head(FILE_XFER_ERROR, 5)) << len;
        feed(head(FILE_XFER_END, 5));
        EXPECT_EQ(queued(), head(FILE_XFER_ERROR, 5)) << "the transfer is gone";
        EXPECT_FALSE(exists("up"));
        EXPECT_FALSE(exists("up.new"));
    }
}

TEST_F(file_transfer_test, APlayerWhoIsNoAdministratorIsRefused)
{
    write("a", "a");
    feed(named(FILE_XFER_OPEN, 2, "up"));
    EXPECT_EQ(queued(), head(FILE_XFER_ERROR, 2));
    feed(named(FILE_XFER_CHECK, 2, "a"));
    EXPECT_EQ(queued(), head(FILE_XFER_ERROR, 2));
    // said has grown over both calls of queued(), so it shows one message per refusal.
    EXPECT_EQ(said, "\xffrFile transfer refused\n\xffrFile check refused\n");
    sockbuf_type *wb = &conns[1].write_buf;
    EXPECT_EQ(wb->len, 0);
    EXPECT_FALSE(exists("up.new"));
}

} // namespace
