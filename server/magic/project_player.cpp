/*
 * Applies one projection to one player: whether it may strike him, how much it hurts, and what
 * else it does. project_on_player runs the checks and fills a player_hit, which then travels by
 * reference through the rest. Dodging and reflection come first and use the full damage; after
 * that the damage is divided for the ring, the source is named and the rules between players are
 * applied. The damaging, status and helping handlers are tried in that order until one knows the
 * type. What they leave in h.dam is the figure reported to a hostile casting player.
 */
#include "magic/project_player.h"

#include "core/message.h"
#include "core/rand.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "magic/detection.h"
#include "magic/effects.h"
#include "magic/element_damage.h"
#include "magic/item_damage.h"
#include "magic/project.h"
#include "magic/project_stage.h"
#include "magic/teleport.h"
#include "monster/monster.h"
#include "monster/monster_spells.h"
#include "object/object.h"
#include "object/tval.h"
#include "player/death.h"
#include "player/experience.h"
#include "player/hostility.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/skills.h"
#include "player/timed.h"
#include "world/cave.h"
#include "world/grid_special.h"
#include "world/level_util.h"
#include "world/towns.h"
#include "world/traps.h"
#include "world/view.h"
#include "world/worldpos.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>

// The most a projection takes from a player in one hit.
constexpr int PLAYER_HIT_MAX = 1600;
// The food a satisfy-hunger spell gives.
constexpr int SATISFIED_FOOD = 14999;
// How far the nexus and the teleport-away spell throw a player.
constexpr int NEXUS_TELEPORT = 200;
// Tries at a grid near the source for a reflected bolt.
constexpr int REFLECT_PICKS = 9;
// The support a helping spell gives lasts this long when no spell stack
// limit is set.
constexpr int SUPPORT_TURNS_DEFAULT = 200;

namespace {

// The size comes from the array itself, so a long name is cut and still terminated; a null source
// gives an empty text.
template <size_t N> void copy_text(char (&dst)[N], const char *src)
{
    std::snprintf(dst, N, "%s", src ? src : "");
}

// One call: the player struck, the source, the names and the damage.
struct player_hit {
    int Ind;
    player_type *p;
    // Above zero a monster's index, from -1 to -999 a player's index negated, otherwise one of the
    // PROJECTOR codes.
    int who;
    int dist, rad;
    uint32_t flg;
    const worldpos *wpos;
    int y, x;
    // Holds the full damage during the dodge and reflection checks, then the share of the ring,
    // and in the end the damage to report.
    int dam;
    const char *attacker;
    // Set when the player is blind or the source has no usable name; the messages then switch to
    // wording without a name.
    bool unseen = false;
    char colour = 'o';
    // Names the source in messages to the player, while killer is the name given to take_hit and
    // may reveal more than he saw.
    char source[MONSTER_DESC_SIZE] = "";
    char killer[MONSTER_DESC_SIZE] = "";
    int attacker_ind = 0;       // another player who cast it, else 0
    const monster_race_type *form = nullptr;   // the monster form he wears

