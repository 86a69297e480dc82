// The world-server link over a socket pair: nothing but the challenge is
// believed before it is answered, records are cut at 332 bytes however they
// arrive, ignored remote speakers stay unheard, and outgoing records carry
// nothing of earlier ones.
#include "core/world_link.h"

#include "core/net_server.h"
#include "data/config.h"
#include "packet_fixture.h"
#include "player/hostility.h"

#include <sys/socket.h>
#include <unistd.h>

namespace {

// Plays the world server from the far end of a socket pair and checks what the link believes,
// passes on and sends. arrive writes bytes to the peer and runs world_input by hand; heard then
// takes the text queued for player 1, and sent takes what the link wrote back. Tests of incoming
// chat call answer_challenge first, because the link drops such records until then. The socket,
// the password and the link's state are global, so TearDown closes the link and restores the
// password.
struct world_link_test : packet_fixture {
    int peer = -1;
    player_type *p = nullptr;
    const char *saved_pass = nullptr;

    void SetUp() override
    {
        packet_fixture::SetUp();
        int fds[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, fds), 0);
        world_socket = fds[0];
        peer = fds[1];
        saved_pass = cfg.pass;
        cfg.pass = "tin whistle";
        p = add_player(1);
        std::snprintf(p->name, sizeof p->name, "%s", "Hearer");
    }
    void TearDown() override
    {
        free_remote_ignore_list(&p->remote_ignore_list);
        // The peer closing ends the link and resets it for the next test.
        close(peer);
        world_input(world_socket, 0);
        cfg.pass = saved_pass;
        packet_fixture::TearDown();
    }
    static std::string record(uint16_t type)
    {
        // Zero filling ends any text put in later, since put_text copies no terminator.
        std::string r(WORLD_RECORD_SIZE, '\0');
        std::memcpy(&r[0], &type, 2);
        return r;
    }
    static void put_text(std::string &r, int at, const std::string &text)
    {
        std::memcpy(&r[at], text.data(), text.size());
    }
    void arrive(const std::string &bytes)
    {
        ASSERT_EQ(write(peer, bytes.data(), bytes.size()), (ssize_t)bytes.size());
        world_input(world_socket, 0);
    }
    std::string heard()
    {
        sockbuf_type *q = &conns[1].reliable_queue;
        // The unread part runs from ptr to buf + len. Clearing the queue afterwards makes the next
        // call return only newer text.
        std::string s((const char *)q->ptr, q->buf + q->len - q->ptr);
        sockbuf_clear(q);
        return s;
    }
    std::string sent()
    {
        std::string out(4096, '\0');
        // Without MSG_DONTWAIT a test would hang when the link has sent nothing; here the result
        // is an empty string.
        ssize_t n = recv(peer, &out[0], out.size(), MSG_DONTWAIT);
        return out.substr(0, n > 0 ? (size_t)n : 0);
    }
    void answer_challenge()
    {
        std::string c = record(WORLD_CHALLENGE);
        put_text(c, 4, "abc123");
        arrive(c);
        std::string back = sent();
        ASSERT_GE(back.size(), (size_t)WORLD_RECORD_SIZE);
        uint32_t answer;
        // The answer sits at byte 28 of the reply and is copied out, as a string's bytes need not
        // be aligned for a 32-bit read.
        std::memcpy(&answer, &back[28], 4);
        EXPECT_EQ(answer, world_challenge_answer("tin whistle", "abc123"));
        // Throws away text queued during the exchange, so it cannot mix with what a test listens
        // for.
        heard();
    }
};

TEST_F(world_link_test, NothingButTheChallengeCountsBeforeItIsAnswered)
{
    std::string msg = record(WORLD_MESSAGE);
    put_text(msg, 4, "forged news");
    arrive(msg + record(WORLD_SHUTDOWN));   // a shutdown would end this process
    EXPECT_EQ(heard().find("forged news"), std::string::npos);

    answer_challenge();
    msg = record(WORLD_MESSAGE);
    put_text(msg, 4, "real news");
    arrive(msg);
    EXPECT_NE(heard().find("real news"), std::string::npos);
    // The answer depends on the password and the challenge.
    EXPECT_NE(world_challenge_answer("tin whistle", "abc123"),
              world_challenge_answer("tin whistle", "abc124"));
    EXPECT_NE(world_challenge_answer("tin whistle", "abc123"),
              world_challenge_answer("tin flute", "abc123"));
}

TEST_F(world_link_test, RecordsAreCutAt332BytesAndIgnoredSpeakersUnheard)
{
    answer_challenge();
    // A chat record has the server number at byte 2, the speaker's id at 4 and the text from 8.
    auto chat = [](int16_t server, int32_t id, const std::string &text) {
        std::string r = record(WORLD_CHAT);
        std::memcpy(&r[2], &server, 2);
        std::memcpy(&r[4], &id, 4);
        put_text(r, 8, text);
        return r;
    };
    // A stream socket keeps no record boundaries, so one write of 664 bytes must still be taken as
    // two records.
    std::string two = chat(3, 40, "first") + chat(3, 41, "second");
    arrive(two);
    std::string h = heard();
    EXPECT_NE(h.find("first"), std::string::npos);
    EXPECT_NE(h.find("second"), std::string::npos);

    std::string split = chat(3, 40, "third") + chat(3, 41, "fourth");
    // 500 bytes are one whole record and the first 168 bytes of the next, which has to be kept
    // until its other 164 arrive.
    arrive(split.substr(0, 500));
    h = heard();
    EXPECT_NE(h.find("third"), std::string::npos);
    EXPECT_EQ(h.find("fourth"), std::string::npos) << "168 bytes wait";
    arrive(split.substr(500));
    EXPECT_NE(heard().find("fourth"), std::string::npos);

    // Id 40 on server 3. Both must match, so the same id on server 4 is still heard. TearDown
    // frees the entry.
    p->remote_ignore_list = new remote_ignore_type{40, 3, nullptr};
    arrive(chat(3, 40, "ignored one") + chat(4, 40, "other server"));
    h = heard();
    EXPECT_EQ(h.find("ignored one"), std::string::npos);
    EXPECT_NE(h.find("other server"), std::string::npos);

    // A text filling its whole field is read no further than the field.
    std::string full = record(WORLD_CHAT);
    // The 120 bytes from 8 to 127 hold no terminator, so only the field's length can stop the
    // reading before byte 128.
    full.replace(8, 120, std::string(120, 'z'));
    full.replace(128, 10, "overspill!");
    arrive(full);
    h = heard();
    EXPECT_NE(h.find(std::string(40, 'z')), std::string::npos);
    EXPECT_EQ(h.find("overspill"), std::string::npos);
}

TEST_F(world_link_test, OutgoingRecordsCarryNothingOfEarlierOnes)
{
    // 150 letters are more than the 120 bytes of the text field at 170, whose last byte, 289, must
    // stay zero.
    world_private_message(7, "Hearer", "Faraway", std::string(150, 'p').c_str());
    std::string first = sent();
    ASSERT_EQ(first.size(), (size_t)WORLD_RECORD_SIZE);
    EXPECT_EQ(first[170 + 119], '\0') << "a long text ends inside its field";
    world_send_message("hi");
    std::string second = sent();
    ASSERT_EQ(second.size(), (size_t)WORLD_RECORD_SIZE);
    EXPECT_EQ(second.substr(4, 2), "hi");
    // Leftover letters of the private message would show up here: all 326 bytes after the two of
    // the text have to be zero.
    EXPECT_EQ(second.substr(6), std::string(WORLD_RECORD_SIZE - 6, '\0'));
}

} // namespace
