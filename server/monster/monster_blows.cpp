/*
 * Works out a monster's melee round against one player, and the gold and item thefts such a round
 * can lead to. monster_melee_player fills one attack record and takes the blows in order; each
 * goes through a hit roll, a dodge, a repulsion test, its effect, a possible wound and the
 * player's counter-strikes. The helpers share that record: they set ended to stop the round, flee
 * to send the monster off after the last blow, and visible_effect to let the race lore learn. A
 * blow can kill the monster or the player or start a level change, so the state is tested again
 * before the next one.
 */
#include "monster/monster_blows.h"

#include "cmd/inventory.h"
#include "cmd/melee.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "data/config.h"
#include "magic/area.h"
#include "magic/directed.h"
#include "magic/effects.h"
#include "magic/element_damage.h"
#include "magic/pets.h"
#include "magic/project.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/experience.h"
#include "player/monster_damage.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/level_util.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

// Indexed by the dexterity index, 0 to 37, this is the base chance in percent to foil a thief.
// protects_himself adds the stealing skill to it, and impairments widen the roll it is held
// against.
const uint8_t dex_safety_table[38] = {
    0,  1,  2,  3,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  9,  10, 10, 15, 15,
    20, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 90, 95, 95, 100,
};

// Indexed by the charisma index, 0 to 37, this is the chance in percent to withstand each roll in
// seduce. It is multiplied by eight there when the monster shares the player's sex.
const uint8_t chr_charm_table[38] = {
    0,  0,  1,  2,  3,  4,  4,  5,  5,  6,  6,  7,  7,  8,  8,  9,  10, 12, 15,
    18, 21, 25, 30, 35, 40, 45, 50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 95, 100,
};

namespace {

// Races 1086 to 1088 never carry the Black Breath.
constexpr int BREATHLESS_FIRST = 1086;
constexpr int BREATHLESS_LAST = 1088;
// A blow's consecutive extra wound grades are rolled at most this often.
constexpr int WOUND_ROLLS_MAX = 100;
// How far a thief or a seducer is sent after the blows.
constexpr int FLEE_DISTANCE = 45;

// M_CUTS and M_STUNS say which wound a strong blow may leave. M_TOUCH lets the player dodge the
// blow and strike back after it. M_DISTANT leaves the base armour out of the hit test and rules
// out dodging.
constexpr uint8_t M_CUTS = 0x1, M_STUNS = 0x2, M_TOUCH = 0x4, M_DISTANT = 0x8;

struct method_row {
    // Null for a method that has no fixed words; damage_line prints nothing when it is handed a
    // null act.
    const char *act;
    uint8_t flags;
};

// By stored method value; the four that choose their words have none here.
const method_row method_table[BLOW_METHOD_COUNT] = {
    {nullptr, 0},
    {"hits you", M_CUTS | M_STUNS | M_TOUCH},
    {"touches you", M_TOUCH},
    {"punches you", M_STUNS | M_TOUCH},
    {"kicks you", M_STUNS | M_TOUCH},
    {"claws you", M_CUTS | M_TOUCH},
    {"bites you", M_CUTS | M_TOUCH},
    {"stings you", M_TOUCH},
    {"XXX1's you", 0},
    {"butts you", M_STUNS | M_TOUCH},
    {"crushes you", M_STUNS | M_TOUCH},
    {"engulfs you", M_TOUCH},
    {"charges you", M_TOUCH},
    {"crawls on you", M_TOUCH},
    {"drools on you", 0},
    {"spits on you", 0},
    {"explodes", M_DISTANT},
    {"gazes at you", M_DISTANT},
    {"wails at you", M_DISTANT},
    {"releases spores at you", M_DISTANT},
    {"projects XXX4's at you", 0},
    {"begs you for money.", M_DISTANT},
    {nullptr, M_DISTANT},
    {nullptr, M_DISTANT},
    {nullptr, M_DISTANT},
    {nullptr, M_DISTANT},
};

// The lengths of this and the next two tables are repeated as rand_int bounds in method_act, so a
// text added or removed here needs the bound changed there too.
const char *const insult_texts[8] = {
    "insults you!", "insults your mother!", "gives you the finger!", "humiliates you!",
    "defiles you!", "dances around you!",   "makes obscene gestures!", "moons you!!!",
};
const char *const moan_texts[4] = {
    "seems sad about something.",
    "asks if you have seen his dogs.",
    "tells you to get off his land.",
    "mumbles something about mushrooms.",
};
const char *const whisper_texts[7] = {
    "whispers something in your ear.", "asks if you have time to spare.",
    "gives you a charming wink.",      "murmurs you sweetly.",
    "murmurs something about the night.", "woos you.", "courts you.",
};

// The act text of a method, drawing the words of the talking methods.
const char *method_act(int method)
{
    // The default case indexes method_table unchecked. The blow loop has already refused any
    // method outside the table.
    switch (method) {
    case RBM_INSULT: return insult_texts[rand_int(8)];
    case RBM_MOAN: return moan_texts[rand_int(4)];
    case RBM_SHOW:
        return rand_int(3) == 0 ? "sings 'We are a happy family.'" : "sings 'I love you, you love me.'";
    case RBM_WHISPER: return whisper_texts[rand_int(7)];
    default: return method_table[method].act;
    }
}

// The power of an effect in the hit test.
int effect_power(int effect)
{
    // A larger power makes the blow land more often against the same armour. The blow loop adds
    // three times the monster's stun-adjusted level to it, so the power matters most for low
    // monsters.
    switch (effect) {
    case RBE_HURT: case RBE_SHATTER: case RBE_INSANITY: case RBE_DISARM: return 60;
    case RBE_SEDUCE: return 80;
    case RBE_UN_BONUS: case RBE_FAMINE: return 20;
    case RBE_UN_POWER: return 15;
    case RBE_ELEC: case RBE_FIRE: case RBE_COLD: case RBE_CONFUSE: case RBE_TERRIFY:
    case RBE_HALLU: return 10;
    case RBE_BLIND: case RBE_PARALYZE: case RBE_LOSE_ALL: return 2;
    case RBE_ANY: case RBE_ACID: return 0;
    default: return effect >= RBE_LOSE_STR && effect <= RBE_LOSE_CHR ? 0 : 5;
    }
}

bool physical_method(int method)
{
    // For these methods armour also softens half of a poison or element blow; with the others such
    // damage passes the armour whole.
    switch (method) {
    case RBM_HIT: case RBM_PUNCH: case RBM_KICK: case RBM_CLAW: case RBM_BITE: case RBM_STING:
    case RBM_BUTT: case RBM_CRUSH: return true;
    default: return false;
    }
}

// Damage less the part the armour takes: armour counts up to 150, and
// 150 armour takes 150/divisor of the damage.
int armour_reduced(int dam, int armour, int divisor)
{
    // With 100 armour and a divisor of 250, 100 damage becomes 100 - 100 * 100 / 250 = 60. The
    // part taken is rounded down, and armour below zero adds damage: at -50 the same blow does
    // 120.
    return dam - dam * std::min(armour, 150) / divisor;
}

// The penalty of a player's impairments against delicate tasks.
int theft_penalty(const player_type *p)
{
    return impairment_penalty(p);
}

// One attack in progress: who strikes whom, and what the blows did so far.
struct attack {
    int Ind;
    player_type *p;
    int m_idx;
    monster_type *m;
    const monster_race_type *r;
    // The race's memory record, which may be null; each write to it in these functions is behind a
    // null check.
    monster_race_type *lore;
    // The race and the level are noted when the round begins. A blow can empty the monster's slot,
    // so alive() compares the slot with these two values rather than trusting the pointer.
    int16_t r_idx;
    worldpos wpos;
    int rlev;
    char m_name[MONSTER_DESC_SIZE] = "";
    // The true name, made as if the monster were seen, is what the damage functions get as the
    // cause of harm; m_name is the monster as this player perceives it.
    char killer[MONSTER_DESC_SIZE] = "";
    bool ended = false;     // the monster died or a seduction succeeded
    bool flee = false;      // a theft or a seduction sends it away
    // Cleared before each blow; set when the player could notice the effect, which lets the lore
    // count the blow even if it did no damage.
    bool visible_effect = false;

