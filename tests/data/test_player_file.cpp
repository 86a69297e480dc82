/*
 * Saves characters to a file, loads them again and compares, for every kind of data the player
 * file holds. Most tests take a character from fresh() or simple(), change it in place, call
 * save_player(1), then load() and read slot 1 again. Where the layout itself matters, the saved
 * file is decoded, its payload searched for known bytes, and sometimes edited and encoded again. A
 * load has two results: whether it was accepted, and character_loaded, which stays false for a new
 * character. Further tests cover help pages, retirement and objects rebuilt from a seed.
 */
#include "core/packets_out.h"
#include "data/player_file_fixture.h"
#include "object/object_magic.h"
#include "object/object_name.h"
#include "object/object_value.h"
#include "object/tval.h"
#include "monster/monster_race.h"
#include "player/party.h"
#include "support/restored.h"

#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// The stored fields of the record, each set to its own value before the save
// and compared after the load.
#define STORED_FIELDS(X)                                                                      \
    X(died_from_depth) X(has_pet) X(prace) X(pclass) X(male) X(party) X(mode) X(hitdie)      \
    X(expfact) X(age) X(ht) X(wt) X(skill_points) X(dna) X(birth_turn) X(au) X(max_exp)      \
    X(exp) X(exp_frac) X(lev) X(mhp) X(chp) X(chp_frac) X(msp) X(csp) X(csp_frac) X(max_plv) \
    X(max_dlv) X(py) X(px) X(ghost) X(fruit_bat) X(lives) X(houses_owned) X(blind)            \
    X(paralyzed) X(confused) X(food) X(energy) X(fast) X(slow) X(afraid) X(cut) X(stun)      \
    X(poisoned) X(image) X(protevil) X(invuln) X(hero) X(shero) X(shield) X(shield_power)    \
    X(shield_opt) X(shield_opt2) X(tim_thunder) X(tim_fly) X(tim_ffall) X(tim_regen)         \
    X(blessed) X(tim_invis) X(word_recall) X(see_infra) X(tim_infra) X(oppose_fire)          \
    X(oppose_cold) X(oppose_acid) X(oppose_elec) X(oppose_pois) X(prob_travel) X(st_anchor)  \
    X(tim_esp) X(adrenaline) X(biofeedback) X(confusing) X(tim_jail) X(jail_pending) X(pkill) X(tim_pkill)   \
    X(tim_wraith) X(wraith_in_wall) X(searching) X(stunning) X(body_monster) X(auto_tunnel)  \
    X(tim_meditation) X(tim_invisibility) X(tim_invis_power) X(fury) X(tim_manashield)       \
    X(tim_traps) X(tim_mimic) X(tim_mimic_what) X(updated_savegame) X(form_seed)             \
    X(martyr_timeout) X(total_winner) X(once_winner) X(retire_timer) X(noscore)              \
    X(black_breath) X(msane) X(csane) X(csane_frac) X(balance) X(tim_blacklist)              \
    X(tim_watchlist) X(pstealing) X(guild) X(quest_id) X(quest_num) X(spell_project)      \
    X(fast_amount) X(shield_opt3) X(tim_thunder_arg1) X(tim_thunder_arg2) X(tim_regen_arg)  \
    X(recall_sector_x) X(recall_sector_y)

// Gives the stored fields values that a mixed-up order would reveal: a running counter for the
// plain fields and formulas of the index for the arrays. The caller compares with a copy of the
// character, so no value is written down twice.
void fill_character(player_type *p)
{
    int v = 3;
// The cast lets one counter serve fields of different widths. What a narrow field really holds is
// what the copy holds too.
#define SET(f) p->f = (decltype(p->f))(v++);
    STORED_FIELDS(SET)
#undef SET
    p->lives = 2;
    // Race, class and highest experience are set again by hand because the loader works from them:
    // the first two select entries of race_table and class_table, the third yields max_lev.
    p->prace = 3;
    p->pclass = 4;
    p->party = 9;
    p->guild = 5;
    p->max_exp = 1000;
    p->id = 4242;
    std::strcpy(p->died_from, "a kobold");
    std::strcpy(p->died_from_list, "kobolds");
    for (int i = 0; i < HISTORY_LINES; i++)
        std::snprintf(p->history[i], sizeof p->history[i], "History line %d.", i);
    for (int i = 0; i < STAT_COUNT; i++) {
        p->stat_max[i] = (int16_t)(18 + i);
        p->stat_cur[i] = (int16_t)(17 + i);
        p->stat_drain_time[i] = (int16_t)(i * 3);
        p->stat_drain[i] = (int16_t)(i + 1);
    }
    for (int i = 0; i < MAX_SKILLS; i++)
        p->s_info[i] = {i * 1000 + 7, (uint16_t)(i + 1), (int8_t)(i & 1), (int8_t)(i % 3 == 0), 0};
    for (int i = 0; i < MAX_R_IDX; i++)
        p->r_killed[i] = (int16_t)(i % 17);
    for (int i = 0; i < PLAYER_HP_ROLLS; i++)
        p->player_hp[i] = (int16_t)(i * 5 + 1);
    for (int i = 0; i < MAX_K_IDX; i++) {
        p->obj_aware[i] = i % 3 == 0;
        p->obj_tried[i] = i % 5 == 0;
    }
    for (int i = 0; i < MAX_T_IDX; i++)
        p->trap_ident[i] = i % 2;
    // Values from 0 to 4 that change every three columns, so row 0 starts 0 0 0 1 1 1. Each row
    // starts at another value, which makes a shift by a row or a column show up.
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            p->cave_flag[y][x] = (uint8_t)((y * 7 + x / 3) % 5);
    for (int i = 0; i < WILD_MAP_BYTES; i++)
        p->wild_map[i] = (uint8_t)(i * 13);
    p->wpos = {12, 34, -5};
    p->own1 = {1, 2, 3};
    p->own2 = {4, 5, 6};
    for (int i = 0; i < MAX_GLOBAL_EVENTS; i++) {
        p->global_event_type[i] = i + 1;
        p->global_event_signup[i] = 100 + i;
        p->global_event_started[i] = 200 + i;
        for (int k = 0; k < 4; k++)
            p->global_event_data[i][k] = i * 10 + k;
    }
}

