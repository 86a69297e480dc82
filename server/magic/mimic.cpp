/*
 * Lets a player in a monster's shape take on shapes and use that shape's innate powers, and lets a
 * ghost use its own powers. An innate or ghost power either acts at once or is recorded in the
 * player record while an aim direction is requested; the answer comes back through
 * do_mimic_power_aux or use_ghost_power_dir, which clears the record before firing. Costs are
 * split along that path: a directed innate power spends its action on the request and its mana on
 * the answer, while a directed ghost power is paid for wholly on the answer. Shape changes go
 * through form_refusal and then polymorph_into_form.
 */
#include "magic/mimic.h"

#include "cmd/knowledge.h"
#include "cmd/melee.h"
#include "cmd/missile.h"
#include "cmd/move.h"
#include "core/format.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "core/speed_tables.h"
#include "data/config.h"
#include "magic/antimagic.h"
#include "magic/area.h"
#include "magic/directed.h"
#include "magic/effects.h"
#include "magic/project.h"
#include "magic/teleport.h"
#include "magic/view_spells.h"
#include "monster/monster_race.h"
#include "monster/monster_select.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "player/target.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/display.h"
#include "world/view.h"

#include <cstring>

// The row's position is the power's index, which is also its bit number in innate_spells, so rows
// cannot be moved or dropped without shifting the costs of those behind them. The first row of the
// fifth word is index 32, the first of the sixth 64. Records past the written rows are zero.
const innate_power_type mimic_power_costs[INNATE_POWERS] = {
    // The fourth flag word: SHRIEK to BOULDER.
    {0, 2, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 60, 70, 0},
    {0, 2, 10, 0}, {0, 2, 15, 0}, {0, 2, 15, 0}, {0, 2, 18, 0},
    {0, 15, 20, 0}, {0, 15, 20, 0}, {0, 15, 20, 0}, {0, 15, 20, 0},
    {0, 20, 30, 0}, {0, 25, 60, 0}, {0, 25, 30, 0}, {0, 25, 30, 0},
    {0, 20, 30, 0}, {0, 25, 40, 0}, {0, 30, 50, 0}, {0, 30, 60, 0},
    {0, 20, 60, 0}, {0, 30, 60, 0}, {0, 30, 50, 0}, {0, 30, 30, 0},
    {0, 30, 60, 0}, {0, 30, 30, 0}, {0, 40, 60, 0}, {0, 50, 70, 0},
    {0, 60, 70, 0}, {0, 45, 50, 0}, {0, 0, 0, 0}, {0, 2, 15, 0},
    // The fifth: BA_ACID to HOLD.
    {0, 15, 10, 0}, {0, 15, 10, 0}, {0, 15, 10, 0}, {0, 15, 10, 0},
    {0, 25, 20, 0}, {0, 35, 50, 0}, {0, 35, 50, 0}, {0, 55, 80, 0},
    {0, 35, 0, 0}, {0, 0, 0, 0}, {0, 25, 13, 0}, {0, 35, 15, 0},
    {0, 5, 20, 0}, {0, 10, 25, 0}, {0, 45, 50, 0}, {0, 50, 50, 0},
    {0, 5, 13, 0}, {0, 5, 13, 0}, {0, 5, 13, 0}, {0, 5, 13, 0},
    {0, 8, 23, 0}, {0, 12, 43, 0}, {0, 15, 43, 0}, {0, 20, 63, 0},
    {0, 12, 53, 0}, {0, 12, 53, 0}, {0, 2, 5, 0}, {0, 3, 8, 0},
    {0, 5, 0, 0}, {0, 6, 8, 0}, {0, 7, 10, 0}, {0, 15, 30, 0},
    // The sixth: HASTE to FORGET; the rest of the word has no power.
    {0, 40, 50, 0}, {0, 100, 80, 0}, {0, 40, 50, 0}, {0, 0, 0, 0},
    {0, 5, 5, 0}, {0, 15, 30, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    {0, 20, 40, 0}, {0, 20, 40, 0}, {0, 20, 60, 0}, {0, 0, 0, 0},
    {0, 6, 8, 0}, {0, 15, 25, 0}, {0, 25, 5, 0},
};

// The powers by number; the records after them hold no power.
const ghost_power_type ghost_power_table[GHOST_POWER_SLOTS] = {
    {1, 1, 0, 0}, {10, 2, 0, 0}, {15, 3, 0, 0}, {20, 5, 0, 0},
    {25, 10, 0, 0}, {35, 60, 0, 0}, {45, 100, 0, 0},
    {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0},
    {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0},
    {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0},
    {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0},
    {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0},
    {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0},
    {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0},
    {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0},
    {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0}, {99, 0, 0, 0},
    {99, 0, 0, 0},
};

// The innate powers that act at once, by their monster spell index.
enum : int {
    // An index is 32 times the word's position plus the bit within it, counting the fourth flag
    // word as position 0. INNATE_HEAL is thus 2 * 32 + 2 = 66, the third row of the sixth word in
    // mimic_power_costs.
    INNATE_SHRIEK = 0,
    INNATE_UNNAMED_45 = 45,
    INNATE_HASTE = 64,
    INNATE_HEAL = 66,
    INNATE_BLINK = 68,
    INNATE_TPORT = 69,
    INNATE_TELE_LEVEL = 74,
    INNATE_DARKNESS = 76,
    // The highest index with a written cost row; use_innate_at_once reports anything above it as a
    // bad power instead of asking for a direction.
    INNATE_LAST_POWER = 78,
};

// Ghost powers by number.
enum : int {
    // These numbers count the usable records of ghost_power_table from 0, so their order must
    // match the table's: GHOST_TELEPORT, 3, picks the fourth record, the one of level 20.
    GHOST_BLINK = 0,
    GHOST_SCARE = 1,
    GHOST_CONFUSE = 2,
    GHOST_TELEPORT = 3,
    GHOST_NETHER_BOLT = 4,
    GHOST_NETHER_BALL = 5,
    GHOST_DARKNESS_STORM = 6,
};

// Takes the price of one action from the player's energy. The price depends on the level he stands
// on, so where a teleport comes before this call, the level is read after the move.
static void spend_one_action(player_type *p)
{
    p->energy = (int16_t)(p->energy - level_action_cost(&p->wpos));
}

// Using a power shows that the player is back at the keyboard. The test is needed because the call
// is a toggle, which would otherwise mark an active player as away.
static void come_back(int Ind, const player_type *p)
{
    if (p->afk)
        toggle_afk(Ind, "");
}

// The race record of a shape index, or null when it is no race.
static const monster_race_type *race_of_form(int r)
{
    // Guards both against a race table that is not there and against an index outside it, so
    // callers need just the null test before reading a race.
    if (!r_info || r < 0 || r >= MAX_R_IDX)
        return nullptr;
    return &r_info[r];
}

// Names lie together in one text block and a race holds its offset there. Without the block the
// result is an empty string, not null, so it can go straight to strlen or a format.
static const char *race_name(const monster_race_type *r)
{
    return r_name ? r_name + r->name : "";
}

// The level of the current shape's race (0 for his own body).
static int form_level(const player_type *p)
{
    const monster_race_type *r = race_of_form(p->body_monster);
    return r ? r->level : 0;
}

// Why the player may not take shape r; null when he may. *forced tells
// whether the change skips the checks of polymorph_into_form. The walk to
// the next shape also passes over DISBELIEVE races.
static const char *form_refusal(const player_type *p, int r, bool walking, bool *forced)
{
    *forced = p->pclass == CLASS_DRUID || p->prace == RACE_VAMPIRE;
    bool known = false;
    // Druids and vampires are judged by their own lists alone; kills, levels and mimicry skill do
    // not count for them. Their own body, shape 0, is open at any time. is_druid_form must run
    // before known is read, because it fills that flag.
    if (p->pclass == CLASS_DRUID)
        return r == 0 || (is_druid_form(r, p->lev, &known) && known) ? nullptr
                                                                     : "You cannot use that form!";
    if (p->prace == RACE_VAMPIRE)
        return r == 0 || vampire_bat_open_to(p, r) ? nullptr : "You cannot use that form!";
    const monster_race_type *race = race_of_form(r);
    // A race other than 0 with name offset 0 is an empty record in the table. Race 0 is exempt
    // because it stands for the player's own body. From here on race is not null.
    if (!race || (r != 0 && !race->name))
        return "That form does not exist in the realm!";
    if (r == p->body_monster)
        return "You are already using that form!";
    if (race->flags1 & RF1_UNIQUE)
        return "That form is unique!";
    // A shape is learned by killing as many of the race as its level: a level 12 race needs 12
    // kills, and 11 are refused.
    if (p->r_killed[r] < race->level)
        return "You have not yet learned that form!";
    if (race->level > player_skill_scaled(p, SKILL_MIMIC, 100))
        return "You are not powerful enough to change into that form!";
    // The check against the level lets a level 0 race through with no kills at all, so this one
    // asks for at least one. The player's own body needs none.
    if (r != 0 && p->r_killed[r] <= 0)
        return "You have no experience with that form at all!";
    // Sorts out races whose name is too short to be a real one, level 0 races that the monster set
    // does not permit, and, for a shaman, shapes outside those open to him. Going back to shape 0
    // skips the shaman's test.
    if (std::strlen(race_name(race)) < 2 || (race->level == 0 && !monster_set_permitted(race)) ||
        (p->pclass == CLASS_SHAMAN && r != 0 && !form_open_to(p, r)))
        return "You cannot use that form!";
    if (walking && (race->flags7 & RF7_DISBELIEVE))
        return "You cannot use that form!";
    return nullptr;
}

// Subtracts without checking, so the caller must have compared csp with the cost first;
// use_innate_power does so before it reaches either call.
static void pay_mana(player_type *p, int cost)
{
    p->csp = (int16_t)(p->csp - cost);
    p->redraw |= PR_MANA;
    p->window |= PW_PLAYER;
}

// The innate powers that act at once; false for a directed one.
static bool use_innate_at_once(int Ind, player_type *p, int i)
{
    int L = form_level(p);
    switch (i) {
    case INNATE_SHRIEK:
        msg_print(Ind, "You emit a high pitched humming noise.");
        aggravate_monsters(Ind, 0);
        return true;
    case INNATE_HASTE:
        // A player who is already fast gets no extension, yet the power counts as used and its
        // mana is taken. With a level 30 shape the value passed is 30 / 2 + 10 = 25.
        if (!p->fast)
            set_fast(Ind, L / 2 + 10, 10);
        return true;
    case INNATE_HEAL:
        // Twice the level of the shape: a level 30 race heals 60 hit points, and a level 0 race
        // none.
        hp_player(Ind, 2 * L);
        return true;
    case INNATE_BLINK:
        teleport_player(Ind, 10);
        return true;
    case INNATE_TPORT:
        teleport_player(Ind, 200);
        return true;
    case INNATE_TELE_LEVEL:
        teleport_player_level(Ind);
        return true;
    case INNATE_DARKNESS:
        unlite_area(Ind, 10, 3);
        return true;
    // UNMAGIC, S_ANIMAL, ROCKET, MOAN, S_ANIMALS, ANIM_DEAD, S_BUG, S_RNG.
    case 1: case 2: case 3: case 30: case 67: case 70: case 71: case 75:
        return true;
    default:
        if (i > INNATE_LAST_POWER) {
            msg_print_formatted(Ind, "Bad innate power %d.", i);
            return true;
        }
        // The caller now records the power and asks for a direction; fire_innate finds it by the
        // same index once the answer arrives.
        return false;
    }
}

// Each word of innate_spells holds 32 powers. Power 45 is bit 13 of word 1, as 45 / 32 is 1 and 45
// % 32 is 13. The range test comes first so that no bad index reaches the array.
static bool has_innate(const player_type *p, int i)
{
    return i >= 0 && i < INNATE_POWERS && (p->innate_spells[i / 32] & (1u << (i % 32)));
}

// Checks, charges and starts an innate power. Refusals up to the mana test cost nothing; after it
// the action is spent whatever happens. A failed roll also takes the mana, while interference
// leaves the mana alone.
static void use_innate_power(int Ind, player_type *p, int i)
{
    come_back(Ind, p);
    if (p->confused) {
        msg_print(Ind, "You are too confused!");
        return;
    }
    if (i < 0 || i >= INNATE_POWERS) {
        msg_print_formatted(Ind, "SERVER ERROR: Tried to use a strange innate power(%d)!", i);
        return;
    }
    if (!has_innate(p, i)) {
        msg_print(Ind, "You cannot use that power.");
        return;
    }
    const innate_power_type &cost = mimic_power_costs[i];
    if (p->csp < cost.mana) {
        msg_print(Ind, "You do not have enough mana.");
        return;
    }
    spend_one_action(p);
    // Each skill level above the power's own takes 3 points off the failure chance, and each one
    // below adds 3. A fail of 40 at level 10 with skill 20 gives 40 - 3 * 10 = 10 percent.
    int chance = cost.fail - 3 * (player_skill_level(p, 0) - cost.level);
    // The floor of 5 is applied before the stun penalty, so stun always shows: a light stun means
    // at least 20 percent and one above 50 at least 30. The ceiling of 95 comes last and holds for
    // the sum.
    if (chance < 5)
        chance = 5;
    if (p->stun > 50)
        chance += 25;
    else if (p->stun)
        chance += 15;
    if (chance > 95)
        chance = 95;
    // Powers from index 32 up count as magic and can be disturbed; those of the first word, such
    // as arrows and breaths, cannot. use_mimic_ability draws the same line for antimagic.
    if (i >= 32 && interfere(Ind, cfg.spell_interfere))
        return;
    if (rand_int(100) < chance) {
        msg_print(Ind, "You failed to use the power!");
        pay_mana(p, cost.mana);
        return;
    }
    p->current_innate = CURRENT_INNATE_PENDING;
    if (use_innate_at_once(Ind, p, i)) {
        pay_mana(p, cost.mana);
        return;
    }
    // The pending power first: the request may be answered at once.
    p->current_spell = (int16_t)i;
    // The action is already spent, but the mana is not: do_mimic_power_aux takes it when the
    // direction arrives, by which time the player may have less than was checked here.
    request_aim_direction(Ind);
}

// Power 0: the first shape after the current one that he may take.
static void take_next_form(int Ind, player_type *p)
{
    // A shape number outside the race table would make a bad starting point, so the walk then
    // begins from 0.
    int r = p->body_monster >= 0 && p->body_monster < MAX_R_IDX ? p->body_monster : 0;
    for (int step = 0; step < MAX_R_IDX; step++) {
        // Steps forward and wraps, so each index is tried once and the current shape last. From
        // shape 5 the order is 6, 7 and so on to the end of the table, then 0 to 5.
        r = (r + 1) % MAX_R_IDX;
        bool forced;
        // The refusal text is dropped, since a walk passes over many closed shapes. The call still
        // sets forced for the shape that is accepted.
        if (form_refusal(p, r, true, &forced))
            continue;
        come_back(Ind, p);
        polymorph_into_form(Ind, r, forced);
        spend_one_action(p);
        return;
    }
    msg_print(Ind, "You don't know any forms!");
}

// Entry point for a numbered mimic power. The number falls in one of three ranges: the walk to the
// next shape, an innate power counted from MIMIC_POWER_BASE, or a particular shape counted from
// MIMIC_FORM_BASE. A player without mimicry skill gets none of them.
void use_mimic_ability(int Ind, int power, int dir)
{
    (void)dir;
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (player_skill_level(p, SKILL_MIMIC) <= 0) {
        msg_print(Ind, "You are too solid.");
        return;
    }
    // Powers of the fourth flag word are not magic that a field can stop.
    if ((power == MIMIC_NEXT_FORM || power >= MIMIC_POWER_BASE + 32) && check_antimagic(Ind)) {
        // An attempt stopped by antimagic still costs the action, though no mana.
        spend_one_action(p);
        return;
    }
    if (power == MIMIC_NEXT_FORM) {
        take_next_form(Ind, p);
        return;
    }
    if (power < MIMIC_FORM_BASE) {
        use_innate_power(Ind, p, power - MIMIC_POWER_BASE);
        return;
    }
    bool forced;
    const char *why = form_refusal(p, power - MIMIC_FORM_BASE, false, &forced);
    if (why) {
        msg_print(Ind, why);
        return;
    }
    polymorph_into_form(Ind, power - MIMIC_FORM_BASE, forced);
    spend_one_action(p);
}

// Changes the shape and tells the player and those near him. It does not spend an action or test
// kills; callers do both. With forced set it also skips the tests of skill, antimagic and
// confusion. Shape 0 is the way back to the player's own body.
void polymorph_into_form(int Ind, int r_idx, bool forced)
{
    player_type *p = player_at_index(Ind);
    const monster_race_type *race = race_of_form(r_idx);
    if (!p || !race)
        return;
    if (!forced) {
        // The first reason that applies is the one reported, so a confused player of too little
        // skill hears about the skill.
        const char *why = race->level > player_skill_scaled(p, SKILL_MIMIC, 100)
                              ? "You do need a higher mimicry skill to use that shape."
                          : p->anti_magic ? "Your anti-magic shell disrupts your attempt."
                          : p->antimagic  ? "Your anti-magic field disrupts your attempt."
                          : p->confused   ? "You are too confused!"
                                          : nullptr;
        if (why) {
            msg_print(Ind, why);
            return;
        }
    }
    if (p->fruit_bat == 2)
        p->fruit_bat = 0;
    p->body_changed = 1;
    p->body_monster = (int16_t)r_idx;
    // Remaining wraith time is cut to 1, not to 0, so the field is still set right after the
    // change.
    if (p->tim_wraith)
        p->tim_wraith = 1;
    if (r_idx) {
        msg_print_formatted(Ind, "You polymorph into a %s!", race_name(race));
        msg_print_formatted_near(Ind, "%s polymorphs into a %s!", p->name, race_name(race));
    } else {
        msg_print(Ind, "You polymorph back to normal form.");
        msg_print_formatted_near(Ind, "%s polymorphs back to normal form.", p->name);
    }
    remember_grid_for_level(&p->wpos, p->py, p->px);
    redraw_grid_for_level(&p->wpos, p->py, p->px);
    // Draws a new seed for every change, built from two 16-bit halves. The upper half is made
    // unsigned before the shift, since shifting a large signed value by 16 could overflow.
    p->form_seed = ((uint32_t)rand_int(65535) << 16) + (uint32_t)rand_int(65535);
    // Bonuses, hit points, mana and view are marked for recalculation here, not worked out on the
    // spot.
    p->update |= PU_RECALC_BONUS | PU_RECALC_HP | PU_RECALC_MANA | PU_RECALC_VIEW;
    p->redraw |= PR_TITLE;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
}

/* The directed innate powers */

enum innate_cast { CAST_BOLT, CAST_BEAM, CAST_BALL, CAST_HOOK, CAST_NOTHING };
// Radius of a ball: the form's own (3 for a POWERFUL race, else 2), or fixed.
constexpr int FORM_RADIUS = -1;
// Radius that grows with the shape's level, L / 30 + 1: 1 up to level 29, 2 from level 30, 3 from
// level 60. Both markers are negative so that they cannot clash with a fixed radius.
constexpr int TRAPS_RADIUS = -2;

// One directed power other than a breath: how it travels, what it does and how hard it hits.
struct directed_innate_type {
    int i;
    innate_cast cast;
    int typ;
    // Rolls the damage anew at each use; L is the level of the shape's race. A null pointer counts
    // as damage 0.
    int (*damage)(int L);
    int radius;
    const char *suffix;   // after the caster's name; "" for none
};

// Searched by the number in the first column, so the order of rows is free, but a number must not
// also stand in innate_breaths, which is searched first. Divisions are whole: at L 30 the arrow of
// power 4 rolls 30 / 8 + 1 = 4 dice of 6, and the fire ball of power 34 does rand_int(105) + 11,
// that is 11 to 115.
static const directed_innate_type directed_innates[] = {
    {4, CAST_BOLT, GF_ARROW, [](int L) { return damroll(L / 8 + 1, 6); }, 0, " fires an arrow for"},
    {5, CAST_BOLT, GF_ARROW, [](int L) { return damroll(L / 15 + 3, 6); }, 0, " fires a shot for"},
    {6, CAST_BOLT, GF_ARROW, [](int L) { return damroll(L / 15 + 3, 6); }, 0, " fires a bolt for"},
    {7, CAST_BOLT, GF_ARROW, [](int L) { return damroll(L / 15 + 3, 6); }, 0, " fires a missile for"},
    {31, CAST_BOLT, GF_ARROW, [](int L) { return damroll(L / 7 + 1, 12); }, 0, " hurls a boulder at you for"},
    {32, CAST_BALL, GF_ACID, [](int L) { return rand_int(3 * L) + 16; }, FORM_RADIUS, " casts an acid ball for"},
    {33, CAST_BALL, GF_ELEC, [](int L) { return rand_int(3 * L / 2) + 9; }, FORM_RADIUS, " casts a lightning ball for"},
    {34, CAST_BALL, GF_FIRE, [](int L) { return rand_int(7 * L / 2) + 11; }, FORM_RADIUS, " casts a fire ball for"},
    {35, CAST_BALL, GF_COLD, [](int L) { return rand_int(2 * L) + 11; }, FORM_RADIUS, " casts a cold ball for"},
    {36, CAST_BALL, GF_POIS, [](int) { return damroll(12, 2); }, FORM_RADIUS, " casts a stinking cloud for"},
    {37, CAST_BALL, GF_NETHER, [](int L) { return L + damroll(10, 10) + 50; }, FORM_RADIUS, " casts a nether ball for"},
    {38, CAST_BALL, GF_WATER, [](int L) { return rand_int(5 * L / 2) + 51; }, FORM_RADIUS, " casts a water ball for"},
    {39, CAST_BALL, GF_MANA, [](int L) { return 2 * L + damroll(10, 10); }, FORM_RADIUS, " invokes a mana storm for"},
    {40, CAST_BALL, GF_DARK, [](int L) { return 2 * L + damroll(10, 10); }, FORM_RADIUS, " invokes a darkness storm for"},
    {42, CAST_BOLT, GF_PSI, [](int L) { return damroll(L / 5 + 3, 8); }, 0, ""},
    {43, CAST_BOLT, GF_PSI, [](int L) { return damroll(L / 4 + 5, 8); }, 0, ""},
    {44, CAST_BOLT, GF_MANA, [](int L) { return damroll(L / 4 + 3, 8); }, 0, " casts a mana bolt for"},
    {INNATE_UNNAMED_45, CAST_NOTHING, 0, nullptr, 0, ""},
    {46, CAST_BALL, GF_NUKE, [](int L) { return L + damroll(10, 6); }, 2, " invokes a radiation ball for"},
    {47, CAST_BALL, GF_CHAOS, [](int L) { return 2 * L + damroll(10, 10); }, 4, " invokes a chaos ball for"},
    {48, CAST_BOLT, GF_ACID, [](int L) { return damroll(7, 8) + L / 3; }, 0, " casts an acid bolt for"},
    {49, CAST_BOLT, GF_ELEC, [](int L) { return damroll(4, 8) + L / 3; }, 0, " casts a lightning bolt for"},
    {50, CAST_BOLT, GF_FIRE, [](int L) { return damroll(9, 8) + L / 3; }, 0, " casts a fire bolt for"},
    {51, CAST_BOLT, GF_COLD, [](int L) { return damroll(6, 8) + L / 3; }, 0, " casts a frost bolt for"},
    {52, CAST_BOLT, GF_POIS, [](int L) { return damroll(3, 8) + L / 3; }, 0, " casts a poison bolt for"},
    {53, CAST_BOLT, GF_NETHER, [](int L) { return 30 + damroll(5, 5) + 3 * L / 2; }, 0, " casts a nether bolt for"},
    {54, CAST_BOLT, GF_WATER, [](int L) { return L + damroll(10, 10); }, 0, " casts a water bolt for"},
    {55, CAST_BOLT, GF_MANA, [](int L) { return rand_int(7 * L / 4) + 51; }, 0, " casts a mana bolt for"},
    {56, CAST_BOLT, GF_PLASMA, [](int L) { return 10 + damroll(8, 7) + L; }, 0, " casts a plasma bolt for"},
    {57, CAST_BOLT, GF_ICE, [](int L) { return L + damroll(6, 6); }, 0, " casts an ice bolt for"},
    {58, CAST_BOLT, GF_MISSILE, [](int L) { return damroll(2, 6) + L / 3; }, 0, " fires a missile for"},
    {59, CAST_BOLT, GF_TURN_ALL, [](int L) { return damroll(2, 6) + L / 3; }, 0, ""},
    {61, CAST_BOLT, GF_CONFUSION, [](int L) { return damroll(2, 6) + L / 3; }, 0, ""},
    {62, CAST_BOLT, GF_OLD_SLOW, [](int L) { return damroll(2, 6) + L / 3; }, 0, ""},
    {63, CAST_BOLT, GF_STASIS, [](int L) { return damroll(2, 6) + L / 3; }, 0, ""},
    {65, CAST_HOOK, GF_HAND_DOOM, [](int) { return 1; }, 0, " invokes the hand of doom for"},
    {72, CAST_HOOK, GF_TELE_TO, [](int) { return 1; }, 0, ""},
    {73, CAST_BEAM, GF_AWAY_ALL, [](int L) { return L; }, 0, ""},
    {77, CAST_BALL, GF_MAKE_TRAP, [](int) { return 1; }, TRAPS_RADIUS, ""},
};

// The breaths: damage the caster's hit points / divisor, at most the cap.
struct innate_breath_type {
    int i;
    int typ;
    // Fills the gap in " breathes %s for".
    const char *what;
    // The divisor must not be 0. A smaller one makes a stronger breath, until the cap takes over.
    int divisor, cap;
};
static const innate_breath_type innate_breaths[] = {
    {8, GF_ACID, "acid", 2, 500},          {9, GF_ELEC, "lightning", 2, 500},
    {10, GF_FIRE, "fire", 2, 500},         {11, GF_COLD, "frost", 2, 500},
    {12, GF_POIS, "poison", 2, 500},       {13, GF_NETHER, "nether", 3, 500},
    {14, GF_LITE, "light", 3, 400},        {15, GF_DARK, "darkness", 3, 400},
    {16, GF_CONFUSION, "confusion", 3, 400}, {17, GF_SOUND, "sound", 4, 350},
    {18, GF_CHAOS, "chaos", 4, 500},       {19, GF_DISENCHANT, "disenchantment", 4, 400},
    {20, GF_NEXUS, "nexus", 3, 250},       {21, GF_TIME, "time", 4, 200},
    {22, GF_INERTIA, "inertia", 4, 200},   {23, GF_GRAVITY, "gravity", 3, 200},
    {24, GF_SHARDS, "shards", 4, 300},     {25, GF_PLASMA, "plasma", 4, 150},
    {26, GF_FORCE, "force", 4, 200},       {27, GF_MANA, "mana", 3, 500},
    {28, GF_DISINTEGRATE, "disintegration", 3, 300}, {29, GF_NUKE, "toxic waste", 3, 800},
};

// Fires directed power i; false when it has no directed form.
static bool fire_innate(int Ind, player_type *p, int i, int dir)
{
    // The shape is read when the power is fired, not when it was asked for, so level and radius
    // are those of the shape worn now.
    const monster_race_type *race = race_of_form(p->body_monster);
    int L = race ? race->level : 0;
    int form_radius = race && (race->flags2 & RF2_POWERFUL) ? 3 : 2;
    char text[80];
    for (const innate_breath_type &b : innate_breaths) {
        if (b.i != i)
            continue;
        // Current hit points count, so a wounded player breathes more weakly. Acid, with divisor 2
        // and cap 500, does 450 at 900 hit points, and 500 at 1200, where half would be 600.
        int dam = p->chp / b.divisor;
        format_to_buffer(text, sizeof text, " breathes %s for", b.what);
        fire_ball(Ind, b.typ, dir, dam < b.cap ? dam : b.cap, form_radius, text);
        return true;
    }
    for (const directed_innate_type &d : directed_innates) {
        if (d.i != i)
            continue;
        int dam = d.damage ? d.damage(L) : 0;
        switch (d.cast) {
        case CAST_BOLT:
            fire_bolt(Ind, d.typ, dir, dam, d.suffix);
            break;
        case CAST_BEAM:
            fire_beam(Ind, d.typ, dir, dam, d.suffix);
            break;
        case CAST_BALL: {
            // Turns the two markers into real radii; any other value in the table is used as it
            // stands.
            int rad = d.radius == FORM_RADIUS   ? form_radius
                      : d.radius == TRAPS_RADIUS ? L / 30 + 1
                                                 : d.radius;
            fire_ball(Ind, d.typ, dir, dam, rad, d.suffix);
            break;
        }
        case CAST_HOOK:
            // The hook takes the whole attacker text: the name goes in front here.
            format_to_buffer(text, sizeof text, "%s%s", d.suffix[0] ? p->name : "", d.suffix);
            project_hook(Ind, d.typ, dir, dam, PROJECT_STOP | PROJECT_KILL, text);
            break;
        case CAST_NOTHING:
            break;
        }
        return true;
    }
    return false;
}

// Second step of a directed innate power, run when the direction arrives. It fires first and takes
// the mana afterwards, so running short does not stop the effect. The action was spent by
// use_innate_power.
void do_mimic_power_aux(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    int i = p->current_spell;
    bool pending = p->current_innate == CURRENT_INNATE_PENDING;
    // Cleared before any test, so that one request fires at most once and a second answer finds
    // nothing pending.
    p->current_spell = -1;
    p->current_innate = -1;
    // The shape may have changed since the power was asked for.
    if (!pending || i < 0 || i >= INNATE_POWERS)
        return;
    if (!has_innate(p, i)) {
        msg_print(Ind, "You cannot use that power.");
        return;
    }
    if (!fire_innate(Ind, p, i, dir)) {
        msg_print_formatted(Ind, "SERVER ERROR: do_mimic_power_aux() called for non-directional power %d!", i);
        return;
    }
    int cost = mimic_power_costs[i].mana;
    // Mana was sufficient at the request but may have dropped since. The shortfall is paid with
    // paralysis: for a cost of 80 with 60 left, lack is 20 and rand_int(101) + 1 adds 1 to 101 to
    // the paralysis already there.
    if (p->csp < cost) {
        msg_print(Ind, "You faint from the effort!");
        int lack = cost - p->csp;
        p->csp = 0;
        p->csp_frac = 0;
        set_paralyzed(Ind, p->paralyzed + rand_int(5 * lack + 1) + 1);
        // Half the faints also hurt constitution, by an amount of 16 to 25, and a quarter of those
        // losses are permanent, which makes one faint in eight.
        if (rand_int(2) == 0) {
            bool perm = rand_int(4) == 0;
            msg_print(Ind, "You have damaged your health!");
            dec_stat(Ind, A_CON, 16 + rand_int(10), perm ? STAT_LOSS_PERMANENT : STAT_LOSS_NORMAL);
        }
    } else {
        p->csp = (int16_t)(p->csp - cost);
    }
    p->redraw |= PR_MANA;
    p->window |= PW_PLAYER;
}

/* Ghost powers */

// The record of ghost power n: the n-th record below level 99.
static const ghost_power_type *ghost_power(int n)
{
    if (n < 0 || n >= GHOST_POWERS)
        return nullptr;
    // n goes down on usable records alone, because the level test stands before the decrement and
    // cuts it off. For n 3 the records of levels 1, 10 and 15 are passed and the one of level 20
    // is returned.
    for (const ghost_power_type &g : ghost_power_table)
        if (g.level < 99 && n-- == 0)
            return &g;
    return nullptr;
}

// Ghost powers cost experience instead of mana: level times factor, so level 25 with factor 10
// takes 250. The product is widened to 32 bits before multiplying.
static void pay_ghost_power(int Ind, player_type *p, const ghost_power_type *g)
{
    spend_one_action(p);
    take_xp_hit(Ind, (int32_t)g->level * g->factor, "the strain of ghostly powers", true, true);
}

// First step of a ghost power. The blink and the teleport need no direction and are carried out
// and paid for here; the others are recorded and paid for in use_ghost_power_dir, so a request
// that gets no answer costs nothing.
void use_ghost_power(int Ind, int n)
{
    player_type *p = player_at_index(Ind);
    if (!p || !p->ghost)
        return;
    if (p->confused) {
        msg_print(Ind, "You are too confused!");
        return;
    }
    const ghost_power_type *g = ghost_power(n);
    if (!g)
        return;
    if (p->lev < g->level) {
        msg_print(Ind, "You aren't powerful enough to use that ability.");
        return;
    }
    come_back(Ind, p);
    if (n == GHOST_BLINK) {
        teleport_player(Ind, 10);
    } else if (n == GHOST_TELEPORT) {
        // The range grows with the player's level: 200 at level 25.
        teleport_player(Ind, p->lev * 8);
    } else {
        p->current_spell = (int16_t)n;
        request_aim_direction(Ind);
        return;
    }
    pay_ghost_power(Ind, p, g);
}

void use_ghost_power_dir(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    int n = p->current_spell;
    // Once this is -1 a repeated answer does nothing, as ghost_power returns null for a negative
    // number.
    p->current_spell = -1;
    const ghost_power_type *g = ghost_power(n);
    // The two powers without a direction have no case in the switch below; without this test they
    // would be charged for no effect.
    if (!g || n == GHOST_BLINK || n == GHOST_TELEPORT)
        return;
    come_back(Ind, p);
    switch (n) {
    case GHOST_SCARE:
        fear_monster(Ind, dir, p->lev);
        break;
    case GHOST_CONFUSE:
        confuse_monster(Ind, dir, p->lev);
        break;
    case GHOST_NETHER_BOLT:
        // At level 30 the damage is 50 + 30 + 5 to 25, that is 85 to 105.
        fire_bolt_or_beam(Ind, 2 * p->lev, GF_NETHER, dir, 50 + p->lev + damroll(5, 5),
                          " casts a nether bolt for");
        break;
    case GHOST_NETHER_BALL:
        fire_ball(Ind, GF_NETHER, dir, 100 + 2 * p->lev, 2, " casts a nether ball for");
        break;
    case GHOST_DARKNESS_STORM:
        // At level 45 the damage is 225 plus 10 to 100, that is 235 to 325.
        fire_ball(Ind, GF_DARK, dir, 5 * p->lev + damroll(10, 10), 3, " casts a darkness storm for");
        break;
    }
    pay_ghost_power(Ind, p, g);
}

// Strikes at the eight grids around the player, one after another, by the directions of the
// numeric keypad.
void attack_all_adjacent(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    for (int dir = 1; dir <= 9; dir++) {
        // Direction 5 is the middle of the keypad, the player's own grid.
        if (dir == 5)
            continue;
        // The position is read again for each direction, so the target is counted from where the
        // player stands at that moment.
        int y = p->py + ddy[dir], x = p->px + ddx[dir];
        // Leaves out the outermost rows and columns of the level, which also keeps the coordinates
        // inside the map.
        if (y < 1 || y > MAX_HGT - 2 || x < 1 || x > MAX_WID - 2)
            continue;
        attack_grid(Ind, y, x, 0);
    }
}
