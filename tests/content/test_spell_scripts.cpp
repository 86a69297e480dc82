// The schools, spells and books of lib/scpt, run in an interpreter of their
// own in which every engine function of the spells package is a recorder that
// checks its argument count: the scripts load, finish every record, answer the
// engine's questions, give every casting class a first spell and cast every
// spell through functions the package really offers.
#include "player/player.h"
#include "player/skills.h"
#include "support/fixtures.h"

#include <gtest/gtest.h>
#include <lua.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

// The functions of the spells package and how many arguments each takes.
const char *const package_functions =
    "acid_dam=4, aggravate_monsters=2, apply_disenchant=2, banish_evil=2, check_st_anchor=3,"
    "clone_monster=2, cold_dam=4, confuse_monster=3, create_artifact=1,"
    "create_artifact_aux=2, create_garden=2, cure_critical_wounds_proj=2,"
    "cure_light_wounds_proj=2, cure_serious_wounds_proj=2, curse_spell=1, curse_spell_aux=2,"
    "dec_stat=4, destroy_area=6, destroy_door=2, destroy_doors_touch=2, detect_creatures=1,"
    "detect_evil=1, detect_invisible=1, detect_magic=2, detect_monsters_xxx=2,"
    "detect_object=2, detect_sdoor=2, detect_trap=2, detect_treasure=2, detection=2,"
    "disarm_trap=2, dispel_demons=2, dispel_evil=2, dispel_monsters=2, dispel_undead=2,"
    "do_banish_animals=2, do_dec_stat=3, do_focus_shot=3, do_inc_stat=2, do_res_stat=2,"
    "do_xtra_stats=3, door_creation=1, drain_life=3, earthquake=4, elec_dam=4, enchant=4,"
    "enchant_spell=5, enchant_spell_aux=6, equip_damage=2, fear_monster=3, fear_monsters=1,"
    "fire_ball=6, fire_beam=5, fire_bolt=5, fire_bolt_or_beam=6, fire_cloud=7, fire_dam=4,"
    "fire_wall=6, fire_wave=8, genocide=1, genocide_aux=3, golem_creation=2, grow_trees=2,"
    "heal_insanity=2, heal_monster=2, heal_other_proj=2, house_creation=3, hp_player=2,"
    "hp_player_quiet=2, ident_spell=1, ident_spell_aux=2, identify_fully=1,"
    "identify_fully_item=2, identify_pack=1, inc_stat=2, inven_damage=3, lite_area=3,"
    "lite_line=2, lite_room=4, lose_all_info=1, lua_add_anote=1, lua_apply_item_changes=1,"
    "lua_arts_fix=1, lua_check_player_for_true_arts=1, lua_count_houses=1,"
    "lua_determine_level_req=2, lua_examine_item=3, lua_fix_spellbooks=2,"
    "lua_get_last_chat_line=0, lua_get_last_chat_owner=0, lua_get_level=6,"
    "lua_get_mon_lev=1, lua_get_mon_name=1, lua_get_pgestat=2, lua_player_exp=2,"
    "lua_recalc_char=1, lua_s_print=1, lua_spell_chance=7, lua_start_global_event=3,"
    "lua_strip_true_arts_from_absent_players=0, lua_strip_true_arts_from_floors=0,"
    "lua_strip_true_arts_from_present_player=2, lua_towns_treset=0, map_area=1,"
    "mass_genocide=1, message_pain=3, new_school=3, new_spell=2, poly_monster=2,"
    "poly_r_idx=1, probing=1, project=9, project_hook=6, project_los=3, recharge=2,"
    "recharge_aux=3, remove_all_curse=1, remove_curse=1, res_stat=2, restore_level=1,"
    "school=1, self_knowledge=1, set_adrenaline=2, set_afraid=2, set_all_destroy=1,"
    "set_biofeedback=2, set_blessed=2, set_blind=2, set_bow_brand=4, set_brand=4,"
    "set_cold_destroy=1, set_confused=2, set_cut=2, set_fast=3, set_food=2, set_fury=2,"
    "set_hero=2, set_image=2, set_impact_destroy=1, set_invis=3, set_invuln=2,"
    "set_invuln_short=2, set_martyr=2, set_mimic=3, set_oppose_acid=2, set_oppose_cold=2,"
    "set_oppose_elec=2, set_oppose_fire=2, set_oppose_pois=2, set_paralyzed=2,"
    "set_poisoned=2, set_prob_travel=2, set_protevil=2, set_recall=3, set_recall_depth=2,"
    "set_recall_timer=2, set_shero=2, set_shield=6, set_slow=2, set_st_anchor=2, set_stun=2,"
    "set_tim_esp=2, set_tim_ffall=2, set_tim_fly=2, set_tim_infra=2, set_tim_invis=2,"
    "set_tim_manashield=2, set_tim_meditation=2, set_tim_regen=3, set_tim_thunder=4,"
    "set_tim_traps=2, set_tim_wraith=2, set_water_destroy=1, set_zeal=3, sleep_monster=2,"
    "sleep_monsters=1, sleep_monsters_touch=1, slow_monster=2, slow_monsters=1,"
    "speed_monster=2, speed_monsters=1, spell=1, spell_color=1, stair_creation=1,"
    "stun_monsters=1, summon_cyber=3, swap_position=3, take_hit=4, take_sanity_hit=3,"
    "take_xp_hit=5, teleport_away=2, teleport_monster=2, teleport_player=2,"
    "teleport_player_level=1, teleport_player_to=3, trap_creation=3, turn_undead=1,"
    "unlite_area=3, unlite_room=4, wake_minions=2, wall_to_mud=2, warding_glyph=1,"
    "weapon_takes_damage=2, wipe_spell=4, wiz_dark=1, wiz_lite=1, wiz_lite_extra=1,"
    "wizard_lock=2";