// Compares in three groups: the plain fields through the same list that filled them, the arrays as
// whole blocks of memory, and last the values that the loader works out for itself.
TEST_F(PlayerFileTest, FullCharacterComesBackFieldByField)
{
    player_type *p = fresh("Tester");
    fill_character(p);
    // A party node comes back while its party has a name; a node 0 names
    // no party and is dropped.
    std::strcpy(party_table[3].name, "Wardens");
    // A negative id names a party, so -3 is party 3, the one just given a name. Only this node is
    // expected back.
    p->hostile = new hostile_type{-3, new hostile_type{0, nullptr}};
    ASSERT_TRUE(save_player(1));
    // Taken before the load, which fills slot 1 anew; the result is therefore read through
    // Players_real[1] and not through p. The hostile list is cleared in the copy because it is
    // checked on its own further down.
    player_type want = *p;
    want.hostile = nullptr;

    const char *why = nullptr;
    ASSERT_TRUE(load("Tester", &why)) << (why ? why : "");
    // An accepted load is not enough: a name without a save is accepted too, but leaves this flag
    // false.
    ASSERT_TRUE(character_loaded);
    player_type *q = Players_real[1];
#define CMP(f) EXPECT_EQ(q->f, want.f) << #f;
    STORED_FIELDS(CMP)
#undef CMP
    EXPECT_EQ(q->id, 4242);
    // The cause "a kobold" does not come back for a living character, while the form kept for the
    // list does.
    EXPECT_STREQ(q->died_from, "(alive and well)");
    EXPECT_STREQ(q->died_from_list, "kobolds");
    for (int i = 0; i < HISTORY_LINES; i++)
        EXPECT_STREQ(q->history[i], want.history[i]);
    EXPECT_EQ(std::memcmp(q->stat_max, want.stat_max, sizeof want.stat_max), 0);
    EXPECT_EQ(std::memcmp(q->stat_cur, want.stat_cur, sizeof want.stat_cur), 0);
    EXPECT_EQ(std::memcmp(q->stat_drain_time, want.stat_drain_time, sizeof want.stat_drain_time),
              0);
    EXPECT_EQ(std::memcmp(q->stat_drain, want.stat_drain, sizeof want.stat_drain), 0);
    for (int i = 0; i < MAX_SKILLS; i++) {
        EXPECT_EQ(q->s_info[i].value, want.s_info[i].value);
        EXPECT_EQ(q->s_info[i].mod, want.s_info[i].mod);
        EXPECT_EQ(q->s_info[i].dev, want.s_info[i].dev);
        EXPECT_EQ(q->s_info[i].hidden, want.s_info[i].hidden);
        EXPECT_EQ(q->s_info[i].changed, 1);   // sent with the next skill update
    }
    EXPECT_EQ(std::memcmp(q->r_killed, want.r_killed, sizeof want.r_killed), 0);
    EXPECT_EQ(std::memcmp(q->player_hp, want.player_hp, sizeof want.player_hp), 0);
    EXPECT_EQ(std::memcmp(q->obj_aware, want.obj_aware, sizeof want.obj_aware), 0);
    EXPECT_EQ(std::memcmp(q->obj_tried, want.obj_tried, sizeof want.obj_tried), 0);
    EXPECT_EQ(std::memcmp(q->trap_ident, want.trap_ident, sizeof want.trap_ident), 0);
    EXPECT_EQ(std::memcmp(q->cave_flag, want.cave_flag, sizeof want.cave_flag), 0);
    EXPECT_EQ(std::memcmp(q->wild_map, want.wild_map, sizeof want.wild_map), 0);
    EXPECT_EQ(std::memcmp(q->global_event_data, want.global_event_data,
                          sizeof want.global_event_data), 0);
    EXPECT_EQ(std::memcmp(q->global_event_started, want.global_event_started,
                          sizeof want.global_event_started), 0);
    EXPECT_TRUE(q->wpos == want.wpos);
    EXPECT_TRUE(q->own1 == want.own1);
    EXPECT_TRUE(q->own2 == want.own2);
    // Set by the loader, not stored.
    EXPECT_EQ(q->max_lev, 13);   // 1,000 reaches the need of level 13 (850)
    EXPECT_EQ(q->recall_pos.wx, 12);
    EXPECT_EQ(q->recall_pos.wy, 34);
    // The recall depth is the deepest level reached, max_dlv, and not the depth of -5 at which the
    // character stood. Only the sector comes from wpos.
    EXPECT_EQ(q->recall_pos.wz, want.max_dlv);
    EXPECT_EQ(q->race_ptr, &race_table[3]);
    EXPECT_EQ(q->class_ptr, &class_table[4]);
    EXPECT_EQ(q->body_changed, 1);
    ASSERT_NE(q->hostile, nullptr);
    EXPECT_EQ(q->hostile->id, -3);
    EXPECT_EQ(q->hostile->next, nullptr);
    // The party table is global, so the name is removed again for the tests that follow.
    party_table[3].name[0] = '\0';
}

