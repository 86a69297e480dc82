// The word of recall and its inscriptions, telekinesis, the blood bond, the
// scroll of life and the clearing of a level.
#include "core/intern.h"
#include "core/protocol.h"
#include "death_fixture.h"
#include "object/pack.h"
#include "player/recall.h"
#include "world/level_util.h"

#include <functional>
#include <gtest/gtest.h>
#include <vector>

// Inscriptions sit in objects as 16-bit numbers handed out by intern_string, so the string table
// is reset on both sides of each test to keep numbers from one test out of the next. The base
// world is built before the first reset and torn down after the last one.
class Recall : public DeathWorld {
protected:
    void SetUp() override
    {
        DeathWorld::SetUp();
        reset_interned_strings();
    }
    void TearDown() override
    {
        reset_interned_strings();
        DeathWorld::TearDown();
    }
    // Builds a loose scroll that lies in no pack and returns it by value, so a test can hold
    // several at once. A null text leaves note at 0, which means no inscription.
    object_type inscribed(const char *text)
    {
        object_type o{};
        prepare_object(&o, find_kind_index(TV_SCROLL, SV_SCROLL_HOMEWARD_CALL));
        o.note = text ? (uint16_t)intern_string(text) : 0;
        return o;
    }
    // Puts an inscribed object into the pack slot.
    object_type &give_inscribed(player_type *p, int slot, const char *text)
    {
        object_type &o = give(p, slot, TV_SCROLL, SV_SCROLL_HOMEWARD_CALL);
        o.note = (uint16_t)intern_string(text);
        return o;
    }
    // Changes the inscription of the chosen telekinesis object (slot 0).
    void relabel(player_type *p, const char *text)
    {
        // The slot's note and the note kept on the player are written together, so the two still
        // agree when telekinesis_aux looks for the target's name.
        p->inventory[0].note = p->telekinesis_note = (uint16_t)intern_string(text);
    }
};

TEST_F(Recall, InscriptionsChooseTheDestination)
{
    player_type *p = add_character("Walker");
    // The maximum depth and the home town have distinct values, so a result of 7, or of sector
    // 3,4, shows which of them the destination was taken from.
    p->max_dlv = 7;
    p->home_town_x = 3;
    p->home_town_y = 4;
    // Each row gives the inscription, the starting place, whether depths are in feet, and the
    // place wanted. A positive third coordinate is a tower level and a negative one a dungeon
    // level. Under feet, 500 / 50 = 10, hence -10 at sector 10,10. The two sector numbers are
    // judged separately: with a huge x and a y of 7 the x stays 32 while the y becomes 7. A huge
    // depth stops at INT16_MAX before it takes its sign, so the result is -INT16_MAX and not
    // INT16_MIN.
    struct {
        const char *note;
        worldpos from;
        bool feet;
        worldpos want;
    } cases[] = {
        {nullptr, {32, 32, 0}, false, {32, 32, 7}},          // no dungeon here: the tower way
        {nullptr, {10, 10, 0}, false, {10, 10, -7}},         // the dungeon below
        {"@RW10,20", {32, 32, 0}, false, {10, 20, 0}},
        {"@RX5", {32, 32, 0}, false, {5, 32, 0}},
        {"@RY9", {32, 32, 0}, false, {32, 9, 0}},
        {"@RT", {32, 32, 0}, false, {3, 4, 0}},
        {"@R500", {10, 10, 0}, true, {10, 10, -10}},         // feet: 500 ft is level 10
        {"@R12", {10, 10, 0}, false, {10, 10, -12}},
        {"@RZ12", {10, 10, 0}, false, {10, 10, -12}},
        {"@R12,", {10, 10, 0}, false, {10, 10, 0}},          // a comma: the surface
        {"@RW-5", {32, 32, 0}, false, {32, 32, 0}},          // negatives are no sectors
        {"@RW64,-1", {32, 32, 0}, false, {32, 32, 0}},       // nor numbers past the edge
        {"@RW99999999999999999999999,7", {32, 32, 0}, false, {32, 7, 0}},
        {"@R99999999999999999999", {10, 10, 0}, false, {10, 10, -INT16_MAX}},
        {"@RW1,2 @RT", {32, 32, 0}, false, {3, 4, 0}},       // later commands win
    };
    // The loop overwrites the position without moving the character, so the real one is kept here
    // and put back before the fixture is torn down.
    worldpos home = p->wpos;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.note ? c.note : "(none)");
        p->wpos = c.from;
        p->depth_in_feet = c.feet;
        object_type o = inscribed(c.note);
        set_recall_depth(1, &o);
        EXPECT_EQ(p->recall_pos, c.want);
    }
    p->wpos = home;
}