    bool alive() const { return m->r_idx == r_idx && m->wpos == wpos; }
    bool seen() const { return p->mon_vis[m_idx] != 0; }
};

// The damage line: once formatted, name and act as text, damage as number.
void damage_line(attack &a, const char *act, int dam)
{
    // A null act means the blow did no damage and its words have already been printed by the blow
    // loop.
    if (!act)
        return;
    // The first literal is split because a hex escape takes in every hex digit after it: written
    // together, \xff and the f would become one escape. The r and w that follow the other escapes
    // are not hex digits.
    const char *fmt = (a.r->flags1 & RF1_UNIQUE) ? "%s %s for \xff" "f%d \xffwdamage."
                                                  : "%s %s for \xffr%d \xffwdamage.";
    msg_print_formatted(a.Ind, fmt, a.m_name, act, dam);
}

void hurt(attack &a, const char *act, int dam)
{
    // The line goes out before the hit points are taken, so that whatever take_hit reports follows
    // the blow that caused it. The player may be dead on return.
    damage_line(a, act, dam);
    take_hit(a.Ind, dam, a.killer, 0);
}

void poison_player(attack &a)
{
    player_type *p = a.p;
    // One of the three protections is enough. Otherwise 6 to rlev + 5 turns are added to the
    // poison already running; rlev is at least 1, which keeps the roll's bound valid.
    if (!p->resist_pois && !p->oppose_pois && !p->immune_poison) {
        if (set_poisoned(a.Ind, p->poisoned + 6 + rand_int(a.rlev)))
            a.visible_effect = true;
    }
}

// The player's protection of his purse or pack: true when he holds on.
bool protects_himself(const attack &a)
{
    const player_type *p = a.p;
    // A paralyzed player loses this roll outright, leaving the securing tool as the last defence.
    if (p->paralyzed)
        return false;
    int stat = std::clamp((int)p->stat_ind[A_DEX], 0, 37);
    // The penalty widens the range of the roll instead of lowering the chance itself. Dexterity
    // index 20 gives 25, so without skill the player holds on in 25 of 100 cases, and with a
    // penalty of 25 in 25 of 125.
    return rand_int(100 + theft_penalty(p)) <
           dex_safety_table[stat] + player_skill_level(p, SKILL_STEALING);
}

bool tool_secures(const attack &a, int sval)
{
    const object_type *t = &a.p->inventory[INVEN_TOOL];
    // The slot must be occupied by exactly this kind of tool, and even then it holds in 70 of 100
    // cases.
    return t->k_idx && t->tval == TV_TOOL && t->sval == sval && rand_int(100) < 70;
}

void gold_theft(attack &a)
{
    // The defences are tried in order: the player's own reflex, then the belt, then the theft
    // itself. A foiled thief still leaves two times out of three, and otherwise stays for its
    // remaining blows.
    if (protects_himself(a)) {
        msg_print(a.Ind, "You quickly protect your money pouch!");
        if (rand_int(3))
            a.flee = true;
    } else if (tool_secures(a, SV_TOOL_MONEY_BELT)) {
        msg_print(a.Ind, "Your money was secured!");
        if (rand_int(3))
            a.flee = true;
    } else if (monster_steals_gold(a.Ind, a.m_idx)) {
        a.flee = true;
    }
}

void item_theft(attack &a)
{
    // Unlike with gold, a foiled item thief leaves every time. It stays when monster_steals_item
    // fails, for instance because its draws met nothing it could take.
    if (protects_himself(a)) {
        msg_print(a.Ind, "You grab hold of your backpack!");
        a.flee = true;
    } else if (tool_secures(a, SV_TOOL_SATCHEL_LOCK)) {
        msg_print(a.Ind, "Your backpack was secured!");
        a.flee = true;
    } else if (monster_steals_item(a.Ind, a.m_idx)) {
        a.flee = true;
    }
}

// The first charged device the monster finds drains into it.
void drain_charges(attack &a)
{
    player_type *p = a.p;
    int scaled = player_skill_scaled(p, SKILL_DEVICE, 100);
    // The device skill resists the drain: at scaled skill 0 the bound is 117 - 108 = 9 percent, at
    // 100 it is 117 - 18 = 99 percent.
    if (rand_int(100) < 117 - 2160 / (scaled + 20))
        return;
    // Twenty random draws, not a search, so a lone wand in a large pack may be missed. The draws
    // 23 and 24 stand for the two ring slots.
    for (int k = 0; k < 20; k++) {
        int slot = rand_int(25);
        if (slot == 23)
            slot = INVEN_LEFT;
        else if (slot == 24)
            slot = INVEN_RIGHT;
        object_type *o = &p->inventory[slot];
        if (!o->k_idx)
            continue;
        bool device = (o->tval == TV_STAFF || o->tval == TV_WAND) && o->pval;
        bool ring = o->tval == TV_RING && o->sval == SV_RING_POLYMORPH && o->timeout > 1;
        if (!device && !ring)
            continue;
        msg_print(a.Ind, slot < INVEN_PACK ? "Energy drains from your pack!"
                                           : "Energy drains from your equipment!");
        // A device heals by its charges and a ring by each full 2000 of its timeout, times the
        // monster's level and the number in the stack. Two staffs of 5 charges give a level 30
        // monster 300 hit points.
        int64_t per = ring ? o->timeout / 2000 : o->pval;
        int64_t heal = (int64_t)a.rlev * per * o->number;
        int64_t hp = std::min<int64_t>((int64_t)a.m->hp + heal, a.m->max_hp);
        // The outer maximum keeps a monster whose hit points already exceed its maximum from being
        // lowered by the cap.
        a.m->hp = (int32_t)std::max<int64_t>(hp, a.m->hp);
        refresh_monster_health(a.m_idx);
        if (ring) {
            // A ring in the pack drops straight to 1. A worn one loses by steps: 12000 falls to
            // 9000, 5000 to 3000, 1500 to 1000, and 500 or less to 1. At 1 it no longer counts as
            // a target for this drain.
            int32_t t = o->timeout;
            if (slot < INVEN_PACK)
                o->timeout = 1;
            else if (t > 8000)
                o->timeout = t * 3 / 4;
            else if (t > 2000)
                o->timeout = t - 2000;
            else if (t > 500)
                o->timeout = t - 500;
            else
                o->timeout = 1;
        } else if (rand_int(player_skill_scaled(p, SKILL_DEVICE, 50))) {
            // The usual loss is one charge. A roll of zero empties the device instead, so a higher
            // device skill makes that rarer: a scaled value of 25 means one time in 25.
            o->pval--;
        } else {
            o->pval = 0;
        }
        p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
        a.visible_effect = true;
        return;
    }
}

void eat_food(attack &a)
{
    player_type *p = a.p;
    // Ten random pack slots are tried, and the first that holds food loses one piece. With little
    // food in the pack the monster may find none.
    for (int k = 0; k < 10; k++) {
        int slot = rand_int(INVEN_PACK);
        object_type *o = &p->inventory[slot];
        if (!o->k_idx || o->tval != TV_FOOD)
            continue;
        char name[OBJECT_NAME_LEN];
        // The name, the count and the label are read before the count is changed, because the
        // removal below may empty the slot or move another item into it.
        describe_object(a.Ind, name, o, 0, 0);
        msg_print_formatted(a.Ind, "%sour %s (%c) was eaten!", o->number > 1 ? "One of y" : "Y",
                            name, index_to_label(slot));
        change_inventory_count(a.Ind, slot, -1);
        remove_empty_inventory_item(a.Ind, slot);
        a.visible_effect = true;
        return;
    }
}

void eat_light(attack &a, int dam)
{
    object_type *o = &a.p->inventory[INVEN_LITE];
    if (!o->k_idx || o->timeout < 1)
        return;
    // Each point of damage burns 251 to 500 turns of light. With 5000 turns left and 10 damage,
    // 2490 down to 1 remain; the floor of 1 keeps the light from going out here. The sum is 64
    // bits wide so that it can't overflow.
    int64_t t = (int64_t)o->timeout - (int64_t)dam * (251 + rand_int(250));
    o->timeout = (int32_t)std::max<int64_t>(t, 1);
    // A blind player can't see the light dim, so he gets no message and the lore learns nothing
    // from it. The fuel is lost all the same.
    if (!a.p->blind) {
        msg_print(a.Ind, "Your light dims.");
        a.visible_effect = true;
    }
    a.p->window |= PW_EQUIPMENT;
}

// An element blow: the element's own damage, half of it kept and half
// taken through the armour on a physical method.
int element_blow(attack &a, int (*element)(int, int, const char *, int), int dam, int method,
                 int armour)
{
    // The element function's result is the damage after the player's resistances and such.
    int e = element(a.Ind, dam, a.killer, 0);
    a.visible_effect = true;
    if (!physical_method(method))
        return e;
    // The second half comes from the raw damage, not from the element's result, so resistance
    // doesn't lower it. With 60 raw, 20 from the element and 70 armour, the blow does 10 + (30 -
    // 30 * 70 / 350) = 34.
    int d = dam / 2;
    return e / 2 + armour_reduced(d, armour, 350);
}

void disarm(attack &a, int dam)
{
    player_type *p = a.p;
    object_type *w = &p->inventory[INVEN_WIELD];
    // With no weapon to take, the blow cuts the bare hands instead.
    if (!w->k_idx) {
        msg_print_formatted(a.Ind, "\xffo%^s cuts deep in your arms and hands", a.m_name);
        set_cut(a.Ind, p->cut + 100);
        a.visible_effect = true;
        return;
    }
    msg_print_formatted(a.Ind, "\xffo%^s tries to disarm you.", a.m_name);
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(w, &f1, &f2, &f3, &f4, &f5, &esp);
    // An artifact resists half of the attempts, and a permanently cursed weapon can't be knocked
    // loose at all.
    if (w->name1 && rand_int(100) < 50)
        return;
    if (f3 & TR3_PERMA_CURSE)
        return;
    // An empty shield arm means both hands can hold the weapon. That grip saves it in 90, 80 or 50
    // of 100 cases, depending on whether it must, should or need not be held so.
    if (!p->inventory[INVEN_ARM].k_idx && !p->heavy_wield) {
        int keep = (f4 & TR4_MUST2H) ? 90 : (f4 & TR4_SHOULD2H) ? 80 : 50;
        if (rand_int(100) < keep)
            return;
    }
    int R = rand_int(p->skill_thn);
    int t = a.rlev + dam + (p->stun > 50 ? 25 : p->stun ? 15 : 0) + (p->confused ? 25 : 0) +
            (p->image ? 10 : 0) + (p->blind ? 20 : 0) + (p->paralyzed ? 1000 : 0);
    // The weapon is lost when the fighting skill roll is under a third of t, or under t itself if
    // it is too heavy. With skill 120, level 40 and 20 damage, t is 60: a fit weapon goes at rolls
    // 0 to 19, a heavy one at 0 to 59.
    if (!(3 * R < t || (R < t && p->heavy_wield)))
        return;
    msg_print(a.Ind, "\xffrYou lose the grip of your weapon!");
    a.visible_effect = true;
    // This flag is shared beyond this file, so it must be cleared again once the weapon is gone,
    // or later removals would skip the inscription check as well.
    skip_inscription_check = true;
    // Under this setting an artifact nearly always goes back to the pack side through
    // take_off_item rather than onto the floor.
    if (cfg.anti_arts_hoard && w->name1 && w->name1 != 255 && rand_int(100) < 98)
        take_off_item(a.Ind, INVEN_WIELD, 255);
    else
        drop_item(a.Ind, INVEN_WIELD, 255);
    skip_inscription_check = false;
}

// How many of the eight grids around the player hold someone.
int crowd_around(const player_type *p)
{
    level_cave c = find_level_cave(&p->wpos);
    if (!c)
        return 0;
    int n = 0;
    for (int dy = -1; dy <= 1; dy++)
        for (int dx = -1; dx <= 1; dx++) {
            // A player at the edge of the level has neighbours outside the grid array, so the
            // bounds are tested before the array is read.
            int y = p->py + dy, x = p->px + dx;
            if ((dy || dx) && y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID && c[y][x].occupant)
                n++;
        }
    return n;
}

// One of the outcomes of a yielded seduction; false when it does not apply.
bool yield_outcome(attack &a, int k)
{
    player_type *p = a.p;
    // Each outcome that may not apply makes its test before it prints or changes anything, so a
    // false return leaves no trace and seduce can simply draw again.
    switch (k) {
    case 0:
        if (p->csp <= 0)
            return false;
        msg_print(a.Ind, "You feel drained of energy!");
        p->csp /= 2;
        p->redraw |= PR_MANA;
        return true;
    case 1:
        msg_print(a.Ind, "Darn, you've got a disease!");
        set_poisoned(a.Ind, p->poisoned + 40 + rand_int(40));
        return true;
    case 2:
        if (p->sustain_con)
            return false;
        msg_print(a.Ind, "You feel drained of vigor!");
        do_dec_stat(a.Ind, A_CON, 2);
        return true;
    case 3:
        msg_print(a.Ind, "You lost your mind!");
        dec_stat(a.Ind, A_WIS, 10, 2);
        return true;
    case 4:
        if (p->chp < 4)
            return false;
        msg_print(a.Ind, "You feel so tired after this...");
        p->chp /= 2;
        p->redraw |= PR_HP;
        return true;
    case 5:
        msg_print(a.Ind, "You feel it was not so bad an experience.");
        award_experience(a.Ind, a.r->mexp);
        return true;
    case 6:
        msg_print(a.Ind, "Grr, Bastard!!");
        // This is the ordinary theft with all its defences, so the player may still save his pack.
        // The same holds for the gold outcome below.
        item_theft(a);
        return true;
    case 7:
        if (p->au < 100)
            return false;
        msg_print(a.Ind, "They charged you for this..");
        gold_theft(a);
        return true;
    default:
        if (p->csane >= p->msane)
            return false;
        msg_print(a.Ind, "You feel somewhat quenched in a sense.");
        heal_insanity(a.Ind, damroll(4, 8));
        return true;
    }
}

void seduce(attack &a)
{
    player_type *p = a.p;
    // The seducer's own grid is counted when it stands next to the player, hence the limit of two
    // rather than one.
    if (crowd_around(p) >= 2) {
        msg_print(a.Ind, "Two of you feel disturbed.");
        if (!(a.r->flags7 & RF7_AQUATIC)) {
            a.ended = true;
            a.flee = true;
        }
        return;
    }
    int charm = chr_charm_table[std::clamp((int)p->stat_ind[A_CHR], 0, 37)];
    uint32_t own_sex = p->male ? RF1_MALE : RF1_FEMALE;
    // The factor makes yielding unlikely: a table value of 12 becomes 96 percent. A value of 13 or
    // more would pass 100, which skips the rolls below and ends the visit of a monster that is not
    // aquatic.
    if (a.r->flags1 & own_sex)
        charm *= 8;
    // True when the player withstood the seducer, so that its remaining blows still follow.
    bool goes_on = false;
    if (charm <= 100) {
        static const int armour_slots[6] = {INVEN_BODY, INVEN_OUTER, INVEN_ARM,
                                            INVEN_HEAD, INVEN_HANDS, INVEN_FEET};
        // The walk starts at a random slot and wraps round, so each of the six pieces is looked at
        // once at most and none is favoured.
        int start = rand_int(6);
        int stayed = 0;
        int roll = 100;
        for (int k = 0; k < 6; k++) {
            int slot = armour_slots[(start + k) % 6];
            object_type *o = &p->inventory[slot];
            if (!o->k_idx)
                continue;
            uint32_t f1, f2, f3, f4, f5, esp;
            get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
            // A piece that can't be taken off is passed over and doesn't count as having
            // withstood.
            if (f3 & TR3_PERMA_CURSE)
                continue;
            roll = rand_int(100);
            // The first piece to fail its roll comes off and ends the walk; the pieces before it
            // are counted in stayed.
            if (roll >= charm) {
                char name[OBJECT_NAME_LEN];
                describe_object(a.Ind, name, o, 0, 0);
                msg_print_formatted(a.Ind, "%^s seduces you and you take off your %s...",
                                    a.m_name, name);
                skip_inscription_check = true;
                take_off_item(a.Ind, slot, 255);
                skip_inscription_check = false;
                a.visible_effect = true;
                break;
            }
            stayed++;
        }
        // One piece that withstood is enough for the fight to go on. The count is zero when
        // nothing removable is worn or when the very first piece came off, and then the player
        // must roll again or yield.
        if (stayed) {
            goes_on = true;
        } else {
            roll = rand_int(100);
            if (roll >= charm) {
                if (p->chp > 3) {
                    msg_print_formatted(a.Ind, "You yield yourself to %s...", a.m_name);
                    // Every outcome is drawn until one applies; the poison
                    // and the experience always do, so this ends.
                    for (int tries = 0; tries < 1000; tries++)
                        if (yield_outcome(a, rand_int(9)))
                            break;
                } else {
                    msg_print(a.Ind, "You're too tired..");
                }
                a.visible_effect = true;
            } else {
                goes_on = true;
            }
        }
    }
    // A seducer that got its way stops its blows and leaves. An aquatic one does neither and keeps
    // attacking.
    if (!goes_on && !(a.r->flags7 & RF7_AQUATIC)) {
        a.ended = true;
        a.flee = true;
    }
}

void time_blow(attack &a)
{
    player_type *p = a.p;
    // Of ten outcomes, five drain experience, four lower one stat and the last lowers all six.
    // Resistance to time shortens the roll so that the last can't come up.
    int k = rand_int(p->resist_time ? 9 : 10);
    a.visible_effect = true;
    if (k < 5) {
        msg_print(a.Ind, "You feel life has clocked back.");
        // The loss is 100 plus 2 for each full hundred of experience: 50000 experience loses 1100.
        drain_experience(a.Ind, 100 + p->exp / 100 * 2);
        return;
    }
    static const char *const words[6] = {"strong", "bright", "wise", "agile", "hardy", "beautiful"};
    int first = 0, last = 5;
    if (k < 9) {
        first = last = rand_int(6);
        msg_print_formatted(a.Ind, "You're not as %s as you used to be...", words[first]);
    } else {
        msg_print(a.Ind, "You're not as powerful as you used to be...");
    }
    // Each stat keeps three quarters, rounded down but not below 3: 18 becomes 13 and 4 becomes 3.
    // The same index picks the word above and the stat here, so the two orders must agree.
    for (int s = first; s <= last; s++)
        p->stat_cur[s] = (int16_t)std::max(3, p->stat_cur[s] * 3 / 4);
    // The stats were written directly, so the values derived from them must be asked to follow.
    p->update |= PU_RECALC_BONUS;
}

// The cut or stun of a strong blow.
void wound(attack &a, const monster_blow_type *b, uint8_t flags, int dam)
{
    bool cuts = flags & M_CUTS, stuns = flags & M_STUNS;
    // A method that can do both does just one of them on a given blow, chosen by an even roll.
    if (cuts && stuns) {
        if (rand_int(100) < 50)
            cuts = false;
        else
            stuns = false;
    }
    if (!cuts && !stuns)
        return;
    int max = b->d_dice * b->d_side;
    // The blow must reach 95 percent of its dice maximum: 4d10 needs 38. At 19 damage or less it
    // must also pass a roll of that many percent, so zero damage leaves no wound. The damage is
    // taken after armour, which can therefore prevent a wound.
    if (dam < max * 19 / 20 || !(dam > 19 || rand_int(100) < dam))
        return;
    int g = dam == max ? 1 : 0;
    if (dam > 19)
        for (int k = 0; k < WOUND_ROLLS_MAX && rand_int(100) < 2; k++)
            g++;
    // Full damage and the rare extra rolls add to a base grade from 1 to 6. A blow of 40 out of 40
    // has 1 + 5 = 6, which is a cut of 300 or a stun of 100.
    g += dam > 45 ? 6 : dam > 33 ? 5 : dam > 25 ? 4 : dam > 18 ? 3 : dam > 11 ? 2 : 1;
    player_type *p = a.p;
    int add;
    if (cuts) {
        switch (g) {
        case 1: add = 1 + rand_int(5); break;
        case 2: add = 6 + rand_int(5); break;
        case 3: add = 21 + rand_int(20); break;
        case 4: add = 51 + rand_int(50); break;
        case 5: add = 101 + rand_int(100); break;
        case 6: add = 300; break;
        default: add = 500; break;
        }
        set_cut(a.Ind, p->cut + add);
    } else {
        switch (g) {
        case 1: add = 1 + rand_int(5); break;
        case 2: add = 11 + rand_int(10); break;
        case 3: add = 21 + rand_int(20); break;
        case 4: add = 31 + rand_int(30); break;
        case 5: add = 41 + rand_int(40); break;
        case 6: add = 100; break;
        default: add = 200; break;
        }
        set_stun(a.Ind, p->stun + add);
    }
}

// The Black Breath a touch of the dead may bring.
void black_breath_chance(attack &a)
{
    if (a.r_idx >= BREATHLESS_FIRST && a.r_idx <= BREATHLESS_LAST)
        return;
    const player_type *p = a.p;
    bool armed = p->inventory[INVEN_WIELD].k_idx || p->inventory[INVEN_ARM].k_idx;
    int lev = a.m->level;
    bool gives;
    // A count of 1 or less is a certainty; without that test a very high level would hand rand_int
    // a bound of zero or below.
    auto one_in = [](int n) { return n <= 1 || rand_int(n) == 0; };
    // The first branch that fits decides. At level 60 an undead unique infects one time in 240,
    // another undead one in 340 if the player holds something in either hand, and one in 265 if
    // not.
    if (a.r->flags7 & RF7_NAZGUL)
        gives = rand_int(100) < (armed ? 25 : 10);
    else if ((a.r->flags3 & RF3_UNDEAD) && lev > 34 && (a.r->flags1 & RF1_UNIQUE))
        gives = one_in(300 - lev);
    else if ((a.r->flags3 & RF3_UNDEAD) && lev >= 40)
        gives = one_in(armed ? 400 - lev : 325 - lev);
    else
        gives = false;
    if (gives)
        infect_black_breath(a.Ind);
}

// A counter-strike on the monster: true when it died.
bool strike_back(attack &a, int dam, const char *fmt, const char *death)
{
    msg_print_formatted(a.Ind, fmt, a.m_name, dam);
    bool fear = false;
    // Both tests are needed throughout these counter-strikes: the call reports a death it caused,
    // and alive() notices a slot that has been emptied or given to another monster.
    if (hurt_monster_by_player(a.Ind, a.m_idx, dam, &fear, death) || !a.alive()) {
        a.ended = true;
        return true;
    }
    return false;
}

void learn_immunity(attack &a, uint32_t flag)
{
    // The player learns from an immunity just when he can see the monster that shows it.
    if (a.lore && a.seen())
        a.lore->known_flags3 |= flag;
}

// The player's auras, shields and aura skills after a touching blow.
void counter_strikes(attack &a)
{
    player_type *p = a.p;
    struct aura {
        int8_t on;
        uint32_t immune;
        const char *fmt, *death;
    };
    const aura auras[3] = {
        {p->sh_fire, RF3_IM_FIRE, "%^s is enveloped in flames for %d damage!", " turns into a pile of ash."},
        {p->sh_elec, RF3_IM_ELEC, "%^s gets zapped for %d damage!", " turns into a pile of cinder."},
        {p->sh_cold, RF3_IM_COLD, "%^s freezes for %d damage!", " freezes and shatters."},
    };
    for (const aura &au : auras) {
        if (!au.on || !a.alive())
            continue;
        // An immune monster takes no damage from that aura, but the others are still tried.
        if (a.r->flags3 & au.immune) {
            learn_immunity(a, au.immune);
            continue;
        }
        if (strike_back(a, damroll(2, 6), au.fmt, au.death))
            return;
    }
    if (p->shield && a.alive()) {
        // The shield's kind is a set of bits, so one shield may bash, burn and frighten in turn; n
        // and s are the dice all three roll.
        int kind = p->shield_opt, n = p->shield_opt2, s = p->shield_opt3;
        if (kind & SHIELD_COUNTER) {
            msg_print_formatted(a.Ind, "%^s gets bashed by your mystic shield!", a.m_name);
            bool fear = false;
            if (hurt_monster_by_player(a.Ind, a.m_idx, damroll(n, s), &fear,
                                       " is bashed by your mystic shield.") || !a.alive()) {
                a.ended = true;
                return;
            }
        }
        // Great fire burns monsters immune to fire as well, while plain fire is stopped by the
        // immunity.
        bool fiery = ((kind & SHIELD_FIRE) && !(a.r->flags3 & RF3_IM_FIRE)) ||
                     (kind & SHIELD_GREAT_FIRE);
        if ((kind & SHIELD_FIRE) && (a.r->flags3 & RF3_IM_FIRE) && !(kind & SHIELD_GREAT_FIRE))
            learn_immunity(a, RF3_IM_FIRE);
        if (fiery && a.alive()) {
            msg_print_formatted(a.Ind, "%^s gets burned by your fiery shield!", a.m_name);
            bool fear = false;
            if (hurt_monster_by_player(a.Ind, a.m_idx, damroll(n, s), &fear,
                                       " is burned by your fiery shield.") || !a.alive()) {
                a.ended = true;
                return;
            }
        }
        if ((kind & SHIELD_FEAR) && !(a.r->flags1 & RF1_UNIQUE) && a.alive()) {
            int t = damroll(n, s);
            // The dice must beat the monster's own level, so a weak shield can't frighten a strong
            // monster. The added fear is capped at 200 to fit its byte.
            if (t > a.m->level) {
                msg_print_formatted(a.Ind, "%^s gets scared away!", a.m_name);
                a.m->fear = (uint8_t)std::min(a.m->fear + n, 200);
            }
        }
    }
    if (!a.alive())
        return;
    if (player_skill_level(p, SKILL_AURA_FEAR) &&
        !(a.r->flags3 & (RF3_UNDEAD | RF3_NONLIVING)) && !(a.r->flags1 & RF1_UNIQUE)) {
        int chance = player_skill_scaled(p, SKILL_AURA_FEAR, 30);
        if (!(a.r->flags3 & RF3_NO_FEAR) && rand_int(100) < chance + 1) {
            msg_print_formatted(a.Ind, "%^s appears afraid.", a.m_name);
            a.m->fear = 3;
        }
    }
    if (player_skill_level(p, SKILL_AURA_SHIVER) && !(a.r->flags1 & RF1_UNIQUE)) {
        int chance = player_skill_scaled(p, SKILL_AURA_SHIVER, 20);
        // Two conditions must hold: a roll of up to 21 percent, and a race level below the skill
        // scaled to 99.
        if (rand_int(100) < chance + 1 && a.r->level < player_skill_scaled(p, SKILL_AURA_SHIVER, 99)) {
            // The rise stops at 255: a wrapped counter would wake a
            // knocked-out monster.
            a.m->stun = (uint8_t)std::min(a.m->stun + 5, 255);
            const char *fmt = a.m->stun > 99   ? "\xffo%^s appears frozen."
                              : a.m->stun > 49 ? "\xffo%^s appears heavily shivering."
                                               : "\xffo%^s appears shivering.";
            msg_print_formatted(a.Ind, fmt, a.m_name);
        }
    }
    if (player_skill_level(p, SKILL_AURA_DEATH)) {
        int chance = player_skill_scaled(p, SKILL_AURA_DEATH, 50);
        if (rand_int(100) < chance) {
            bool ice = rand_int(100) < 50;
            msg_print_formatted(a.Ind, ice ? "%^s gets hit by a wave of ice."
                                           : "%^s gets hit by a wave of plasma.",
                                a.m_name);
            // The wave grows with the skill: a chance of 50 gives 3 * 55 = 165. Its kill isn't
            // taken from a return value, so alive() is asked afterwards.
            fire_ball(a.Ind, ice ? GF_ICE : GF_PLASMA, 0, 3 * (chance + 5), 0,
                      ice ? " eradiates a wave of ice for" : " eradiates a wave of plasma for");
            if (!a.alive())
                a.ended = true;
        }
    }
}

// Holy repulsion of the evil and the dead: true when the blow is repelled.
bool repelled(const attack &a)
{
    const player_type *p = a.p;
    int hdef = player_skill_level(p, SKILL_HDEFENSE);
    int lev = p->lev, rlev = a.rlev;
    uint32_t f3 = a.r->flags3;
    // The skill branches return their own result, so an undead monster that passes this one gets
    // no second try from the protection below. A level 40 player repels a level 50 undead on rolls
    // of 61 to 99.
    if (hdef > 29 && (f3 & RF3_UNDEAD))
        return 2 * lev >= rlev && rand_int(100) + lev > rlev + 50;
    if ((hdef > 39 && (f3 & RF3_DEMON)) || (hdef > 49 && (f3 & RF3_EVIL)))
        return 3 * lev >= 2 * rlev && rand_int(100) + lev > rlev + 50;
    // At equal or higher level the player needs a roll plus his level above 50. Against a stronger
    // monster the odds shrink fast: 5 levels above him it is repelled on 6 of 24 rolls, 10 above
    // on 1, and beyond that not at all.
    if (p->protevil > 0 && (f3 & RF3_EVIL)) {
        if (lev >= rlev)
            return rand_int(100) + lev > 50;
        if (rlev <= lev + 10)
            return rand_int(24) > rlev - lev + 12;
    }
    return false;
}

// The effect of a hit; the damage as the wounds see it afterwards.
int apply_effect(attack &a, const monster_blow_type *b, const char *act, int dam, int armour)
{
    player_type *p = a.p;
    int Ind = a.Ind;
    int method = b->method;
    // The returned damage goes to the wound roll and the lore, so the cases that let armour or an
    // element change it store the new value in dam.
    switch (b->effect) {
    case RBE_ANY:
        return 0;
    case RBE_HURT:
        dam = armour_reduced(dam, armour, 250);
        hurt(a, act, dam);
        break;
    case RBE_POISON:
        if (physical_method(method)) {
            // Half the poison blow passes untouched and the armour works on the other half. An odd
            // point is lost in the halving.
            int h = dam / 2;
            dam = h + armour_reduced(h, armour, 350);
        }
        hurt(a, act, dam);
        poison_player(a);
        break;
    case RBE_UN_BONUS:
        hurt(a, act, dam);
        if (!p->resist_disen && apply_disenchant(Ind, 0))
            a.visible_effect = true;
        break;
    case RBE_UN_POWER:
        hurt(a, act, dam);
        drain_charges(a);
        break;
    case RBE_EAT_GOLD:
        hurt(a, act, dam);
        gold_theft(a);
        break;
    case RBE_EAT_ITEM:
        hurt(a, act, dam);
        item_theft(a);
        break;
    case RBE_EAT_FOOD:
        hurt(a, act, dam);
        eat_food(a);
        break;
    case RBE_EAT_LITE:
        hurt(a, act, dam);
        eat_light(a, dam);
        break;
    case RBE_ACID:
        msg_print(Ind, "You are covered in acid!");
        dam = element_blow(a, acid_dam, dam, method, armour);
        hurt(a, act, dam);
        break;
    case RBE_ELEC:
        msg_print(Ind, "You are struck by electricity!");
        dam = element_blow(a, elec_dam, dam, method, armour);
        hurt(a, act, dam);
        break;
    case RBE_FIRE:
        msg_print(Ind, "You are enveloped in flames!");
        dam = element_blow(a, fire_dam, dam, method, armour);
        hurt(a, act, dam);
        break;
    case RBE_COLD:
        msg_print(Ind, "You are covered with frost!");
        dam = element_blow(a, cold_dam, dam, method, armour);
        hurt(a, act, dam);
        break;
    case RBE_BLIND:
        hurt(a, act, dam);
        if (!p->resist_blind && set_blind(Ind, p->blind + 11 + rand_int(a.rlev)))
            a.visible_effect = true;
        break;
    case RBE_CONFUSE:
        hurt(a, act, dam);
        if (!p->resist_conf && set_confused(Ind, p->confused + 4 + rand_int(a.rlev)))
            a.visible_effect = true;
        break;
    case RBE_TERRIFY:
        hurt(a, act, dam);
        if (p->resist_fear || rand_int(100) < p->skill_sav) {
            msg_print(Ind, "You stand your ground!");
        } else if (set_afraid(Ind, p->afraid + 4 + rand_int(a.rlev))) {
            a.visible_effect = true;
        }
        break;
    case RBE_PARALYZE:
        hurt(a, act, dam);
        if (p->free_act)
            msg_print(Ind, "You are unaffected!");
        else if (rand_int(100) < p->skill_sav)
            msg_print(Ind, "You resist the effects!");
        else if (set_paralyzed(Ind, p->paralyzed + 4 + rand_int(a.rlev)))
            a.visible_effect = true;
        break;
    case RBE_LOSE_ALL:
        hurt(a, act, dam);
        for (int s : {A_STR, A_DEX, A_CON, A_INT, A_WIS, A_CHR})
            if (do_dec_stat(Ind, s, 2))
                a.visible_effect = true;
        break;
    case RBE_SHATTER:
        dam = armour_reduced(dam, armour, 250);
        hurt(a, act, dam);
        // The quake needs more than 23 damage left after armour, and a living monster, since it is
        // centred on the monster's grid.
        if (dam > 23 && a.alive())
            earthquake(&a.m->wpos, a.m->my, a.m->mx, 8);
        break;
    case RBE_EXP_10:
    case RBE_EXP_20:
    case RBE_EXP_40:
    case RBE_EXP_80: {
        hurt(a, act, dam);
        static const int keep[4] = {95, 90, 75, 50};
        static const int dice[4] = {10, 20, 40, 80};
        // The four experience effects must have consecutive values, because their distance from
        // the first picks both the keep chance and the dice.
        int k = b->effect - RBE_EXP_10;
        if (p->hold_life && rand_int(100) < keep[k]) {
            msg_print(Ind, "You keep hold of your life force!");
        } else {
            // With 10000 experience the third effect drains 40d6 + 200. A player with hold life
            // escapes it in 75 of 100 cases and otherwise loses a tenth of the sum.
            int32_t d = damroll(dice[k], 6) + p->exp / 100 * 2;
            if (p->hold_life) {
                msg_print(Ind, "You feel your life slipping away!");
                drain_experience(Ind, d / 10);
            } else {
                msg_print(Ind, "You feel your life draining away!");
                drain_experience(Ind, d);
            }
        }
        a.visible_effect = true;
        break;
    }
    case RBE_DISEASE:
        hurt(a, act, dam);
        poison_player(a);
        if (rand_int(100) < 10) {
            int mode = rand_int(10) == 0 ? 2 : 1;
            if (dec_stat(Ind, A_CON, 1 + rand_int(10), mode))
                a.visible_effect = true;
        }
        break;
    case RBE_TIME:
        time_blow(a);
        hurt(a, act, dam);
        break;
    case RBE_INSANITY:
        msg_print(Ind, "You shiver in madness..");
        // This blow takes sanity, not hit points, so it doesn't go through hurt and prints no
        // damage line.
        take_sanity_hit(Ind, dam, a.killer);
        a.visible_effect = true;
        break;
    case RBE_HALLU:
        hurt(a, act, dam);
        if (!p->resist_chaos && set_image(Ind, p->image + 4 + rand_int(a.rlev / 2)))
            a.visible_effect = true;
        break;
    case RBE_PARASITE:
        break;
    case RBE_DISARM:
        hurt(a, act, dam);
        disarm(a, dam);
        break;
    case RBE_FAMINE:
        hurt(a, act, dam);
        if (!p->sensible_life) {
            set_food(Ind, p->food / 2);
            msg_print(Ind, "You have a sudden attack of hunger!");
            a.visible_effect = true;
        }
        break;
    case RBE_SEDUCE:
        hurt(a, act, dam);
        seduce(a);
        break;
    default:
        // The six single stat losses.
        hurt(a, act, dam);
        // The stat is found by its distance from the first loss effect, so both lists must keep
        // the same order. Effects past the table don't get here, as the blow loop refuses them.
        if (do_dec_stat(Ind, A_STR + (b->effect - RBE_LOSE_STR), 2))
            a.visible_effect = true;
        break;
    }
    return dam;
}

bool attack_goes_on(const attack &a)
{
    const player_type *p = a.p;
    // A player about to change level is out of reach even though he is alive, so the round stops
    // for him too.
    return !a.ended && a.alive() && p->alive && !p->death && !p->new_level_flag;
}

// Logs a blow outside the tables once per race and kind of fault.
void refuse_blow(const attack &a, int slot, const monster_blow_type *b)
{
    // Holds just the last race logged. Further refusals of that race stay quiet, even for another
    // slot, until a different race has been logged in between.
    static int16_t logged_race = -1;
    if (logged_race == a.r_idx)
        return;
    logged_race = a.r_idx;
    server_log("Monster race %d blow %d has method %d and effect %d outside the tables; skipped\n",
               a.r_idx, slot, b->method, b->effect);
}

} // namespace