// Uses a different value for nearly every field, negative ones among them, so that two fields
// swapped in the file or a lost sign would be noticed.
TEST_F(PlayerFileTest, EveryObjectFieldComesBack)
{
    player_type *p = simple("Tester");
    object_type o = sword();
    o.owner = 4242;
    o.level = 12;
    o.owner_mode = 0x0C;
    o.iy = 3;
    o.ix = 4;
    o.wpos = {5, 6, -7};
    o.tval2 = 9;
    o.sval2 = 8;
    o.bpval = -3;
    o.pval = 77;
    o.reserved1 = 101;
    o.reserved2 = 102;
    o.reserved3 = 103;
    o.reserved4 = 104;
    o.discount = 10;
    o.number = 2;
    o.name2 = 1;       // an ego keeps larger stored dice and armour
    o.name2b = 1;
    // The top bit is set, so this seed comes back right only if all 32 bits are kept and read as
    // unsigned.
    o.name3 = 0xDEADBEEF;
    o.timeout = 70000;  // beyond 16 bits
    o.to_h = 5;
    o.to_d = -6;
    o.to_a = 7;
    o.ac = 3;
    o.dd = 4;
    o.ds = 9;
    o.ident = IDENT_KNOWN;
    o.xtra1 = 11;
    o.xtra2 = 12;
    // A note is the number of an interned string. The check after the load compares the text
    // behind the number, since the number itself need not stay the same.
    o.note = (uint16_t)intern_string("keep me");
    o.next_object = 321;
    o.held_by_monster = 654;
    p->inventory[INVEN_WIELD] = o;
    ASSERT_TRUE(save_player(1));

    ASSERT_TRUE(load("Tester"));
    const object_type &r = Players_real[1]->inventory[INVEN_WIELD];
    EXPECT_EQ(r.owner, 4242);
    EXPECT_EQ(r.level, 12);
    EXPECT_EQ(r.owner_mode, 0x0Cu);
    EXPECT_EQ(r.k_idx, k_sword);
    EXPECT_EQ(r.iy, 3);
    EXPECT_EQ(r.ix, 4);
    EXPECT_EQ(r.wpos.wx, 5);
    EXPECT_EQ(r.wpos.wy, 6);
    EXPECT_EQ(r.wpos.wz, -7);
    EXPECT_EQ(r.tval, 23);
    EXPECT_EQ(r.sval, 1);
    EXPECT_EQ(r.tval2, 9);
    EXPECT_EQ(r.sval2, 8);
    EXPECT_EQ(r.bpval, -3);
    EXPECT_EQ(r.pval, 77);
    EXPECT_EQ(r.reserved1, 101);
    EXPECT_EQ(r.reserved2, 102);
    EXPECT_EQ(r.reserved3, 103);
    EXPECT_EQ(r.reserved4, 104);
    EXPECT_EQ(r.discount, 10);
    EXPECT_EQ(r.number, 2);
    EXPECT_EQ(r.weight, 120);
    EXPECT_EQ(r.name1, 0);
    EXPECT_EQ(r.name2, 1);
    EXPECT_EQ(r.name2b, 1);
    EXPECT_EQ(r.name3, 0xDEADBEEFu);
    EXPECT_EQ(r.timeout, 70000);
    EXPECT_EQ(r.to_h, 5);
    EXPECT_EQ(r.to_d, -6);
    EXPECT_EQ(r.to_a, 7);
    EXPECT_EQ(r.ac, 3);
    EXPECT_EQ(r.dd, 4);
    EXPECT_EQ(r.ds, 9);
    EXPECT_EQ(r.ident, IDENT_KNOWN);
    EXPECT_EQ(r.xtra1, 11);
    EXPECT_EQ(r.xtra2, 12);
    EXPECT_STREQ(interned_string(r.note), "keep me");
    EXPECT_EQ(r.next_object, 321);
    EXPECT_EQ(r.held_by_monster, 654);
    EXPECT_EQ(Players_real[1]->equip_cnt, 1);
    // Weight counts for each piece: 2 swords of 120 make 240.
    EXPECT_EQ(Players_real[1]->total_weight, 240);
}

// Shows which stored numbers the loader overrules. The potion's to_h of 40 and ds of 9 fall back
// to the 0 of its kind, because it cannot be worn. The blade's dd of 9 gives way to the artifact's
// 3, and its weight becomes the artifact's 150.
TEST_F(PlayerFileTest, DerivedObjectValuesComeFromTheKindAndArtifact)
{
    player_type *p = simple("Tester");
    object_type potion{};
    potion.k_idx = (int16_t)k_potion;
    potion.tval = 75;
    potion.sval = 3;
    potion.number = 1;
    potion.to_h = 40;      // not wearable: the kind's values win
    potion.ds = 9;
    p->inventory[0] = potion;
    object_type blade = sword();
    blade.name1 = 1;
    blade.dd = 9;          // an artifact's dice come from the artifact
    a_info[1].dd = 3;
    a_info[1].ds = 6;
    a_info[1].weight = 150;
    a_info[1].pval = 2;
    p->inventory[INVEN_WIELD] = blade;
    ASSERT_TRUE(save_player(1));
    ASSERT_TRUE(load("Tester"));
    const object_type &r = Players_real[1]->inventory[0];
    EXPECT_EQ(r.to_h, 0);
    EXPECT_EQ(r.ds, 0);
    const object_type &b = Players_real[1]->inventory[INVEN_WIELD];
    EXPECT_EQ(b.dd, 3);
    EXPECT_EQ(b.ds, 6);
    EXPECT_EQ(b.weight, 150);
    EXPECT_EQ(b.pval, 2);
}

// The slot numbers in the file do not decide where pack objects go. Slots 2 and 5 come back as 0
// and 1: the gaps close and the order stays.
TEST_F(PlayerFileTest, PackObjectsTakeTheNextFreeSlotsInFileOrder)
{
    player_type *p = simple("Tester");
    p->inventory[2] = sword();
    object_type ring{};
    ring.k_idx = (int16_t)k_ring;
    ring.tval = 45;
    ring.sval = 2;
    ring.number = 1;
    p->inventory[5] = ring;
    ASSERT_TRUE(save_player(1));
    ASSERT_TRUE(load("Tester"));
    player_type *q = Players_real[1];
    EXPECT_EQ(q->inventory[0].tval, 23);
    EXPECT_EQ(q->inventory[1].tval, 45);
    EXPECT_EQ(q->inventory[2].k_idx, 0);
    EXPECT_EQ(q->inven_cnt, 2);
}

