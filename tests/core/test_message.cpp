// Messages break into lines of 73 columns, carry their colour one line on,
// and reach exactly the players they are meant for.
#include "core/message.h"
#include "packet_fixture.h"
#include "world/view.h"

#include <vector>

namespace {

using message = packet_fixture;

// The texts of the message packets in a queue.
std::vector<std::string> lines(const std::string &q)
{
    std::vector<std::string> out;
    size_t i = 0;
    // A message packet is the byte 46, the text and a closing zero byte. The loop stops at the
    // first byte that starts something else, and the check below it then fails because the queue
    // was not used up.
    while (i < q.size() && q[i] == 46) {
        size_t end = q.find('\0', i + 1);
        out.push_back(q.substr(i + 1, end - i - 1));
        i = end + 1;
    }
    EXPECT_EQ(i, q.size());
    return out;
}

struct wrap_case {
    const char *name;
    std::string text;
    std::vector<std::string> expected;
};

TEST_F(message, LinesBreakAtTheWidthAndKeepWordsWhole)
{
    // The fixture counts from 0 and msg_print from 1, so player 1 in the calls is the one whose
    // queue is read with queued(0).
    add_player(0);
    const std::string word100(100, 'w');
    // A colour code is the byte 0xff and a letter, and takes no columns: a red line still holds 73
    // letters.
    const std::string red = "\xffr";
    // A continued line starts with an indent that counts as a column, so 72 are left: 100 letters
    // at the start split into 73 + 27, but after "x " into 72 + 28. 150 red letters give 73 + 72 +
    // 5, with the colour repeated on the second line and gone on the third. After a star, the "
    // b" is two indents and the blank that stood before the b.
    const wrap_case cases[] = {
        {"exactly 73 columns", std::string(73, 'a'), {std::string(73, 'a')}},
        {"74th byte after a blank", std::string(72, 'a') + " b",
         {std::string(72, 'a') + " ", " b"}},
        {"a star gives two indents", "*" + std::string(72, 'a') + " b",
         {"*" + std::string(72, 'a'), "   b"}},
        {"a word moves to the next line", std::string(70, 'a') + " word",
         {std::string(70, 'a') + " ", " word"}},
        {"a long word after x is broken at the width", "x " + word100,
         {"x ", " " + std::string(72, 'w'), " " + std::string(28, 'w')}},
        {"a long word at the start is broken at the width", word100,
         {std::string(73, 'w'), " " + std::string(27, 'w')}},
        {"chat lines continue with tildes", red + "[Ann] " + std::string(80, 'c'),
         {red + "[Ann] ", "~" + red + std::string(72, 'c'), "~" + std::string(8, 'c')}},
        {"the colour goes one line on only", red + std::string(150, 'z'),
         {red + std::string(73, 'z'), " " + red + std::string(72, 'z'), " " + std::string(5, 'z')}},
        {"a colour code at the very end is dropped", "hi\xff", {"hi"}},
    };
    for (const wrap_case &k : cases) {
        SCOPED_TRACE(k.name);
        msg_print(1, k.text.c_str());
        // Reading a queue also empties it, so a case sees its own lines and none from the case
        // before.
        EXPECT_EQ(lines(queued(0)), k.expected);
    }
}

TEST_F(message, NothingIsSentWhenSuppressedOrEmpty)
{
    add_player(0);
    suppress_messages = 1;
    msg_print(1, "hidden");
    // Messages must be let through again here, or the empty and null texts below would be silent
    // for the wrong reason.
    suppress_messages = 0;
    msg_print(1, "");
    msg_print(1, nullptr);
    EXPECT_EQ(queued(0), "");
    msg_print_formatted(1, "%d gold", 12);
    EXPECT_EQ(lines(queued(0)), std::vector<std::string>({"12 gold"}));
}

TEST_F(message, ReceiversAreChosenByTheRoutine)
{
    player_type *a = add_player(0);
    player_type *b = add_player(1);
    player_type *c = add_player(2);
    const worldpos here = {5, 5, -1}, there = {5, 5, -2};
    a->wpos = here, b->wpos = here, c->wpos = there;
    a->py = 10, a->px = 20;
    // The flags are indexed row first, so [10][20] is the grid where a stands (py 10, px 20). All
    // three have it in view, which leaves the level and the sender himself as the reasons for
    // silence.
    b->cave_flag[10][20] = GRID_IN_VIEW;
    c->cave_flag[10][20] = GRID_IN_VIEW;   // on another level
    a->cave_flag[10][20] = GRID_IN_VIEW;   // his own grid: he is not told of himself

    msg_print_near(1, "waves.");
    EXPECT_EQ(queued(0), "");
    EXPECT_EQ(lines(queued(1)), std::vector<std::string>({"waves."}));
    EXPECT_EQ(queued(2), "");

    // A sender with admin_dm set is not announced, even to b, who heard him a moment ago.
    a->admin_dm = 1;
    msg_print_near(1, "hides.");
    EXPECT_EQ(queued(1), "");

    // The place is given by the caller and not taken from a player: b sees the same coordinates,
    // but on the level above, so c alone is told.
    msg_print_grid_viewers(10, 20, &there, "crack");
    EXPECT_EQ(queued(1), "");
    EXPECT_EQ(lines(queued(2)), std::vector<std::string>({"crack"}));

    msg_broadcast(3, "all");   // everybody but the third
    EXPECT_EQ(lines(queued(0)), std::vector<std::string>({"all"}));
    EXPECT_EQ(lines(queued(1)), std::vector<std::string>({"all"}));
    EXPECT_EQ(queued(2), "");

    // Either admin flag is enough: a still has admin_dm from above, and c gets admin_wiz.
    c->admin_wiz = 1;
    msg_admin("%s!", "admins");
    EXPECT_EQ(lines(queued(0)), std::vector<std::string>({"admins!"}));
    EXPECT_EQ(queued(1), "");
    EXPECT_EQ(lines(queued(2)), std::vector<std::string>({"admins!"}));

    // A character kept in the world without a connection hears nothing.
    b->conn = -1;
    msg_broadcast(0, "gone");
    EXPECT_EQ(queued(1), "");
    b->conn = 1;
    // Empties the queues of the two players who are still connected and were sent the last
    // broadcast.
    queued(0), queued(2);
}

}  // namespace
