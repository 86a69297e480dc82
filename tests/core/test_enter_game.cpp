// Connection ids and the arrival title of a character entering the game.
#include "core/enter_game.h"
#include "packet_fixture.h"

namespace {

using enter_game_ids = packet_fixture;

TEST_F(enter_game_ids, IdsAreReusedOnceAllHaveBeenHandedOut)
{
    int32_t saved = next_conn_id;
    next_conn_id = 5;
    EXPECT_EQ(take_conn_id(), 5);
    EXPECT_EQ(next_conn_id, 6);

    // After 65,536 joins the ids of live connections are passed over. The
    // search goes on from where the last one ended (0 in a fresh process),
    // the next free id after it.
    next_conn_id = MAX_CONN_IDS;
    add_player(0);
    add_player(1);
    conns[0].conn_id = 0;
    conns[1].conn_id = 1;
    auto next_free = [](int32_t id) {
        do
            id = (id + 1) % MAX_CONN_IDS;
        while (id == 0 || id == 1);
        return id;
    };
    int32_t first = take_conn_id();
    EXPECT_NE(first, 0);
    EXPECT_NE(first, 1);
    EXPECT_GE(first, 0);
    EXPECT_EQ(take_conn_id(), next_free(first));
    next_conn_id = saved;
}

TEST_F(enter_game_ids, TitlesFollowRankAndSex)
{
    player_type *p = add_player(0);
    struct {
        uint16_t winner;
        uint8_t mode, male;
        int8_t dm, wiz;
        const char *title;
    } cases[] = {
        {0, 0, 1, 0, 0, ""},
        {1, 0, 1, 0, 0, "King "},
        {1, 0, 0, 0, 0, "Queen "},
        {1, 2, 1, 0, 0, "Emperor "},
        {1, 4, 0, 0, 0, "Empress "},
        {1, 0, 0, 1, 0, "Dungeon Mistress "},
        {0, 0, 1, 1, 0, "Dungeon Master "},
        {0, 0, 0, 1, 1, "Dungeon Wizard "},
    };
    for (const auto &k : cases) {
        p->total_winner = k.winner, p->mode = k.mode, p->male = k.male;
        p->admin_dm = k.dm, p->admin_wiz = k.wiz;
        EXPECT_STREQ(arrival_title(p), k.title);
    }
}

}  // namespace