// A full pack with an item the pack check could not drop yet (in the
// overflow slot) is saved like that and must load; one more is damage.
TEST_F(PlayerFileTest, AFullPackWithItsOverflowItemLoadsButNoMore)
{
    player_type *p = simple("Tester");
    // The loop includes INVEN_PACK itself, the overflow slot, so INVEN_PACK + 1 objects are saved.
    for (int i = 0; i <= INVEN_PACK; i++)
        p->inventory[i] = sword();
    ASSERT_TRUE(save_player(1));
    const char *why = nullptr;
    ASSERT_TRUE(load("Tester", &why)) << (why ? why : "");
    player_type *q = Players_real[1];
    EXPECT_EQ(q->inven_cnt, INVEN_PACK + 1);
    EXPECT_EQ(q->inventory[INVEN_PACK].tval, 23);

    // Two more pack records than the pack holds: the file is refused.
    plain_save s = decode_save(read_file(save_path("Tester")));
    // The hit point table serves as a landmark: its count of 100, then the first two entries
    // 0x5A00 and 0x5A01, each with the low byte first. The object records begin right after its
    // last entry.
    size_t hp = find_bytes(s.payload, {100, 0, 0x00, 0x5A, 0x01, 0x5A});
    ASSERT_NE(hp, std::string::npos);
    size_t first = hp + 2 + 2 * PLAYER_HP_ROLLS;
    // The records are alike but for their slot: find their length.
    size_t length = 0;
    // Tries record lengths upward until one fits: at every step of that length stands the next
    // slot number, 0 to INVEN_PACK, and after the last record the end mark 0xFFFF. The size test
    // comes first so that no candidate reads past the payload.
    for (size_t l = 3; l < 400 && !length; l++) {
        bool fits = first + (INVEN_PACK + 2) * l < s.payload.size();
        for (int k = 0; fits && k <= INVEN_PACK; k++)
            fits = s.payload[first + k * l] == k && s.payload[first + k * l + 1] == 0;
        if (fits && s.payload[first + (INVEN_PACK + 1) * l] == 0xFF &&
            s.payload[first + (INVEN_PACK + 1) * l + 1] == 0xFF)
            length = l;
    }
    ASSERT_NE(length, 0u);
    // The record is copied out first, because a vector must not insert a range of its own elements
    // into itself.
    std::vector<uint8_t> copy(s.payload.begin() + (long)first,
                              s.payload.begin() + (long)(first + length));
    // Goes in just before the end mark. The copy repeats slot 0, but pack records are placed by
    // their order, so what counts is that there is one more than the pack and its overflow slot
    // can take.
    s.payload.insert(s.payload.begin() + (long)(first + (INVEN_PACK + 1) * length), copy.begin(),
                     copy.end());
    write_file(save_path("Tester"), encode_save(s));
    EXPECT_FALSE(load("Tester"));
    EXPECT_NE(log_text().find("Too many items in the inventory!"), std::string::npos);
}

// Follows a sword, kind 23-1, through two loads. While no kind matches, it is turned into the
// sealed kind 127-0 and its old pair is kept in tval2 and sval2. Once the kind exists again, the
// pair is moved back and the note is cleared.
TEST_F(PlayerFileTest, LostKindIsSealedAndUnsealedWhenItReturns)
{
    player_type *p = simple("Tester");
    p->inventory[0] = sword();
    ASSERT_TRUE(save_player(1));

    k_info[k_sword].tval = 99;   // the kind left the data files
    ASSERT_TRUE(load("Tester"));
    const object_type &sealed = Players_real[1]->inventory[0];
    EXPECT_EQ(sealed.tval, 127);
    EXPECT_EQ(sealed.sval, 0);
    EXPECT_EQ(sealed.k_idx, k_sealed);
    EXPECT_EQ(sealed.tval2, 23);
    EXPECT_EQ(sealed.sval2, 1);
    EXPECT_STREQ(interned_string(sealed.note), "23-1");
    EXPECT_NE(log_text().find("SEALING: 23, 1"), std::string::npos);
    // Saves the sealed form, so the second load has to recover the sword from what sealing kept.
    ASSERT_TRUE(save_player(1));

    k_info[k_sword].tval = 23;   // and came back
    ASSERT_TRUE(load("Tester"));
    const object_type &back = Players_real[1]->inventory[0];
    EXPECT_EQ(back.tval, 23);
    EXPECT_EQ(back.sval, 1);
    EXPECT_EQ(back.k_idx, k_sword);
    EXPECT_EQ(back.note, 0);
    EXPECT_NE(log_text().find("UNSEALING: 23, 1"), std::string::npos);
}

// Pins the exact bytes after the hit point table for a character who owns nothing, has no enemies
// and has an evenly filled map.
TEST_F(PlayerFileTest, EmptyPackMapRunsAndHostileCountInTheFile)
{
    simple("Tester");
    ASSERT_TRUE(save_player(1));
    plain_save s = decode_save(read_file(save_path("Tester")));
    ASSERT_EQ(s.version[0], 4);
    ASSERT_EQ(s.version[1], 3);
    ASSERT_EQ(s.version[2], 0);
    size_t hp = find_bytes(s.payload, {100, 0, 0x00, 0x5A, 0x01, 0x5A});
    ASSERT_NE(hp, std::string::npos);
    size_t after = hp + 2 + 2 * PLAYER_HP_ROLLS;
    // End mark right after the table, then no hostiles, then the map of one
    // value throughout: 51 runs of 255 and one of 63.
    std::vector<uint8_t> want = {0xFF, 0xFF, 0, 0, 66, 0, 198, 0};
    for (int i = 0; i < 51; i++) {
        want.push_back(255);
        want.push_back(0);
    }
    want.push_back(63);
    want.push_back(0);
    want.push_back(0);   // the first byte of the wilderness map length: 512
    want.push_back(2);
    ASSERT_GE(s.payload.size(), after + want.size());
    EXPECT_EQ(std::vector<uint8_t>(s.payload.begin() + (long)after,
                                   s.payload.begin() + (long)(after + want.size())),
              want);
}