    bool form_has3(uint32_t bit) const { return form && (form->flags3 & bit); }
    bool form_has7(uint32_t bit) const { return form && (form->flags7 & bit); }
    bool from_self() const { return who == -Ind; }
    // Both players of the duel are bound to each other.
    bool blood_bond() const
    {
        // Only another player can share a bond, and without one index 0 must not be looked up.
        if (!attacker_ind)
            return false;
        const player_type *q = Players_real[attacker_ind];
        return q->blood_bond == p->id && p->blood_bond == q->id;
    }
    // Negating who gives take_hit a positive index for a player source and a negative one for a
    // monster.
    void take(int amount) { take_hit(Ind, amount, killer, -who); }
    // The message a damaging type sends; word names the damage for a player
    // who does not see its source.
    void hit_message(const char *word, int amount) const
    {
        // A seen source uses the caller's attacker text and ignores word. Otherwise "explosion"
        // and "mind" select sentences of their own, so callers must spell them exactly like this;
        // other words are put after "hit by".
        if (!unseen)
            msg_print_formatted(Ind, "%s \xff%c%d \xffwdamage!", attacker, colour, amount);
        else if (std::strcmp(word, "explosion") == 0)
            msg_print_formatted(Ind, "There is an explosion around you of \xff%c%d \xffwdamage!",
                                colour, amount);
        else if (std::strcmp(word, "mind") == 0)
            msg_print_formatted(Ind,
                                "Your mind is hit by mental energy for \xff%c%d \xffwdamage!",
                                colour, amount);
        else
            msg_print_formatted(Ind, "You are hit by %s for \xff%c%d \xffwdamage!", word, colour,
                                amount);
    }
    // The opening of a message naming the source, or the unseen text.
    void tell(const char *unseen_text, const char *seen_format) const
    {
        // A player's own spell takes the unseen wording here. tell_unseen_only names him even
        // then, which is why name_source gives him the source "It's yourself who".
        if (unseen || from_self())
            msg_print(Ind, unseen_text);
        else
            msg_print_formatted(Ind, seen_format, source);
    }
    void tell_unseen_only(const char *unseen_text, const char *seen_format) const
    {
        if (unseen)
            msg_print(Ind, unseen_text);
        else
            msg_print_formatted(Ind, seen_format, source);
    }
};

// The divisor runs from 7 to 12, so with k at 6 a hit of 100 falls to between 85 and 50. A smaller
// k means a stronger resistance.
int resisted(int dam, int k)
{
    return dam * k / (rand_int(6) + 7);
}

// The helping types a ghost still feels.
bool ghost_feels(int typ)
{
    // project_on_player drops a helping type for a ghost unless it is listed here, so a new type
    // meant to reach ghosts needs an entry.
    switch (typ) {
    case GF_AWAY_ALL:
    case GF_SHIELD_PLAYER:
    case GF_RECALL_PLAYER:
    case GF_RESFIRE_PLAYER:
    case GF_RESCOLD_PLAYER:
    case GF_CURESTUN_PLAYER:
    case GF_TELEPORTLVL_PLAYER:
    case GF_RESPOIS_PLAYER:
    case GF_RESELEC_PLAYER:
    case GF_RESACID_PLAYER:
    case GF_TELEPORT_PLAYER:
    case GF_RESURRECT_PLAYER:
    case GF_SANITY_PLAYER:
    case GF_SOULCURE_PLAYER:
        return true;
    default:
        return false;
    }
}

bool inside_level_grid(const worldpos *wpos, int y, int x)
{
    // On the surface of a town the outermost row and column at 0 count as inside; elsewhere the
    // grid begins at 1.
    if (wpos->wz == 0 && town_sector_surface(wpos))
        return y >= 0 && y <= MAX_HGT - 1 && x >= 0 && x <= MAX_WID - 1;
    return y >= 1 && y <= MAX_HGT - 1 && x >= 1 && x <= MAX_WID - 1;
}

// A bolt that bounced goes back at its source: a grid near it that the
// reflecting player sees, else the source's own grid.
void send_back(const player_hit &h, int typ)
{
    int sy, sx;
    if (h.who > 0) {
        const monster_type *m = &monster_list[h.who];
        if (!m->r_idx || !(m->wpos == *h.wpos))
            return;
        sy = m->my;
        sx = m->mx;
    } else {
        const player_type *q = player_at_index(-h.who);
        if (!q || !(q->wpos == *h.wpos))
            return;
        sy = q->py;
        sx = q->px;
    }
    int ty = sy, tx = sx;
    for (int i = 0; i < REFLECT_PICKS; i++) {
        int py = sy + rand_int(3), px = sx + rand_int(3);
        // The bounds test has to come first, because it guards the index into cave_flag. The first
        // grid in view ends the search.
        if (inside_level_grid(h.wpos, py, px) && (h.p->cave_flag[py][px] & GRID_IN_VIEW)) {
            ty = py;
            tx = px;
            break;
        }
    }
    // The reflecting player becomes the source and gets the credit. The flags and radius 0 meet
    // the conditions for reflection, so a player it strikes may bounce it once more.
    project(-h.Ind, 0, h.wpos, ty, tx, h.dam, typ, PROJECT_STOP | PROJECT_KILL, "");
}

// The trap on the struck grid is preferred, then a trapped chest lying on top of the pile there.
// If neither has a valid trap kind, the generic names are used.
void name_trap_source(player_hit &h)
{
    level_cave cave = find_level_cave(h.wpos);
    const char *name = nullptr;
    if (cave) {
        const grid_cell_type *c = &cave[h.y][h.x];
        if (const grid_special_type *t = find_grid_special(c, SPECIAL_TRAP))
            if (trap_kind_record(t->data.bytes[0]))
                name = trap_kind_name(t->data.bytes[0]);
        if (!name && c->first_object > 0 && c->first_object < MAX_O_IDX) {
            const object_type *o = &o_list[c->first_object];
            // A chest keeps its trap kind in pval. A chest already disarmed has a negated pval and
            // is meant to fail the record check.
            if (o->k_idx && o->tval == TV_CHEST && trap_kind_record(o->pval))
                name = trap_kind_name(o->pval);
        }
    }
    if (name) {
        copy_text(h.source, name);
        copy_text(h.killer, name);
    } else {
        copy_text(h.killer, "a mysterious accident");
        copy_text(h.source, "something");
    }
}

// The order of the tests matters: the PROJECTOR codes must be caught before the general negative
// case, which uses -who as an index into Players_real.
void name_source(player_hit &h)
{
    player_type *p = h.p;
    if (h.who > 0) {
        describe_monster(h.Ind, h.source, h.who, 0);
        // The killer is described as if seen, so the record of a death names the monster even when
        // the player never saw it.
        describe_monster(h.Ind, h.killer, h.who, DESC_ARTICLE_A | DESC_ASSUME_SEEN);
        if (monster_race_of(&monster_list[h.who])->flags1 & RF1_UNIQUE)
            h.colour = 'L';
    } else if (h.who == PROJECTOR_TRAP) {
        name_trap_source(h);
    } else if (h.who == PROJECTOR_POTION) {
        copy_text(h.source, "an evaporating potion");
        copy_text(h.killer, "an evaporating potion");
    } else if (h.who <= PROJECTOR_UNUSUAL) {
        copy_text(h.killer, "something weird");
        copy_text(h.source, "something");
    } else if (h.from_self()) {
        copy_text(h.killer, p->male ? "himself" : "herself");
        copy_text(h.source, "It's yourself who");
    } else if (h.who < 0) {
        const player_type *q = Players_real[-h.who];
        // An unseen caster appears as "It" in both the messages and the killer text;
        // really_died_from keeps the true name.
        const char *name = p->play_vis[-h.who] ? q->name : "It";
        copy_text(h.source, name);
        copy_text(h.killer, name);
        copy_text(p->really_died_from, q->name);
    } else {
        // The source stays empty here, and project_on_player takes that as unseen.
        copy_text(h.killer, "something");
    }
}

// The rules between two players for a projection of another player: false
// when the target is left alone. The damage may drop to a third.
bool between_players(player_hit &h, int typ)
{
    int T = h.Ind, A = h.attacker_ind;
    player_type *p = h.p, *q = Players_real[A];
    // Polymorph and teleport-away help nobody who did not ask for them.
    if (is_helping_type(typ) && typ != GF_OLD_POLY && typ != GF_AWAY_ALL) {
        if (p->supported_by < q->max_lev)
            p->supported_by = q->max_lev;
        int32_t limit = cfg.spell_stack_limit ? cfg.spell_stack_limit : SUPPORT_TURNS_DEFAULT;
        p->support_timer = (int16_t)std::clamp<int32_t>(limit, 0, INT16_MAX);
        return true;
    }
    // A strike by a player who is already hostile makes the enmity mutual, unless the target's
    // pvpexception is 2 or more. The next test then usually succeeds.
    if (is_hostile_to(A, T) && !is_hostile_to(T, A) && p->pvpexception < 2)
        declare_hostility(T, q->name);
    if (is_hostile_to(T, A)) {
        // A third, rounded up: 100 becomes 34, and 1 stays 1.
        h.dam = (h.dam + 2) / 3;
        return true;
    }
    // Both must be in a party, since two players without one share the value 0.
    if (p->party && q->party && p->party == q->party)
        return false;
    if (!is_hostile_to(A, T))
        return false;
    // Reached when only the caster is hostile and the target did not declare hostility in return.
    // Here the target's PKILL_ALLOWED flag counts under rule set 1.
    h.dam = (h.dam + 2) / 3;
    if (cfg.use_pk_rules == 1 && !(p->pkill & PKILL_ALLOWED))
        return false;
    return true;
}

// a is the flat loss for a player with hold_life, b the one without. At 50000 experience and 200
// for both, as for nether, the losses are 300 and 1200. With hold_life three rolls in four lose
// nothing.
void drain_life(player_hit &h, int32_t a, int32_t b)
{
    player_type *p = h.p;
    if (p->hold_life) {
        if (rand_int(100) < 75) {
            msg_print(h.Ind, "You keep hold of your life force!");
            return;
        }
        msg_print(h.Ind, "You feel your life slipping away!");
        // The sum is made in 64 bits and capped before it is narrowed for drain_experience.
        int64_t amount = 2 * ((int64_t)p->exp / 1000) + a;
        drain_experience(h.Ind, (int32_t)std::min<int64_t>(amount, INT32_MAX));
    } else {
        msg_print(h.Ind, "You feel your life draining away!");
        int64_t amount = 2 * ((int64_t)p->exp / 100) + b;
        drain_experience(h.Ind, (int32_t)std::min<int64_t>(amount, INT32_MAX));
    }
}

void nexus_effect(player_hit &h)
{
    player_type *p = h.p;
    int Ind = h.Ind;
    // One roll settles the resistance for the whole effect: no_tele is certain, res_tele holds 67
    // times in 100.
    bool resists = p->no_tele || (p->res_tele && rand_int(100) < 67);
    // Of eight equal outcomes three teleport at random, two pull the player to the monster, and
    // one each changes the level, swaps two stats or scatters the pack. Without a living monster
    // as source the pull becomes a random teleport.
    switch (rand_int(8)) {
    case 0:
    case 1:
    case 2:
        if (resists)
            msg_print(Ind, "You resist the effects!");
        else
            teleport_player(Ind, NEXUS_TELEPORT);
        break;
    case 3:
    case 4:
        if (resists)
            msg_print(Ind, "You resist the effects!");
        else if (h.who > 0 && monster_list[h.who].r_idx)
            teleport_player_to(Ind, monster_list[h.who].my, monster_list[h.who].mx);
        else
            teleport_player(Ind, NEXUS_TELEPORT);
        break;
    case 5:
        if (rand_int(100) < p->skill_sav || resists)
            msg_print(Ind, "You resist the effects!");
        else
            teleport_player_level(Ind);
        break;
    case 6: {
        // Only the saving throw helps here; teleport resistance plays no part in the swap.
        if (rand_int(100) < p->skill_sav) {
            msg_print(Ind, "You resist the effects!");
            break;
        }
        msg_print(Ind, "Your body starts to scramble...");
        int a = rand_int(STAT_COUNT);
        // The step of 1 to STAT_COUNT - 1 around the ring makes b differ from a: with six stats, a
        // = 4 and a roll of 3 give 8 % 6 = 2.
        int b = (a + 1 + rand_int(STAT_COUNT - 1)) % STAT_COUNT;
        std::swap(p->stat_max[a], p->stat_max[b]);
        // Maximum and current value are swapped together, so each current value stays with its own
        // maximum.
        std::swap(p->stat_cur[a], p->stat_cur[b]);
        p->update |= PU_RECALC_BONUS;
        break;
    }
    default:
        if (check_st_anchor(&p->wpos, p->py, p->px))
            break;
        if (rand_int(100) < p->skill_sav || resists) {
            msg_print(Ind, "You resist the effects!");
            break;
        }
        msg_print(Ind, "\xffoYour backpack starts to scramble...");
        int radius = 25;
        if (h.who > 0 && monster_list[h.who].r_idx)
            radius = std::min(monster_list[h.who].level / 3 + 10, 50);
        trap_scatter_pack(Ind, 5, radius);
        break;
    }
}

void time_effect(player_hit &h)
{
    player_type *p = h.p;
    int Ind = h.Ind;
    // A resistant player rolls only 0 to 8, so the last branch, which needs a 9, is closed to him.
    int k = p->resist_time ? rand_int(9) : rand_int(10);
    if (k <= 4) {
        if (!p->resist_time) {
            msg_print(Ind, "You feel life has clocked back.");
            // At 50000 experience this takes 1100. A resistant player loses 250 instead, and only
            // on one roll in four.
            drain_experience(Ind, (int32_t)std::min<int64_t>(
                                      2 * ((int64_t)p->exp / 100) + 100, INT32_MAX));
        } else if (rand_int(100) < 25) {
            msg_print(Ind, "You feel life has clocked back.");
            drain_experience(Ind, p->exp / 200);
        } else {
            msg_print(Ind, "You feel as if life has clocked back, but the feeling passes.");
        }
    } else if (k <= 8) {
        reduce_stat_by_mode(Ind, rand_int(STAT_COUNT), STAT_LOSS_NORMAL, 50,
                            p->resist_time ? 1 : 2, 1);
    } else {
        msg_print(Ind, "You're not as powerful as you used to be...");
        // The stat is drawn anew on each of the six passes, so one stat may be hit several times
        // and another spared.
        for (int i = 0; i < 6; i++)
            reduce_stat_by_mode(Ind, rand_int(STAT_COUNT), STAT_LOSS_NORMAL, 50,
                                p->resist_time ? 1 : 3, 0);
    }
}

// The poison row; returns the damage it left.
int poison_part(player_hit &h, int d)
{
    player_type *p = h.p;
    if (p->immune_poison) {
        h.hit_message("poison", 0);
        return 0;
    }
    // The two resistances stack, each leaving a third rounded up: 90 becomes 30 and then 10.
    // Sensitivity is applied to what is left.
    if (p->resist_pois)
        d = (d + 2) / 3;
    if (p->oppose_pois)
        d = (d + 2) / 3;
    if (p->sensible_pois)
        d = 2 * d + 4;
    h.hit_message("poison", d);
    h.take(d);
    // Either resistance stops the poisoning. The hit starts at 1 or more and the thirds round up,
    // so rand_int gets a positive range.
    if (!p->resist_pois && !p->oppose_pois)
        set_poisoned(h.Ind, p->poisoned + 10 + rand_int(d));
    return d;
}

// The damage rule of water.
int water_damage(const player_hit &h, int d)
{
    const player_type *p = h.p;
    // The aquatic form is tested before immunity, so an immune player in such a form still takes a
    // quarter: 80 becomes 20. Plain resistance leaves 27.
    if (h.form_has7(RF7_AQUATIC))
        d = (d + 3) / 4;
    else if (p->immune_water)
        d = 0;
    else if (p->resist_water)
        d = (d + 2) / 3;
    return d;
}

// The items water soaks; equip_chance is the one in n of a worn item too.
void water_item_loss(player_hit &h, int d, int equip_chance, bool spare_blood_bond)
{
    player_type *p = h.p;
    // A pack cover in the tool slot protects the pack and the worn items alike.
    const object_type *tool = &p->inventory[INVEN_TOOL];
    if (tool->k_idx && tool->tval == TV_TOOL && tool->sval == SV_TOOL_PACK_COVER)
        return;
    // The chance in percent grows with the damage: a hit of 200 gives 200 / 20 + 20 = 30. Water
    // resistance then halves it to 15.
    if (rand_int(100) >= d / 20 + 20 || h.form_has7(RF7_AQUATIC))
        return;
    if (p->resist_water && rand_int(100) >= 50)
        return;
    // The bond spares the pack only; the roll for a worn item still follows.
    if (!(spare_blood_bond && h.blood_bond()))
        inven_damage(h.Ind, set_water_destroy, 1);
    if (!rand_int(equip_chance))
        equip_damage(h.Ind, GF_WATER);
}

// The water row without its stun and confusion; returns the damage taken.
int water_part(player_hit &h, int d, int equip_chance, bool spare_blood_bond)
{
    // The immune player gets a message with 0 and the function ends early, so neither his items
    // nor his hit points are touched.
    if (h.p->immune_water && !h.form_has7(RF7_AQUATIC)) {
        h.hit_message("something", 0);
        return 0;
    }
    d = water_damage(h, d);
    h.hit_message("something", d);
    water_item_loss(h, d, equip_chance, spare_blood_bond);
    h.take(d);
    return d;
}

int shard_damage(const player_type *p, int d)
{
    // Biofeedback halves first and the resistance works on the remainder: 80 becomes 40, then 34
    // to 20.
    if (p->biofeedback)
        d /= 2;
    if (p->resist_shard)
        d = resisted(d, 6);
    return d;
}

int sound_stun(int d)
{
    // The range grows with the damage and meets the cap without a jump: 30 gives 1 to 15, 90 gives
    // 1 to 35, and more stays at 35.
    return 1 + rand_int(d > 90 ? 35 : d / 3 + 5);
}

// The mind rule of GF_PSI.
void psi_part(player_hit &h, int d)
{
    player_type *p = h.p;
    // Only a successful save starts the count at 1, and each impairment takes one away, so a
    // single one is enough to undo the save. Rage and fear count only when a second roll fails.
    int count = rand_int(100) < p->skill_sav ? 1 : 0;
    if (p->shero && rand_int(100) >= p->skill_sav)
        count--;
    if (p->confused)
        count--;
    if (p->image)
        count--;
    if (p->stun)
        count--;
    if (p->afraid && rand_int(100) >= p->skill_sav)
        count--;
    if (count > 0) {
        // The count never exceeds 1, so this runs once and multiplies by 4 over 5 to 9: 90 becomes
        // 72 to 40.
        for (int i = 0; i < count; i++)
            d = d * 4 / (5 + rand_int(5));
        // After a save telepathy lessens the damage, by 4 to 9 ninths. Without one it worsens it,
        // by 7 to 12 sixths, so 60 becomes 70 to 120.
        if (p->telepathy)
            d = d * (4 + rand_int(6)) / 9;
        h.hit_message("mind", d);
    } else {
        if (p->telepathy)
            d = d * (7 + rand_int(6)) / 6;
        h.hit_message("mind", d);
        if (!p->resist_conf)
            set_confused(h.Ind, p->confused + 10 + rand_int(20));
    }
    h.take(d);
}

// The damaging types: true when the type is one of them. h.dam is left at
// the damage dealt.
// Holiness hurts those who fear good twice as much, a good form a quarter.
int holy_share(const player_hit &h, int d)
{
    // Both can apply: 100 is doubled to 200 and then cut to 50.
    if (h.p->sensible_good)
        d *= 2;
    if (h.form_has3(RF3_GOOD))
        d /= 4;
    return d;
}

// The fire of holy and hell fire: half for the immune; otherwise three
// quarters for a resistance and again for a temporary one, and k thirds for
// the fire-sensitive.
int sacred_fire_share(const player_type *p, int d, int k)
{
    // Immunity returns at once, so an immune player's sensitivity has no effect.
    if (p->immune_fire)
        return d / 2;
    // The added 6 softens the loss by truncation: 100 becomes 76, and with the temporary
    // resistance 58.
    if (p->resist_fire)
        d = (3 * d + 6) / 4;
    if (p->oppose_fire)
        d = (3 * d + 6) / 4;
    if (p->sensible_fire)
        d = (k * d + 2 * k) / 3;
    return d;
}

// Holy damage spares the faithful: a priest wholly, a paladin by half.
int faith_share(const player_type *p, int d)
{
    if (p->pclass == CLASS_PRIEST)
        return 0;
    if (p->pclass == CLASS_PALADIN)
        return d / 2;
    return d;
}

// The cases work on the copy d, which is written back to h.dam at the end. An unknown type returns
// before that, so the next handler finds h.dam untouched.
bool damaging_type(player_hit &h, int typ)
{
    player_type *p = h.p;
    int Ind = h.Ind;
    int d = h.dam;
    switch (typ) {
    case GF_ELEC:
    case GF_ACID:
    case GF_COLD:
    case GF_FIRE: {
        // The four elements whose damage the element rules work out.
        static const struct {
            int typ;
            int (*rule)(int Ind, int dam, const char *kb_str, int Ind_attacker);
            const char *word;
        } elements[] = {
            {GF_ELEC, elec_dam, "lightning"},
            {GF_ACID, acid_dam, "acid"},
            {GF_COLD, cold_dam, "cold"},
            {GF_FIRE, fire_dam, "fire"},
        };
        // The rule returns the damage left after the player's defences, and the message and the
        // hit are then handled here as for other types.
        for (const auto &e : elements)
            if (e.typ == typ) {
                d = e.rule(Ind, d, h.killer, -h.who);
                h.hit_message(e.word, d);
                h.take(d);
            }
        break;
    }
    case GF_ICE: {
        // The hit is split: of 100, 60 goes through the cold rule and 40 counts as shards, with
        // biofeedback and shard resistance easing only the shards. The parts are then taken as a
        // single hit.
        int cold = cold_dam(Ind, d * 3 / 5, h.killer, -h.who);
        int shard = d * 2 / 5;
        if (p->biofeedback)
            shard = shard * 2 / 3;
        if (p->resist_shard)
            shard = resisted(shard, 6);
        d = cold + shard;
        h.hit_message("something sharp", d);
        h.take(d);
        if (!p->resist_shard && !p->no_cut)
            set_cut(Ind, p->cut + damroll(5, 8));
        if (!p->resist_sound)
            set_stun(Ind, p->stun + 1 + rand_int(15));
        break;
    }
    case GF_POIS:
        d = poison_part(h, d);
        break;
    case GF_MISSILE:
    case GF_ARROW:
        if (p->biofeedback)
            d /= 2;
        h.hit_message(typ == GF_ARROW ? "something sharp" : "something", d);
        h.take(d);
        break;
    case GF_PLASMA:
        // Only the first matching defence counts: immunity to fire leaves a fifth, plasma
        // resistance 3 parts in 7 to 12, fire resistance three fifths.
        if (p->immune_fire)
            d /= 5;
        else if (p->resist_plasma)
            d = resisted(d, 3);
        else if (p->resist_fire)
            d = d * 3 / 5;
        h.hit_message("something hot", d);
        h.take(d);
        if (!p->resist_sound)
            set_stun(Ind, p->stun + 1 + rand_int(d > 40 ? 35 : d * 3 / 4 + 5));
        if (!p->oppose_fire && !p->resist_fire && !rand_int(16)) {
            // The chance in percent that the strength loss is a normal one and not temporary: 1
            // for damage below 30, 2 below 60, and 75 from there on.
            int lasting = d < 30 ? 1 : d < 60 ? 2 : 75;
            do_dec_stat(Ind, A_STR,
                        rand_int(100) < lasting ? STAT_LOSS_NORMAL : STAT_LOSS_TEMPORARY);
        }
        // Fire resistance alone does not save the pack. It takes immunity, both the lasting and
        // the temporary resistance, or a blood bond.
        if (!p->immune_fire && !(p->resist_fire && p->oppose_fire) && !h.blood_bond())
            inven_damage(Ind, fire_destroys_object, d < 30 ? 1 : d < 60 ? 2 : 3);
        break;
    case GF_HOLY_ORB:
        // The doubling for sensitivity comes before the share of faith: a sensitive paladin struck
        // for 100 goes to 200 and back to 100, while a priest ends at 0.
        d = faith_share(p, holy_share(h, d));
        h.hit_message("something", d);
        h.take(d);
        break;
    case GF_WATER:
        // The immune player leaves before the stun and confusion, which are also withheld from
        // resistant players and aquatic forms.
        if (p->immune_water && !h.form_has7(RF7_AQUATIC)) {
            d = 0;
            h.hit_message("something", 0);
            break;
        }
        d = water_damage(h, d);
        h.hit_message("something", d);
        water_item_loss(h, d, 2, true);
        h.take(d);
        if (!p->resist_water && !h.form_has7(RF7_AQUATIC)) {
            if (!p->resist_sound)
                set_stun(Ind, p->stun + 1 + rand_int(40));
            if (!p->resist_conf)
                set_confused(Ind, p->confused + 6 + rand_int(5));
        }
        break;
    case GF_LITE:
    case GF_DARK: {
        bool lite = typ == GF_LITE;
        int8_t resist = lite ? p->resist_lite : p->resist_dark;
        // Sensitivity doubles before the resistance divides: 100 of light becomes 200, then 114 to
        // 66 for someone with both.
        if (lite && p->sensible_lite)
            d *= 2;
        if (resist)
            d = resisted(d, 4);
        h.hit_message("something", d);
        if (!p->blind && !resist && !p->resist_blind)
            set_blind(Ind, p->blind + 3 + rand_int(5));
        h.take(d);
        break;
    }
    case GF_SHARDS:
        d = shard_damage(p, d);
        h.hit_message("something sharp", d);
        h.take(d);
        if (!p->resist_shard && !p->no_cut)
            set_cut(Ind, p->cut + d);
        break;
    case GF_SOUND:
        if (p->biofeedback)
            d /= 2;
        if (p->resist_sound)
            d = resisted(d, 5);
        h.hit_message("something", d);
        h.take(d);
        if (!p->resist_sound)
            set_stun(Ind, p->stun + sound_stun(d));
        break;
    case GF_CONFUSION:
        if (p->resist_conf || p->resist_chaos)
            d = resisted(d, 5);
        h.hit_message("something", d);
        h.take(d);
        if (!p->resist_conf && !p->resist_chaos)
            set_confused(Ind, p->confused + 11 + rand_int(20));
        break;
    case GF_FORCE:
        h.hit_message("something", d);
        h.take(d);
        if (!p->resist_sound)
            set_stun(Ind, p->stun + 1 + rand_int(20));
        break;
    case GF_INERTIA:
        h.hit_message("something strange", d);
        h.take(d);
        // Free action only shortens the slowing, from 4 to 7 down to 1 to 3; it does not prevent
        // it.
        set_slow(Ind, p->slow + (p->free_act ? 1 + rand_int(3) : 4 + rand_int(4)));
        break;
    case GF_MANA:
        if (p->resist_mana)
            d = resisted(d, 6);
        h.hit_message("something", d);
        h.take(d);
        break;
    case GF_METEOR:
        h.hit_message("something", d);
        h.take(d);
        break;
    case GF_CHAOS:
        if (p->resist_chaos)
            d = resisted(d, 6);
        h.hit_message("something strange", d);
        h.take(d);
        // Chaos resistance lowers the damage and stops the hallucination but not the confusion,
        // which needs resist_conf. The life drain is stopped by either nether or chaos resistance.
        if (!p->resist_conf)
            set_confused(Ind, p->confused + 10 + rand_int(20));
        if (!p->resist_chaos)
            set_image(Ind, p->image + 1 + rand_int(10));
        if (!p->resist_neth && !p->resist_chaos)
            drain_life(h, 500, 5000);
        break;
    case GF_NETHER:
        if (p->immune_neth) {
            d = 0;
            h.hit_message("something strange", 0);
            break;
        }
        if (p->resist_neth)
            d = resisted(d, 6);
        h.hit_message("something strange", d);
        h.take(d);
        if (!p->resist_neth)
            drain_life(h, 200, 200);
        break;
    case GF_DISENCHANT:
        if (p->resist_disen)
            d = resisted(d, 6);
        h.hit_message("something strange", d);
        if (!p->resist_disen)
            apply_disenchant(Ind, 0);
        h.take(d);
        break;
    case GF_NEXUS:
        if (p->resist_nexus)
            d = resisted(d, 6);
        h.hit_message("something strange", d);
        if (!p->resist_nexus)
            nexus_effect(h);
        h.take(d);
        break;
    case GF_TIME:
        if (p->resist_time)
            d = resisted(d, 6);
        h.hit_message("something strange", d);
        h.take(d);
        // Called for resistant players too, since time_effect has milder branches for them.
        time_effect(h);
        break;
    case GF_GRAVITY:
        if (p->feather_fall)
            d = resisted(d, 6);
        h.hit_message("something strange", d);
        h.take(d);
        // Feather fall eases the damage only; the short teleport and the slowing strike
        // regardless.
        msg_print(Ind, "Gravity warps around you.");
        teleport_player(Ind, 5);
        set_slow(Ind, p->slow + 3 + rand_int(4));
        if (!p->resist_sound)
            set_stun(Ind, p->stun + sound_stun(d));
        break;
    case GF_PSI:
        psi_part(h, d);
        break;
    case GF_HOLY_FIRE:
        // The shares apply from the inside out: holiness, fire, then faith. A priest therefore
        // ends at 0 whatever came before.
        d = faith_share(p, sacred_fire_share(p, holy_share(h, d), 4));
        h.hit_message("something", d);
        h.take(d);
        break;
    case GF_DISINTEGRATE:
        if (h.form_has3(RF3_HURT_ROCK))
            d = d * 3 / 2;
        h.hit_message("pure energy", d);
        h.take(d);
        break;
    case GF_HELL_FIRE:
        // The leanings are the reverse of holy damage: a good form suffers double, and a player
        // with sensible_good takes three quarters.
        if (h.form_has3(RF3_GOOD))
            d *= 2;
        if (p->sensible_good)
            d = d * 3 / 4;
        d = sacred_fire_share(p, d, 5);
        h.hit_message("something", d);
        h.take(d);
        break;
    case GF_ROCKET: {
        // The three reductions stack: 180 becomes 150, then 125, and with fire immunity 93.
        if (p->resist_shard)
            d = d * 5 / 6;
        if (p->resist_sound)
            d = d * 5 / 6;
        if (p->immune_fire)
            d = d * 3 / 4;
        else if (p->resist_fire)
            d = d * 4 / 5;
        h.hit_message("explosion", d);
        if (!p->resist_shard && !p->no_cut)
            set_cut(Ind, p->cut + d / 2);
        if (!p->resist_sound)
            set_stun(Ind, p->stun + 1 + rand_int(20));
        // The pack is struck for certain with neither resistance, one time in four with one of
        // them, and one time in twelve with both.
        int shields = (p->resist_shard ? 1 : 0) + (p->resist_fire ? 1 : 0);
        if (shields == 0 || (shields == 1 && !rand_int(4)) || (shields == 2 && !rand_int(12)))
            inven_damage(Ind, set_cold_destroy, 3);
        h.take(d);
        break;
    }
    case GF_NUKE:
        if (p->immune_poison) {
            d = 0;
            h.hit_message("radiation", 0);
            break;
        }
        // Each resistance leaves about two fifths: 100 becomes 40 and then 16. Sensitivity raises
        // an unresisted 100 to 167.
        if (p->resist_pois)
            d = (2 * d + 2) / 5;
        if (p->oppose_pois)
            d = (2 * d + 2) / 5;
        if (p->sensible_pois)
            d = (5 * d + 2) / 3;
        h.hit_message("radiation", d);
        h.take(d);
        if (!p->resist_pois && !p->oppose_pois) {
            set_poisoned(Ind, p->poisoned + 10 + rand_int(d));
            if (!rand_int(6) && !h.blood_bond())
                inven_damage(Ind, acid_destroys_object, 2);
        }
        break;
    case GF_WATERPOISON:
        // Half of the hits poison first, and the water then works with what the poison left: 90
        // against poison resistance goes on as 30.
        if (!rand_int(2))
            d = poison_part(h, d);
        d = water_part(h, d, 2, false);
        break;
    case GF_ICEPOISON:
        // One roll in five brings water, one brings poison, and the other three bring shards.
        switch (rand_int(5) + 1) {
        case 2:
            d = water_part(h, d, 4, false);
            break;
        case 4:
            d = poison_part(h, d);
            break;
        default:
            d = shard_damage(p, d);
            h.hit_message("something sharp", d);
            h.take(d);
            break;
        }
        break;
    default:
        return false;
    }
    h.dam = d;
    return true;
}

// The save of the dispelling and fear spells.
bool saves(const player_type *p)
{
    return rand_int(100) < p->skill_sav;
}

// A dispel of a player in a monster form: the save, else the shudder and the
// take of amount.
void dispel(player_hit &h, int amount)
{
    if (saves(h.p)) {
        msg_print(h.Ind, "You shudder, but you resist the effect!");
        h.dam = 0;
        return;
    }
    msg_print(h.Ind, "You shudder!");
    h.dam = amount;
    h.take(amount);
}

// Here h.dam is the distance of the teleport, not damage; the callers set it to 0 afterwards so
// that it is not reported as a hit.
void away_spell(player_hit &h)
{
    if (h.p->res_tele)
        msg_print(h.Ind, "You are unaffected!");
    else if (saves(h.p))
        msg_print(h.Ind, "You resist the effect!");
    else
        teleport_player(h.Ind, h.dam);
}

void polymorph_player(player_hit &h)
{
    player_type *p = h.p;
    int Ind = h.Ind;
    h.tell("You feel bizzare!", "%^s polymorphs you!");
    if (p->resist_nexus) {
        msg_print(Ind, "You resist the effects!");
        return;
    }
    msg_print(Ind, "The magic continuum twists around you!");
    // Half of the attempts fail here, before the saving throw is considered.
    if (!rand_int(2)) {
        msg_print(Ind, "You resist the effects!");
        return;
    }
    if (p->fruit_bat == 0) {
        // The power widens the roll: with h.dam at 10 it runs from 0 to 49, so a skill_sav of 25
        // resists half the time.
        if (rand_int(4 * h.dam + 10) < p->skill_sav) {
            msg_print(Ind, "You resist the effects!");
            return;
        }
        msg_print(Ind, "\xffyYou have been turned into a fruit bat!");
        // The cause of death and the new fruit_bat state are set first, so they are in place when
        // kill_player runs.
        copy_text(p->died_from, h.killer);
        p->fruit_bat = -1;
        p->deathblow = 0;
        kill_player(Ind);
    } else if (p->fruit_bat == 2) {
        msg_print(Ind, "You have been restored!");
        p->fruit_bat = 0;
        p->update |= PU_RECALC_BONUS | PU_RECALC_HP;
    } else {
        msg_print(Ind, "You feel certain you are a fruit bat!");
    }
}

void cure_soul(player_hit &h)
{
    player_type *p = h.p;
    msg_print(h.Ind, "You feel a calming warmth touching your soul.");
    // The warming message is sent in any case, and the rest only to a player who has the Black
    // Breath.
    if (p->black_breath) {
        msg_print(h.Ind, "The hold of the Black Breath on you is broken!");
        p->black_breath = 0;
    }
}

// The other types that touch players: true when the type is one of them.
bool status_type(player_hit &h, int typ)
{
    player_type *p = h.p;
    int Ind = h.Ind;
    int d = h.dam;
    switch (typ) {
    case GF_OLD_POLY:
        polymorph_player(h);
        break;
    case GF_OLD_HEAL:
        if (h.unseen)
            msg_print(Ind, "You are hit by something invigorating!");
        hp_player(Ind, d);
        h.dam = 0;
        break;
    case GF_OLD_SPEED:
        if (h.unseen)
            msg_print(Ind, "You are hit by something!");
        set_fast(Ind, p->fast + 1 + rand_int(5), 10);
        h.dam = 0;
        break;
    case GF_OLD_SLOW:
        h.tell("Something drains power from your muscles!", "%^s drains power from your muscles!");
        if (p->free_act)
            msg_print(Ind, "You are unaffected!");
        else if (rand_int(6 * d + 100) < p->skill_sav)
            msg_print(Ind, "You resist the effects!");
        else
            set_slow(Ind, p->slow + d);
        break;
    case GF_OLD_CONF:
        h.tell("You hear puzzling noises!", "%^s creates a mesmerising illusion!");
        if (p->resist_conf || rand_int(6 * d + 100) < p->skill_sav)
            msg_print(Ind, "You disbelieve the feeble spell.");
        else
            set_confused(Ind, p->confused + d);
        break;
    case GF_AWAY_UNDEAD:
        if (p->ghost || p->sensible_life)
            away_spell(h);
        h.dam = 0;
        break;
    case GF_AWAY_EVIL:
        if (p->sensible_good)
            away_spell(h);
        h.dam = 0;
        break;
    case GF_AWAY_ALL:
        h.tell_unseen_only("You feel you are somewhere else.", "%^s teleports you away.");
        // The distance is fixed and there is no save; unlike the two spells above, this one
        // ignores d.
        teleport_player(Ind, NEXUS_TELEPORT);
        break;
    case GF_TURN_UNDEAD:
    case GF_TURN_EVIL: {
        // A ghost counts as undead here only while he also wears a monster form. Fear resistance,
        // tested next, does not protect a ghost from this turning.
        bool struck = typ == GF_TURN_UNDEAD
                          ? (h.form_has3(RF3_UNDEAD) || (p->ghost && h.form))
                          : p->sensible_good;
        if (struck) {
            bool unaffected = typ == GF_TURN_UNDEAD ? p->resist_fear && !p->ghost
                                                    : p->resist_fear;
            if (unaffected)
                msg_print(Ind, "You are unaffected!");
            else if (saves(p))
                msg_print(Ind, "You resist the effect!");
            else
                set_afraid(Ind, p->afraid + 1 + damroll(3, d / 2));
        }
        h.dam = 0;
        break;
    }
    case GF_TURN_ALL:
        h.tell("Something mumbles, and you hear scary noises!", "%^s casts a fearful illusion!");
        if (p->resist_fear || rand_int(6 * d + 100) < p->skill_sav)
            msg_print(Ind, "You refuse to be frightened.");
        else
            set_afraid(Ind, p->afraid + d);
        break;
    case GF_DISP_UNDEAD:
        // The dispels deal a third of the damage to their own kind of target and GF_DISP_ALL a
        // quarter to a player in a monster form. Anyone else has h.dam cleared.
        if (h.form && (h.form_has3(RF3_UNDEAD) || p->ghost))
            dispel(h, d / 3);
        else
            h.dam = 0;
        break;
    case GF_DISP_EVIL:
        if (p->sensible_good)
            dispel(h, d / 3);
        else
            h.dam = 0;
        break;
    case GF_DISP_ALL:
        if (h.form)
            dispel(h, d / 4);
        else
            h.dam = 0;
        break;
    case GF_DISP_DEMON:
        if (h.form_has3(RF3_DEMON))
            dispel(h, d / 3);
        else
            h.dam = 0;
        break;
    case GF_STUN:
        if (h.unseen)
            msg_print(Ind, "You are hit by something!");
        if (!p->resist_sound)
            set_stun(Ind, p->stun + 1 + rand_int(40));
        h.dam = 0;
        break;
    case GF_BLIND:
        if (p->resist_blind)
            msg_print(Ind, "You are unaffected!");
        else if (rand_int(6 * d + 100) < p->skill_sav)
            msg_print(Ind, "You resist the effects!");
        else if (!p->blind)
            set_blind(Ind, d);
        break;
    case GF_TELE_TO:
        // Only another player can summon; a monster's or a player's own projection of this type
        // does nothing.
        if (h.attacker_ind) {
            const player_type *q = Players_real[h.attacker_ind];
            if (p->no_tele)
                msg_print(Ind, "You are unaffected!");
            else if ((p->res_tele && rand_int(100) < 67) || rand_int(150) < p->skill_sav)
                msg_print(Ind, "You resist the effect!");
            else {
                msg_print_formatted(Ind, "%^s commands you to return.", h.source);
                teleport_player_to(Ind, q->py, q->px);
            }
        }
        h.dam = 0;
        break;
    case GF_HAND_DOOM:
        h.dam = 0;
        if (!h.attacker_ind)
            break;
        msg_print_formatted(Ind, "%^s invokes the Hand of Doom!", h.source);
        if (saves(p)) {
            msg_print(Ind, "You resist the effects!");
        } else {
            // Takes 66 to 90 percent of the current hit points: 132 to 180 out of 200.
            int k = p->chp * (66 + rand_int(25)) / 100;
            // This and the next step keep the loss below the current hit points and at 0 when they
            // are already zero or negative.
            if (k >= p->chp)
                k = p->chp - 1;
            k = std::max(k, 0);
            msg_print(Ind, "You feel your life fade away!");
            // The global must enclose just this one hit; left set, it would carry over to later
            // hits.
            bypass_invuln = 1;
            take_hit(Ind, k, h.killer, -h.who);
            bypass_invuln = 0;
            curse_random_equipment(Ind, 100);
            h.dam = k;
        }
        break;
    case GF_HEALINGCLOUD:
        if (!p->ghost && !h.form_has3(RF3_UNDEAD) && !p->sensible_life) {
            msg_print_formatted(Ind, "\xffgYou are healed for %d points.", d);
            hp_player_quiet(Ind, d);
            h.dam = 0;
        } else if (saves(p)) {
            msg_print(Ind, "You shudder, but you resist the effect!");
            h.dam = 0;
        } else {
            msg_print(Ind, "You somehow feel.. cleaned!");
            h.dam = d / 3;
            // The harm is dealt only if the player survives it: with 20 hit points and d at 60 the
            // third is 20, so nothing is taken.
            if (p->chp - h.dam > 0)
                h.take(h.dam);
            else
                h.dam = 0;
        }
        break;
    default:
        return false;
    }
    return true;
}

// The helping types: true when the type is one of them.
bool helping_type(player_hit &h, int typ)
{
    player_type *p = h.p;
    int Ind = h.Ind;
    int d = h.dam;
    switch (typ) {
    case GF_HEAL_PLAYER:
        if (!p->sensible_life) {
            msg_print_formatted(Ind, "\xffgYou have been healed for %ld damage", (long)d);
            msg_print_formatted_near(Ind, "\xffg%s has been healed for %ld damage!.", p->name,
                                     (long)d);
            hp_player(Ind, d);
        }
        break;
    case GF_WRAITH_PLAYER:
        h.tell_unseen_only("You feel less constant!", "%^s turns you into a wraith!");
        set_tim_wraith(Ind, d);
        break;
    case GF_SPEED_PLAYER: {
        // The smallest of d, 10 and a third of the target's level, but at least 1: level 24 with d
        // at 20 gives 8, passed on with a duration of 5 * 8 + 10 = 50.
        int power = std::max(1, std::min({d, 10, p->lev / 3}));
        h.tell_unseen_only("You feel faster!", "%^s speeds you up!");
        set_fast(Ind, 5 * power + 10, power);
        break;
    }
    case GF_SHIELD_PLAYER:
        h.tell_unseen_only("You feel protected!", "%^s shields you!");
        set_shield(Ind, d, 50, 0, 0, 0);
        break;
    case GF_RECALL_PLAYER:
        // The spell is a toggle: a second one cancels a recall that is still counting. Starting it
        // aims at the player's own max_dlv.
        if (!p->word_recall) {
            p->recall_pos.wz = p->max_dlv;
            p->word_recall = (int16_t)d;
            h.tell_unseen_only("You feel unstable!", "%^s recalls you!");
        } else {
            p->word_recall = 0;
            h.tell_unseen_only("You feel more stable!", "%^s stops your recall!");
        }
        p->redraw |= PR_DEPTH;
        h.dam = 0;
        break;
    case GF_BLESS_PLAYER:
        // The strength goes by steps of d, 8 below 18, 14 below 33 and 20 from there, while d
        // itself is the duration.
        p->blessed_power = (int16_t)(d < 18 ? 8 : d < 33 ? 14 : 20);
        set_blessed(Ind, d);
        break;
    case GF_REMFEAR_PLAYER:
        set_afraid(Ind, 0);
        p->res_fear_temp = (int16_t)d;
        break;
    case GF_SATHUNGER_PLAYER:
        if (!p->sensible_life) {
            msg_print_formatted_near(Ind,
                                     p->male ? "\xffy%s looks like he is going to explode."
                                             : "\xffy%s looks like she is going to explode.",
                                     p->name);
            set_food(Ind, SATISFIED_FOOD);
        }
        break;
    case GF_RESFIRE_PLAYER: set_oppose_fire(Ind, d); break;
    case GF_RESCOLD_PLAYER: set_oppose_cold(Ind, d); break;
    case GF_RESPOIS_PLAYER: set_oppose_pois(Ind, d); break;
    case GF_RESELEC_PLAYER: set_oppose_elec(Ind, d); break;
    case GF_RESACID_PLAYER: set_oppose_acid(Ind, d); break;
    case GF_CUREPOISON_PLAYER: set_poisoned(Ind, 0); break;
    case GF_SEEINVIS_PLAYER: set_tim_invis(Ind, d); break;
    case GF_SEEMAP_PLAYER: map_area(Ind); break;
    // Cuts and stun are reduced by d and stop at 0: a cut of 30 with d at 50 is gone.
    case GF_CURECUT_PLAYER: set_cut(Ind, std::max(0, p->cut - d)); break;
    case GF_CURESTUN_PLAYER: set_stun(Ind, std::max(0, p->stun - d)); break;
    case GF_DETECTCREATURE_PLAYER: detect_creatures(Ind); break;
    case GF_DETECTDOOR_PLAYER: detect_sdoor(Ind, 18); break;
    case GF_DETECTTRAP_PLAYER: detect_trap(Ind, 18); break;
    case GF_TELEPORTLVL_PLAYER: teleport_player_level(Ind); break;
    case GF_HPINCREASE_PLAYER: hp_player(Ind, d); break;
    case GF_HERO_PLAYER: set_hero(Ind, d); break;
    case GF_SHERO_PLAYER: set_shero(Ind, d); break;
    case GF_TELEPORT_PLAYER:
        h.tell_unseen_only("You feel translocated!", "%^s teleports you!");
        teleport_player(Ind, d);
        break;
    case GF_RESTORESTATS_PLAYER:
        for (int stat : {A_STR, A_CON, A_DEX, A_WIS, A_INT, A_CHR})
            do_res_stat(Ind, stat);
        break;
    case GF_RESTORELIFE_PLAYER: restore_level(Ind); break;
    case GF_CURE_PLAYER:
        // Here d selects the cure: 1 clears the bodily ailments, 2 lifts the Black Breath, and
        // other values do nothing.
        if (d == 1) {
            set_blind(Ind, 0);
            set_poisoned(Ind, 0);
            set_confused(Ind, 0);
            set_stun(Ind, 0);
            set_cut(Ind, 0);
        } else if (d == 2) {
            cure_soul(h);
        }
        break;
    case GF_RESURRECT_PLAYER:
        if (p->ghost)
            resurrect_player(Ind, d);
        break;
    case GF_SANITY_PLAYER:
        set_image(Ind, 0);
        if (d > 0) {
            // The gain stops at msane; the flags below make the display and the derived values
            // follow.
            p->csane = (int16_t)std::min<int>(p->csane + d, p->msane);
            p->redraw |= PR_SANITY;
            p->window |= PW_PLAYER;
            p->update |= PU_RECALC_SANITY;
        }
        break;
    case GF_ZEAL_PLAYER: set_zeal(Ind, 15 + rand_int(5), d); break;
    case GF_SOULCURE_PLAYER:
        // The price for a player with sensible_life is two thirds of his current hit points, 66
        // out of 100, unless the effect came from a drink. Dividing first keeps it below the
        // total.
        if (p->sensible_life && !(h.flg & PROJECT_DRINK))
            h.take(2 * (p->chp / 3));
        cure_soul(h);
        break;
    // At d = 40 this passes a duration of 210 and a strength of 4.
    case GF_EXTRA_STATS: do_xtra_stats(Ind, 5 * d + 10, d / 10); break;
    case GF_EXTRA_SPR:
        // Below 30 there is no effect; 30 gives 200 and 0, and 60 gives 350 and 5.
        if (d >= 30)
            do_focus_shot(Ind, 5 * (d - 30) + 200, (d - 30) / 6);
        break;
    default:
        return false;
    }
    return true;
}

} // namespace