// set_recall works as a switch. The first call starts the countdown and fixes the destination, and
// a call while the countdown runs stops it. Both return true because both change between off and
// on.
TEST_F(Recall, ASecondUseCancels)
{
    player_type *p = add_character("Walker");
    object_type o = inscribed("@RW10,20");
    forget_all();
    EXPECT_TRUE(set_recall(1, 25, &o));
    EXPECT_EQ(p->word_recall, 25);
    EXPECT_EQ(p->recall_pos, (worldpos{10, 20, 0}));
    EXPECT_TRUE(heard(1, "\xffoThe air about you becomes charged..."));
    // Setting it again while it runs is no transition.
    EXPECT_FALSE(set_recall_timer(1, 30));
    // The new count is stored although the call returned false, since the return value speaks of
    // the switch between off and on and not of the number.
    EXPECT_EQ(p->word_recall, 30);
    object_type other = inscribed("@RW1,1");
    EXPECT_TRUE(set_recall(1, 25, &other));
    EXPECT_EQ(p->word_recall, 0);
    // The cancelling scroll names sector 1,1, yet the destination of the first one stands: an
    // inscription is not applied when the use cancels.
    EXPECT_EQ(p->recall_pos, (worldpos{10, 20, 0}));
    EXPECT_TRUE(heard(1, "\xffoA tension leaves the air around you..."));
}

