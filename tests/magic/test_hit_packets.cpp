// What the players are sent when a hit lands: the struck player's hit
// points, the health bar of those who follow him, and at a blood-bond end the
// broadcast and the loser's new place on the onlookers' maps.
#include "project_fixture.h"

#include "core/packets_out.h"
#include "core/protocol.h"
#include "magic/effects.h"
#include "player/pending.h"

namespace {

class hit_packets : public ProjectTest {
protected:
    void SetUp() override
    {
        ProjectTest::SetUp();
        open_level();
        record_map_packets = true;
        recorded_map_packet_count = 0;
        // Players are drawn with the look of race 0; the race table is
        // the loader's, so these tests give it one of their own.
        static monster_race_type races[MAX_R_IDX];
        if (!r_info)
            r_info = races;
        r_info[0].d_attr = 1;
        r_info[0].d_char = '@';
    }
    void TearDown() override
    {
        record_map_packets = false;
        ProjectTest::TearDown();
    }
    player_type *fighter(const char *name, int y, int x)
    {
        player_type *p = onlooker(name, y, x);
        p->id = 100 + NumPlayers;
        p->store_num = -1;
        p->mhp = p->chp = 50;
        for (int i = 1; i < MAX_PLAYERS; i++)
            p->play_vis[i] = 1;
        p->f_attr[FEAT_FLOOR] = 1;
        p->f_char[FEAT_FLOOR] = '.';
        return p;
    }
    // What the player's pending redraws send.
    std::string redraws_of(int Ind)
    {
        packet_capture cap;
        packet_capture_player = Ind;
        send_player_redraws(Ind);
        return cap.bytes();
    }
    template <uint8_t TYPE, typename... Args> std::string packet(Args... args)
    {
        sockbuf_type sb{};
        sockbuf_init(&sb, -1, 256, SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
        encode_server_packet<TYPE>(&sb, args...);
        std::string out((const char *)sb.buf, (size_t)sb.len);
        sockbuf_cleanup(&sb);
        return out;
    }
    // The glyph of the last map packet the player was sent for the grid, 0
    // when none was sent.
    char map_packet_for(int Ind, int y, int x)
    {
        char glyph = 0;
        const player_type *p = Players_real[Ind];
        for (int i = 0; i < recorded_map_packet_count && i < RECORDED_MAP_PACKETS_MAX; i++) {
            const sent_map_packet_type &m = recorded_map_packets[i];
            if (m.Ind == Ind && m.type == PKT_MAP_GRID && m.x == x - p->panel_col_prt &&
                m.y == y - p->panel_row_prt)
                glyph = m.c;
        }
        return glyph;
    }
};

TEST_F(hit_packets, AHitSendsTheHitPointsAndTheFollowersHealthBar)
{
    player_type *ann = fighter("Ann", 20, 20);
    player_type *bob = fighter("Bob", 22, 22);
    bob->health_who = -1;
    ann->redraw = bob->redraw = 0;
    take_hit(1, 7, "a kobold", 0);
    std::string to_ann = redraws_of(1);
    EXPECT_NE(to_ann.find(packet<PKT_HP>((int16_t)50, (int16_t)43)), std::string::npos);
    // 43 of 50 is 86 in 100: nine tenths of the bar, in the colour of a
    // light wound.
    std::string to_bob = redraws_of(2);
    EXPECT_NE(to_bob.find(packet<PKT_MONSTER_HEALTH>(9, 11)), std::string::npos);
    EXPECT_EQ(to_bob.find(packet<PKT_HP>((int16_t)50, (int16_t)43)), std::string::npos);
    EXPECT_EQ(ann->chp, 43);
}

TEST_F(hit_packets, ABloodBondEndIsBroadcastAndTheLoserMovesOnTheMaps)
{
    // Wherever the loser lands, it is inside the onlooker's screen of 24
    // rows and 90 columns.
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++) {
            cave[y][x].info |= CELL_GLOW;
            if (y >= 22)
                set_grid_feature(cave, y, x, FEAT_GRANITE);
        }
    player_type *ann = fighter("Ann", 10, 45);
    player_type *bob = fighter("Bob", 10, 47);
    fighter("Cid", 20, 20);
    ann->blood_bond = bob->id;
    bob->blood_bond = ann->id;
    ann->chp = 3;
    packet_capture cap;
    take_hit(1, 9, "Bob", 2);
    int told = 0;
    const std::string text = "Bob won the blood bond against Ann.";
    for (size_t at = cap.bytes().find(text); at != std::string::npos;
         at = cap.bytes().find(text, at + 1))
        told++;
    EXPECT_EQ(told, 3);   // every player
    EXPECT_EQ(ann->death, 0);
    EXPECT_EQ(ann->chp, 50);
    EXPECT_EQ(bob->chp, 50);
    // The loser was sent away; his old grid and his new one were drawn
    // again for the onlooker.
    EXPECT_FALSE(ann->py == 10 && ann->px == 45);
    EXPECT_EQ(cave[ann->py][ann->px].occupant, -1);
    EXPECT_EQ(cave[10][45].occupant, 0);
    EXPECT_EQ(map_packet_for(3, 10, 45), '.');
    EXPECT_EQ(map_packet_for(3, ann->py, ann->px), '@');
}

} // namespace
