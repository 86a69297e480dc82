// The end of a mind link: however it ends, both sides clear the same fields
// and rebuild the same displays.
#include "core/mind_link.h"
#include "core/server_packets.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/view.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The bits that the end of a link must set on a player. They are compared through these masks, so
// further bits may be set too.
constexpr uint32_t LINK_WINDOW = PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
constexpr uint32_t LINK_UPDATE = PU_RECALC_BONUS | PU_RECALC_HP | PU_RECALC_MANA | PU_RECALC_VIEW;
constexpr uint32_t LINK_REDRAW = PR_EXTRA | PR_BASIC | PR_MAP;

struct mind_link_test : ::testing::Test {
    player_type *p = nullptr, *q = nullptr;   // Seer (index 1) and Body (index 2), linked

    void SetUp() override
    {
        p = add("Seer", 100);
        q = add("Body", 200);
        link(p, q);
    }
    player_type *add(const char *name, int32_t id)
    {
        player_type *p = alloc_player_record();
        std::strncpy(p->name, name, sizeof p->name - 1);
        p->id = id;
        // Neither character has a connection, so the link is tested on the records alone.
        p->conn = -1;
        set_player_slot(++NumPlayers, p);
        return p;
    }
    void link(player_type *p, player_type *q)
    {
        p->esp_link_type = 1;
        // A link holds the partner's id and not his slot: Seer stores 200 and Body 100, while the
        // functions under test take the slots 1 and 2.
        p->esp_link = q->id;
        p->esp_link_flags = LINKF_VIEW;
        q->esp_link_type = 1;
        q->esp_link = p->id;
        q->esp_link_flags = LINKF_MISC;
    }
    void TearDown() override
    {
        for (int i = 1; i <= NumPlayers; i++) {
            free_player_record(Players_real[i]);
            set_player_slot(i, nullptr);
        }
        NumPlayers = 0;
    }
};

void expect_ended_with_redraw(const player_type *p)
{
    EXPECT_EQ(p->esp_link, 0);
    EXPECT_EQ(p->esp_link_type, 0);
    EXPECT_EQ(p->esp_link_flags, 0);
    EXPECT_EQ(p->window & LINK_WINDOW, LINK_WINDOW);
    EXPECT_EQ(p->update & LINK_UPDATE, LINK_UPDATE);
    EXPECT_EQ(p->redraw & LINK_REDRAW, LINK_REDRAW);
}

TEST_F(mind_link_test, BreakingTheLinkEndsBothSidesAlike)
{
    break_mind_link_with(1, 2);
    expect_ended_with_redraw(p);
    expect_ended_with_redraw(q);
}

TEST_F(mind_link_test, ALinkWhosePartnerIsGoneEndsWithTheSameRedraw)
{
    // A partner index of 0 stands for one who cannot be found. Body's record still names Seer by
    // his id, 100, and has to stay that way.
    break_mind_link_with(1, 0);
    expect_ended_with_redraw(p);
    EXPECT_EQ(q->esp_link, 100) << "nobody else's link is touched";

    // The first half cleared Seer's link and set his display bits. Both are put back, or the check
    // for zero would see the old bits and not what this call does.
    link(p, q);
    p->window = p->update = p->redraw = 0;
    break_mind_link(1, false);
    EXPECT_EQ(p->esp_link, 0);
    EXPECT_EQ(p->window | p->update | p->redraw, 0u) << "without redraw nothing is rebuilt";
}

}  // namespace
