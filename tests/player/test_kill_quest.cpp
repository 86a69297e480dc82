// Kill quests: asking, handing out, counting kills, winning, abandoning and
// expiring.
#include "kill_fixture.h"

#include "core/tick.h"
#include "player/monster_damage.h"

#include <climits>

namespace {

// These index r_info and are filled in by SetUp. ORC and JACKAL share level 20, so the FRIENDS
// flag is what sets their counts apart, while RAT is shallow enough for an asker of level 3.
constexpr int ORC = 20;       // level 20, FRIENDS
constexpr int JACKAL = 21;    // level 20
constexpr int RAT = 22;       // level 3

class KillQuest : public KillWorld {
protected:
    void SetUp() override
    {
        KillWorld::SetUp();
        // No rarity is set here. A test that draws a race sets the rarities itself and then calls
        // build_table(); one that names the race to assign_kill_quest() needs neither.
        race(ORC, "cave orc", 20).flags1 |= RF1_FRIENDS;
        race(JACKAL, "jackal", 20);
        race(RAT, "giant rat", 3);
    }

    // Asks for a quest for the character at Ind at his own level, as the
    // quest building does, and hands it out.
    bool ask(int Ind)
    {
        // The level goes in as the asker's own and comes back as the one the draw ended on; r and
        // n come back as the race and the number to kill.
        int level = Players_real[Ind]->lev, r = 0, n = 0;
        if (!request_kill_quest(Ind, Ind, 0x13, &level, &r, &n))
            return false;
        return assign_kill_quest(Ind, Ind, r, n, 0x13);
    }