// The map memory goes into the file as runs of one byte value, at most 255
// long, running on across row ends: maps of short and long runs, runs
// ending at and just past 255 and at a row's end, and a last grid of its
// own are written as that rule writes them.
TEST_F(PlayerFileTest, MapMemoryRunsAsTheRuleWritesThem)
{
    // Has to be a compile-time constant: the last case uses it in a lambda without a capture, and
    // only such lambdas convert to the plain function pointer in map_case.
    constexpr int total = MAX_HGT * MAX_WID;
    struct map_case {
        const char *what;
        int (*value_at)(int i);   // the byte of grid i, counted row after row
    };
    // A run of 256 must be split into 255 and 1, one of 510 into two full runs. The row case
    // changes value every MAX_WID grids and so splits at each row's end, while the last case
    // leaves a run of length 1 for the end of the map.
    const map_case cases[] = {
        {"short runs", [](int i) { return (i * 7919 / 3) % 3; }},
        {"runs of 254, 255 and 256 in turn", [](int i) {
             int k = i % (254 + 255 + 256);
             return k < 254 ? 1 : k < 254 + 255 ? 2 : 3;
         }},
        {"a change at each row's end", [](int i) { return (i / MAX_WID) % 2 * 0x80; }},
        {"runs of 510 and 1", [](int i) { return i % 511 == 510 ? 9 : 4; }},
        {"the last grid alone", [](int i) { return i == total - 1 ? 0xFF : 0; }},
    };
    for (const map_case &c : cases) {
        player_type *p = simple("Tester");
        // Treats the map as one flat array, which is how runs can continue from one row into the
        // next.
        uint8_t *cells = &p->cave_flag[0][0];
        for (int i = 0; i < total; i++)
            cells[i] = (uint8_t)c.value_at(i);
        std::vector<uint8_t> want = {66, 0, 198, 0};
        for (int i = 0; i < total;) {
            int n = 1;
            // The bound is tested before the grid is read, so the last run stops at the end of the
            // map. A count is at least 1 and at most 255, which fits its single byte.
            while (i + n < total && cells[i + n] == cells[i] && n < 255)
                n++;
            want.push_back((uint8_t)n);
            want.push_back(cells[i]);
            i += n;
        }
        ASSERT_TRUE(save_player(1)) << c.what;
        plain_save s = decode_save(read_file(save_path("Tester")));
        // The map is found by its own size, 66 and 198, so the expected bytes begin with that size
        // too.
        size_t at = find_bytes(s.payload, {66, 0, 198, 0});
        ASSERT_NE(at, std::string::npos) << c.what;
        ASSERT_GE(s.payload.size(), at + want.size()) << c.what;
        EXPECT_EQ(std::vector<uint8_t>(s.payload.begin() + (long)at, s.payload.begin() + (long)(at + want.size())),
                  want)
            << c.what;
    }
}

// The timed effects with their arguments and the recall sector, as the
// file lays them out: each value a little-endian s16 at its own place, the
// reserved bytes between them 0.
TEST_F(PlayerFileTest, TimedEffectsAndRecallSectorSitAtTheirPlacesInTheFile)
{
    player_type *p = simple("Tester");
    p->wpos = {0x0101, 0x0202, -3};
    p->recall_sector_x = 0x0A0B;
    p->recall_sector_y = 0x0C0D;
    p->ghost = 0;
    p->fruit_bat = 0x0E0F;
    // The counter gives each field a value of its own: blind gets 0x1100, food 0x1103 and energy
    // 0x1104. The two null entries write zeros without using up a number.
    int16_t v = 0x1100;
    int16_t *timed[] = {&p->blind, &p->paralyzed, &p->confused, &p->food, nullptr, nullptr,
                        &p->energy, &p->fast, &p->fast_amount, &p->slow, &p->afraid, &p->cut,
                        &p->stun, &p->poisoned, &p->image, &p->protevil, &p->invuln, &p->hero,
                        &p->shero, &p->shield, &p->shield_power, &p->shield_opt,
                        &p->shield_opt2, &p->shield_opt3, &p->tim_thunder,
                        &p->tim_thunder_arg1, &p->tim_thunder_arg2, &p->tim_fly,
                        &p->tim_ffall, &p->tim_regen, &p->tim_regen_arg, &p->blessed};
    std::vector<uint8_t> want;
    for (int16_t *f : timed) {
        // Sets the field and produces its expected bytes in one step, so the two cannot drift
        // apart.
        uint16_t u = f ? (uint16_t)(*f = v++) : 0;   // two reserved s16 of 0 after food
        want.push_back((uint8_t)(u & 0xFF));
        want.push_back((uint8_t)(u >> 8));
    }
    ASSERT_TRUE(save_player(1));
    plain_save s = decode_save(read_file(save_path("Tester")));
    // One search for the whole block of 64 bytes: it succeeds only if all values lie next to each
    // other in this order.
    EXPECT_NE(find_bytes(s.payload, want), std::string::npos);
    // wpos, the recall sector, ghost, social rank (0), fruit bat
    std::vector<uint8_t> recall = {0x01, 0x01, 0x02, 0x02, 0xFD, 0xFF, 0x0B, 0x0A,
                                   0x0D, 0x0C, 0,    0,    0,    0,    0x0F, 0x0E};
    EXPECT_NE(find_bytes(s.payload, recall), std::string::npos);
}

// A save of format 4.2.3, made here by taking out of a new save the fields
// that came later, is read without them and the conversion is told.
TEST_F(PlayerFileTest, OlderFormatIsReadWithoutTheFieldsThatCameLater)
{
    player_type *p = simple("Tester");
    p->has_pet = 1;
    p->prace = 3;
    p->pclass = 4;
    p->male = 1;
    p->party = 5;
    p->mode = 0;
    // Unusual values such as this one are there to be found again as bytes in the payload, where
    // ordinary numbers could match in the wrong place.
    p->hitdie = 0x33;
    p->total_winner = 0x0C0D;
    p->once_winner = 0x0A0B;
    p->tim_blacklist = 0x01020304;
    p->tim_watchlist = 0x11223344;
    p->pstealing = 0x55667788;
    p->global_event_type[0] = 9;
    p->quest_id = 0x4321;
    ASSERT_TRUE(save_player(1));
    plain_save s = decode_save(read_file(save_path("Tester")));
    std::vector<uint8_t> &b = s.payload;

    // has_pet goes, the party is one byte
    size_t at = find_bytes(b, {1, 3, 4, 1, 5, 0, 0, 0x33});
    ASSERT_NE(at, std::string::npos);
    // The later byte, the high half of the party, is removed first. Removing has_pet first would
    // shift it and make the offset wrong.
    b.erase(b.begin() + (long)at + 5);
    b.erase(b.begin() + (long)at);
    // once_winner after total_winner
    at = find_bytes(b, {0x0D, 0x0C, 0x0B, 0x0A});
    ASSERT_NE(at, std::string::npos);
    b.erase(b.begin() + (long)at + 2, b.begin() + (long)at + 4);
    // tim_watchlist, pstealing and the 16 global events after tim_blacklist
    at = find_bytes(b, {0x04, 0x03, 0x02, 0x01, 0x44, 0x33, 0x22, 0x11, 0x88, 0x77, 0x66, 0x55});
    ASSERT_NE(at, std::string::npos);
    // Keeps the 4 bytes of tim_blacklist and removes 8 for the two fields after it, then 16 events
    // of 2 + 4 + 4 + 16 = 26 bytes: 424 bytes in all.
    b.erase(b.begin() + (long)at + 4, b.begin() + (long)at + 4 + 8 + 16 * (2 + 4 + 4 + 16));
    // The version has to match the shortened payload, since the loader decides by it which fields
    // to expect.
    s.version[0] = 4;
    s.version[1] = 2;
    s.version[2] = 3;
    write_file(save_path("Tester"), encode_save(s));

    testing::internal::CaptureStdout();
    const char *why = nullptr;
    bool ok = load("Tester", &why);
    // The capture ends before the first assertion, so a failed load does not leave standard output
    // redirected.
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(ok) << (why ? why : "");
    ASSERT_TRUE(character_loaded);
    EXPECT_NE(out.find("Converted a 4.2.3 savefile.\n"), std::string::npos) << out;
    player_type *q = Players_real[1];
    // Fields that the old format lacks come back as 0, although the character that was saved had
    // values in them.
    EXPECT_EQ(q->has_pet, 0);
    EXPECT_EQ(q->party, 5);
    EXPECT_EQ(q->hitdie, 0x33);
    EXPECT_EQ(q->total_winner, 0x0C0D);
    EXPECT_EQ(q->once_winner, 0);
    EXPECT_EQ(q->tim_blacklist, 0x01020304);
    EXPECT_EQ(q->tim_watchlist, 0);
    EXPECT_EQ(q->pstealing, 0);
    EXPECT_EQ(q->global_event_type[0], 0);
    EXPECT_EQ(q->quest_id, 0x4321);   // the tail is read in step
    EXPECT_EQ(q->s_info[0].value, 0x13572468);
}