// The prelude numbers these names from 100 upward in the order listed, so the values are distinct
// but are not the engine's own. Adjacent literals join into one string, which is why each piece
// ends in a space: without it the last name of one row would fuse with the first of the next. A
// script naming a type that is absent here fails with "no global".
const char *const projection_types =
    "GF_ELEC GF_POIS GF_ACID GF_COLD GF_FIRE GF_MISSILE GF_ARROW GF_PLASMA GF_HOLY_ORB "
    "GF_WATER GF_LITE GF_DARK GF_LITE_WEAK GF_DARK_WEAK GF_SHARDS GF_SOUND GF_CONFUSION "
    "GF_FORCE GF_INERTIA GF_MANA GF_METEOR GF_ICE GF_CHAOS GF_NETHER GF_DISENCHANT "
    "GF_NEXUS GF_TIME GF_GRAVITY GF_KILL_WALL GF_KILL_DOOR GF_KILL_TRAP GF_MAKE_WALL "
    "GF_MAKE_DOOR GF_MAKE_TRAP GF_OLD_CLONE GF_OLD_POLY GF_OLD_HEAL GF_OLD_SPEED "
    "GF_OLD_SLOW GF_OLD_CONF GF_OLD_SLEEP GF_OLD_DRAIN GF_AWAY_UNDEAD GF_AWAY_EVIL "
    "GF_AWAY_ALL GF_TURN_UNDEAD GF_TURN_EVIL GF_TURN_ALL GF_DISP_UNDEAD GF_DISP_EVIL "
    "GF_DISP_ALL GF_HEAL_PLAYER GF_STONE_WALL GF_EARTHQUAKE GF_WRAITH_PLAYER "
    "GF_SPEED_PLAYER GF_SHIELD_PLAYER GF_RECALL_PLAYER GF_STUN GF_IDENTIFY GF_PSI "
    "GF_HOLY_FIRE GF_DISINTEGRATE GF_HELL_FIRE GF_MAKE_GLYPH GF_ROCKET GF_NUKE GF_BLIND "
    "GF_HOLD GF_DOMINATE GF_BLESS_PLAYER GF_REMFEAR_PLAYER GF_SATHUNGER_PLAYER "
    "GF_RESFIRE_PLAYER GF_RESCOLD_PLAYER GF_CUREPOISON_PLAYER GF_SEEINVIS_PLAYER "
    "GF_SEEMAP_PLAYER GF_CURECUT_PLAYER GF_CURESTUN_PLAYER GF_DETECTCREATURE_PLAYER "
    "GF_DETECTDOOR_PLAYER GF_DETECTTRAP_PLAYER GF_TELEPORTLVL_PLAYER GF_RESPOIS_PLAYER "
    "GF_RESELEC_PLAYER GF_RESACID_PLAYER GF_HPINCREASE_PLAYER GF_HERO_PLAYER "
    "GF_SHERO_PLAYER GF_UNBREATH GF_WAVE GF_TELEPORT_PLAYER GF_RESTORESTATS_PLAYER "
    "GF_RESTORELIFE_PLAYER GF_CURE_PLAYER GF_RESURRECT_PLAYER GF_SANITY_PLAYER "
    "GF_ZEAL_PLAYER GF_DISP_DEMON GF_SOULCURE_PLAYER GF_TELE_TO GF_HAND_DOOM GF_STASIS "
    "GF_CURSE GF_HEALINGCLOUD GF_WATERPOISON GF_ICEPOISON GF_EXTRA_STATS GF_EXTRA_SPR ";