// Each case starts from a request that would succeed and then spoils one condition between the
// request and the answer. This shows that telekinesis_aux does its own checks when the answer
// comes and does not rely on what held when the scroll was read.
TEST_F(Recall, TelekinesisRefusals)
{
    player_type *ann = add_character("Ann");
    player_type *bob = add_character("Bob");
    bob->esp_link_flags |= LINKF_TELEKINESIS;
    // The setups capture by reference and change the live players and the global cfg. A null
    // message means that the case expects no particular text.
    struct {
        const char *what;
        std::function<void()> setup;
        const char *told;
    } cases[] = {
        {"nothing pending", [&] { ann->current_telekinesis = 0; }, nullptr},
        {"a floor object", [&] {}, "You must carry the object to teleport it."},
        {"no inscription", [&] { ann->inventory[0].note = 0; ann->telekinesis_note = 0; },
         "\xffrNo target player specified."},
        {"nobody of that name", [&] { relabel(ann, "@PZed"); },
         "\xffrCouldn't find the target."},
        {"himself", [&] { relabel(ann, "@PAnn"); }, "\xffrYou cannot do that on yourself."},
        {"the naming object moved", [&] { ann->telekinesis_kind = 1; }, "\xffrNo target player specified."},
        {"a ghost", [&] { bob->ghost = 1; }, "You cannot send items to ghosts!"},
        {"everlasting to mortal", [&] {
             cfg.charmode_trading_restrictions = 1;
             ann->mode = MODE_EVERLASTING;
         }, "You can only contact everlasting beings!"},
        {"mortal to everlasting", [&] {
             cfg.charmode_trading_restrictions = 2;
             bob->mode = MODE_EVERLASTING;
         }, "You can only contact non-everlasting beings!"},
        {"an artifact", [&] {
             // A non-zero name1 is what makes the three potions an artifact here, so the refusal
             // comes from the cfg rule and not from the kind of object.
             cfg.anti_arts_send = 1;
             ann->inventory[1].name1 = 3;
         }, "The artifact resists telekinesis!"},
        {"not concentrating", [&] { bob->esp_link_flags = 0; },
         "That player isn't concentrating on telekinesis at the moment."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // A setup may have changed notes or name1, so the pack is rebuilt for each case.
        // wipe_object sees a single object and cannot know of the pack, hence the count is zeroed
        // by hand afterwards.
        for (int i = 0; i < INVEN_PACK; i++)
            wipe_object(&ann->inventory[i]);
        ann->inven_cnt = 0;
        bob->ghost = 0;
        ann->mode = bob->mode = 0;
        bob->esp_link_flags = LINKF_TELEKINESIS;
        cfg.charmode_trading_restrictions = 0;
        cfg.anti_arts_send = 0;
        give_inscribed(ann, 0, "@PBob");
        give(ann, 1, TV_POTION, SV_POTION_SMALL_BEER, 3);
        // The second argument is the slot of the scroll that names the target. The request must be
        // made before the setup runs, because several setups spoil the very fields it has just
        // filled.
        ASSERT_TRUE(request_telekinesis_item(1, 0));
        c.setup();
        forget_all();
        // Slot 1 holds the potions to be sent. A negative item number means an object on the
        // floor, which the answer must refuse.
        telekinesis_aux(1, std::string(c.what) == "a floor object" ? -5 : 1);
        std::string said = told(1);
        if (c.told) {
            EXPECT_NE(said.find(c.told), std::string::npos) << said;
        }
        // Whatever the reason for the refusal, the stack stays whole with the sender, nothing
        // reaches the target and the pending request is used up. A second answer therefore needs a
        // new request.
        EXPECT_EQ(ann->inventory[1].number, 3);
        EXPECT_EQ(bob->inven_cnt, 0);
        EXPECT_EQ(ann->current_telekinesis, 0);
    }
    // Nothing pending is no client's request: logged.
    EXPECT_NE(log_text().find("$INTRUSION$ Ann: telekinesis answer with nothing pending"),
              std::string::npos);
}

// The same sending is tried twice, first against a full pack and then against an empty one, so
// that only the room in the target's pack differs.
TEST_F(Recall, TelekinesisSendsTheStackAndAFullPackKeepsIt)
{
    player_type *ann = add_character("Ann");
    player_type *bob = add_character("Bob");
    bob->esp_link_flags = LINKF_TELEKINESIS;
    give_inscribed(ann, 0, "@PBob");
    give(ann, 1, TV_POTION, SV_POTION_SMALL_BEER, 3);

    // Bob's pack is full of things the beer does not stack with.
    for (int i = 0; i < INVEN_PACK; i++)
        give(bob, i, TV_SCROLL, SV_SCROLL_HOMEWARD_CALL).note = (uint16_t)intern_string(std::to_string(i).c_str());
    ASSERT_TRUE(request_telekinesis_item(1, 0));
    forget_all();
    telekinesis_aux(1, 1);
    EXPECT_TRUE(heard(1, "That item doesn't fit to the player's inventory."));
    EXPECT_EQ(ann->inventory[1].number, 3);

    for (int i = 0; i < INVEN_PACK; i++)
        wipe_object(&bob->inventory[i]);
    bob->inven_cnt = 0;
    // The request is made anew, because an answer uses up the pending one even when it is refused.
    ASSERT_TRUE(request_telekinesis_item(1, 0));
    forget_all();
    telekinesis_aux(1, 1);
    EXPECT_TRUE(heard(2, "You are hit by a powerful magic wave from Ann."));
    int beer = find_kind_index(TV_POTION, SV_POTION_SMALL_BEER);
    int got = 0;
    // The potions are counted by kind over the whole pack, so the test does not depend on the slot
    // they land in. The sum must be the full 3, and the loop after it checks that no potion was
    // left behind as a copy.
    for (int i = 0; i < INVEN_PACK; i++)
        if (bob->inventory[i].k_idx == beer)
            got += bob->inventory[i].number;
    EXPECT_EQ(got, 3);
    for (int i = 0; i < INVEN_PACK; i++)
        EXPECT_NE(ann->inventory[i].k_idx, beer);
    EXPECT_NE(log_text().find("(Tele) Item transaction from Ann(10) to Bob(10):"), std::string::npos);
}

// An artifact sent under the hoard rule reaches nobody: it leaves the sender's pack, does not
// enter the target's, and its count of existing copies falls from 1 to 0.
TEST_F(Recall, TheHoardRuleTakesATrueArtifact)
{
    player_type *ann = add_character("Ann");
    player_type *bob = add_character("Bob");
    bob->esp_link_flags = LINKF_TELEKINESIS;
    cfg.anti_arts_hoard = 1;
    // The send rule has to be off, or the artifact would resist and stay with the sender before
    // the hoard rule could act.
    cfg.anti_arts_send = 0;
    give_inscribed(ann, 0, "@PBob");
    object_type &art = give(ann, 1, TV_POTION, SV_POTION_SMALL_BEER);
    art.name1 = 3;
    a_info[3].existing = 1;
    ASSERT_TRUE(request_telekinesis_item(1, 0));
    forget_all();
    telekinesis_aux(1, 1);
    EXPECT_TRUE(heard(1, "You have an acute feeling of loss!"));
    EXPECT_EQ(a_info[3].existing, 0);
    EXPECT_EQ(bob->inven_cnt, 0);
    for (int i = 0; i < INVEN_PACK; i++)
        EXPECT_NE(ann->inventory[i].name1, 3);
}

TEST_F(Recall, BloodBondRefusalsAndTheBond)
{
    player_type *ann = add_character("Ann");
    player_type *bob = add_character("Bob");
    player_type *cat = add_character("Cat");
    object_type to_bob = inscribed("@PBob");
    // Each row may expect several messages, and all of them must appear in what the reader was
    // told. The inscribed objects are held by pointer, so they have to outlive the table.
    struct {
        const char *what;
        std::function<void()> setup;
        const object_type *with;
        std::vector<const char *> told;
    } cases[] = {
        {"no duels for him", [&] { ann->pvpexception = 3; }, &to_bob,
         {"Sorry, you're *not* allowed to attack other players."}},
        {"no inscription", [] {}, nullptr,
         {"\xffrNo target player specified.", "\xffrCouldn't blood bond."}},
        {"himself", [] {}, nullptr, {"\xffrYou cannot do that on yourself.", "\xffrCouldn't blood bond."}},
        {"bonded to someone away", [&] { ann->blood_bond = 999; }, &to_bob,
         {"\xffyYou are still blood bonded with someone else.", "\xffyYou cannot blood bond again."}},
        {"the target is bonded", [&] { bob->blood_bond = cat->id; }, &to_bob,
         {"\xffyBob is already blood bonded with Cat."}},
    };
    // The row for bonding with himself holds a null object until this scroll is filled in below.
    // Left null, it would repeat the case without an inscription.
    object_type to_self = inscribed("@PAnn");
    cases[2].with = &to_self;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ann->pvpexception = 0;
        ann->blood_bond = bob->blood_bond = 0;
        c.setup();
        // The bonds are read after the setup, so a refusal is compared with the state the case
        // made, such as 999 or Cat's id, and not with 0.
        int32_t ann_bond = ann->blood_bond, bob_bond = bob->blood_bond;
        forget_all();
        form_blood_bond(1, c.with);
        std::string said = told(1);
        for (const char *t : c.told)
            EXPECT_NE(said.find(t), std::string::npos) << said;
        EXPECT_EQ(ann->blood_bond, ann_bond);
        EXPECT_EQ(bob->blood_bond, bob_bond);
    }
    ann->blood_bond = bob->blood_bond = 0;
    forget_all();
    form_blood_bond(1, &to_bob);
    // The bond is mutual, each side holding the other's id, and the onlooker Cat hears of it too.
    EXPECT_EQ(ann->blood_bond, bob->id);
    EXPECT_EQ(bob->blood_bond, ann->id);
    EXPECT_TRUE(heard(1, "You blood bond with Bob."));
    EXPECT_TRUE(heard(2, "Ann blood bonds with you."));
    EXPECT_TRUE(heard(3, "Ann blood bonds with Bob."));
}

