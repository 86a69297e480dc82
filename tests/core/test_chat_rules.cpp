// Chat lines between two players in memory: which colons address a line,
// the starred swear words, the colour prefix, and the bulletin board.
#include "core/bulletin_board.h"
#include "core/chat.h"

#include "data/init.h"
#include "packet_fixture.h"

namespace {

struct chat_rules_test : packet_fixture {
    player_type *ann = nullptr, *bo = nullptr;
    void SetUp() override
    {
        // The base must run first: it installs the connection table and resets NumPlayers, which
        // add_player counts up. Ann thus gets index 1 and Bo index 2, the same numbers as their
        // slots.
        packet_fixture::SetUp();
        ann = add_player(1);
        bo = add_player(2);
        std::snprintf(ann->name, sizeof ann->name, "%s", "Ann");
        std::snprintf(bo->name, sizeof bo->name, "%s", "Bo");
        ann->chat_time = bo->chat_time = time(nullptr);
        std::memset(swear_words, 0, sizeof swear_words);
    }
    void TearDown() override
    {
        // The swear list is global and would otherwise star words in later tests. The base then
        // frees both player records, so ann and bo must not be used after it.
        std::memset(swear_words, 0, sizeof swear_words);
        packet_fixture::TearDown();
    }
    // The texts of the message packets queued for the slot.
    std::string heard(int slot)
    {
        sockbuf_type *q = &conns[slot].reliable_queue;
        std::string s((const char *)q->ptr, q->buf + q->len - q->ptr), out;
        sockbuf_clear(q);
        for (size_t at = 0; at < s.size();) {
            size_t end = s.find('\0', at);
            if (end == std::string::npos)
                break;
            // A packet is taken to run from its type byte to the next zero byte, so 46 'h' 'i' 0
            // adds "hi" and a newline. Other types are skipped by the same rule, which holds only
            // while they have no zero byte before their last.
            if ((uint8_t)s[at] == 46)
                out += s.substr(at + 1, end - at - 1) + "\n";
            at = end + 1;
        }
        return out;
    }
};

TEST_F(chat_rules_test, ColonsThatAddressAndColonsThatDoNot)
{
    // The literals are split after \xff where the next letter is D or B, because a hex escape
    // would swallow those as further digits; g needs no split. "Bo::x" goes to everyone with one
    // colon dropped, while "Bo::)" still addresses Bo and keeps the smiley.
    struct {
        const char *line;
        const char *bo_hears;
    } cases[] = {
        {"Bo: hi", "\xffg[Bo:Ann]  hi\n"},
        {"Bo:)", "\xffg[Bo:Ann] )\n"},
        {"B:)", "\xff" "D[Ann] \xff" "BB:)\n"},
        {":)", "\xff" "D[Ann] \xff" "B:)\n"},
        {"note:", "\xff" "D[Ann] \xff" "Bnote:\n"},
        {"Bo::x", "\xff" "D[Ann] \xff" "BBo:x\n"},
        {"Bo::)", "\xffg[Bo:Ann] :)\n"},
    };
    ann->mode = bo->mode = 0x04;
    for (auto c : cases) {
        chat_dispatch(1, c.line);
        EXPECT_EQ(heard(2), c.bo_hears) << c.line;
        // Empties Ann's queue so that her own copies do not pile up over the cases.
        heard(1);
    }
}

TEST_F(chat_rules_test, SwearWordsAreStarredAndTheColourPrefixTaken)
{
    std::snprintf(swear_words[0].word, sizeof swear_words[0].word, "%s", "drat");
    swear_words[0].level = 1;
    chat_dispatch(1, "oh drat it");
    EXPECT_EQ(heard(2), "\xffW[Ann] \xff" "Boh **** it\n");
    EXPECT_EQ(heard(1), "Please do not swear\n\xffW[Ann] \xff" "Boh **** it\n");
    // Inside a word it does not count.
    chat_dispatch(1, "xdrat");
    EXPECT_EQ(heard(2), "\xffW[Ann] \xff" "Bxdrat\n");
    // The brace and a colour letter are both removed and colour the name, leaving "red words". A
    // character that is no colour, as in the next line, leaves the text whole.
    chat_dispatch(1, "}rred words");
    EXPECT_EQ(heard(2), "\xffr[Ann] \xff" "Bred words\n");
    chat_dispatch(1, "}%odd");
    EXPECT_EQ(heard(2), "\xffW[Ann] \xff" "B}%odd\n");
}

TEST_F(chat_rules_test, TheSixteenthBoardLinePushesOutTheOldest)
{
    std::memset(bbs_lines, 0, sizeof bbs_lines);
    for (int i = 1; i <= 16; i++)
        bbs_add_line(("line " + std::to_string(i)).c_str());
    EXPECT_STREQ(bbs_lines[0], "line 2");
    EXPECT_STREQ(bbs_lines[14], "line 16");
    // The board keeps 15 lines, with the newest at index 14, and cuts this one from 90 characters
    // to 77.
    bbs_add_line(std::string(90, 'w').c_str());
    EXPECT_EQ(std::string(bbs_lines[14]), std::string(77, 'w'));
    std::memset(bbs_lines, 0, sizeof bbs_lines);
}

} // namespace