// Everything a spell script may reach besides the package: the player and
// server packages' few functions, the random numbers (a draw always gives its
// highest value, so no spell fails), a player record and the constants.
const char *const prelude = R"lua(
calls, printed, load_errors, last_args = {}, {}, {}, {}
records, school_records = {}, {}
local function count_args(name, want)
    return function(...)
        local got = select('#', ...)
        if got ~= want then
            error(name .. " takes " .. want .. " arguments, not " .. got, 2)
        end
        calls[#calls + 1] = name
        last_args = {...}
        return 0
    end
end
for pair in string.gmatch(PACKAGE_FUNCTIONS, "[%w_]+=%d+") do
    local name, n = string.match(pair, "([%w_]+)=(%d+)")
    _G[name] = count_args(name, tonumber(n))
end
local n = 100
for name in string.gmatch(PROJECTION_TYPES, "[%w_]+") do
    _G[name] = n
    n = n + 1
end
function new_school(i, name, skill) school_records[i] = {name = name, skill = skill} return i end
function new_spell(i, name)
    records[i] = records[i] or {}
    records[i].name = name
    records[i].level = 0
    return i
end
function spell(i) return records[i] end
function lua_get_level(Ind, s, v, hi, lo, b)
    local L = v + 100 - 100 * records[s].skill_level
    local e = idiv(hi * L, 5000)
    if e < lo then return lo end
    if e <= 0 then return e end
    return idiv(hi * (L + b), 5000)
end
function lua_spell_chance(Ind, f, v, w, m, k, a) return f end
function msg_print(Ind, text) printed[#printed + 1] = text end
function level_speed(wpos) return 375 end
function bor(a, b) return a + b - (a % (2 * b) >= b and b or 0) end
function check_antimagic(Ind) return 0 end
function no_lite(Ind) return 0 end
function rand_int(n) if n < 2 then return 0 end return n - 1 end
function randint(n) return rand_int(n) + 1 end
function damroll(n, s) return n * s end
function sarth_dofile(Ind, name)
    local f, e = loadfile(SCPT_DIR .. name)
    if not f then load_errors[#load_errors + 1] = e return 1 end
    local ok, e2 = pcall(f)
    if not ok then load_errors[#load_errors + 1] = e2 return 1 end
    return 0
end
TERM_WHITE, TERM_L_WHITE, TERM_L_DARK, TERM_RED, TERM_BLUE, TERM_L_BLUE = 1, 9, 8, 4, 6, 14
TERM_GREEN, TERM_L_GREEN, TERM_UMBER, TERM_YELLOW, TERM_VIOLET, TERM_ORANGE = 5, 13, 7, 11, 10, 3
DEFAULT_RADIUS, PR_MANA, PY_FOOD_MAX, PY_FOOD_FULL = 18, 128, 15000, 10000
A_INT, A_WIS, INVEN_PACK, INVEN_TOTAL = 1, 2, 23, 38
function make_player(skill_value)
    local p = {csp = 500, msp = 500, energy_use = 0, redraw = 0, wpos = {wx = 0, wy = 0, wz = 0},
               blind = 0, confused = 0, cut = 5, word_recall = 0, py = 10, px = 10, s_info = {}}
    for i = 1, 128 do p.s_info[i] = {value = skill_value} end
    return p
end
Ind, player = 1, make_player(0)
Players_real = {nil, player}
setmetatable(_G, {__index = function(_, k) error("no global " .. tostring(k), 2) end})
)lua";

// Gives each test its own Lua state, loaded afresh, so nothing a cast records leaks into another
// test. The C++ side keeps no copy of the results: casts leave them in the Lua globals player,
// calls, printed and last_args, and the tests read them back through number() and text().
struct spell_scripts : ::testing::Test {
    // Owned by the fixture: created in SetUp and closed in TearDown, with the helpers in between
    // leaving its stack as they found it.
    lua_State *L = nullptr;

    void SetUp() override
    {
        L = luaL_newstate();
        luaL_openlibs(L);
        lua_pushstring(L, package_functions);
        lua_setglobal(L, "PACKAGE_FUNCTIONS");
        lua_pushstring(L, projection_types);
        lua_setglobal(L, "PROJECTION_TYPES");
        // The trailing slash is needed because sarth_dofile joins SCPT_DIR and the file name with
        // nothing between them.
        lua_pushstring(L, (source_dir() + "/lib/scpt/").c_str());
        lua_setglobal(L, "SCPT_DIR");
        // The numbers come from the C++ header rather than being written again in Lua, so a
        // school's skill can be compared directly with the skill numbers in class_table.
        const std::pair<const char *, int> skills[] = {
            {"SKILL_MANA", SKILL_MANA}, {"SKILL_FIRE", SKILL_FIRE}, {"SKILL_AIR", SKILL_AIR},
            {"SKILL_WATER", SKILL_WATER}, {"SKILL_EARTH", SKILL_EARTH},
            {"SKILL_NATURE", SKILL_NATURE}, {"SKILL_CONVEYANCE", SKILL_CONVEYANCE},
            {"SKILL_DIVINATION", SKILL_DIVINATION}, {"SKILL_TEMPORAL", SKILL_TEMPORAL},
            {"SKILL_META", SKILL_META}, {"SKILL_MIND", SKILL_MIND}, {"SKILL_UDUN", SKILL_UDUN},
            {"SKILL_HOFFENSE", SKILL_HOFFENSE}, {"SKILL_HDEFENSE", SKILL_HDEFENSE},
            {"SKILL_HCURING", SKILL_HCURING}, {"SKILL_HSUPPORT", SKILL_HSUPPORT},
            {"SKILL_DRUID_ARCANE", SKILL_DRUID_ARCANE},
            {"SKILL_DRUID_PHYSICAL", SKILL_DRUID_PHYSICAL},
            {"SKILL_NECROMANCY", SKILL_NECROMANCY},
        };
        for (const auto &s : skills) {
            lua_pushnumber(L, s.second);
            lua_setglobal(L, s.first);
        }
        // The prelude's last statement makes reading an undefined global an error, so from here on
        // a misspelt name in a script raises instead of quietly giving nil. A fatal failure in
        // SetUp skips the test body, while TearDown still runs.
        ASSERT_EQ(run(prelude), "");
        // An empty result covers init.lua itself. A script that it loads through sarth_dofile and
        // that fails raises nothing: the message goes into load_errors, which
        // LoadAndFinishEveryRecord checks.
        ASSERT_EQ(run_file(source_dir() + "/lib/scpt/init.lua"), "");
        // Schools and spells are numbered from 0, so the last index is the count minus one. The
        // finish functions belong to the scripts and are run here under the same strict globals.
        ASSERT_EQ(run("for i = 0, __schools_num - 1 do finish_school(i) end\n"
                      "for i = 0, __tmp_spells_num - 1 do finish_spell(i) end"),
                  "");
    }
    void TearDown() override { lua_close(L); }

    // Runs a chunk; the error text, or "" when it ran.
    std::string run(const std::string &code)
    {
        // The || stops at a load error, so a chunk that does not compile is not called. Either
        // kind of failure leaves exactly one value, the error, on the stack, and one pop clears
        // it.
        if (luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 0, 0)) {
            // An error value need not be a string; for a table lua_tostring gives null, which
            // std::string must not receive, hence "?". The text is copied before the pop because
            // Lua may free the string once it is off the stack.
            std::string e = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return e;
        }
        return "";
    }
    std::string run_file(const std::string &path)
    {
        // Works as run() does, except that the chunk comes from disk, so a file that cannot be
        // opened is also reported as error text.
        if (luaL_loadfile(L, path.c_str()) || lua_pcall(L, 0, 0, 0)) {
            std::string e = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
            lua_pop(L, 1);
            return e;
        }
        return "";
    }
    // The number an expression gives; -9999 after an error.
    int number(const std::string &expr)
    {
        // Putting "return " in front turns the expression into a chunk, and asking for one result
        // means exactly one value is on the stack afterwards, nil if the expression gave none. The
        // failure recorded below is not fatal, so the caller goes on with -9999.
        if (luaL_loadstring(L, ("return " + expr).c_str()) || lua_pcall(L, 0, 1, 0)) {
            ADD_FAILURE() << expr << ": " << lua_tostring(L, -1);
            lua_pop(L, 1);
            return -9999;
        }
        // A nil or a boolean also becomes -9999, here without a failure of its own. Script
        // functions compared with 0 or 1 must therefore return numbers: a Lua true would not match
        // 1. Fractions are cut off by the cast.
        int v = lua_isnumber(L, -1) ? (int)lua_tonumber(L, -1) : -9999;
        lua_pop(L, 1);
        return v;
    }
    std::string text(const std::string &expr)
    {
        // Follows the same steps as number(), but an error gives an empty string after recording
        // the failure.
        if (luaL_loadstring(L, ("return " + expr).c_str()) || lua_pcall(L, 0, 1, 0)) {
            ADD_FAILURE() << expr << ": " << lua_tostring(L, -1);
            lua_pop(L, 1);
            return "";
        }
        // lua_isstring accepts numbers too, so a numeric value comes back as its digits, while nil
        // gives an empty string.
        std::string v = lua_isstring(L, -1) ? lua_tostring(L, -1) : "";
        lua_pop(L, 1);
        return v;
    }
    // The player of index 1 with every skill at value, or with the skills of
    // a class at creation (its own starting values; the others 0).
    void make_caster(int value)
    {
        // The scripts' player 1 sits in slot 2 of Players_real, because Lua lists start at 1 and
        // the slot for index 0 is nil. Both names must refer to the same new table, or the tests
        // would read a player the cast never touched. The new table also restores 500 mana and
        // clears energy_use and redraw.
        ASSERT_EQ(run("Ind = 1 player = make_player(" + std::to_string(value) + ") Players_real[2] = player"), "");
    }
    void make_class_caster(int pclass)
    {
        make_caster(0);
        for (const race_class_skill_type &s : class_table[pclass].skills) {
            // Entries without a skill number are skipped, and so are those whose starting value is
            // not marked '+'.
            if (s.skill > 0 && s.vmod == '+') {
                // The skill list is shifted by one in Lua: skill 0 is s_info[1] and skill 12 is
                // s_info[13]. Assigning is enough because make_caster(0) has just set all the
                // values to 0.
                ASSERT_EQ(run("player.s_info[" + std::to_string(s.skill + 1) + "].value = " +
                              std::to_string(s.value)),
                          "");
            }
        }
    }
    // Spell numbers run from 0 to this count minus one.
    int spells() { return number("__tmp_spells_num"); }
};

TEST_F(spell_scripts, LoadAndFinishEveryRecord)
{
    // load_errors[1] is evaluated for the message when the check fails; it names the first script
    // that did not load or run.
    EXPECT_EQ(number("#load_errors"), 0) << text("load_errors[1]");
    // Fatal, because with no spells the loop below would pass without checking anything.
    ASSERT_GT(spells(), 80);
    for (int s = 0; s < spells(); s++) {
        SCOPED_TRACE(s);
        std::string r = "records[" + std::to_string(s) + "]";
        EXPECT_FALSE(text(r + ".name").empty());
        EXPECT_GE(number(r + ".skill_level"), 1);
        EXPECT_LE(number(r + ".skill_level"), 50);
        // These three checks together give 1 <= mana <= mana_max <= 255, so the 500 mana of a test
        // caster covers any cost within a spell's bounds.
        EXPECT_GE(number(r + ".mana"), 1);
        EXPECT_LE(number(r + ".mana"), number(r + ".mana_max"));
        EXPECT_LE(number(r + ".mana_max"), 255);
        EXPECT_LT(number(r + ".fail"), 100);
        // The new_spell recorder sets level to 0, so another value here would mean that a script
        // had written to the field.
        EXPECT_EQ(number(r + ".level"), 0);
        // Also proves that names are unique: if two spells shared one, find_spell could return
        // just one of their numbers and the other would fail here.
        EXPECT_EQ(number("find_spell(" + r + ".name)"), s);
    }
}

// Every school skill of the skill file has its school.
TEST_F(spell_scripts, EverySchoolSkillHasASchool)
{
    // Collects the skill each school was registered with. The check runs one way: a skill without
    // a school fails, while several schools on one skill, or a school on a further skill, pass.
    std::set<int> have;
    for (int i = 0; i < number("__schools_num"); i++)
        have.insert(number("school_records[" + std::to_string(i) + "].skill"));
    for (int skill : {SKILL_CONVEYANCE, SKILL_MANA, SKILL_FIRE, SKILL_AIR, SKILL_WATER, SKILL_NATURE,
                      SKILL_EARTH, SKILL_DIVINATION, SKILL_TEMPORAL, SKILL_META, SKILL_MIND,
                      SKILL_UDUN, SKILL_HOFFENSE, SKILL_HDEFENSE, SKILL_HCURING, SKILL_HSUPPORT,
                      SKILL_DRUID_ARCANE, SKILL_DRUID_PHYSICAL, SKILL_NECROMANCY})
        EXPECT_TRUE(have.count(skill)) << "no school of skill " << skill;
}

TEST_F(spell_scripts, EveryBookKindHoldsItsSpells)
{
    // Two separate ranges, 0 to 17 and 50 to 99, make 68 kinds in all.
    std::vector<int> svals;
    for (int v = 0; v <= 17; v++)
        svals.push_back(v);
    for (int v = 50; v <= 99; v++)
        svals.push_back(v);
    for (int sval : svals) {
        SCOPED_TRACE(sval);
        std::string sv = std::to_string(sval);
        // The arguments are the book's sval, its pval and a position counted from 0. The pval is 0
        // here because it is the custom folio, sval 255, that takes its spell from it.
        int first = number("spell_x(" + sv + ", 0, 0)");
        ASSERT_GE(first, 0) << "book " << sval << " holds no spell";
        EXPECT_EQ(number("spell_in_book(" + sv + ", " + std::to_string(first) + ")"), 1);
        // Asks for ten positions whatever the book's length; those past its end give a negative
        // number and are skipped. This checks that spell_x and spell_in_book agree about the
        // contents.
        for (int pos = 0; pos < 10; pos++) {
            int s = number("spell_x(" + sv + ", 0, " + std::to_string(pos) + ")");
            if (s >= 0) {
                EXPECT_EQ(number("spell_in_book(" + sv + ", " + std::to_string(s) + ")"), 1);
            }
        }
    }
    // A kind with no book and a spell no book holds.
    EXPECT_EQ(number("spell_x(200, 0, 0)"), -1);
    // An unknown book must give the number 0, not false or an error, since number() would turn
    // either into -9999.
    EXPECT_EQ(number("spell_in_book(200, 0)"), 0);
    EXPECT_EQ(number("spell_in_book(51, 1)"), 0);
    // A custom folio holds the spell of its pval.
    EXPECT_EQ(number("spell_x(255, 60, 3)"), 60);
    // In the prelude's colours 13 is TERM_L_GREEN and 1 is TERM_WHITE, so a spell number that does
    // not exist falls back to white rather than raising an error.
    EXPECT_EQ(number("get_spellbook_name_colour(60)"), 13);
    EXPECT_EQ(number("get_spellbook_name_colour(9999)"), 1);
}

// The numbers and names the engine and the starting kits know spells by.
TEST_F(spell_scripts, FixedSpellsKeepTheirNumbersAndNames)
{
    // A spell's school field is an index into the schools, so the skill is reached in two steps.
    // The range test on the next line relies on the skill numbers from SKILL_HOFFENSE to
    // SKILL_HSUPPORT lying together.
    int skill60 = number("school_records[__tmp_spells[60].school].skill");
    EXPECT_TRUE(skill60 >= SKILL_HOFFENSE && skill60 <= SKILL_HSUPPORT) << skill60;
    // Spell 60 is the pval of the folio in class 3's kit below, so it has to stay within reach of
    // a new character.
    EXPECT_EQ(number("records[60].skill_level"), 1);
    int recall = number("find_spell(\"Recall\")");
    // find_spell gives -1 for an unknown name; stopping here keeps that from being used as an
    // index in the lines below.
    ASSERT_GE(recall, 0);
    EXPECT_EQ(text("records[" + std::to_string(recall) + "].name"), "Recall");
    EXPECT_EQ(number("school_records[__tmp_spells[" + std::to_string(recall) + "].school].skill"),
              SKILL_CONVEYANCE);
    EXPECT_EQ(number("spell_in_book(4, " + std::to_string(recall) + ")"), 1);
    EXPECT_EQ(number("spell_in_book(58, " + std::to_string(recall) + ")"), 1);
    EXPECT_EQ(number("spell_in_book(50, " + std::to_string(recall) + ")"), 1);
    EXPECT_EQ(number("find_spell(\"No Such Spell\")"), -1);
    // Casting recall starts the countdown through the engine.
    make_caster(50000);
    ASSERT_EQ(run("calls = {} cast_school_spell(1, " + std::to_string(recall) +
                  ", spell(0), nil, {dir = -1, book = 0, item = -1, aux = 0})"),
              "");
    // calls was emptied just before the cast, so its last entry is the last package function this
    // cast reached.
    EXPECT_EQ(text("calls[#calls]"), "set_recall_timer");
}

// A new character of every casting class has a spell of level 1 he can cast;
// the classes whose kit holds a book can cast one from it.
TEST_F(spell_scripts, EveryCastingClassHasAFirstSpell)
{
    struct kit_book { int pclass, sval, pval; };
    // Each row is class, book sval and pval. For sval 255 the pval is the spell itself, so class 3
    // starts with spell 60; the other rows use book 50.
    const kit_book kits[] = {{2, 50, 0}, {3, 255, 60}, {8, 50, 0}, {10, 50, 0}};
    for (const kit_book &k : kits) {
        SCOPED_TRACE(class_table[k.pclass].title);
        make_class_caster(k.pclass);
        int cast = -1;
        // Stops at the first spell the class can cast, so a kit book may also hold spells that are
        // still too hard.
        for (int pos = 0; pos < 10 && cast < 0; pos++) {
            int s = number("spell_x(" + std::to_string(k.sval) + ", " + std::to_string(k.pval) +
                           ", " + std::to_string(pos) + ")");
            if (s >= 0 && number("is_ok_spell(1, " + std::to_string(s) + ")"))
                cast = s;
        }
        ASSERT_GE(cast, 0) << "nothing to cast from the kit's book";
        std::string s = std::to_string(cast);
        // Read before the cast, so the cost is worked out from the state the caster is in when he
        // casts.
        int mana = number("get_mana(1, " + s + ")");
        ASSERT_EQ(run("printed = {} cast_school_spell(1, " + s + ", spell(" + s +
                      "), nil, {dir = 5, book = 0, item = -1, aux = 0})"),
                  "");
        // Each figure goes back to the prelude: 500 is the starting mana, 375 is what level_speed
        // returns for a turn, and 128 is PR_MANA, the sole flag expected because redraw started at
        // 0.
        EXPECT_EQ(number("player.csp"), 500 - mana);
        EXPECT_EQ(number("player.energy_use"), 375);
        EXPECT_EQ(number("player.redraw"), 128);
        EXPECT_GE(number("#printed"), 1);
        // A space means the message has at least two words, so an empty or one-word text fails.
        EXPECT_NE(text("printed[1]").find(' '), std::string::npos) << text("printed[1]");
    }
    // The others: a first spell in some book of a school they start in, or
    // (the rogue starts in none) of one they may learn.
    for (int pclass : {0, 4, 7, 9}) {
        SCOPED_TRACE(class_table[pclass].title);
        make_class_caster(pclass);
        bool start_ok = false, learnable = false;
        for (int s = 0; s < spells(); s++) {
            std::string ss = std::to_string(s);
            if (number("records[" + ss + "].skill_level") != 1)
                continue;
            // Once one castable spell is found, the || keeps is_ok_spell from being called again
            // for this class.
            start_ok = start_ok || number("is_ok_spell(1, " + ss + ")") == 1;
            // Finds the skill behind the spell's school, then looks for it among the class's
            // skills with a positive mod, which is what counts here as able to learn.
            int skill = number("school_records[__tmp_spells[" + ss + "].school].skill");
            for (const race_class_skill_type &e : class_table[pclass].skills)
                learnable = learnable || (e.skill == skill && e.mod > 0);
        }
        // Class 4 is the rogue, who is held to the weaker condition; the other three must be able
        // to cast something at once.
        EXPECT_TRUE(pclass == 4 ? learnable : start_ok);
    }
}

// Every spell, cast by a master of every school, reaches the engine only
// through functions the package offers, with their argument counts, pays its
// mana and tells the caster something.
TEST_F(spell_scripts, EverySpellCastsThroughThePackage)
{
    for (int s = 0; s < spells(); s++) {
        SCOPED_TRACE(text("records[" + std::to_string(s) + "].name"));
        // A new player for every spell, so that mana spent or effects left by one cast cannot
        // change the next.
        make_caster(50000);
        std::string ss = std::to_string(s);
        int mana = number("get_mana(1, " + ss + ")");
        EXPECT_LE(mana, number("records[" + ss + "].mana_max"));
        EXPECT_GE(mana, number("records[" + ss + "].mana"));
        // A call with the wrong number of arguments raises in the recorder, for example "fire_bolt
        // takes 5 arguments, not 4", and a function outside the package raises "no global". Either
        // text makes this assertion fail and ends the test, with the trace naming the spell.
        ASSERT_EQ(run("calls, printed = {}, {} cast_school_spell(1, " + ss + ", spell(" + ss +
                      "), nil, {dir = 5, book = 0, item = -1, aux = 0})"),
                  "");
        EXPECT_EQ(number("player.csp"), 500 - mana);
        // One recorded call or one message is enough, since a spell may work by changing the
        // player record and then only tell him so.
        EXPECT_GE(number("#calls + #printed"), 1);
    }
}

TEST_F(spell_scripts, RefusedCastsSpendNothing)
{
    // The skill value given to the caster, the mana he has, and the exact message expected.
    struct refusal { int skill, csp; std::string said; };
    const refusal cases[] = {
        {0, 500, "You cannot cast that spell yet."},
        {50000, 0, "You do not have enough mana to cast this spell."},
    };
    for (const refusal &c : cases) {
        SCOPED_TRACE(c.said);
        make_caster(c.skill);
        // Must follow make_caster, which puts the mana back to 500. Each case then has a single
        // reason to refuse: no skill with full mana, or full skill with no mana.
        ASSERT_EQ(run("player.csp = " + std::to_string(c.csp) + " printed = {} calls = {}"), "");
        ASSERT_EQ(run("cast_school_spell(1, 0, spell(0), nil, {dir = 5, book = 0, item = -1, aux = 0})"), "");
        EXPECT_EQ(text("printed[1]"), c.said);
        EXPECT_EQ(number("player.csp"), c.csp);
        EXPECT_EQ(number("player.energy_use"), 0);
        // No recorder was reached, so the refusal comes before any effect of the spell.
        EXPECT_EQ(number("#calls"), 0);
    }
    make_caster(0);
    EXPECT_EQ(number("is_ok_spell(1, 0)"), 0);
    make_caster(50000);
    EXPECT_EQ(number("is_ok_spell(1, 0)"), 1);
    // An unknown spell number must be answered with 0 even for a master, not with an error.
    EXPECT_EQ(number("is_ok_spell(1, 9999)"), 0);
}

// An aimed spell cast without a direction (as "/recall" casts) goes at the
// target rather than nowhere.
TEST_F(spell_scripts, AnAimedSpellWithoutDirectionGoesAtTheTarget)
{
    make_caster(50000);
    ASSERT_EQ(run("calls = {} cast_school_spell(1, 0, spell(0), nil, {dir = -1, book = 0, item = -1, aux = 0})"), "");
    EXPECT_EQ(text("calls[#calls]"), "fire_bolt");
    // last_args holds the arguments of the latest recorded call, and the third one of fire_bolt is
    // the direction. The cast was given -1, so 5 here shows that the scripts replaced it before
    // calling the engine.
    EXPECT_EQ(number("last_args[3]"), 5);
}

} // namespace
