/*
 * Turns a pair of runes in the caster's pack into a spell and carries it out. Preparation checks
 * both slots and stores them on the player; the cast follows at once for a spell on the caster, or
 * later with a direction. The cast clears the stored slots, repeats the item checks, works out
 * power, takes mana and then fires a projection, digs or works on the caster. Two tables drive
 * this: one row gives the element, cost factor and self effect, the other the form and multiplier.
 * The player's rune buffs and their count are shared state, since running buffs make later spells
 * dearer.
 */
#include "magic/runecraft.h"

#include "core/format.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "core/speed_tables.h"
#include "magic/area.h"
#include "magic/directed.h"
#include "magic/project.h"
#include "object/object.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "player/target.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/view.h"

#include <cstring>

// What an element rune does when the kind rune turns the spell on the caster.
enum rune_self_kind { SELF_RESIST, SELF_FOOD, SELF_BUFF, SELF_CONVERT };

// One row per element rune. The self field decides which of the later fields are read; those that
// its kind does not use stay null or 0, so a new row must fill in the ones its kind needs.
struct element_rune_type {
    uint8_t sval;
    const char *text;
    int typ;
    // Multiplies the mana cost, together with the form's multiplier and the caster's power.
    int factor;
    rune_self_kind self;
    int (*resist)(int Ind, int v);          // SELF_RESIST
    // A pointer to member, so that one piece of code can switch different buffs of the player on
    // and off.
    int32_t player_type::*buff;             // SELF_BUFF
    uint32_t buff_redraw;
    const char *on_name, *off_name;         // SELF_BUFF; on_name names SELF_CONVERT
    int feature;                            // SELF_CONVERT
};

// Looked up by sval from the start, so each sval may stand here only once.
static const element_rune_type element_runes[] = {
    {SV_RUNE1_FIRE, "fire", GF_FIRE, 1, SELF_RESIST, set_oppose_fire, nullptr, 0, nullptr, nullptr, 0},
    {SV_RUNE1_COLD, "cold", GF_COLD, 1, SELF_RESIST, set_oppose_cold, nullptr, 0, nullptr, nullptr, 0},
    {SV_RUNE1_ACID, "acid", GF_ACID, 1, SELF_RESIST, set_oppose_acid, nullptr, 0, nullptr, nullptr, 0},
    {SV_RUNE1_LIGHTNING, "electric", GF_ELEC, 1, SELF_RESIST, set_oppose_elec, nullptr, 0, nullptr, nullptr, 0},
    {SV_RUNE1_POISON, "poison", GF_POIS, 1, SELF_RESIST, set_oppose_pois, nullptr, 0, nullptr, nullptr, 0},
    {SV_RUNE1_GRAVITY, "gravity", GF_GRAVITY, 2, SELF_BUFF, nullptr, &player_type::rune_speed, PR_SPEED,
     "Speed Spell", "Anti Speed", 0},
    {SV_RUNE1_WATER, "water", GF_WATER, 2, SELF_FOOD, nullptr, nullptr, 0, nullptr, nullptr, 0},
    {SV_RUNE1_DARKNESS, "darkness", GF_DARK, 2, SELF_BUFF, nullptr, &player_type::rune_stealth, PR_EXTRA,
     "Stealth Spell", "Anti Stealth", 0},
    {SV_RUNE1_LIGHT, "light", GF_LITE, 2, SELF_BUFF, nullptr, &player_type::rune_infra, PR_EXTRA,
     "Boost Infravision spell", "Half Infravision spell", 0},
    {SV_RUNE1_STONE_TO_MUD, "stone to mud", GF_KILL_WALL, 5, SELF_CONVERT, nullptr, nullptr, 0,
     "Mad Earthquake", nullptr, FEAT_FLOOR},
    {SV_RUNE1_METEOR, "meteor", GF_METEOR, 5, SELF_CONVERT, nullptr, nullptr, 0, "Highway to Hell",
     nullptr, FEAT_QUARTZ},
};

// The ways in which a cast can act; release_rune_spell has one case for each.
enum rune_form { FORM_BOLT, FORM_BEAM, FORM_BALL, FORM_CLOUD, FORM_SELF };