TEST_F(Recall, TheScrollOfLifeAtTheLevelEdgeAndTheStealPenalty)
{
    player_type *ann = add_character("Ann");
    player_type *ghost = add_character("Gus");
    // Ann stands on the top row: the row above is off the level.
    level_cave cave = find_level_cave(&town);
    // Moving a character by hand takes three steps: clear the old grid, change the coordinates,
    // mark the new grid. The grid holds the player's index negated, so Ann is -1 and Gus is -2.
    cave[ann->py][ann->px].occupant = 0;
    ann->py = 0;
    ann->px = 20;
    cave[0][20].occupant = -1;
    cave[ghost->py][ghost->px].occupant = 0;
    ghost->py = 1;
    ghost->px = 21;
    cave[1][21].occupant = -2;
    ghost->ghost = 1;
    ghost->died_from_depth = (int16_t)worldpos_depth(&town);
    ann->steal_penalty = 5;
    EXPECT_TRUE(revive_adjacent_ghosts(1));
    EXPECT_EQ(ghost->ghost, 0);
    EXPECT_EQ(ann->steal_penalty, 5);   // a town forgives nothing

    // In the dungeon where he died the reviver's penalty drops by
    // 1 + 2 x 10 / 10.
    worldpos deep = floor_at(5);
    move_to(1, deep);
    move_to(2, deep);
    ghost->ghost = 1;
    ghost->died_from_depth = (int16_t)worldpos_depth(&deep);
    EXPECT_TRUE(revive_adjacent_ghosts(1));
    // The drop is 1 + 2 = 3, so 5 becomes 2. The next revival would take 3 from 2, and the penalty
    // stops at 0 instead of going negative.
    EXPECT_EQ(ann->steal_penalty, 2);
    ghost->ghost = 1;
    EXPECT_TRUE(revive_adjacent_ghosts(1));
    EXPECT_EQ(ann->steal_penalty, 0);

    // A vault grid refuses.
    ghost->ghost = 1;
    // The flag goes on row 1, column 21, the grid given to Gus in town, which the test takes to be
    // his on this level too.
    find_level_cave(&deep)[1][21].info |= CELL_VAULT;
    forget_all();
    EXPECT_FALSE(revive_adjacent_ghosts(1));
    EXPECT_TRUE(heard(1, "The scroll fails here!"));
    EXPECT_EQ(ghost->ghost, 1);
    move_to(1, town);
    move_to(2, town);
}

TEST_F(Recall, ClearingALevelLeavesNobodyOnIt)
{
    player_type *ann = add_character("Ann");
    player_type *bob = add_character("Bob");
    // Bob holds an anchor but stays in town, so its breaking shows that anchors are undone for
    // players away from the cleared level as well.
    bob->st_anchor = 10;
    worldpos deep = floor_at(3);
    move_to(1, deep);
    forget_all();
    break_anchors_and_clear_level(&deep);
    EXPECT_EQ(bob->st_anchor, 0);
    EXPECT_TRUE(heard(2, "Your space/time anchor breaks\n"));
    // Only her leaving is checked, not where she arrives. The level's player count must follow her
    // down to 0.
    EXPECT_FALSE(ann->wpos == deep);
    EXPECT_EQ(level_player_count(&deep), 0);
    EXPECT_EQ(bob->wpos, town);
    ann->wpos = town;
}