// Decides two things: which projections pass between players without the hostility rules, and
// which are withheld from ghosts and administrators. The types listed here are carried out by
// status_type.
bool is_helping_type(int typ)
{
    switch (typ) {
    case GF_AWAY_ALL:
    case GF_OLD_HEAL:
    case GF_OLD_SPEED:
    case GF_HEALINGCLOUD:
    case GF_OLD_POLY:
        return true;
    default:
        return projection_blesses_players(typ);
    }
}

// False means the player was left alone. True also covers a dodge, a bounce and a blessing that
// had no effect on him.
bool project_on_player(int Ind, int who, int r, const worldpos *wpos, int y, int x, int dam,
                       int typ, int rad, uint32_t flg, const char *attacker)
{
    if (Ind <= 0 || !wpos)
        return false;
    player_type *p = player_at_index(Ind);
    // A player already marked with the current stamp is not struck again by the same projection.
    if (!p || p->hit_by_projection == projection_stamp)
        return false;
    if (!(p->wpos == *wpos) || p->py != y || p->px != x)
        return false;
    bool from_player = who <= -1 && who >= -999;
    if (who == -Ind && !(flg & PROJECT_HITS_CASTER))
        return false;
    // Under rule set 2 no player's projection gets through, and neither does one with who at 0.
    if (cfg.use_pk_rules == 2 && who <= 0 && who >= -999)
        return false;
    if (p->store_num >= 0)
        return false;
    // A player source must still be in play.
    if (from_player && !player_at_index(-who))
        return false;
    if (who > 0 && (who >= MAX_M_IDX || !monster_list[who].r_idx))
        return false;

    player_hit h;
    h.Ind = Ind;
    h.p = p;
    h.who = who;
    h.dist = r;
    h.rad = rad;
    h.flg = flg;
    h.wpos = wpos;
    h.y = y;
    h.x = x;
    h.dam = dam;
    h.attacker = attacker ? attacker : "";
    if (p->body_monster > 0 && p->body_monster < MAX_R_IDX && r_info)
        h.form = &r_info[p->body_monster];
    // A player's own projection leaves this at 0, so the rules between players and the final
    // report pass it by.
    if (from_player && who != -Ind)
        h.attacker_ind = -who;

    if (player_skill_level(p, SKILL_DODGE) > 0 && !(flg & PROJECT_HIDE)) {
        if (rad == 0 && who >= PROJECTOR_TRAP) {
            // The undivided damage counts against the dodge: a dodge_level of 120 against 60 gives
            // (120 - 10) / 3 = 36 percent.
            int chance = (p->dodge_level - dam / 6) / 3;
            if (chance > 0 && rand_int(100) < chance) {
                msg_print(Ind, "You dodge the projectile!");
                return true;
            }
        } else if (who == PROJECTOR_TRAP && rad <= 1) {
            // Single-grid traps are handled above, so this covers a trap of radius 1: a
            // dodge_level of 120 against 40 gives 27 percent.
            int chance = (p->dodge_level - dam / 4) / 4;
            if (chance > 0 && rand_int(100) < chance) {
                msg_print(Ind, "You dodge a magical attack!");
                return true;
            }
        }
    }

    // Only a direct bolt can bounce, not a ball or a projection that starts on its target, as a
    // potion's burst does.
    if (p->reflect && rad == 0 && (flg & PROJECT_KILL) && !(flg & (PROJECT_GRID | PROJECT_JUMP)) &&
        who != PROJECTOR_POTION && who != PROJECTOR_TERRAIN) {
        int k = rand_int(10);
        // Arrows and missiles bounce seven times in ten, other bolts three times in ten.
        bool bounce = (typ == GF_MISSILE || typ == GF_ARROW) ? k < 7 : k < 3;
        if (bounce) {
            msg_print(Ind, p->blind ? "Something bounces!" : "The attack bounces!");
            if (who != 0 && who > PROJECTOR_UNUSUAL)
                send_back(h, typ);
            interrupt_player(Ind, true);
            return true;
        }
    }

    // The centre takes all and farther rings less: 100 at r = 2 becomes 33. The floor of 1 also
    // lifts a damage of 0. This has to wait until here because the dodge and the returned bolt use
    // the full damage.
    h.dam = std::clamp(dam / (r + 1), 1, PLAYER_HIT_MAX);
    name_source(h);
    // Must follow name_source, which fills the source read here.
    h.unseen = p->blind || who <= PROJECTOR_UNUSUAL || !h.attacker[0] || !h.source[0];

    if (h.attacker_ind && !between_players(h, typ))
        return false;

    // This comes after between_players, so the support is recorded even when the help itself is
    // withheld.
    if (is_helping_type(typ) &&
        ((p->ghost && !ghost_feels(typ)) || p->admin_wiz || p->admin_dm))
        return true;

    // The chain stops at the first handler that knows the type. For an unknown one h.dam is
    // cleared, so no hit is reported.
    if (!damaging_type(h, typ) && !status_type(h, typ) && !helping_type(h, typ))
        h.dam = 0;

    // The casting player is looked up again because the effect may have removed him.
    if (h.attacker_ind && h.dam > 0 && player_at_index(h.attacker_ind) &&
        is_hostile_to(h.attacker_ind, Ind))
        msg_print_formatted(h.attacker_ind, "%s is hit for \xffy%d \xffwdamage.", p->name, h.dam);

    // The record may have left the table during the effect.
    if (player_at_index(Ind) == p)
        p->hit_by_projection = projection_stamp;
    return true;
}