struct kind_rune_type {
    uint8_t sval;
    rune_form form;
    int multiplier;
    // A format with two string places: the article first, then the element's text. Null for the
    // form that strikes no target.
    const char *suffix;   // the attacker text after the caster's name
    const char *name;     // the spell's name in the success message
};

// The self row has neither suffix nor name; a name for the success message can then come only from
// rune_on_self.
static const kind_rune_type kind_runes[] = {
    {SV_RUNE2_BOLT, FORM_BOLT, 1, " fires %s %s bolt for", "bolt spell"},
    {SV_RUNE2_BEAM, FORM_BEAM, 2, " fires %s %s beam for", "beam spell"},
    {SV_RUNE2_BALL, FORM_BALL, 2, " fires %s %s ball for", "ball spell"},
    {SV_RUNE2_CLOUD, FORM_CLOUD, 2, " invokes %s %s cloud for", "cloud spell"},
    {SV_RUNE2_SELF, FORM_SELF, 1, nullptr, nullptr},
};

// A ball's and a cloud's radius, a cloud's turns, a stone-to-mud beam's digs
// and a self-buff's strength.
constexpr int RUNE_RADIUS = 3;
constexpr int RUNE_CLOUD_TIME = 50;
constexpr int RUNE_BEAM_DIGS = 6;
constexpr int RUNE_BUFF = 7;
// The skill level from which the power is no longer cut down.
constexpr int RUNE_FULL_SKILL = 25;
// A water rune on the caster fills him to just short of gorged.
constexpr int RUNE_WATER_FOOD = 14999;

// Gives the table row for an element rune, or null both for another kind of item and for a rune
// sval without a row.
static const element_rune_type *element_rune(const object_type *o)
{
    if (o->tval != TV_RUNE1)
        return nullptr;
    for (const element_rune_type &e : element_runes)
        if (e.sval == o->sval)
            return &e;
    return nullptr;
}

// The same lookup for kind runes; callers must test for null before they use the form.
static const kind_rune_type *kind_rune(const object_type *o)
{
    if (o->tval != TV_RUNE2)
        return nullptr;
    for (const kind_rune_type &k : kind_runes)
        if (k.sval == o->sval)
            return &k;
    return nullptr;
}

// Guards each use of a slot as an inventory index. It also turns away the -1 that marks no pending
// spell, and the slots from INVEN_PACK upwards.
static bool pack_slot(int slot)
{
    return slot >= 0 && slot < INVEN_PACK;
}

// The caster's power from his level and his runecraft skill.
static int rune_power(const player_type *p)
{
    // Half the level, rounded up, plus the scaled skill. Level 30 with a scaled skill of 10 gives
    // 15 + 10 = 25.
    int P = (p->lev + 1) / 2 + player_skill_scaled(p, SKILL_DRUID_EXTRA, 25);
    int level = player_skill_level(p, SKILL_DRUID_EXTRA);
    if (level < RUNE_FULL_SKILL) {
        // Multiplying before dividing keeps the fraction from being lost. A power of 25 at skill
        // level 10 becomes 25 * 10 / 25 + 1 = 11; the + 1 keeps the result at 1 even for skill
        // level 0.
        P = P * level / RUNE_FULL_SKILL + 1;
        if (P > RUNE_FULL_SKILL)
            P = RUNE_FULL_SKILL;
    }
    return P;
}

// The extra mana that each further self-buff asks: 2 to the power n + 1.
static int buff_charge(const player_type *p)
{
    // No running buff costs nothing extra, one costs 4, two cost 8. From eight on the charge stays
    // at 512, which also bounds the shift.
    int n = p->rune_num_buffs;
    if (n <= 0)
        return 0;
    return 1 << (n > 8 ? 9 : n + 1);
}

// Takes k mana when he has it: 0 when taken, else k.
static int take_mana(player_type *p, int k)
{
    // All or nothing: too little mana leaves the player unchanged and hands back the whole amount,
    // not the shortfall.
    if (p->csp < k)
        return k;
    p->csp = (int16_t)(p->csp - k);
    p->redraw |= PR_MANA;
    return 0;
}