// Returns false when no attack could be made: no such player, an index out of range, an empty slot
// or a race that doesn't strike. Otherwise it returns true, even if every blow missed or there
// were none.
bool monster_melee_player(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX)
        return false;
    monster_type *m = &monster_list[m_idx];
    if (!m->r_idx)
        return false;
    const monster_race_type *r = monster_race_of(m);
    if (r->flags1 & RF1_NEVER_BLOW)
        return false;

    attack a;
    a.Ind = Ind;
    a.p = p;
    a.m_idx = m_idx;
    a.m = m;
    a.r = r;
    a.r_idx = m->r_idx;
    a.lore = monster_lore_of(m);
    a.wpos = m->wpos;
    // The level serves as a bound for several duration rolls, so a level 0 race is treated as
    // level 1 here.
    a.rlev = std::max<int>(r->level, 1);
    // A monster without blows says nothing: its names are made only when a
    // blow may use them, or when naming it draws the random name a
    // hallucinating player sees.
    if (m->blow[0].method || p->image) {
        describe_monster(Ind, a.m_name, m_idx, 0);
        describe_monster(Ind, a.killer, m_idx, DESC_ARTICLE_A | DESC_ASSUME_SEEN | DESC_TRUE_NAME);
    }

    // The factor scales the level's share of the hit test: 100 normally, 80 when stunned, 50 when
    // the stun is above 50.
    int stun_factor = m->stun > 50 ? 70 : 100;
    if (m->stun)
        stun_factor -= 20;

    for (int slot = 0; slot < MONSTER_BLOWS; slot++) {
        if (!attack_goes_on(a))
            break;
        // The blow is copied because its own effects may kill the monster and change the slot
        // while the blow is still being worked out.
        const monster_blow_type b = m->blow[slot];
        if (!b.method)
            break;
        // Both values index tables or case lists further on, so they are checked first. A bad blow
        // is skipped and the next one still gets its turn.
        if (b.method >= BLOW_METHOD_COUNT || b.effect >= BLOW_EFFECT_COUNT) {
            refuse_blow(a, slot, &b);
            continue;
        }
        uint8_t flags = method_table[b.method].flags;
        bool distant = flags & M_DISTANT;
        int armour = distant ? p->to_a : p->ac + p->to_a;
        a.visible_effect = false;

        bool hit;
        if (b.effect == RBE_ANY) {
            hit = true;
        } else {
            int x = rand_int(100);
            // Five rolls in a hundred hit and five miss whatever the armour, so neither side is
            // ever certain except with RBE_ANY.
            if (x < 5) {
                hit = true;
            } else if (x < 10) {
                hit = false;
            } else {
                int k = effect_power(b.effect) + 3 * (stun_factor * a.rlev / 100);
                // A level 20 monster with power 60 has k = 60 + 3 * 20 = 120, and against 80
                // armour must roll above 60: an even chance. Heavily stunned it has 90, one chance
                // in three. A k of zero misses without a roll.
                hit = k > 0 && 1 + rand_int(k) > armour * 3 / 4;
            }
        }

        int dam = 0;
        if (!hit) {
            // Other misses pass in silence, and so do those of a monster the player can't see.
            if (b.method <= RBM_CHARGE && a.seen()) {
                interrupt_player(Ind, false);
                msg_print_formatted(Ind, "%^s misses you.", a.m_name);
            }
        } else {
            interrupt_player(Ind, false);
            // Five sixths of the monster's level come off the dodge skill: 50 against level 30
            // leaves 25 percent, and no skill gives more than 80. A dodged blow skips everything
            // below, including the lore count.
            int d = std::min(p->dodge_level - a.rlev * 5 / 6, 80);
            if (!distant && (flags & M_TOUCH) && d > 0 && rand_int(100) < d) {
                msg_print_formatted(Ind, "You dodge %s's attack!", a.m_name);
                continue;
            }
            if (repelled(a)) {
                msg_print_formatted(Ind, "%^s is repelled.", a.m_name);
                if (a.lore && a.seen())
                    a.lore->known_flags3 |= RF3_EVIL;
                continue;
            }
            const char *act = method_act(b.method);
            dam = damroll(b.d_dice, b.d_side);
            // A blow without damage prints its bare words here; clearing act then keeps
            // damage_line from announcing it a second time. The effect still applies.
            if (dam < 1) {
                if (act)
                    msg_print_formatted(Ind, "%^s %s.", a.m_name, act);
                act = nullptr;
            }
            black_breath_chance(a);
            // From here on dam is what the effect left of it, so the wound and the lore judge the
            // softened blow, not the dice.
            dam = apply_effect(a, &b, act, dam, armour);
            wound(a, &b, flags, dam);
            if (b.method == RBM_EXPLODE && a.alive()) {
                bool fear = false;
                // One point more than its hit points makes sure the exploding monster dies, by the
                // same route as any other kill by the player.
                if (hurt_monster_by_player(Ind, m_idx, m->hp + 1, &fear, nullptr) || !a.alive())
                    a.ended = true;
            }
            // Both tests count: a seducer that is done is still alive but has ended its attack,
            // and gets no counter-strike.
            if ((flags & M_TOUCH) && a.alive() && !a.ended)
                counter_strikes(a);
        }

        // A blow is learned when it did something noticeable, or in any case once it has been
        // counted more than ten times. The count stops at 255 so that it can't wrap to zero.
        if (a.lore && a.alive() && a.seen() &&
            (a.visible_effect || dam > 0 || a.lore->blow_count[slot] > 10) &&
            a.lore->blow_count[slot] < 255)
            a.lore->blow_count[slot]++;
    }

    // Only a monster still alive in the same slot is sent away: an
    // explosion or a counter-strike may have ended it.
    if (a.flee && a.alive() && teleport_away(m_idx, FLEE_DISTANCE))
        msg_print(Ind, "There is a puff of smoke!");
    if ((p->death || !p->alive) && a.lore && a.lore->kills < 32767)
        a.lore->kills++;
    return true;
}