TEST_F(PlayerFileTest, SaveReplacesTheOldFileAndLeavesNoScratchFiles)
{
    player_type *p = simple("Tester");
    ASSERT_TRUE(save_player(1));
    p->au = 999;
    // The second save is the one under test: it finds a file already in place and has to go
    // through the replacement.
    ASSERT_TRUE(save_player(1));
    struct stat st;
    EXPECT_NE(stat((save_path("Tester") + ".new").c_str(), &st), 0);
    EXPECT_NE(stat((save_path("Tester") + ".old").c_str(), &st), 0);
    ASSERT_EQ(stat(save_path("Tester").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    ASSERT_TRUE(load("Tester"));
    EXPECT_EQ(Players_real[1]->au, 999);
    // Both saves are counted, the first one as well as the one that replaced it.
    EXPECT_EQ(file_save_count, 2);
}

TEST_F(PlayerFileTest, FailedSaveLeavesThePreviousSaveInPlace)
{
    player_type *p = simple("Tester");
    p->au = 5;
    ASSERT_TRUE(save_player(1));
    std::string before = read_file(save_path("Tester"));
    // A directory where the scratch file would go: it cannot be created.
    ASSERT_EQ(mkdir((save_path("Tester") + ".new").c_str(), 0755), 0);
    // The entry inside keeps the directory from being removed as an empty one, so the obstacle
    // stays for the whole save.
    ASSERT_EQ(mkdir((save_path("Tester") + ".new/x").c_str(), 0755), 0);
    p->au = 6;
    // The save reports the failure, and the old file must still be there byte for byte and load
    // with its old gold of 5.
    EXPECT_FALSE(save_player(1));
    EXPECT_EQ(read_file(save_path("Tester")), before);
    ASSERT_TRUE(load("Tester"));
    EXPECT_EQ(Players_real[1]->au, 5);
}

TEST_F(PlayerFileTest, NoSaveGivesANewCharacterUnlessClosed)
{
    // No file is not an error: the load is accepted, and the false flag tells the caller to create
    // a character.
    EXPECT_TRUE(load("Newcomer"));
    EXPECT_FALSE(character_loaded);

    // With this run level the same request is refused. The message names the current version
    // 4.3.0, since no file supplied another.
    cfg.runlevel = 1024;
    const char *why = nullptr;
    EXPECT_FALSE(load("Newcomer", &why));
    EXPECT_STREQ(why, "Error (Server is closed for login now) reading 4.3.0 savefile.");
}

TEST_F(PlayerFileTest, OpenErrorOtherThanNoSuchFileRefusesTheLogin)
{
    // A save path through a plain file fails with "not a directory".
    write_file(dir.file("plain"), "x");
    // Calls load_player directly, because the save path has to be changed between setting up the
    // slot and loading.
    player_type *p = fresh("Tester");
    std::snprintf(p->savefile, sizeof p->savefile, "%s/Tester", dir.file("plain").c_str());
    const char *why = nullptr;
    EXPECT_FALSE(load_player(1, &why));
    EXPECT_FALSE(character_loaded);
    EXPECT_STREQ(why, "Error (Cannot open savefile) reading 4.3.0 savefile.");
    EXPECT_NE(log_text().find("Savefile does not exist for player Tester."), std::string::npos);
    // Such an error does not prove that the character has no save. Treating it as a new character
    // could cost the old one, so the login is refused.
    EXPECT_EQ(cfg.runlevel, 1);   // the emergency shutdown has begun
}

TEST_F(PlayerFileTest, SaveUnderAnotherNameIsRefused)
{
    simple("Other");
    ASSERT_TRUE(save_player(1));
    // The file is sound in itself; only the name stored inside it disagrees with the name asked
    // for.
    write_file(save_path("Tester"), read_file(save_path("Other")));
    const char *why = nullptr;
    EXPECT_FALSE(load("Tester", &why));
    EXPECT_STREQ(why, "Error (Name in use/exploit) reading 4.3.0 savefile.");
    EXPECT_NE(log_text().find("$INTRUSION$ - Other tried to use savegame Tester"),
              std::string::npos);
}

TEST_F(PlayerFileTest, NewCharacterWhoseBaseNameIsTakenIsRefused)
{
    add_player_id_entry("Mr.X", 30, 1, 0, 0, 0, 1, 0, 0, 0, 0);
    // Blank, underscore and dot count as the same in the base name, so both spellings collide with
    // "Mr.X".
    for (const char *name : {"Mr X", "Mr_X"}) {
        const char *why = nullptr;
        EXPECT_FALSE(load(name, &why)) << name;
        EXPECT_FALSE(character_loaded);
        EXPECT_STREQ(why, "Error (Name too similar to an existing character) reading 4.3.0 "
                          "savefile.");
    }
    // The owner of the name itself may still be made (his save was lost).
    EXPECT_TRUE(load("Mr.X"));

    // A character in play counts as much as one in the table.
    fresh("Ann.B", 2);
    EXPECT_FALSE(load("Ann B"));
    EXPECT_TRUE(load("Ann C"));
}

TEST_F(PlayerFileTest, PanicMarkAndLivesFixUp)
{
    player_type *p = simple("Tester");
    p->lives = 0;
    panic_save_in_progress = 1;
    ASSERT_TRUE(save_player(1));
    // Cleared before the load, so the panic flag seen afterwards can only come from the mark in
    // the file.
    panic_save_in_progress = 0;
    cfg.lifes = 3;
    ASSERT_TRUE(load("Tester"));
    EXPECT_EQ(Players_real[1]->panic, 1);
    // A character saved with 0 lives is given the configured number plus one: 3 + 1 = 4.
    EXPECT_EQ(Players_real[1]->lives, 4);
    EXPECT_NE(log_text().find("loaded a panic-saved player Tester"), std::string::npos);
}

// The body a character wears is a monster race: one past the table's last
// race is no race and is taken off at load, the last one is kept.
TEST_F(PlayerFileTest, BodyPastTheLastMonsterRaceIsTakenOffAtLoad)
{
    const struct {
        int16_t saved, loaded;
    } cases[] = {{MAX_R_IDX - 1, MAX_R_IDX - 1}, {MAX_R_IDX, 0}, {-1, 0}};
    // The edge is at the table size: MAX_R_IDX - 1 stays as it was, MAX_R_IDX becomes 0, and so
    // does a negative number.
    for (const auto &k : cases) {
        SCOPED_TRACE(k.saved);
        player_type *p = simple("Tester");
        p->body_monster = k.saved;
        ASSERT_TRUE(save_player(1));
        ASSERT_TRUE(load("Tester"));
        EXPECT_EQ(Players_real[1]->body_monster, k.loaded);
    }
}

TEST_F(PlayerFileTest, DeadCharacterIsNotLoaded)
{
    player_type *p = simple("Tester");
    p->death = 1;
    ASSERT_TRUE(save_player(1));
    // The load is accepted and the flag stays false, the same answer as for a name without a save.
    // The revival counter shows that the file was seen.
    EXPECT_TRUE(load("Tester"));
    EXPECT_FALSE(character_loaded);
    EXPECT_EQ(file_revivals, 1);
}

// Goes through every value a tval byte can have. Swords (23) and rings (45) are inside the set and
// potions (75) are not, which is why a loaded potion takes its bonuses from its kind.
TEST(PlayerFileText, WearableClasses)
{
    object_type o{};
    for (int t = 0; t < 256; t++) {
        o.tval = (uint8_t)t;
        bool want = t == 6 || (t >= 15 && t <= 24) || (t >= 30 && t <= 40) || t == 45;
        EXPECT_EQ(is_wearable_tval(&o), want) << t;
    }
}

} // namespace

namespace {

class TextScreenTest : public PlayerFileTest {
protected:
    std::string text_dir;
    void SetUp() override
    {
        PlayerFileTest::SetUp();
        text_dir = dir.file("text");
        ASSERT_EQ(mkdir(text_dir.c_str(), 0755), 0);
        // The global points into text_dir's own buffer. The string is therefore a member and must
        // not be changed while a test runs.
        lib_dir_text = const_cast<char *>(text_dir.c_str());
        std::string body;
        for (int i = 0; i < 25; i++) {
            body += "line " + std::to_string(i) + "\n";
            if (i == 12)
                body += "***** [1] The first topic\n";
        }
        write_file(text_dir + "/quorvex.hlp", body);
        record_special_lines = true;
        recorded_special_line_count = 0;
    }
    void TearDown() override
    {
        record_special_lines = false;
        PlayerFileTest::TearDown();
    }
};

TEST_F(TextScreenTest, PagesSkipTagLinesAndStartOverPastTheEnd)
{
    struct page_case {
        int first;
        int sent;
        const char *first_text;
    };
    for (const page_case &c : {page_case{0, 20, "line 0"}, page_case{10, 15, "line 10"},
                               page_case{30, 20, "line 0"}}) {
        recorded_special_line_count = 0;
        show_help_file(1, c.first);
        ASSERT_EQ(recorded_special_line_count, c.sent) << c.first;
        EXPECT_STREQ(recorded_special_lines[0].text, c.first_text);
        // The file has 26 lines, but the tag line is left out of the total as well as of the page.
        EXPECT_EQ(recorded_special_lines[0].total, 25);
        // Lines are numbered by their place on the page and not in the file, so the last one is
        // always one less than the number sent.
        EXPECT_EQ(recorded_special_lines[c.sent - 1].line, c.sent - 1);
        for (int i = 0; i < c.sent; i++)
            EXPECT_NE(std::strncmp(recorded_special_lines[i].text, "*****", 5), 0)
                << "a tag line was shown";
    }
    EXPECT_TRUE(show_text_file(1, "missing.txt", nullptr, 0));
    EXPECT_EQ(show_text_file_titled(1, (text_dir + "/quorvex.hlp").c_str(), "Help", 0), 0);
}

TEST_F(PlayerFileTest, RetirementEndsTheCharacterAsAWinner)
{
    player_type *p = simple("Tester");
    NumPlayers = 1;
    p->alive = 1;
    p->ghost = 1;
    p->total_winner = 1;
    p->lev = 20;
    p->max_plv = 45;
    p->max_exp = 5000;
    p->deathblow = 9;
    // The hermit's amulet refuses the death itself, so what the retirement
    // sets before it stays to be seen (and the refusal gives life back).
    object_type &neck = p->inventory[INVEN_NECK];
    neck.k_idx = (int16_t)k_ring;
    neck.tval = TV_AMULET;
    neck.sval = SV_AMULET_HERMIT;
    neck.number = 1;
    player_retire(1);
    EXPECT_EQ(p->alive, 1);
    EXPECT_EQ(p->ghost, 0);
    EXPECT_STREQ(p->died_from_list, "winner");
    // Retirement first restores the character to the best he reached: level 45 from max_plv and
    // 5000 experience from max_exp.
    EXPECT_EQ(p->lev, 45);
    EXPECT_EQ(p->exp, 5000);
    EXPECT_EQ(p->deathblow, 0);

    // The second round differs only in total_winner, which decides between "winner" and the other
    // cause of death.
    p->ghost = 0;
    p->total_winner = 0;
    player_retire(1);
    EXPECT_STREQ(p->died_from_list, "self-inflicted wounds");
}

} // namespace

namespace {

// What a player sees of an object: its flag words, name and value.
struct object_look {
    int32_t pval;
    uint32_t f[6];
    std::string name;
    int64_t value;
    // Compares all members, so one EXPECT_EQ covers flags, name and value together.
    bool operator==(const object_look &) const = default;
};

object_look look_at(const object_type &o)
{
    object_look l{};
    l.pval = o.pval;
    get_object_flags(&o, &l.f[0], &l.f[1], &l.f[2], &l.f[3], &l.f[4], &l.f[5]);
    char name[OBJECT_NAME_LEN];
    describe_object(0, name, &o, 1, 3);
    l.name = name;
    l.value = compute_real_value(0, &o);
    return l;
}

// An artifact or ego object is built again from its seed at load. The test compares what a player
// would see before and after, because a build that drew its random numbers in another order would
// change just that.
TEST_F(PlayerFileTest, RandomArtifactsAndEgoItemsComeBackAsTheyWereMade)
{
    std::string text_dir = source_dir() + "/lib/text";
    lib_dir_text = const_cast<char *>(text_dir.c_str());
    // Two groups at 50 percent each let the seed decide which powers the ego object gets, so a
    // wrong seed is likely to show in the flags.
    e_info[1].group_chance[0] = 50;
    e_info[1].group_flags2[0] = TR2_RES_FIRE;
    e_info[1].group_chance[1] = 50;
    e_info[1].group_flags1[1] = TR1_STR;
    e_info[1].max_pval = 4;
    e_info[1].max_to_h = 5;
    worldpos deep{1, 1, -20};
    // One small seed and two above 2147483647, which would turn negative if they passed through a
    // signed 32-bit value.
    for (uint32_t seed : {11u, 0x9E3779B9u, 4000000000u}) {
        SCOPED_TRACE(seed);
        player_type *p = simple("Tester");
        object_type ring;
        prepare_object(&ring, k_ring);
        // The build uses up bpval as an input, so a correct rebuild needs the value from before
        // it, and not the one left in the finished ring.
        ring.bpval = 3;
        ring.name1 = ART_RANDART;
        ring.name3 = seed;
        apply_magic(&deep, &ring, 40, false, false, false, false, true);
        ASSERT_EQ(ring.name1, ART_RANDART);
        object_type blade;
        prepare_object(&blade, k_sword);
        blade.name2 = 1;
        blade.name3 = seed;
        apply_magic(&deep, &blade, 40, false, false, false, false, true);
        // Saved before the creation inputs were kept: the build moved bpval
        // away long ago, and the saved pval is the only record of it.
        object_type old = ring;
        // Zeros in these three fields mark an object without stored inputs. The loader then has to
        // leave the pval of 5 alone instead of deriving a new one.
        old.reserved1 = old.reserved2 = old.reserved3 = 0;
        old.pval = 5;
        p->inventory[0] = ring;
        p->inventory[1] = blade;
        p->inventory[2] = old;
        // Taken before the save from the finished objects; the pack has no gaps, so slots 0 to 2
        // hold the same three after the load.
        object_look ring_look = look_at(ring), blade_look = look_at(blade);
        ASSERT_TRUE(save_player(1));

        ASSERT_TRUE(load("Tester"));
        const player_type *q = Players_real[1];
        EXPECT_EQ(look_at(q->inventory[0]), ring_look);
        EXPECT_EQ(look_at(q->inventory[1]), blade_look);
        EXPECT_EQ(q->inventory[2].pval, 5);
    }
    // The string it points into ends with this function.
    lib_dir_text = nullptr;
}

} // namespace

// A unique the character killed while the world's counters for it read 0 gets
// its three counters set to 1; one already counted keeps its counters.
TEST_F(PlayerFileTest, KilledUniqueWithoutKillCountsIsMended)
{
    restored<monster_race_type *> kept_races{r_info};
    // The vector starts out zeroed, so race 30 has no counts at all although the character killed
    // it twice.
    std::vector<monster_race_type> races(MAX_R_IDX);
    races[30].flags1 = RF1_UNIQUE;
    races[31].flags1 = RF1_UNIQUE;
    races[31].seen_count = races[31].slain_by_players = races[31].slain_total = 5;
    races[32].flags1 = 0;   // not unique
    races[GHOST_RACE].max_num = 1;   // cleared by every load: ghosts are never generated
    r_info = races.data();
    player_type *p = simple("Tester");
    p->r_killed[30] = p->r_killed[31] = p->r_killed[32] = 2;
    ASSERT_TRUE(save_player(1));
    const char *why = nullptr;
    bool loaded = load("Tester", &why);
    // Put back before the first assertion, so that a failure does not leave the global pointing
    // into the local vector. The result of the load is kept in a variable for that reason.
    r_info = kept_races.saved;
    ASSERT_TRUE(loaded) << (why ? why : "");
    EXPECT_EQ(races[30].seen_count, 1);
    EXPECT_EQ(races[30].slain_by_players, 1);
    EXPECT_EQ(races[30].slain_total, 1);
    EXPECT_EQ(races[31].slain_total, 5);
    // Race 32 was killed as often and also has counters of 0, but it is not unique and so is not
    // mended.
    EXPECT_EQ(races[32].slain_total, 0);
    EXPECT_EQ(races[GHOST_RACE].max_num, 0);
    std::string log = log_text();
    EXPECT_NE(log.find("TKILL FIX: Player Tester killed unique 30\n"), std::string::npos);
    EXPECT_EQ(log.find("killed unique 31"), std::string::npos);
}