int rune_mana_cost(int Ind, int element_sval, int m)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return 0;
    // An sval without a row leaves the factor at 0, so only the charge for running buffs is asked.
    int f = 0;
    for (const element_rune_type &e : element_runes)
        if (e.sval == element_sval)
            f = e.factor;
    // With power 11 and no buffs a fire bolt costs 1 * 1 * 11 = 11, a stone to mud beam 2 * 5 * 11
    // = 110. One running buff raises these to 15 and 114.
    return take_mana(p, m * f * rune_power(p) + buff_charge(p));
}

void prepare_rune_spell(int Ind, int kind_slot, int element_slot)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Both slots must pass before the inventory is indexed with them.
    if (!pack_slot(kind_slot) || !pack_slot(element_slot)) {
        server_log("$INTRUSION$ Bad rune slots %d and %d! Cast by %s.\n", kind_slot, element_slot,
                   p->name);
        return;
    }
    // Only the kinds of item here: what the runes do is read at the cast.
    const object_type *kind_o = &p->inventory[kind_slot];
    if (kind_o->tval != TV_RUNE2 || p->inventory[element_slot].tval != TV_RUNE1) {
        msg_print(Ind, "\xffrTrying to use a non runic item.");
        return;
    }
    // The slots must be stored before the branch below, because release_rune_spell takes them from
    // the player and not as arguments.
    p->current_rune_kind = (int16_t)kind_slot;
    p->current_rune_element = (int16_t)element_slot;
    if (kind_o->sval == SV_RUNE2_SELF)
        release_rune_spell(Ind, 0);
    else
        request_aim_direction(Ind);
}

// The element's effect on the caster himself. Returns the amount still
// needed when a buff could not be paid (0 otherwise); *name is the spell's
// name, or stays null for an effect without one.
static int rune_on_self(int Ind, player_type *p, const element_rune_type *e, int P, const char **name)
{
    switch (e->self) {
    case SELF_RESIST:
        // The value passed runs from 11 to P + 10, so 11 to 35 at power 25. P must be at least 1,
        // which rune_power provides.
        e->resist(Ind, rand_int(P) + 11);
        return 0;
    case SELF_FOOD:
        // A caster with sensible_life set gets no food from the water rune, though the cast is
        // paid for like any other.
        if (!p->sensible_life)
            set_food(Ind, RUNE_WATER_FOOD);
        return 0;
    case SELF_CONVERT:
        *name = e->on_name;
        // The power serves as the percent chance for each grid, so a stronger caster changes more
        // of the level.
        convert_level_grids(Ind, e->feature, P);
        p->redraw |= PR_MAP;
        return 0;
    case SELF_BUFF:
        break;
    }
    // A buff works as a switch. Ending a running one takes no further mana here; starting one asks
    // buff_charge on top of what the cast has already taken. The count must move with the buff
    // field, since later costs are derived from it.
    int need = 0;
    if (p->*e->buff) {
        p->*e->buff = 0;
        p->rune_num_buffs--;
        *name = e->off_name;
    } else if (!(need = take_mana(p, buff_charge(p)))) {
        p->rune_num_buffs++;
        p->*e->buff = RUNE_BUFF;
        *name = e->on_name;
    }
    p->redraw |= e->buff_redraw;
    p->update |= PU_RECALC_BONUS;
    return need;
}