bool monster_steals_gold(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    // The callers read true as a reason to flee, and a bad index gives true as well.
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return true;
    int64_t au = std::max<int32_t>(p->au, 0);
    int64_t g = au / 10 + 1 + rand_int(25);
    if (g < 2)
        g = 2;
    // A tenth of a large purse would be too much, so the sum is drawn anew from a twentieth:
    // 100000 coins lose 5001 to 8000, while 20000 lose 2001 to 2025 by the first rule.
    if (g > 5000)
        g = au / 20 + 1 + rand_int(3000);
    // Small purses can't go below zero: with 5 coins at least 2 are taken and at most all 5, and
    // an empty purse gives 0.
    g = std::min(g, au);
    p->au = (int32_t)(au - g);
    if (g == 0) {
        msg_print(Ind, "Nothing was stolen.");
    } else {
        msg_print(Ind, "Your purse feels lighter.");
        if (p->au == 0)
            msg_print(Ind, "All of your coins were stolen!");
        else
            msg_print_formatted(Ind, "%ld coins were stolen!", (long)g);
    }
    int64_t kept = g;
    // Half the time the thief keeps just a random share of 0 to 99 percent, and the rest is gone
    // from the game. The message has already named the full loss.
    if (rand_int(100) < 50)
        kept = g * rand_int(100) / 100;
    if (kept > 0) {
        object_type gold;
        wipe_object(&gold);
        int k_idx = find_kind_index(TV_GOLD, SV_GOLD_GOLD);
        // If the gold kind can't be found the monster carries nothing, though the player has still
        // lost the coins.
        if (k_idx > 0) {
            prepare_object(&gold, k_idx);
            gold.pval = (int32_t)kept;
            monster_hold_object(&monster_list[m_idx], m_idx, &gold);
        }
    }
    p->redraw |= PR_GOLD;
    p->window |= PW_PLAYER;
    return true;
}