    // Lets a test claim that a line was logged exactly once, which a plain find cannot. The search
    // restarts one character after a match, so overlapping matches count too.
    int count_in_log(const std::string &text)
    {
        std::string log = log_text();
        int n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            n++;
        return n;
    }
};

// With the asker at level 3, level 8 joins and level 9 does not, nor does level 2, which is under
// the minimum. Members of the asker's own party and characters already on a quest are passed over.
TEST_F(KillQuest, LevelThreeIsNeededAndNearLevelsJoinButPartyMatesDoNot)
{
    // RAT is the one race given a rarity, so the draw has to end on it.
    r_info[RAT].rarity = 1;
    build_table();
    player_type *asker = fighter("Ann", 2);
    EXPECT_FALSE(ask(1));
    EXPECT_TRUE(heard(1, "\xffoYou need to be level 3 or higher to receive a quest!"));

    asker->lev = 3;
    player_type *low = fighter("Low", 2);
    player_type *top = fighter("Top", 8);
    player_type *far = fighter("Far", 9);
    player_type *mate = fighter("Mate", 3);
    player_type *busy = fighter("Busy", 3);
    player_type *other = fighter("Other", 4);
    std::strcpy(party_table[1].name, "Band");
    party_table[1].members = 2;
    asker->party = mate->party = 1;
    other->party = 2;
    // Slot 19 backs Busy's id with a running quest. Slot 0 stays free, and the new quest is looked
    // for there.
    kill_quest_table[19] = {1, 999, JACKAL, 0x13, 0, 0};
    busy->quest_id = 999;
    forget_all();
    ASSERT_TRUE(ask(1));
    const kill_quest_type &q = kill_quest_table[0];
    EXPECT_EQ(q.quest_id, 1);
    EXPECT_EQ(q.race, RAT);
    // active counts the characters holding the quest: asker, top and other.
    EXPECT_EQ(q.active, 3);
    EXPECT_EQ(q.giver, asker->id);
    EXPECT_EQ(q.start_turn, turn);
    EXPECT_EQ(next_kill_quest_id, 2);
    for (player_type *p : {asker, top, other})
        EXPECT_EQ(p->quest_id, 1) << p->name;
    for (player_type *p : {low, far, mate})
        EXPECT_EQ(p->quest_id, 0) << p->name;
    EXPECT_EQ(busy->quest_id, 999);
    // The quest id is kept both on the character and in the player id table, and the two must
    // agree.
    EXPECT_EQ(entry(top)->quest, 1);
    std::string said = told(2 + 1);   // Top
    EXPECT_NE(said.find("\xffoYou have been given a quest\xffy!"), std::string::npos);
    EXPECT_NE(said.find("\xffoFind and kill \xffy"), std::string::npos);
    EXPECT_NE(said.find("\xffggiant rat \xffobefore any other player\xffy!"), std::string::npos);
    EXPECT_NE(log_text().find("Added quest id 1 (players 3)\n"), std::string::npos);

    // Asking again while the quest runs is refused with a reminder.
    forget_all();
    EXPECT_FALSE(ask(1));
    EXPECT_TRUE(heard(1, "\xffoYour quest to kill \xffy"));

    // The party mate asking next gets a quest of his own with a new id.
    ASSERT_TRUE(ask(5));
    // He was left out of the first quest as a party mate, so he held none and his own request is
    // taken.
    EXPECT_EQ(mate->quest_id, 2);
}

TEST_F(KillQuest, CountsByQuestLevelAndFriends)
{
    fighter("Ann", 17);   // quest level 17 + 289 / 83 = 20
    r_info[RAT].rarity = 0;
    for (int r_idx : {ORC, JACKAL}) {
        SCOPED_TRACE(r_idx);
        // Clearing the rarities and setting a single one leaves one race to draw. The table is
        // rebuilt afterwards, since the draw works from it.
        for (int i = 1; i < MAX_R_IDX; i++)
            r_info[i].rarity = 0;
        r_info[r_idx].rarity = 1;
        build_table();
        for (int i = 0; i < 30; i++) {
            // The request writes to level, so it is set anew on each pass; otherwise a pass would
            // start from the quest level of the one before. Thirty passes are made because the
            // number to kill is random.
            int level = 17, r = 0, n = 0;
            ASSERT_TRUE(request_kill_quest(1, 1, 0x13, &level, &r, &n));
            EXPECT_EQ(r, r_idx);
            EXPECT_LE(level, 20);
            if (r_idx == ORC) {
                // The roll is doubled for a race that comes in groups: 3 gives 6 and 7 gives 14,
                // never an odd number.
                EXPECT_EQ(n % 2, 0);   // twice 3..7
                EXPECT_GE(n, 6);
                EXPECT_LE(n, 14);
            } else {
                // The roll is halved with rounding up for a race that comes alone: 3 and 4 give 2,
                // 7 gives 4.
                EXPECT_GE(n, 2);       // (3..7 + 1) / 2
                EXPECT_LE(n, 4);
            }
        }
    }
    // Deep askers get levels 80 to 99, and the draw sinks until it finds one.
    int level = 60, r = 0, n = 0;
    // JACKAL alone still has a rarity from the last pass of the loop, so the level has to come
    // down until a level 20 race can be drawn.
    ASSERT_TRUE(request_kill_quest(1, 1, 0x13, &level, &r, &n));
    EXPECT_EQ(r, JACKAL);
    EXPECT_LE(level, 25);
    EXPECT_EQ(race_hook, race_lives_in_dungeon);   // the hooks are put back
}

TEST_F(KillQuest, NoQualifyingRaceGivesFalseAtOnce)
{
    for (int r_idx : {ORC, JACKAL})
        r_info[r_idx].rarity = 1;
    // Being unique bars the one race and multiplying bars the other, although both have a rarity.
    // Lowering the level could never find a candidate here, so the request has to give up and log
    // it.
    r_info[ORC].flags1 |= RF1_UNIQUE;
    r_info[JACKAL].flags7 |= RF7_MULTIPLY;
    build_table();
    fighter("Ann", 10);
    int level = 10, r = 0, n = 0;
    EXPECT_FALSE(request_kill_quest(1, 1, 0x13, &level, &r, &n));
    EXPECT_NE(log_text().find("No race qualifies for a kill quest.\n"), std::string::npos);
}

TEST_F(KillQuest, TableFullAndIdsWrapPastZeroAndHeldIds)
{
    fighter("Ann", 10);
    // Every slot is taken, and by ids away from the next one, so the refusal comes from the lack
    // of a slot and not from a clash of ids.
    for (int i = 0; i < KILL_QUEST_SLOTS; i++)
        kill_quest_table[i] = {1, (uint16_t)(100 + i), JACKAL, 0x13, 0, 0};
    EXPECT_FALSE(assign_kill_quest(1, 1, JACKAL, 3, 0x13));
    EXPECT_EQ(Players_real[1]->quest_id, 0);

    std::memset(kill_quest_table, 0, sizeof kill_quest_table);
    kill_quest_table[5] = {1, 1, JACKAL, 0x13, 0, 0};   // id 1 still held
    // 65535 is the largest uint16_t. The step after it would give 0, which stands for no quest, so
    // the counter goes on to 1. Id 1 is still held in slot 5, so the following quest takes 2 and
    // leaves the counter at 3.
    next_kill_quest_id = 65535;
    ASSERT_TRUE(assign_kill_quest(1, 1, JACKAL, 3, 0x13));
    EXPECT_EQ(Players_real[1]->quest_id, 65535);
    EXPECT_EQ(next_kill_quest_id, 1);
    Players_real[1]->quest_id = 0;
    ASSERT_TRUE(assign_kill_quest(1, 1, JACKAL, 3, 0x13));
    EXPECT_EQ(Players_real[1]->quest_id, 2);
    EXPECT_EQ(next_kill_quest_id, 3);

    // Nobody fit: the slot is freed and the id is not used up.
    Players_real[1]->lev = 2;
    // He is the only character, and level 2 is under the minimum of 3, so nobody is left to hold
    // the quest.
    Players_real[1]->quest_id = 0;
    EXPECT_FALSE(assign_kill_quest(1, 1, JACKAL, 3, 0x13));
    EXPECT_EQ(next_kill_quest_id, 3);
    EXPECT_EQ(find_kill_quest(3), nullptr);
}

TEST_F(KillQuest, ExpiresAfterADayAlsoAcrossATurnWrap)
{
    // Age is judged in tens of turns: 230409 / 10 is 23040, still a day, while 230410 / 10 is
    // 23041 and past it. The wrapped rows start 101 turns before INT32_MIN, so their ages are
    // 230501 and 201 although the current turn is the smaller number.
    struct {
        const char *what;
        int32_t start, now;
        bool expired;
    } rows[] = {
        {"a day to the tens", 1000, 1000 + 230409, false},
        {"a day and ten turns", 1000, 1000 + 230410, true},
        {"across the wrap", INT32_MAX - 100, INT32_MIN + 230400, true},
        {"fresh across the wrap", INT32_MAX - 100, INT32_MIN + 100, false},
    };
    for (const auto &c : rows) {
        SCOPED_TRACE(c.what);
        start_afresh();
        std::memset(kill_quest_table, 0, sizeof kill_quest_table);
        player_type *p = fighter("Ann", 10);
        // The quest is written straight into the table because its start turn has to be chosen by
        // the row.
        kill_quest_table[3] = {1, 7, JACKAL, 0x13, p->id, c.start};
        p->quest_id = 7;
        p->quest_num = 4;
        turn = c.now;
        forget_all();
        expire_kill_quests();
        EXPECT_EQ(find_kill_quest(7) == nullptr, c.expired);
        EXPECT_EQ(p->quest_id, c.expired ? 0 : 7);
        EXPECT_EQ(heard(1, "\xffoYou have failed your quest"), c.expired);
    }
    // turn is a global and would otherwise keep the value of the last row, close to INT32_MIN.
    turn = 1000;
}

TEST_F(KillQuest, KillsCountDownAndTheWinnerEndsItForEverybody)
{
    player_type *ann = fighter("Ann", 10);
    player_type *bob = fighter("Bob", 10);
    // Bob has Ann's level and joins her quest, so her win later has a second holder to clear and
    // to tell.
    ASSERT_TRUE(assign_kill_quest(1, 1, JACKAL, 2, 0x13));
    ASSERT_EQ(bob->quest_id, 1);
    move_to(1, floor_at(5));
    bool fear = false;
    ASSERT_TRUE(hurt_monster_by_player(1, monster_by(1, JACKAL, 1, 1), 5, &fear, nullptr));
    EXPECT_EQ(ann->quest_num, 1);
    EXPECT_TRUE(heard(1, "1 more to go!"));
    // Another race and a clone do not count.
    ASSERT_TRUE(hurt_monster_by_player(1, monster_by(1, ORC, 1, 1), 5, &fear, nullptr));
    int clone = monster_by(1, JACKAL, 1, 1);
    // The race is the right one, so the clone value alone keeps this kill from counting.
    monster_list[clone].clone = 50;
    ASSERT_TRUE(hurt_monster_by_player(1, clone, 5, &fear, nullptr));
    EXPECT_EQ(ann->quest_num, 1);

    // Drops the countdown messages, so what is read next comes from the winning kill.
    forget_all();
    ASSERT_TRUE(hurt_monster_by_player(1, monster_by(1, JACKAL, 1, 1), 5, &fear, nullptr));
    std::string to_ann = told(1), to_bob = told(2);
    EXPECT_NE(to_ann.find("\xffyYou have won the jackal quest!"), std::string::npos);
    EXPECT_EQ(to_ann.find("has won the"), std::string::npos);
    EXPECT_NE(to_bob.find("\xffy" "Ann has won the jackal quest!"), std::string::npos);
    EXPECT_EQ(to_bob.find("You have won"), std::string::npos);
    EXPECT_EQ(ann->quest_id, 0);
    EXPECT_EQ(bob->quest_id, 0);
    EXPECT_EQ(bob->quest_num, 0);
    EXPECT_EQ(find_kill_quest(1), nullptr);
    EXPECT_NE(log_text().find("r_info quest: Ann won the jackal quest\n"), std::string::npos);
    EXPECT_NE(log_text().find("quest 1 removed\n"), std::string::npos);
}

TEST_F(KillQuest, GuildQuestMakesTheWinnerAMember)
{
    player_type *master = fighter("Mia", 10);
    player_type *ann = fighter("Ann", 10);
    std::strcpy(guild_table[4].name, "Wardens");
    guild_table[4].members = 1;
    guild_table[4].master = master->id;
    master->guild = 4;
    // Keeps the id table in step with master->guild, which was set by hand.
    refresh_player_id_entry(master->id, PLAYER_ID_GUILD, 4);
    forget_all();
    ASSERT_TRUE(assign_kill_quest(1, 2, JACKAL, 1, 0x23));
    EXPECT_EQ(master->quest_id, 0);   // only the recipient
    EXPECT_TRUE(heard(2, "\xffoYou have been given a guild quest\xffy!"));
    EXPECT_TRUE(heard(1, "Ann has been given a quest!"));
    // Completing the quest without a kill tests the joining apart from the counting.
    complete_kill_quest(2);
    EXPECT_EQ(ann->guild, 4);
    EXPECT_EQ(guild_table[4].members, 2);
    EXPECT_EQ(entry(ann)->guild, 4);
    EXPECT_TRUE(heard(2, "You've been added to 'Wardens'."));

    // A guild whose slot is no longer in use gives no membership.
    player_type *cal = fighter("Cal", 10);
    ASSERT_TRUE(assign_kill_quest(1, 3, JACKAL, 1, 0x23));
    // The guild is emptied after the quest was handed out, so its slot has to be looked at again
    // on completion. The quest itself still ends for the winner.
    guild_table[4].members = 0;
    complete_kill_quest(3);
    EXPECT_EQ(cal->guild, 0);
    EXPECT_EQ(cal->quest_id, 0);
}

TEST_F(KillQuest, TheLastPlayerGoneFailsTheQuestOnce)
{
    fighter("Ann", 10);
    fighter("Bob", 10);
    ASSERT_TRUE(assign_kill_quest(1, 1, JACKAL, 3, 0x13));
    ASSERT_EQ(kill_quest_table[0].active, 2);
    // The argument is a quest id, not a character index: two calls with 1 stand for both holders
    // leaving, taking active from 2 to 1 and then to 0, where the quest is deleted.
    abandon_kill_quest(1);
    EXPECT_EQ(kill_quest_table[0].active, 1);
    EXPECT_EQ(count_in_log("delete call\n"), 0);
    abandon_kill_quest(1);
    abandon_kill_quest(1);
    // Id 0 stands for no quest. The call is logged but deletes nothing, just as the third call
    // with id 1 finds nothing left to delete.
    abandon_kill_quest(0);
    EXPECT_EQ(count_in_log("delete call\n"), 1);
    EXPECT_EQ(find_kill_quest(1), nullptr);
    EXPECT_EQ(count_in_log("Player death. Quest id: 0\n"), 1);
}

}  // namespace