void release_rune_spell(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    int kind_slot = p->current_rune_kind, element_slot = p->current_rune_element;
    // Cleared before any check, so a refused cast cannot be released again: the next call finds -1
    // and stops at the slot test.
    p->current_rune_kind = p->current_rune_element = -1;
    if (!pack_slot(kind_slot) || !pack_slot(element_slot))
        return;
    if (p->blind) {
        msg_print(Ind, "\xffrYou can't see anything.");
        return;
    }
    if (no_lite(Ind)) {
        msg_print(Ind, "\xffrYou find it hard to see your hands without a light");
        return;
    }
    if (p->confused) {
        msg_print(Ind, "\xffrYou are too confused!");
        return;
    }
    object_type *kind_o = &p->inventory[kind_slot], *element_o = &p->inventory[element_slot];
    if (!can_use_verbose(Ind, kind_o) || !can_use_verbose(Ind, element_o))
        return;
    // The pack may have changed since the spell was prepared.
    const element_rune_type *e = element_rune(element_o);
    if (!e) {
        msg_print(Ind, "\xffrTrying to use a non runic item.");
        msg_print(Ind, "\xffrOr not yet implemented.");
        return;
    }
    int P = rune_power(p);
    const kind_rune_type *k = kind_rune(kind_o);
    if (!k) {
        msg_print(Ind, "\xffrTrying to use a non runic item.");
        return;
    }
    const char *name = k->name;
    // Taken before the effect, so a caster short of mana gets none. A non-zero result skips the
    // whole switch but not the energy cost.
    int need = rune_mana_cost(Ind, e->sval, k->multiplier);
    if (!need) {
        char suffix[80] = "";
        if (k->suffix)
            format_to_buffer(suffix, sizeof suffix, k->suffix,
                             std::strchr("aeiou", e->text[0]) ? "an" : "a", e->text);
        // Only bolts and beams dig through wall_to_mud; a ball or cloud of this element is fired
        // like the others.
        bool digs = e->typ == GF_KILL_WALL;
        switch (k->form) {
        // The bolt's second damroll argument grows faster than the beam's and ball's: at power 11
        // it is 6 against their 4, with 12 as the first for all three.
        case FORM_BOLT:
            if (digs)
                wall_to_mud(Ind, dir);
            else
                fire_bolt(Ind, e->typ, dir, damroll(P + 1, P / 2 + 1) + 3, suffix);
            break;
        case FORM_BEAM:
            if (digs)
                for (int i = 0; i < RUNE_BEAM_DIGS; i++)
                    wall_to_mud(Ind, dir);
            else
                fire_beam(Ind, e->typ, dir, damroll(P + 1, P / 3 + 1) + 3, suffix);
            break;
        case FORM_BALL:
            fire_ball(Ind, e->typ, dir, damroll(P + 1, P / 3 + 1) + 3, RUNE_RADIUS, suffix);
            break;
        case FORM_CLOUD:
            fire_cloud(Ind, e->typ, dir, P, RUNE_RADIUS, RUNE_CLOUD_TIME, suffix);
            break;
        case FORM_SELF:
            if (p->pclass == CLASS_RUNEMASTER)
                need = rune_on_self(Ind, p, e, P, &name);
            break;
        }
    }
    // Reached with or without enough mana, so a failed attempt still uses up the action.
    p->energy = (int16_t)(p->energy - level_action_cost(&p->wpos));
    // Non-zero either when the spell itself was too dear or when rune_on_self could not pay for a
    // new buff; in the second case the spell's own mana is already gone.
    if (need) {
        msg_print_formatted(Ind, "\xffrYou don't have the energy: %d/%d. Needed: %d", p->csp, p->msp,
                            need);
        return;
    }
    // Both rolls must succeed, 1 in 100 and 10 in 100, so about one paid cast in a thousand breaks
    // the element rune. The kind rune is never used up here, and the crack message replaces the
    // success message.
    if (rand_int(100) == 0 && rand_int(100) <= 9) {
        change_inventory_count(Ind, element_slot, -1);
        report_inventory_item(Ind, element_slot);
        remove_empty_inventory_item(Ind, element_slot);
        msg_print(Ind, "\xffrThe rune cracks and becomes unusable.");
        return;
    }
    if (name)
        msg_print_formatted(Ind, "\xffgYou pulled off the \xffU%s\xffg gracefully.", name);
}

void convert_level_grids(int Ind, int feature, int chance)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    const worldpos *w = &p->wpos;
    level_cave cave = find_level_cave(w);
    if (!cave)
        return;
    if (w->wz == 0 && protected_surface(w)) {
        msg_print(Ind, "\xffrYou can't do that here!");
        return;
    }
    // The outermost rows and columns are left out, so the level's border stays as it is.
    for (int y = 1; y < MAX_HGT - 1; y++)
        for (int x = 1; x < MAX_WID - 1; x++) {
            grid_cell_type *c = &cave[y][x];
            if ((c->info & CELL_VAULT) || find_grid_special(c, SPECIAL_KEY_DOOR) ||
                !grid_is_replaceable(cave, y, x))
                continue;
            // A chance of 0 or less changes nothing, and 100 or more changes each grid that passed
            // the tests above.
            if (rand_int(100) >= chance)
                continue;
            // Objects go first, so none is left lying in a grid that turns into something like
            // quartz.
            delete_grid_objects(w, y, x, true);
            cave_set_feat(w, y, x, feature);
        }
}