bool monster_steals_item(int Ind, int m_idx)
{
    player_type *p = player_at_index(Ind);
    if (!p || m_idx <= 0 || m_idx >= MAX_M_IDX || !monster_list[m_idx].r_idx)
        return false;
    // Ten random draws over the pack; empty slots, artifacts and keys use up a draw. False means
    // that nothing was taken.
    for (int k = 0; k < 10; k++) {
        int slot = rand_int(INVEN_PACK);
        object_type *o = &p->inventory[slot];
        if (!o->k_idx || o->name1 || o->tval == TV_KEY)
            continue;
        object_type copy;
        copy_object(&copy, o);
        copy.number = 1;
        // Splitting a wand stack takes the stolen wand's charges out of the player's stack, so the
        // old total is kept to be put back if the thief can't hold the item.
        int32_t charges = o->pval;
        if (o->tval == TV_WAND)
            copy.pval = std::max(split_wand_charges(o, 1), 0);
        // Nothing is taken unless the thief can hold the copy.
        if (!monster_hold_object(&monster_list[m_idx], m_idx, &copy)) {
            o->pval = charges;
            return false;
        }
        char name[OBJECT_NAME_LEN];
        // The message is built while the stack is still whole: its count chooses the wording, and
        // the slot may hold something else after the removal.
        describe_object(Ind, name, o, 0, 3);
        msg_print_formatted(Ind, "%sour %s (%c) was stolen!", o->number > 1 ? "One of y" : "Y",
                            name, index_to_label(slot));
        change_inventory_count(Ind, slot, -1);
        remove_empty_inventory_item(Ind, slot);
        return true;
    }
    return false;
}
