/*
 * Carries out what players do with items: quaffing, eating, reading, using devices, activating
 * gear, drawing from fountains and cutting ammunition. The item commands resolve the item number,
 * check inscription and owner, spend the turn, and then let an effect function switch on the
 * sub-kind and report whether the effect was noticed. Because an effect can move, kill or strip
 * the player, the object is copied beforehand; learning works from that copy, and still_there
 * decides whether the item may still be used up or recharged. Rods and activations that need a
 * direction run in two halves, joined by an item number kept in the player between them.
 */
#include "cmd/use_item.h"

#include "cmd/knowledge.h"
#include "object/object_kind.h"
#include "world/cave.h"
#include "player/combat.h"
#include "cmd/tunnel.h"
#include "cmd/move.h"
#include "cmd/rumour.h"
#include "core/format.h"
#include "core/intern.h"
#include "core/log.h"
#include "core/message.h"
#include "core/player_texts.h"
#include "core/rand.h"
#include "core/speed_tables.h"
#include "data/info_terrain.h"
#include "data/paths.h"
#include "data/text_files.h"
#include "data/config.h"
#include "magic/area.h"
#include "magic/detection.h"
#include "magic/directed.h"
#include "magic/effects.h"
#include "magic/mimic.h"
#include "magic/pets.h"
#include "magic/house_building.h"
#include "magic/item_spells.h"
#include "magic/project.h"
#include "magic/self_knowledge.h"
#include "magic/teleport.h"
#include "magic/view_spells.h"
#include "monster/monster.h"
#include "monster/monster_place.h"
#include "monster/monster_race.h"
#include "object/artifact.h"
#include "object/drop.h"
#include "object/ego.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_magic.h"
#include "object/object_make.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "player/death.h"
#include "player/experience.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/race_class.h"
#include "player/recall.h"
#include "player/skills.h"
#include "player/target.h"
#include "player/timed.h"
#include "script/hooks.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/view.h"
#include "world/world_gen.h"
#include "world/worldpos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// True for n of the 100 possible rolls; 0 or less cannot succeed and 100 or more cannot fail.
bool percent(int n)
{
    return rand_int(100) < n;
}

// Null covers an unloaded table, an empty object (index 0) and an index past the end. The callers
// here read null as level 0 or cost 0 instead of stopping.
const object_kind_type *kind_of(const object_type *o_ptr)
{
    if (!k_info || o_ptr->k_idx <= 0 || o_ptr->k_idx >= max_k_idx)
        return nullptr;
    return &k_info[o_ptr->k_idx];
}

// Takes the price of one action on the player's level off his energy. Staffs, wands and
// activations call it before their success roll, so a failed attempt costs as much as a good one.
void spend_action(player_type *p)
{
    p->energy = (int16_t)(p->energy - level_action_cost(&p->wpos));
}

// The same object is still where the item number pointed before the
// effect: an effect may have moved or destroyed it.
bool still_there(int Ind, int item, const object_type *before)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    // Item numbers from 0 up are inventory slots, while a negative one names a floor object by its
    // index: -57 is o_list[57]. Both sides are bounded before indexing.
    const object_type *o = item >= 0 ? (item < INVEN_TOTAL ? &p->inventory[item] : nullptr)
                                     : (-item < MAX_O_IDX ? &o_list[-item] : nullptr);
    // Kind and count are what is compared, so a stack that merely shrank during the effect still
    // counts as the same item.
    return o && o->k_idx == before->k_idx && o->number > 0;
}

} // namespace


/* The common frame */

object_type *find_use_item(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return nullptr;
    // An empty slot or a slot past the end falls through to the refusal below, just like a bad
    // floor number.
    if (item >= 0) {
        if (item < INVEN_TOTAL && p->inventory[item].k_idx)
            return &p->inventory[item];
    } else if (item > -MAX_O_IDX) {
        object_type *o = &o_list[-item];
        // A floor object is accepted only on the player's own grid and level, and not while a
        // monster holds it. Slot index 0 of the object list is out of reach, since item 0 means
        // the first pack slot.
        if (o->k_idx && !o->held_by_monster && o->wpos == p->wpos && o->iy == p->py &&
            o->ix == p->px)
            return o;
    }
    // Shared end of both branches. The number came with the command, so it is also logged,
    // together with the player's name.
    msg_print(Ind, "You do not have that item.");
    server_log("%s named the item %d, which is not there to use.\n", p->name, item);
    return nullptr;
}

// Three refusals in order: the shell, then trained antimagic skill, then a roll against the field.
// A missing player also gives true, so callers that stop on true need no separate case for him.
bool anti_magic_refuses(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return true;
    if (p->anti_magic) {
        msg_print(Ind, "Your anti-magic shell disrupts your attempt.");
        return true;
    }
    if (player_skill_level(p, SKILL_ANTIMAGIC) > 0) {
        msg_print(Ind, "You don't believe in magic.");
        return true;
    }
    // The field counts at eight fifths: 50 gives 80, a refusal four times in five. From 63 on (63
    // * 8 / 5 = 100) each attempt is refused. The roll is made anew on each call, so an activation
    // in two halves faces it twice.
    if (rand_int(100) < p->antimagic * 8 / 5) {
        msg_print(Ind, "Your anti-magic field disrupts your attempt.");
        return true;
    }
    return false;
}

// Confusion halves the skill, rounded down: 35 becomes 17. The easy-use doubling in
// item_device_skill is applied afterwards to this reduced value.
int device_skill(int Ind)
{
    const player_type *p = player_at_index(Ind);
    if (!p)
        return 0;
    return p->confused ? p->skill_dev / 2 : p->skill_dev;
}

// Decides whether a device goes off. With a chance of 10, randint gives 1 to 10 and 3 or more
// wins, eight times in ten. Low chances are not hopeless: they must first pass an extra draw that
// gets harder as the chance falls, and are then rolled as 3.
bool device_roll_succeeds(int chance)
{
    if (chance <= 2) {
        // Chance 2 passes this draw one time in two, 0 one time in four and -6 one time in ten.
        // Together with the one in three of the final roll, a chance of 0 works one time in
        // twelve.
        if (rand_int(4 - chance) != 0)
            return false;
        chance = 3;
    }
    return randint(chance) >= 3;
}

// Called after the effect with a copy of the item, so it works even when the item itself is gone.
// It marks the kind as tried in any case, and as known only when the effect was noticed.
void learn_item_use(int Ind, const object_type *o_ptr, bool noticed)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    // Read before the marks are set below, because experience is due only for the discovery, not
    // for later uses of a known kind.
    bool aware = o_ptr->k_idx > 0 && o_ptr->k_idx < MAX_K_IDX && p->obj_aware[o_ptr->k_idx];
    mark_kind_tried(Ind, o_ptr);
    if (noticed && !aware) {
        mark_kind_aware(Ind, o_ptr);
        const object_kind_type *k = kind_of(o_ptr);
        int lev = std::max<int>(1, p->lev);
        // Adding half the player's level rounds the division: kind level 20 at player level 8
        // gives (20 + 4) / 8 = 3 points, while kind level 5 at player level 30 gives (5 + 15) / 30
        // = 0. The floor of 1 on lev keeps the division defined.
        award_experience(Ind, ((k ? k->level : 0) + lev / 2) / lev);
    }
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
}

// Takes one from the stack. Lowering the count and removing an emptied object are separate steps,
// and keep_empty_slot holds back the second one for pack items; floor objects ignore it and go at
// once.
void use_up_item(int Ind, int item, bool keep_empty_slot)
{
    if (item < 0) {
        change_floor_count(-item, -1);
        remove_empty_floor_item(-item);
        return;
    }
    change_inventory_count(Ind, item, -1);
    report_inventory_item(Ind, item);
    if (!keep_empty_slot)
        remove_empty_inventory_item(Ind, item);
}

// Ends the first half of a use that needs a direction. The item number is stored in the player
// field that mark points to, and the aimed command reads it from there when the direction arrives.
// Nothing else links the halves, so the aimed command repeats the item checks.
void begin_aimed_use(int Ind, int16_t *mark, int item)
{
    *mark = (int16_t)item;
    request_aim_direction(Ind);
}


/* The curses of the curse scrolls */

namespace {

// The curse of the curse scrolls on the item in slot; weapon tells the
// weapon's texts and bonuses from the armour's.
bool curse_worn_item(int Ind, int slot, bool weapon)
{
    player_type *p = player_at_index(Ind);
    // An empty slot gives false, so a curse scroll read without armour or weapon stays unnoticed.
    if (!p || !p->inventory[slot].k_idx)
        return false;
    object_type *o = &p->inventory[slot];
    char name[OBJECT_NAME_LEN];
    // The name is taken before anything changes, since the messages must speak of the item as it
    // was, not as the blasted thing it becomes.
    describe_object(Ind, name, o, 0, 3);
    // Three artifacts in ten resist. That still returns true, because the player has seen the aura
    // and so learns the scroll.
    if (o->name1 && rand_int(100) < 30) {
        msg_print_formatted(Ind, "A %s tries to %s, but your %s resists the effects!",
                            "terrible black aura",
                            weapon ? "surround your weapon" : "surround your armour", name);
        return true;
    }
    msg_print_formatted(Ind, "A terrible black aura blasts your %s!", name);
    // Must come before name1 is cleared below, because the number is what identifies the artifact
    // to release.
    if (o->name1 > 0 && o->name1 < 255)
        release_artifact(o->name1);
    // The sum of two draws of 1 to 5 made negative, so -2 to -10; draws of 2 and 4 give -3 - 5 =
    // -8. Each bonus calls it anew, so to-hit and to-damage usually differ.
    auto malus = [] { return (int16_t)(-(1 + rand_int(5)) - (1 + rand_int(5))); };
    o->name1 = 0;
    o->name2 = weapon ? EGO_BLASTED_WEAPON : EGO_BLASTED_ARMOUR;
    o->name3 = 0;
    // Armour gets its penalty on to_a, a weapon on to_h and to_d; the bonus that does not fit the
    // item is set to 0, and whatever good bonus it had is lost.
    o->to_a = weapon ? 0 : malus();
    o->to_h = weapon ? malus() : 0;
    o->to_d = weapon ? malus() : 0;
    o->ac = 0;
    o->dd = 0;
    o->ds = 0;
    o->ident |= IDENT_CURSED | IDENT_BROKEN;
    // The bonuses of a worn item have just changed under the player, so his own totals and mana
    // must be worked out again.
    p->update |= PU_RECALC_BONUS | PU_RECALC_MANA;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
    return true;
}

} // namespace

bool curse_worn_armour(int Ind)
{
    return curse_worn_item(Ind, INVEN_BODY, false);
}

bool curse_wielded_weapon(int Ind)
{
    return curse_worn_item(Ind, INVEN_WIELD, true);
}


/* Short effects shared with food, monsters and traps */

void random_boost_effect(int Ind, int d)
{
    if (!player_at_index(Ind))
        return;
    // A duration of d plus 1 to d turns: 25 gives 26 to 50. The lower bound of 1 keeps randint's
    // argument valid for a d of 0. Each call draws afresh, so the five resistances of the last
    // case may end at different times.
    auto turns = [d]() { return d + randint(std::max(1, d)); };
    // Telepathy has two of the nine results and the other named cases one each; the default is
    // reached by the single value 8.
    switch (rand_int(9)) {
    case 0: set_adrenaline(Ind, turns()); break;
    case 1: set_biofeedback(Ind, turns()); break;
    case 2:
    case 3: set_tim_esp(Ind, turns()); break;
    case 4: set_prob_travel(Ind, turns()); break;
    case 5: set_fury(Ind, turns()); break;
    case 6: set_fast(Ind, turns(), 10); break;
    case 7: set_shero(Ind, turns()); break;
    default:
        set_oppose_acid(Ind, turns());
        set_oppose_elec(Ind, turns());
        set_oppose_fire(Ind, turns());
        set_oppose_cold(Ind, turns());
        set_oppose_pois(Ind, turns());
        break;
    }
}

// Ends the player's timed effects by setting each timer to 0. The results are joined with |= and
// not with ||, because a short circuit would skip the remaining setters once one had reported a
// change.
bool dispel_timed_effects(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    bool changed = false;
    changed |= set_adrenaline(Ind, 0) != 0;
    changed |= set_biofeedback(Ind, 0) != 0;
    changed |= set_tim_esp(Ind, 0) != 0;
    changed |= set_st_anchor(Ind, 0) != 0;
    changed |= set_prob_travel(Ind, 0) != 0;
    changed |= set_bow_brand(Ind, 0, 0, 0) != 0;
    changed |= set_mimic(Ind, 0, 0) != 0;
    changed |= set_tim_manashield(Ind, 0) != 0;
    changed |= set_tim_traps(Ind, 0) != 0;
    changed |= set_invis(Ind, 0, 0) != 0;
    changed |= set_fury(Ind, 0) != 0;
    changed |= set_tim_meditation(Ind, 0) != 0;
    changed |= set_tim_wraith(Ind, 0) != 0;
    changed |= set_fast(Ind, 0, 0) != 0;
    changed |= set_shield(Ind, 0, 50, 0, 0, 0) != 0;
    changed |= set_blessed(Ind, 0) != 0;
    changed |= set_hero(Ind, 0) != 0;
    changed |= set_shero(Ind, 0) != 0;
    changed |= set_protevil(Ind, 0) != 0;
    changed |= set_invuln(Ind, 0) != 0;
    changed |= set_tim_invis(Ind, 0) != 0;
    changed |= set_tim_infra(Ind, 0) != 0;
    changed |= set_oppose_acid(Ind, 0) != 0;
    changed |= set_oppose_elec(Ind, 0) != 0;
    changed |= set_oppose_fire(Ind, 0) != 0;
    changed |= set_oppose_cold(Ind, 0) != 0;
    changed |= set_oppose_pois(Ind, 0) != 0;
    changed |= set_zeal(Ind, 0, 0) != 0;
    // Recall is tested first and its setter's result not used, so a running recall counts as a
    // change and an idle one does not.
    if (p->word_recall) {
        set_recall_timer(Ind, 0);
        changed = true;
    }
    return changed;
}


/* Potions */

namespace {

// The potion kinds that do nothing at all leave the invulnerability rule
// alone.
bool potion_does_nothing(int tval, int sval)
{
    if (tval == TV_POTION2)
        return sval == 18;
    // Of these sub-kinds only 10 has a case in potion_effect, and that case merely counts as
    // noticed; the others fall to the default there.
    return sval == 3 || sval == 10 || sval == 12 || sval == 14 || sval == 54 || sval == 63;
}

// Relies on the stat numbers from A_STR to A_CHR being consecutive. All of them are tried, and
// true means at least one was restored.
bool restore_all_stats(int Ind)
{
    bool any = false;
    for (int s = A_STR; s <= A_CHR; s++)
        any |= do_res_stat(Ind, s);
    return any;
}

// Gives false when there was nothing to cure, so a caller can use the result to tell whether the
// drinker noticed.
bool cure_black_breath(int Ind, player_type *p)
{
    if (!p->black_breath)
        return false;
    msg_print(Ind, "The hold of the Black Breath on you is broken!");
    p->black_breath = 0;
    return true;
}

// Applies one potion and tells whether the drinker noticed something. It knows nothing of the
// item: class, sub-kind and pval come in as plain values, which lets fountains use it too. The
// pval is needed by the cure-all alone, to allow for the nourishment added later.
bool potion_effect(int Ind, player_type *p, int tval, int sval, int32_t pval)
{
    bool ident = false;
    // Collects the setters' results: one nonzero result marks the potion as noticed, and later
    // zeros do not undo it. Effects called without n are either reported by setting ident or left
    // unreported.
    auto n = [&ident](int changed) { ident |= changed != 0; };
    if (tval == TV_POTION2) {
        switch (sval) {
        case 14: case 15: case 16: case 17: {
            static const int dice[4][2] = {{4, 8}, {8, 12}, {16, 18}, {32, 27}};
            // The row is the sub-kind less 14, so 14 heals 4d8 and 17 heals 32d27. Adding a
            // sub-kind to this case needs a row in the table as well.
            n(heal_insanity(Ind, damroll(dice[sval - 14][0], dice[sval - 14][1])));
            n(set_image(Ind, 0));
            break;
        }
        case 19:   // the fruit bat
            // Three states: 0 turns the drinker into a bat and kills him, 2 restores him to 0, and
            // other values bring just a message. The causes of death and the new state are written
            // before kill_player, which ends the life they describe.
            if (p->fruit_bat == 0) {
                msg_print(Ind, "You have been turned into a fruit bat!");
                std::snprintf(p->died_from, sizeof p->died_from, "a potion of Chauve-Souris");
                std::snprintf(p->really_died_from, sizeof p->really_died_from,
                              "a potion of Chauve-Souris");
                polymorph_into_form(Ind, 0, true);
                p->deathblow = 0;
                p->fruit_bat = -1;
                kill_player(Ind);
                ident = true;
            } else if (p->fruit_bat == 2) {
                msg_print(Ind, "You have been restored!");
                p->update |= PU_RECALC_BONUS;
                p->fruit_bat = 0;
                ident = true;
            } else {
                msg_print(Ind, "You feel certain you are a fruit bat!");
            }
            break;
        case 20: {   // learning
            int gain = 1 + rand_int(3);
            // The gain is 1 to 3. The sum is formed as int and capped at 32767 before the cast, so
            // 32766 + 3 ends at the cap and does not wrap to a negative number.
            p->skill_points = (int16_t)std::min(p->skill_points + gain, 32767);
            msg_print_formatted(Ind, "You gained %d more skill point%s.", gain, gain == 1 ? "" : "s");
            p->update |= PU_SEND_SKILLS;
            p->redraw |= PR_SKILLS;
            ident = true;
            break;
        }
        case SV_POTION2_AMBER:
            msg_print(Ind, "Your muscles bulge, and your skin turns to amber!");
            do_xtra_stats(Ind, 20, 20);
            set_shero(Ind, 20);
            // The power is written before the timer starts, as in bless, so the blessing does not
            // begin with an old value.
            p->blessed_power = 35;
            set_blessed(Ind, 20);
            ident = true;
            break;
        default:
            break;
        }
        return ident;
    }
    if (tval != TV_POTION)
        return false;

    switch (sval) {
    case 0: case 1: case 2:
        msg_print(Ind, "\xffGYou feel less thirsty.");
        ident = true;
        break;
    // The new turns, 16 to 40, are added to those still running; other harmful potions here stack
    // in the same way.
    case 4: n(set_slow(Ind, p->slow + 16 + rand_int(25))); break;
    case 5:   // salt water
        if (p->sensible_life) {
            msg_print(Ind, "That potion tastes awful.");
        } else {
            msg_print(Ind, "The potion makes you vomit!");
            msg_print_formatted_near(Ind, "%s vomits!", p->name);
            // Vomiting leaves half the food less 400: 5000 becomes 2100. It also clears poison, at
            // the price of four more turns of paralysis. A drinker with sensible_life is spared
            // all this.
            set_food(Ind, p->food / 2 - 400);
            set_poisoned(Ind, 0);
            set_paralyzed(Ind, p->paralyzed + 4);
        }
        ident = true;
        break;
    case 6:
        // Either the permanent or the temporary resistance blocks the potion completely, and it
        // then stays unnoticed.
        if (!p->resist_pois && !p->oppose_pois)
            n(set_poisoned(Ind, p->poisoned + 10 + rand_int(15)));
        break;
    case 7:
        if (!p->resist_blind)
            n(set_blind(Ind, p->blind + 100 + rand_int(100)));
        break;
    case 8:   // invisibility
        // From level 30 the strength is four fifths of the level. That joins the fixed 24 without
        // a jump, as 4 * 30 / 5 is 24 too; level 50 gives 40.
        set_invis(Ind, 16 + rand_int(10), p->lev >= 30 ? 4 * p->lev / 5 : 24);
        set_poisoned(Ind, p->poisoned / 2);
        ident = true;
        break;
    case 9:
        if (!p->resist_conf)
            n(set_confused(Ind, p->confused + 15 + rand_int(20)));
        break;
    case 10: ident = true; break;
    case 11:
        if (!p->free_act)
            n(set_paralyzed(Ind, p->paralyzed + 4 + rand_int(4)));
        break;
    case 13:   // lose memories
        // A held life force or no experience at all means nothing happens and the potion is not
        // recognised. Otherwise a quarter goes: 1000 loses 250.
        if (!p->hold_life && p->exp > 0) {
            msg_print(Ind, "\xffGYou feel your memories fade.");
            drain_experience(Ind, p->exp / 4);
            ident = true;
        }
        break;
    case 15:   // ruination
        msg_print(Ind, "Your nerves and muscles feel weak and lifeless!");
        take_hit(Ind, damroll(10, 10), "a potion of Ruination", 0);
        for (int s : {A_DEX, A_WIS, A_CON, A_STR, A_CHR, A_INT})
            dec_stat(Ind, s, 25, STAT_LOSS_NORMAL);
        ident = true;
        break;
    case 16: case 17: case 18: case 19: case 20: case 21:
        // Sub-kinds 16 to 21 map onto stat numbers 0 to 5, so 18 lowers stat 2. The restoring
        // potions from 42 and the gaining ones from 48 are laid out the same way.
        n(do_dec_stat(Ind, sval - 16, STAT_LOSS_NORMAL));
        break;
    case 22:   // detonation
        msg_print(Ind, "Massive explosions rupture your body!");
        msg_print_formatted_near(Ind, "%s blows up!", p->name);
        take_hit(Ind, damroll(50, 20), "a potion of Detonation", 0);
        set_stun(Ind, p->stun + 75);
        set_cut(Ind, p->cut + 5000);
        ident = true;
        break;
    case 23:   // death
        // The harmless outcome leaves ident false: a drinker with sensible_life does not learn
        // what he drank.
        if (p->sensible_life) {
            msg_print(Ind, "You burp.");
            msg_print_formatted_near(Ind, "%s burps.", p->name);
        } else {
            msg_print(Ind, "A feeling of Death flows through your body.");
            take_hit(Ind, 5000, "a potion of Death", 0);
            ident = true;
        }
        break;
    case 24: n(set_tim_infra(Ind, 101 + rand_int(100))); break;
    case 25: n(set_tim_invis(Ind, 13 + rand_int(12))); break;
    case 26: n(set_poisoned(Ind, p->poisoned / 2)); break;
    case 27: n(set_poisoned(Ind, 0)); break;
    case 28:
        n(set_afraid(Ind, 0));
        p->res_fear_temp = 5;
        break;
    case 29:   // speed: a second draught only stretches the haste
        // Prolonging haste bypasses n, so an already hasted drinker gets five more turns but does
        // not recognise the potion by it.
        if (p->fast)
            set_fast(Ind, p->fast + 5, 10);
        else
            n(set_fast(Ind, 16 + rand_int(25), 10));
        break;
    case 30: n(set_oppose_fire(Ind, 11 + rand_int(10))); break;
    case 31: n(set_oppose_cold(Ind, 11 + rand_int(10))); break;
    case 32:
        n(hp_player(Ind, 10));
        n(set_afraid(Ind, 0));
        n(set_hero(Ind, 26 + rand_int(25)));
        break;
    case 33:
        n(hp_player(Ind, 30));
        n(set_afraid(Ind, 0));
        n(set_shero(Ind, 26 + rand_int(25)));
        break;
    case 34:
        n(hp_player(Ind, damroll(2, 8)));
        n(set_blind(Ind, 0));
        n(set_cut(Ind, p->cut - 10));
        break;
    case 35:
        n(hp_player(Ind, damroll(5, 8)));
        n(set_blind(Ind, 0));
        n(set_confused(Ind, 0));
        n(set_cut(Ind, p->cut / 2 - 50));
        break;
    case 36:
        n(hp_player(Ind, damroll(14, 8)));
        n(set_blind(Ind, 0));
        n(set_confused(Ind, 0));
        n(set_stun(Ind, 0));
        n(set_cut(Ind, 0));
        break;
    case 37: case 38:
        // The two sub-kinds differ just in the healing, 700 for 37 and 300 for 38; the cures are
        // shared.
        n(hp_player(Ind, sval == 37 ? 700 : 300));
        n(set_blind(Ind, 0));
        n(set_confused(Ind, 0));
        n(set_poisoned(Ind, 0));
        n(set_stun(Ind, 0));
        n(set_cut(Ind, 0));
        break;
    case 39:   // life
        msg_print(Ind, "\xffGYou feel life flow through your body!");
        // The results are dropped here because ident is set outright: the message alone tells the
        // drinker what this is.
        restore_level(Ind);
        hp_player(Ind, 5000);
        set_poisoned(Ind, 0);
        set_blind(Ind, 0);
        set_confused(Ind, 0);
        set_image(Ind, 0);
        set_stun(Ind, 0);
        set_cut(Ind, 0);
        restore_all_stats(Ind);
        cure_black_breath(Ind, p);
        ident = true;
        break;
    case 40:
        // With full mana nothing is changed, said or learned. The fraction is cleared so that no
        // part of a point remains above the maximum.
        if (p->csp < p->msp) {
            p->csp = p->msp;
            p->csp_frac = 0;
            msg_print(Ind, "You feel your head clearing!");
            p->redraw |= PR_MANA;
            ident = true;
        }
        break;
    case 41: n(restore_level(Ind)); break;
    case 42: case 43: case 44: case 45: case 46: case 47: n(do_res_stat(Ind, sval - 42)); break;
    case 48: case 49: case 50: case 51: case 52: case 53: n(do_inc_stat(Ind, sval - 48)); break;
    case 55:
        for (int s = A_STR; s <= A_CHR; s++)
            n(do_inc_stat(Ind, s));
        break;
    case 56:
        msg_print(Ind, "An image of your surroundings forms in your mind...");
        wiz_lite(Ind);
        ident = true;
        break;
    case 57:
        msg_print(Ind, "You begin to feel more enlightened...");
        msg_print(Ind, "");
        wiz_lite(Ind);
        do_inc_stat(Ind, A_INT);
        do_inc_stat(Ind, A_WIS);
        detect_treasure(Ind, 36);
        detect_object(Ind, 36);
        detect_sdoor(Ind, 36);
        detect_trap(Ind, 36);
        identify_pack(Ind);
        self_knowledge(Ind);
        ident = true;
        break;
    case 58:
        msg_print(Ind, "You begin to know yourself a little better...");
        msg_print(Ind, "");
        self_knowledge(Ind);
        ident = true;
        break;
    case SV_POTION_EXPERIENCE:
        if (p->exp <= 999999998) {
            msg_print(Ind, "\xffGYou feel more experienced.");
            // Half the present experience plus 10, at most 100000: 1000 gives 510, while 300000
            // would give 150010 and is cut. The sum is formed in 64 bits and needs no further
            // range check.
            award_experience(Ind, std::min<int64_t>((int64_t)p->exp / 2 + 10, 100000));
            ident = true;
        }
        break;
    case 60:
        n(set_oppose_acid(Ind, 21 + rand_int(20)));
        n(set_oppose_elec(Ind, 21 + rand_int(20)));
        n(set_oppose_fire(Ind, 21 + rand_int(20)));
        n(set_oppose_cold(Ind, 21 + rand_int(20)));
        n(set_oppose_pois(Ind, 21 + rand_int(20)));
        break;
    case 61:   // cure-all; the quaff adds the nourishment back
        n(hp_player(Ind, 50));
        n(set_blind(Ind, 0));
        n(set_poisoned(Ind, 0));
        n(set_confused(Ind, 0));
        n(set_stun(Ind, 0));
        n(set_cut(Ind, 0));
        n(set_image(Ind, 0));
        n(heal_insanity(Ind, 40));
        // An overfull stomach is set to 14999 less the potion's own nourishment, because cmd_quaff
        // adds pval afterwards. With a pval of 100 it goes to 14899 here and ends at 14999.
        if (p->food > 14999)
            n(set_food(Ind, (int)std::clamp<int64_t>(14999 - (int64_t)pval, 0, 14999)));
        n(restore_all_stats(Ind));
        break;
    case 62: n(set_invuln(Ind, 8 + rand_int(7))); break;
    case 64:
        if (p->csp < p->msp) {
            // The 500 points stop at the maximum: 300 of 600 becomes 600. Unlike sub-kind 40, a
            // large pool is not filled completely.
            p->csp = (int16_t)std::min<int>(p->csp + 500, p->msp);
            msg_print(Ind, "You feel your head clearing.");
            p->redraw |= PR_MANA;
            ident = true;
        }
        break;
    default:
        break;
    }
    return ident;
}

} // namespace

// The common entry for potions, drunk from a bottle or a fountain. It brackets potion_effect with
// the global bypass_invuln, so that damage done by the potion is dealt under that setting.
bool apply_potion_effect(int Ind, int tval, int sval, int32_t pval)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    if (!potion_does_nothing(tval, sval))
        bypass_invuln = 1;
    bool ident = potion_effect(Ind, p, tval, sval, pval);
    // Reset after the effect whatever happened. The flag is global, so a return placed between
    // setting and clearing it would leave it on for damage from other sources.
    bypass_invuln = 0;
    return ident;
}

// Checks that can refuse come before the turn is spent. After that the potion is drunk for good:
// an effect that goes unnoticed, or even kills, does not give the turn back.
void cmd_quaff(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    object_type *o = find_use_item(Ind, item);
    if (!p || !o)
        return;
    // Food is passed on before the inscription test, so for drinks that count as food the letter
    // of the eating command applies, not q.
    if (o->tval == TV_FOOD) {
        cmd_eat(Ind, item);
        return;
    }
    if (o->note && inscription_forbids_command(o->note, 'q')) {
        msg_print(Ind, "The item's inscription prevents it");
        return;
    }
    if (!can_use_verbose(Ind, o))
        return;
    if (o->tval != TV_POTION && o->tval != TV_POTION2) {
        msg_print(Ind, "SERVER ERROR: Tried to quaff non-potion!");
        return;
    }
    if (p->afk)
        toggle_afk(Ind, "");
    spend_action(p);
    invoke_hooks(HOOK_QUAFF, "d", Ind);

    // The potion may destroy or move its own stack, for instance when the drinker dies. Everything
    // after the effect therefore reads this copy, and o is not touched again.
    object_type before = *o;
    bool ident = apply_potion_effect(Ind, before.tval, before.sval, before.pval);
    learn_item_use(Ind, &before, ident);
    // Nourishment follows the effect, which the cure-all counts on. The sum is made in 64 bits and
    // clamped: food 32000 with a pval of 1000 ends at 32767. Players with sensible_life are not
    // fed.
    if (!p->sensible_life)
        set_food(Ind, (int)std::clamp<int64_t>((int64_t)p->food + before.pval, 0, 32767));
    // Goes by the copy's artifact number, as the slot may hold something else by now.
    if (before.name1 > 0 && before.name1 < 255)
        release_artifact(before.name1);
    if (still_there(Ind, item, &before))
        use_up_item(Ind, item, false);
}


/* Fountains and bottles */

int fountain_guard_race(int depth)
{
    // One row per five levels of depth. Short rows are filled up with zeros, so counts must state
    // how many entries are real; a row changed here needs its count changed too, or race 0 could
    // be drawn.
    static const int16_t bands[][4] = {
        {900},           {207},           {925},           {303, 923, 926},
        {919, 882, 927, 1057},            {443},           {512, 509},
        {1038, 893, 902},                 {924},
    };
    static const int counts[] = {1, 1, 1, 3, 4, 1, 2, 3, 1};
    // Depth 17 gives band 3, one of three races. From depth 40 on the last band serves, and a
    // negative depth is held at the first.
    int band = std::clamp(depth / 5, 0, 8);
    return bands[band][rand_int(counts[band])];
}

namespace {

int fountain_kind(const grid_special_type *sp)
{
    // Byte 0 codes both potion classes: up to 64 it is a TV_POTION sub-kind, above that a
    // TV_POTION2 sub-kind plus 64, so 78 means sub-kind 14 of the second class.
    int code = sp->data.bytes[0];
    return code > 64 ? find_kind_index(TV_POTION2, code - 64) : find_kind_index(TV_POTION, code);
}

// One draught taken; the last one dries the fountain.
void use_draught(const worldpos *wpos, level_cave cave, int y, int x, grid_special_type *sp)
{
    // Byte 1 counts the draughts left. The test keeps an empty fountain from wrapping round to
    // 255.
    if (sp->data.bytes[1])
        sp->data.bytes[1]--;
    if (sp->data.bytes[1] == 0) {
        // After the last draught the record is taken off the grid, so the caller must not use sp
        // again; both commands make this call their last use of it.
        remove_grid_special(&cave[y][x], sp);
        cave_set_feat(wpos, y, x, FEAT_DRY_FOUNTAIN);
    }
}

// The guard a drink may wake: one monster of a race the monster file has.
void call_fountain_guard(player_type *p)
{
    // Nine drinks in ten wake nothing.
    if (!percent(10))
        return;
    int r_idx = fountain_guard_race(worldpos_depth(&p->wpos));
    server_log("FOUNTAIN_GUARDS: %d.\n", r_idx);
    // The race numbers are fixed in the code, while the race table is loaded data. A number the
    // table does not cover, or one without a name, is logged and no monster is placed.
    if (!r_info || !r_head || r_idx <= 0 || (uint32_t)r_idx >= r_head->max_records ||
        !r_info[r_idx].name) {
        server_log("The fountain guard race %d is not in the monster file; none comes.\n", r_idx);
        return;
    }
    place_monsters_near(&p->wpos, p->py, p->px, r_idx, 0, 1);
}

} // namespace

namespace {

// The fountain under the player that holds a draught of a potion kind (its
// kind in *k_idx), or null after telling the command's refusal; a filler is
// told nothing of a fountain of plain water.
grid_special_type *usable_fountain(int Ind, level_cave cave, int y, int x, bool drinking,
                                   int *k_idx)
{
    // Stays null for a filler, which makes the refusals that use it silent.
    const char *plain = drinking ? "You quenched your thirst." : nullptr;
    const char *dried = "The fountain is dried out.";
    int feat = cave[y][x].feature;
    grid_special_type *sp = nullptr;
    const char *refusal = nullptr;
    // The order matters, because two tests also fetch what later ones need: the record in sp and
    // then the kind in *k_idx. A drinker's draughts are tested before the kind, a filler's after
    // it, so a filler at a used-up fountain of no potion kind hears nothing while a drinker hears
    // that it is dry.
    if (feat == FEAT_DRY_FOUNTAIN)
        refusal = dried;
    else if (drinking && (feat == FEAT_SHAL_WATER || feat == FEAT_DEEP_WATER))
        refusal = plain;
    else if (feat != FEAT_FOUNTAIN)
        refusal = "You see no fountain here.";
    else if (!(sp = find_grid_special(&cave[y][x], SPECIAL_FOUNTAIN)))
        refusal = plain;
    else if (drinking && !sp->data.bytes[1])
        refusal = dried;
    else if (!(*k_idx = fountain_kind(sp)))
        refusal = plain;
    else if (!sp->data.bytes[1])
        refusal = dried;
    else
        return sp;
    // A refusal without text still returns null, so the caller ends quietly.
    if (refusal)
        msg_print(Ind, refusal);
    return nullptr;
}

// The first pack slot holding an empty bottle, -1 when none.
int first_empty_bottle(const player_type *p)
{
    // Searches the pack slots alone, in order. The result is valid until the pack is next changed,
    // which is why cmd_fill_bottle asks again after carrying the potion.
    for (int i = 0; i < INVEN_PACK; i++)
        if (p->inventory[i].k_idx && p->inventory[i].tval == TV_BOTTLE)
            return i;
    return -1;
}

} // namespace

// Drinks on the spot without an item: the kind's own class, sub-kind and pval go straight into
// apply_potion_effect. No nourishment is added and the kind is not marked as tried, since
// learn_item_use is not called.
void cmd_drink_fountain(int Ind)
{
    player_type *p = player_at_index(Ind);
    level_cave cave = p ? find_level_cave(&p->wpos) : nullptr;
    if (!cave)
        return;
    if (p->ghost) {
        msg_print(Ind, "You cannot drink.");
        return;
    }
    // The grid is noted before the drink, because the draught must come off this fountain even
    // when the potion carries the drinker elsewhere on the level.
    int y = p->py, x = p->px, k_idx = 0;
    grid_special_type *sp = usable_fountain(Ind, cave, y, x, true, &k_idx);
    if (!sp)
        return;
    if (p->afk)
        toggle_afk(Ind, "");
    const object_kind_type *k = &k_info[k_idx];
    // A noticed effect sets byte 2 of the fountain. cmd_fill_bottle reads it later and then hands
    // out potions that are already known.
    if (apply_potion_effect(Ind, k->tval, k->sval, k->pval))
        sp->data.bytes[2] = 1;
    else
        msg_print(Ind, "You quenched your thirst.");
    // The effect may have moved the drinker (a fruit bat's death, say).
    if (find_level_cave(&p->wpos) == cave)
        use_draught(&p->wpos, cave, y, x, sp);
    // The guard is placed by the player's position after the drink, which need not be at the
    // fountain any more.
    call_fountain_guard(p);
    spend_action(p);
}

// Turns one empty bottle into a potion of the fountain's kind. Reached from cmd_activate on a
// bottle. Neither a draught nor the turn is spent unless a place for the potion was looked for
// and, with more than one bottle, found.
void cmd_fill_bottle(int Ind)
{
    player_type *p = player_at_index(Ind);
    level_cave cave = p ? find_level_cave(&p->wpos) : nullptr;
    if (!cave)
        return;
    // A wraith is refused before the fountain is looked at, so he learns nothing about it.
    if (p->tim_wraith) {
        msg_print(Ind, "The water seems to pass through the bottle!");
        return;
    }
    int y = p->py, x = p->px, k_idx = 0;
    grid_special_type *sp = usable_fountain(Ind, cave, y, x, false, &k_idx);
    if (!sp)
        return;
    int bottle = first_empty_bottle(p);
    if (bottle < 0) {
        msg_print(Ind, "You have no bottles to fill.");
        return;
    }
    object_type potion;
    prepare_object(&potion, k_idx);
    potion.number = 1;
    // Set before the potion is stored, from the depth at which it was drawn; the level belongs to
    // this one potion, not to its kind.
    potion.level = determine_level_req(worldpos_depth(&p->wpos), &potion);
    // Knowledge flows both ways: a fountain already recognised makes the filler aware of the kind,
    // and a filler who knows the kind marks the fountain as recognised.
    if (sp->data.bytes[2]) {
        mark_kind_aware(Ind, &potion);
        mark_object_known(&potion);
    } else if (object_aware_to(Ind, &potion)) {
        sp->data.bytes[2] = 1;
    }
    // The last bottle of a stack leaves its slot to the potion. Otherwise the
    // potion finds its place before the bottle goes: the pack, else the
    // floor; with no room anywhere nothing changes.
    if (p->inventory[bottle].number == 1) {
        // Removing the bottle first guarantees that a full pack has a free slot when the last
        // bottle of a stack is used.
        use_up_item(Ind, bottle, false);
        if (carry_into_pack(Ind, &potion) < 0 &&
            drop_object_near(&potion, -1, &p->wpos, p->py, p->px) <= 0)
            server_log("The potion %s filled found no room where the bottle was.\n", p->name);
    } else if (carry_into_pack(Ind, &potion) >= 0) {
        bottle = first_empty_bottle(p);   // carrying may have sorted the pack
        if (bottle >= 0)
            use_up_item(Ind, bottle, false);
    } else if (drop_object_near(&potion, -1, &p->wpos, p->py, p->px) > 0) {
        use_up_item(Ind, bottle, false);
    } else {
        msg_print(Ind, "There is no room for the potion.");
        return;
    }
    // The branch without room has already returned, so there the fountain keeps its draught and
    // the player his turn.
    use_draught(&p->wpos, cave, y, x, sp);
    if (p->afk)
        toggle_afk(Ind, "");
    spend_action(p);
}


/* Scrolls */

namespace {

// Whether summoning may bring monsters to the reader's place.
bool summoning_allowed(const player_type *p)
{
    // Administrators skip every test below, including the one for the surface setting.
    if (p->admin_wiz || p->admin_dm)
        return true;
    if (p->wpos.wz == 0 && !cfg.surface_summoning)
        return false;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return false;
    // Where wz is 0 the reader must stand at rows 1 to 64 and columns 1 to 196. This also keeps
    // the position inside the grid read that follows.
    if (p->wpos.wz == 0 && (p->py < 1 || p->py > 64 || p->px < 1 || p->px > 196))
        return false;
    int feat = cave[p->py][p->px].feature;
    // Standing on a staircase prevents the summoning; the scroll is used up all the same but stays
    // unnoticed.
    return feat != FEAT_UP_STAIR && feat != FEAT_DOWN_STAIR;
}

// Makes one to three attempts and gives true when at least one brought something, so a crowded
// spot may use up the scroll without teaching it.
bool summon_at_reader(player_type *p, int kind)
{
    bool any = false;
    int count = 1 + rand_int(3);
    for (int i = 0; i < count; i++)
        any |= summon_monster_kind(&p->wpos, p->py, p->px, worldpos_depth(&p->wpos), 0, kind, 1, 0);
    return any;
}

void acquirement(int Ind, player_type *p, int count, bool star)
{
    // The generation level is a global that object creation reads. It is set to the reader's depth
    // for this call and put back afterwards, or later objects elsewhere would be made for the
    // wrong depth.
    int16_t saved = object_generation_level;
    object_generation_level = (int16_t)worldpos_depth(&p->wpos);
    server_log(star ? "%s: *ACQ_SCROLL*: by player %s\n" : "%s: ACQ_SCROLL: by player %s\n",
               log_timestamp(), p->name);
    place_random_objects(&p->wpos, p->py, p->px, count, true, p->wpos.wz != 0, !p->total_winner);
    object_generation_level = saved;
    (void)Ind;
}

// Goes by the last digit alone. The lottery passes 1 to 7, so the exceptions at 11 to 13 do not
// arise.
const char *ordinal_suffix(int place)
{
    switch (place % 10) {
    case 1: return "st";
    case 2: return "nd";
    case 3: return "rd";
    default: return "th";
    }
}

} // namespace

// The largest lottery prize paid, whatever the draws give.
constexpr int64_t LOTTERY_PRIZE_CAP = 999999999;

namespace {

// Draws the number of wins, turns it into a place and a prize, and drops the prize as gold beside
// the reader. Three tickets in four are blanks. An unknown kind counts as cost 0 and so wins
// nothing to drop.
void lottery(int Ind, player_type *p, const object_type *o)
{
    const object_kind_type *k = kind_of(o);
    int64_t cost = k ? std::max<int64_t>(0, k->cost) : 0;
    // A ticket bought cheaper also pays less: cost 100 with a discount of 20 starts from 80.
    int64_t prize = cost - cost * o->discount / 100;
    int wins = 0;
    // Each further win needs another one-in-four draw, up to seven. The first pays the starting
    // prize and each later one multiplies it by five: from 80, three wins pay 80 * 25 = 2000.
    while (wins < 7 && rand_int(4) == 0) {
        wins++;
        if (wins > 1)
            prize *= 5;
    }
    if (!wins) {
        msg_print(Ind, "\xffWYou draw a blank :-P");
        server_log("Lottery results: %s drew a blank.\n", p->name);
        return;
    }
    prize = std::min(prize, LOTTERY_PRIZE_CAP);
    // Seven wins are the first prize and one win the seventh.
    int place = 8 - wins;
    const char *suffix = ordinal_suffix(place);
    server_log("Lottery results: %s won the %d%s prize of %lld Au.\n", p->name, place, suffix,
               (long long)prize);
    // The great announcement and its aftermath are kept for the top three places, and for a winner
    // whose gold is below a third of the prize.
    if (place <= 3 && (int64_t)p->au < prize / 3) {
        msg_broadcast_format(Ind, "\xff" "B%s seems to hit the big time!", p->name);
        set_confused(Ind, p->confused + 10 + rand_int(10));
        set_image(Ind, p->image + 10 + rand_int(10));
        msg_print_formatted(Ind, "\xffoYou won the %d%s prize!", place, suffix);
    } else {
        msg_print_formatted(Ind, "\xff" "BYou won the %d%s prize.", place, suffix);
    }
    // The pile limit grows with the win, to hold down the number of piles: cost 100 and seven wins
    // give 200 * 2187 = 437400. The prize of 1562500 then falls as three full piles and a last one
    // of 250300.
    int64_t pile_max = 2 * cost;
    for (int i = 0; i < wins; i++)
        pile_max = std::min(pile_max * 3, LOTTERY_PRIZE_CAP);
    pile_max = std::max<int64_t>(pile_max, 1);
    // Each pile holds at least one coin, so the loop ends; it also ends at
    // the first pile the floor will not take.
    while (prize > 0) {
        // Both values are at most 999999999 here, so the amount fits the 32 bits of the cast.
        int32_t amount = (int32_t)std::min(prize, pile_max);
        int k_idx = gold_kind_for_amount(amount);
        if (!k_idx) {
            server_log("Lottery: no gold kind for a pile of %d; %s's prize stays unpaid.\n",
                       amount, p->name);
            break;
        }
        object_type gold;
        prepare_object(&gold, k_idx);
        gold.pval = amount;
        if (drop_object_near(&gold, -1, &p->wpos, p->py, p->px) == 0) {
            server_log("Lottery: no room for the gold of %s; %lld Au stay unpaid.\n", p->name,
                       (long long)prize);
            break;
        }
        prize -= amount;
    }
    p->redraw |= PR_GOLD;
    p->window |= PW_PLAYER;
}

// Strips the pack of its magic. Artifacts, keys, flasks and food are passed over. Only positive
// bonuses go; penalties stay as they are, so a bad item does not improve.
void de_enchant_pack(player_type *p)
{
    for (int i = 0; i <= INVEN_PACK; i++) {
        object_type *o = &p->inventory[i];
        if (!o->k_idx || o->name1 || o->tval == TV_KEY || o->tval == TV_FLASK || o->tval == TV_FOOD)
            continue;
        o->name2 = o->name2b = 0;
        if (o->timeout)
            o->timeout = (o->tval == TV_RING && o->sval == SV_RING_POLYMORPH) ? 1 : 0;
        // For a ring of mimicry pval is the stored form, so the form is lost here as well.
        if (o->pval > 0)
            o->pval = 0;
        if (o->to_h > 0)
            o->to_h = 0;
        if (o->to_d > 0)
            o->to_d = 0;
        if (o->to_a > 0)
            o->to_a = 0;
        // Cleared whatever its sign, unlike the bonuses above.
        if (o->bpval)
            o->bpval = 0;
    }
}

// Half of the readings first try to tell where a named dungeon lies. Finding one does not end the
// effect: the map step follows either way, and the result speaks for that step.
bool dungeon_lore(int Ind, player_type *p)
{
    if (percent(50) && d_info) {
        int named[64];
        int count = 0;
        // Starts at 1 and stops below 64, so at most 63 numbers go into the array of 64.
        for (int i = 1; i < 64 && i < max_d_idx; i++)
            if (d_info[i].name)
                named[count++] = i;
        if (count) {
            int kind = named[rand_int(count)];
            const char *name = d_name + d_info[kind].name;
            // Drawing this one name ends the reading without a word, and without the map step.
            if (!std::strcmp(name, "The Shores of Valinor"))
                return false;
            bool told = false;
            // The flag in both loop conditions stops the search at the first sector whose tower or
            // dungeon is of the drawn kind, so one scroll names one place.
            for (int y = 0; y < MAX_WILD_Y && !told; y++)
                for (int x = 0; x < MAX_WILD_X && !told; x++) {
                    const wild_sector_type *w = &wild_grid[y][x];
                    if ((w->tower && w->tower->kind == kind) ||
                        (w->dungeon && w->dungeon->kind == kind)) {
                        msg_print_formatted(Ind, "\xffsThe scroll carries an inscription: %s at %d , %d",
                                            name, x, y);
                        told = true;
                    }
                }
        }
    }
    if (p->wpos.wz) {
        msg_print(Ind, "You have a strange feeling of loss.");
        return false;
    }
    if (reveal_world_map(Ind, p->wpos.wy, p->wpos.wx, 0, 3)) {
        msg_print(Ind, "You seem to get a feel for the place.");
        return true;
    }
    return false;
}

// Brings the race that the scroll's inscription names. No race, a number outside the table or a
// unique gives false before any message. The result is that of the placement, so a conjuring that
// finds no room is announced but not noticed.
bool conjuration(int Ind, player_type *p, const object_type *o)
{
    int r_idx = inscribed_monster_race(Ind, o);
    if (!r_idx || !r_info || !r_head || (uint32_t)r_idx >= r_head->max_records ||
        (r_info[r_idx].flags1 & RF1_UNIQUE))
        return false;
    char name[160];
    describe_race(Ind, name, r_idx, 136);
    msg_print_formatted(Ind, "\xffoYou conjure %s!", name);
    msg_print_formatted_near(Ind, "\xffo%s conjures %s", p->name, name);
    return place_monsters_near(&p->wpos, p->py, p->px, r_idx, 100, 1);
}

// Puts the monsters of the reader's level to sleep by writing their sleep counter, without a
// saving roll. Uniques and races that cannot sleep are left out. The caller does not count it as
// noticed.
void mass_sleep(int Ind, player_type *p)
{
    msg_print(Ind, "A veil of sleep falls down over the wide surroundings..");
    for (int i = 1; i < m_max && i < MAX_M_IDX; i++) {
        monster_type *m = &monster_list[i];
        if (!m->r_idx || !(m->wpos == p->wpos))
            continue;
        const monster_race_type *r = monster_race_of(m);
        if (!r || (r->flags1 & RF1_UNIQUE) || (r->flags3 & RF3_NO_SLEEP))
            continue;
        m->sleep = 1000;
    }
}

// Looks for the mark anywhere in the note, not just at its start. An object without a note, or
// whose note has no text, gives false.
bool has_inscription(const object_type *o, const char *mark)
{
    const char *text = o->note ? interned_string(o->note) : nullptr;
    return text && std::strstr(text, mark);
}

// The effect of one scroll. ident tells whether it was noticed, keep_slot
// whether an emptied slot must wait for the item prompt's answer, used_up
// whether the scroll goes.
struct scroll_outcome {
    bool ident = false;
    bool keep_slot = false;
    bool used_up = true;
};

// True when a blessing began.
bool bless(int Ind, player_type *p, int dice, const char *hit_from, int power, int base, int span)
{
    // A reader harmed by goodness or life takes dice d3 damage in place of the blessing, and false
    // keeps the scroll unnoticed.
    if (p->sensible_good || p->sensible_life) {
        take_hit(Ind, damroll(dice, 3), hit_from, 0);
        return false;
    }
    // Blessings do not stack: while one has power, a new scroll changes neither its strength nor
    // its length.
    if (p->blessed_power)
        return false;
    p->blessed_power = (int16_t)power;
    return set_blessed(Ind, base + rand_int(span)) != 0;
}

// Applies one scroll and says how the command should go on: whether it was noticed, whether the
// emptied slot must stay, and whether the scroll is used up. It gets the real object, not the
// copy, because recall, lottery, house building and others read its inscription or price.
scroll_outcome read_scroll_effect(int Ind, player_type *p, object_type *o)
{
    scroll_outcome out;
    bool &ident = out.ident;
    auto n = [&ident](int changed) { ident |= changed != 0; };
    // A two-step scroll keeps its emptied slot once the prompt went out.
    auto two_step = [&out](bool asked) {
        // These scrolls name themselves in a message, so they count as recognised even when no
        // prompt could be opened.
        out.ident = true;
        out.keep_slot = asked;
    };
    switch (o->sval) {
    case 0:
        n(unlite_area(Ind, 10, 3));
        if (!p->resist_dark)
            n(set_blind(Ind, p->blind + 4 + rand_int(5)));
        break;
    case 1:
        msg_print(Ind, "There is a high pitched humming noise.");
        aggravate_monsters(Ind, 1);
        ident = true;
        break;
    case 2: n(curse_worn_armour(Ind)); break;
    case 3: n(curse_wielded_weapon(Ind)); break;
    case 4: case 5:
        // A place where summoning is barred still uses up the scroll, but teaches nothing.
        if (summoning_allowed(p))
            n(summon_at_reader(p, o->sval == 4 ? 0 : 17));
        break;
    case 7: n(trap_creation(Ind, 5, 1)); break;
    case SV_SCROLL_SHORT_HOP: teleport_player(Ind, 10); ident = true; break;
    case 9: teleport_player(Ind, 100); ident = true; break;
    case 10: teleport_player_level(Ind); ident = true; break;
    // The recall takes 15 to 34 turns. The scroll is passed along as well, together with whatever
    // is inscribed on it.
    case 11: set_recall(Ind, 15 + rand_int(20), o); ident = true; break;
    case 12:
        msg_print(Ind, "This is an identify scroll.");
        two_step(ident_spell(Ind));
        break;
    case 13:
        msg_print(Ind, "This is an *identify* scroll.");
        two_step(identify_fully(Ind));
        break;
    case 14:
        if (remove_curse(Ind)) {
            msg_print(Ind, "\xffGYou feel as if someone is watching over you.");
            ident = true;
        }
        break;
    case 15: remove_all_curse(Ind); ident = true; break;
    case 16:
        msg_print(Ind, "This is a scroll of enchant armour.");
        two_step(enchant_spell(Ind, 0, 0, 1, 0));
        break;
    case 17:
        msg_print(Ind, "This is a scroll of enchant weapon to-hit.");
        two_step(enchant_spell(Ind, 1, 0, 0, 0));
        break;
    case 18:
        msg_print(Ind, "This is a scroll of enchant weapon to-dam.");
        two_step(enchant_spell(Ind, 0, 1, 0, 0));
        break;
    case 20:
        msg_print(Ind, "This is a scroll of *enchant armour*.");
        // Passes 4 to 6 for the armour, where the plain scroll passes 1.
        two_step(enchant_spell(Ind, 0, 0, 4 + rand_int(3), 0));
        break;
    case 21: {
        msg_print(Ind, "This is a scroll of *enchant weapon*.");
        // To-hit and to-damage are drawn apart, 2 or 3 each, so one scroll may pass different
        // numbers for them.
        int h = 2 + rand_int(2), d = 2 + rand_int(2);
        two_step(enchant_spell(Ind, h, d, 0, 0));
        break;
    }
    case 22:
        msg_print(Ind, "This is a scroll of recharging.");
        two_step(recharge(Ind, 60));
        break;
    case 24:
        n(lite_area(Ind, damroll(2, 8), 2));
        // The area is lit first. A vampire without light resistance then takes 10d3, and is
        // blinded too unless he resists that.
        if (p->prace == RACE_VAMPIRE && !p->resist_lite) {
            take_hit(Ind, damroll(10, 3), "a scroll of light", 0);
            if (!p->resist_blind)
                set_blind(Ind, p->blind + 6 + rand_int(10));
        }
        break;
    case 25: map_area(Ind); ident = true; break;
    case 26: n(detect_treasure(Ind, 18)); break;
    case 27: n(detect_object(Ind, 18)); break;
    case 28: n(detect_trap(Ind, 18)); break;
    case 29: n(detect_sdoor(Ind, 18)); break;
    case 30: n(detect_invisible(Ind)); break;
    case 32:
        if (p->prace != RACE_VAMPIRE)
            n(set_food(Ind, 14999));
        break;
    // The three blessings differ in strength and length: 8 for 7 to 18 turns, 14 for 13 to 36 and
    // 20 for 25 to 72. The first number is the count of d3 dice for a reader who is harmed by
    // them.
    case 33: ident = bless(Ind, p, 5, "a scroll of blessing", 8, 7, 12); break;
    case 34: ident = bless(Ind, p, 10, "a scroll of holy chant", 14, 13, 24); break;
    case 35: ident = bless(Ind, p, 30, "a scroll of holy prayer", 20, 25, 48); break;
    case 36:
        // The glow is a flag, not a counter; a second scroll read before it is spent does nothing
        // and stays unnoticed.
        if (!p->confusing) {
            msg_print(Ind, "Your hands begin to glow.");
            p->confusing = 1;
            ident = true;
        }
        break;
    case 37:
        // The protection otherwise lasts 1 + 3 * level plus 0 to 24 turns: 61 to 85 at level 20.
        if (p->sensible_good || p->sensible_life)
            take_hit(Ind, damroll(10, 3), "a scroll of protection from evil", 0);
        else
            n(set_protevil(Ind, 1 + 3 * p->lev + rand_int(25)));
        break;
    case 38: warding_glyph(Ind); ident = true; break;
    case 39: n(destroy_doors_touch(Ind, 1)); break;
    case 41: destroy_area(&p->wpos, p->py, p->px, 15, true, FEAT_FLOOR); ident = true; break;
    case 42:
        n(dispel_undead(Ind, 100 + 8 * p->lev));
        if (p->prace == RACE_VAMPIRE)
            take_hit(Ind, damroll(30, 3), "a scroll of dispel undead", 0);
        break;
    case 44: msg_print(Ind, "This is a genocide scroll."); genocide(Ind); ident = true; break;
    case 45: msg_print(Ind, "This is a mass genocide scroll."); mass_genocide(Ind); ident = true; break;
    case 46: acquirement(Ind, p, 1, false); ident = true; break;
    case 47: acquirement(Ind, p, 2 + rand_int(2), true); ident = true; break;
    case 48:
        // The ball goes off around the reader first; his own damage, 51 to 100, is dealt apart
        // from it and skipped by any one of the three protections. The ice scroll follows the same
        // plan with 101 to 200.
        fire_ball(Ind, GF_FIRE, 0, 100, 4, " is enveloped by fire for");
        if (!p->oppose_fire && !p->resist_fire && !p->immune_fire)
            take_hit(Ind, 51 + rand_int(50), "a Scroll of Fire", 0);
        ident = true;
        break;
    case 49:
        fire_ball(Ind, GF_ICE, 0, 200, 4, " enveloped by frost for");
        if (!p->oppose_cold && !p->resist_cold && !p->immune_cold)
            take_hit(Ind, 101 + rand_int(100), "a Scroll of Ice", 0);
        ident = true;
        break;
    case 50:
        // cast_random_element takes no text here, so the words for the attack are put into the
        // player's attacker buffer before the call.
        std::snprintf(p->attacker, sizeof p->attacker, " is enveloped by raw chaos for");
        cast_random_element(Ind, 0, 0);
        if (!p->resist_chaos)
            take_hit(Ind, 112 + rand_int(111), "a Scroll of Chaos", 0);
        ident = true;
        break;
    case SV_SCROLL_RUMOUR:
        msg_print(Ind, "You read the scroll:");
        say_random_rumour(Ind, percent(40));
        ident = true;
        break;
    case 52:
        msg_print(Ind, "This is an artifact creation scroll.");
        two_step(create_artifact(Ind));
        break;
    case SV_SCROLL_BLANK:
        msg_print(Ind, "This scroll seems to be blank.");
        ident = true;
        // A blank scroll can be read again and again; it costs the turn but not the paper.
        out.used_up = false;
        break;
    case 55:
        msg_print(Ind, "This is a golem creation scroll.");
        golem_creation(Ind, 1);
        ident = true;
        break;
    case 56:
        // Restoring the reader's own level is the fallback when no ghost next to him was revived.
        // Neither result makes the scroll known.
        if (!revive_adjacent_ghosts(Ind))
            restore_level(Ind);
        break;
    case 57:
        msg_print(Ind, "This is a house creation scroll.");
        // Marks in the scroll's inscription choose the options: @F turns the first one off and @J
        // turns the second one on.
        house_creation(Ind, !has_inscription(o, "@F"), has_inscription(o, "@J"));
        ident = true;
        break;
    case 58:
        msg_print(Ind, "This is a blood bond scroll.");
        form_blood_bond(Ind, o);
        ident = true;
        break;
    case 59: lottery(Ind, p, o); ident = true; break;
    case 60: identify_pack(Ind); break;
    case 61:
        if (p->wpos.wz) {
            stack_floor_type *f = find_stack_floor(&p->wpos);
            // The flag belongs to the dungeon floor and stays set, so a second scroll on the same
            // floor goes unnoticed, as does one read where wz is 0.
            if (f && !(f->flags & LF_NO_BREEDING)) {
                f->flags |= LF_NO_BREEDING;
                msg_print(Ind, "You feel less itchy.");
                ident = true;
            }
        }
        break;
    case 62:
        de_enchant_pack(p);
        msg_print(Ind, "You feel your backpack less worthy.");
        p->notice |= PN_COMBINE_PACK;
        // Worn items were not touched, but slots of the pack may have fed the totals, so bonuses
        // are worked out again and equal stacks may now combine.
        p->update |= PU_RECALC_BONUS;
        ident = true;
        break;
    case 63: ident = dungeon_lore(Ind, p); break;
    case 64:
        if (summoning_allowed(p))
            ident = conjuration(Ind, p, o);
        break;
    case SV_SCROLL_SLEEP_VEIL: mass_sleep(Ind, p); break;
    default:
        break;
    }
    return out;
}

} // namespace

// What hinders reading at all, blindness and confusion, is tested before the item is looked up.
// Light, inscription, class and owner follow. Only after these is the turn spent.
void cmd_read_scroll(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (p->blind) {
        msg_print(Ind, "You can't see anything.");
        return;
    }
    if (p->confused) {
        msg_print(Ind, "You are too confused!");
        return;
    }
    object_type *o = find_use_item(Ind, item);
    if (!o)
        return;
    // A ghost may read a rumour scroll without light; for others, and for a ghost's other scrolls,
    // light is needed.
    if (no_lite(Ind) &&
        !(p->ghost && o->tval == TV_SCROLL && o->sval == SV_SCROLL_RUMOUR)) {
        msg_print(Ind, "You have no light to read by.");
        return;
    }
    if (o->note && inscription_forbids_command(o->note, 'r')) {
        msg_print(Ind, "The item's inscription prevents it");
        return;
    }
    if (o->tval != TV_SCROLL && o->tval != TV_PARCHMENT) {
        msg_print(Ind, "SERVER ERROR: Tried to read non-scroll!");
        return;
    }
    if (!can_use_verbose(Ind, o))
        return;
    if (p->afk)
        toggle_afk(Ind, "");
    spend_action(p);
    invoke_hooks(HOOK_READ, "d", Ind);

    object_type before = *o;
    scroll_outcome out;
    if (before.tval == TV_PARCHMENT) {
        char name[32], path[1024];
        // A parchment opens the text file named by its sub-kind: 3 gives book-3.txt in the library
        // directory, or in the current one when that is not set. It is not used up.
        std::snprintf(name, sizeof name, "book-%d.txt", before.sval);
        std::snprintf(path, sizeof path, "%s/%s", lib_dir_text ? lib_dir_text : ".", name);
        set_info_file(Ind, path);
        out.used_up = false;
    } else {
        out = read_scroll_effect(Ind, p, o);
    }
    // Comes before the early return, so parchments and blank scrolls are marked as tried too.
    learn_item_use(Ind, &before, out.ident);
    if (!out.used_up)
        return;
    if (before.name1 > 0 && before.name1 < 255)
        release_artifact(before.name1);
    // keep_slot is passed on here: after an opened prompt, a scroll that was the last of its stack
    // leaves an empty slot behind.
    if (still_there(Ind, item, &before))
        use_up_item(Ind, item, out.keep_slot);
}


/* Food */

namespace {

// The artifact drink that is never used up.
constexpr int ARTIFACT_ALE_OF_THE_GODS = 216;

// The poisonous foods share this: damage is spared to those with sensible_life, the stat loss is
// not. It returns true in either case, so these foods are recognised at the first bite.
bool weaken(int Ind, player_type *p, int dice, int sides, int stat)
{
    if (!p->sensible_life)
        take_hit(Ind, damroll(dice, sides), "poisonous food.", 0);
    do_dec_stat(Ind, stat, STAT_LOSS_NORMAL);
    return true;
}

// The side effects of drink. Each is rolled separately, so several can strike at once. Strong
// drink leans towards its own numbers, which are not higher throughout: it stuns more often but
// paralyses less.
void hiccups(int Ind, player_type *p, bool strong)
{
    static const char letters[] = "dwsorgbuDWvyRGBU";
    // The first number applies to strong drink and the second to plain: chance(60, 30) is 60
    // percent for the one and 30 for the other.
    auto chance = [strong](int ego, int plain) { return percent(strong ? ego : plain); };
    // The index runs from 1 to 15, so the first letter of the row is left out; player and
    // onlookers get separate draws.
    msg_print_formatted(Ind, "\xff%c*HIC*", letters[1 + rand_int(15)]);
    msg_print_formatted_near(Ind, "\xff%c%s hiccups!", letters[1 + rand_int(15)], p->name);
    if (chance(60, 30))
        set_confused(Ind, p->confused + 21 + rand_int(20));
    if (chance(50, 20))
        set_stun(Ind, p->stun + 11 + rand_int(10));
    if (chance(50, 10)) {
        set_image(Ind, p->image + 11 + rand_int(10));
        take_sanity_hit(Ind, 1, "ale");
    }
    if (chance(10, 20))
        set_paralyzed(Ind, p->paralyzed + 11 + rand_int(10));
    if (chance(50, 10))
        set_hero(Ind, 11 + rand_int(10));
    if (chance(20, 5))
        set_shero(Ind, 6 + rand_int(10));
    if (chance(5, 10))
        set_afraid(Ind, p->afraid + 16 + rand_int(10));
    // Slowing and speeding exclude each other. For strong drink 5 in 100 are slowed, and 20
    // percent of the other 95, so 19 in 100, are sped up.
    if (chance(5, 10))
        set_slow(Ind, p->slow + 11 + rand_int(10));
    else if (chance(20, 5))
        set_fast(Ind, 11 + rand_int(10), 10);
    // Strong drink has a chance of 0 and so does not blind.
    if (chance(0, 3))
        set_blind(Ind, p->blind + 11 + rand_int(10));
    int v = rand_int(100), u = rand_int(100);
    int full = (u < (strong ? 40 : 60)) ? 1 : 0;
    if (v < full * p->food / 15000) {
        msg_print(Ind, "You become nauseous and vomit!");
        msg_print_formatted_near(Ind, "%s vomits!", p->name);
        set_food(Ind, p->food / 2);
        set_poisoned(Ind, 0);
        set_paralyzed(Ind, p->paralyzed + 4);
    }
    static const struct { int stat, ego, plain; } losses[] = {
        {A_DEX, 2, 3}, {A_WIS, 2, 3}, {A_CON, 0, 1}, {A_CHR, 3, 5}, {A_INT, 2, 3},
    };
    // Each stat has its own roll and can drop by one point for a time. Strength is not in the
    // table, and constitution has a chance of 0 for strong drink.
    for (const auto &l : losses)
        if (chance(l.ego, l.plain))
            dec_stat(Ind, l.stat, 1, STAT_LOSS_TEMPORARY);
}

void drink(int Ind, player_type *p, const object_type *o)
{
    if (p->sensible_life) {
        msg_print(Ind, "That tastes fair but has no effect.");
        return;
    }
    if (o->name1 == ARTIFACT_ALE_OF_THE_GODS) {
        msg_print(Ind, "\xffgYou drank the liquior of the gods");
        msg_print_formatted_near(Ind, "\xffgYou look enviously as %s took a sip of The Ale", p->name);
        // Of ten rolls, three give heroism, three speed, three berserk strength and one confusion,
        // which resistance turns into nothing.
        int roll = randint(10);
        if (roll <= 3)
            set_hero(Ind, 21 + rand_int(10));
        else if (roll <= 6)
            set_fast(Ind, 21 + rand_int(10), 10);
        else if (roll <= 9)
            set_shero(Ind, 21 + rand_int(10));
        else if (!p->resist_conf)
            set_confused(Ind, 1 + rand_int(10));
        // Written straight to the field, so the display flag has to be set by hand. cmd_eat adds
        // the item's own nourishment on top.
        p->food = 10000;
        p->redraw |= PR_HUNGER;
        return;
    }
    // An ego name is what makes a drink strong: it then brings hiccups half the time, against one
    // time in five.
    bool strong = o->name2 != 0;
    if (percent(strong ? 50 : 20))
        hiccups(Ind, p, strong);
    else
        msg_print(Ind, "That tastes good.");
}

// Works on the copy made by cmd_eat, so it cannot change the stack. The result follows the same
// rule as for potions: resisted food stays unknown.
bool food_effect(int Ind, player_type *p, const object_type *o)
{
    bool ident = false;
    auto n = [&ident](int changed) { ident |= changed != 0; };
    switch (o->sval) {
    case 0:
        if (!p->resist_pois && !p->oppose_pois)
            n(set_poisoned(Ind, p->poisoned + 10 + rand_int(10)));
        break;
    case 1:
        if (!p->resist_blind)
            n(set_blind(Ind, p->blind + 200 + rand_int(200)));
        break;
    case 2:
        if (!p->resist_fear) {
            // Fear is tried first; when it brings no change, the food causes hallucination for 20
            // more turns.
            if (set_afraid(Ind, p->afraid + 10 + rand_int(10)))
                ident = true;
            else
                n(set_image(Ind, p->image + 20));
        }
        break;
    case 3:
        if (!p->resist_conf)
            n(set_confused(Ind, p->confused + 10 + rand_int(10)));
        break;
    case 4:
        if (!p->resist_chaos) {
            take_sanity_hit(Ind, 2, "drugs");
            n(set_image(Ind, p->image + 250 + rand_int(250)));
        }
        break;
    case 5:
        if (!p->free_act)
            n(set_paralyzed(Ind, p->paralyzed + 10 + rand_int(10)));
        break;
    case 6: ident = weaken(Ind, p, 6, 6, A_STR); break;
    case 7: ident = weaken(Ind, p, 6, 6, A_CON); break;
    case 8: ident = weaken(Ind, p, 8, 8, A_INT); break;
    case 9: ident = weaken(Ind, p, 8, 8, A_WIS); break;
    case 10: ident = weaken(Ind, p, 10, 10, A_CON); break;
    case 11: ident = weaken(Ind, p, 10, 10, A_STR); break;
    case 12: n(set_poisoned(Ind, 0)); break;
    case 13: n(set_blind(Ind, 0)); break;
    case 14:
        n(set_afraid(Ind, 0));
        n(set_image(Ind, p->image / 2));
        break;
    case 15: n(set_confused(Ind, 0)); break;
    case 16:
        n(set_blind(Ind, 0));
        n(set_confused(Ind, 0));
        n(set_cut(Ind, p->cut / 2 - 50));
        n(hp_player(Ind, damroll(5, 8)));
        break;
    case 17: n(do_res_stat(Ind, A_STR)); break;
    case 18: n(do_res_stat(Ind, A_CON)); break;
    case 19:
        for (int s = A_STR; s <= A_CHR; s++)
            n(do_res_stat(Ind, s));
        n(restore_level(Ind));
        break;
    case 32: case 33: case 36:
        // Two of the three stay silent for eaters with sensible_life, the third speaks to
        // everybody; each is recognised either way.
        if (o->sval == 36 || !p->sensible_life)
            msg_print(Ind, "That tastes good.");
        ident = true;
        break;
    case 35:   // the ration
        // One ration in ten tastes awful. That gives a point of experience but does not count as
        // noticed.
        if (percent(10)) {
            msg_print(Ind, "Yuk, that food tasted awful.");
            award_experience(Ind, 1);
        } else {
            if (!p->sensible_life)
                msg_print(Ind, "That tastes good.");
            ident = true;
        }
        break;
    case 37:
        if (p->sensible_life) {
            msg_print(Ind, "Doesn't taste very special.");
        } else {
            msg_print(Ind, "That tastes very good.");
            set_poisoned(Ind, 0);
            set_image(Ind, 0);
            hp_player(Ind, damroll(5, 8));
            // Sets the stomach directly to 14999. The item's nourishment still comes on top in
            // cmd_eat.
            set_food(Ind, 14999);
            ident = true;
        }
        break;
    case SV_FOOD_DARK_ALE: case SV_FOOD_OTHER_DRINK:
        drink(Ind, p, o);
        ident = true;
        break;
    case 40:   // athelas
        msg_print(Ind, "A fresh, clean essence rises, driving away wounds and poison.");
        set_poisoned(Ind, 0);
        set_stun(Ind, 0);
        set_cut(Ind, 0);
        cure_black_breath(Ind, p);
        // Cures come first and are given to everyone; the 250 damage then strikes those with
        // sensible_life.
        if (p->sensible_life)
            take_hit(Ind, 250, "a sprig of athelas", 0);
        ident = true;
        break;
    case 42:   // fortune cookie
        if (!p->sensible_life)
            msg_print(Ind, "That tastes good.");
        // The cookie is eaten in any case, but its message needs sight and light.
        if (p->blind || no_lite(Ind)) {
            msg_print(Ind, "You feel some paper in it - what a pity you cannot see!");
        } else {
            msg_print(Ind, "There is message in the cookie. It says:");
            say_random_rumour(Ind, false);
        }
        ident = true;
        break;
    case 50: n(dispel_timed_effects(Ind)); break;
    default:
        break;
    }
    return ident;
}

// Eating what is not food. Driders gain from two sub-kinds, 3 with two long boosts and 6 with one
// short boost; the two boosts are drawn separately and may be the same. For others it does
// nothing, and cmd_eat uses it up regardless.
bool edible_effect(int Ind, player_type *p, const object_type *o)
{
    if (p->prace == RACE_DRIDER) {
        if (o->sval == 3) {
            msg_print(Ind, "Grrrrmmmmmmfffffff ...");
            random_boost_effect(Ind, 25);
            random_boost_effect(Ind, 25);
            return true;
        }
        if (o->sval == 6) {
            msg_print(Ind, "Grrrmfff ...");
            random_boost_effect(Ind, 10);
            return true;
        }
        return false;
    }
    // The body's race is looked up only when the number lies inside the loaded table; otherwise
    // form stays null and the eater is treated as having no dragon's taste.
    const monster_race_type *form =
        (p->body_monster > 0 && r_info && r_head && (uint32_t)p->body_monster < r_head->max_records)
            ? &r_info[p->body_monster]
            : nullptr;
    if (form && (form->d_char == 'd' || form->d_char == 'D'))
        msg_print(Ind, "That tastes weird..");
    else
        msg_print(Ind, "Yikes, you cannot eat this, you vomit!");
    return false;
}

} // namespace

// Serves food and edible junk, and drinks sent on by cmd_quaff. The effect function gets the copy,
// and nourishment is added after it.
void cmd_eat(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    object_type *o = find_use_item(Ind, item);
    if (!p || !o)
        return;
    if (o->note && inscription_forbids_command(o->note, 'E')) {
        msg_print(Ind, "The item's inscription prevents it");
        return;
    }
    if (!can_use_verbose(Ind, o))
        return;
    if (o->tval != TV_FOOD && o->tval != TV_JUNK) {
        msg_print(Ind, "SERVER ERROR: Tried to eat non-food!");
        return;
    }
    bool drink_kind = o->tval == TV_FOOD &&
                      (o->sval == SV_FOOD_DARK_ALE || o->sval == SV_FOOD_OTHER_DRINK);
    // An ent in his own body may drink but not eat. In another form, where body_monster is above
    // 0, the rule does not apply.
    if (p->prace == RACE_ENT && p->body_monster <= 0 && !drink_kind) {
        msg_print(Ind, "You cannot eat food.");
        return;
    }
    spend_action(p);

    object_type before = *o;
    bool ident = before.tval == TV_FOOD ? food_effect(Ind, p, &before)
                                        : edible_effect(Ind, p, &before);
    learn_item_use(Ind, &before, ident);
    if (!p->sensible_life)
        set_food(Ind, (int)std::clamp<int64_t>((int64_t)p->food + before.pval, 0, 32767));
    // The artifact drink stops here, after its effect, learning and nourishment, so it stays in
    // the pack.
    if (before.tval == TV_FOOD && before.name1 == ARTIFACT_ALE_OF_THE_GODS)
        return;
    if (still_there(Ind, item, &before))
        use_up_item(Ind, item, false);
}


/* The devices: staffs, wands and rods */

namespace {

// The share that the device skill adds to damage, healing and durations, or takes off recharge
// times. Passing through one function keeps the devices on the same scale.
int scaled(const player_type *p, int n)
{
    return player_skill_scaled(p, SKILL_DEVICE, n);
}

// A device skill of 80 gives 80 / 8 + 13 = 23, and no skill at all still gives 13.
int detect_radius(const player_type *p)
{
    return p->skill_dev / 8 + 13;
}

// The flags are worked out for the whole object, so those from an ego or artifact count as well as
// the kind's; only the fourth word is looked at.
bool has_flag4(const object_type *o, uint32_t flag)
{
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    return (f4 & flag) != 0;
}

// The device skill a player brings to this item: an easy-to-use item doubles it.
static int item_device_skill(int Ind, const object_type *o)
{
    // Confusion has already halved the value here: 41 becomes 20 and an easy item brings it to 40.
    int skill = device_skill(Ind);
    return has_flag4(o, TR4_EASY_USE) ? skill * 2 : skill;
}

// Capped at 50, so no kind takes more than 50 off the chance of success. An unknown kind counts as
// level 0.
int kind_level(const object_type *o)
{
    const object_kind_type *k = kind_of(o);
    return std::min(k ? (int)k->level : 0, 50);
}

// The checks a device makes on its item after the anti-magic refusals:
// the item, its inscription letter, the kind, the owner and a floor stack.
// Null when refused (the player told).
object_type *device_item(int Ind, int item, char letter, uint8_t tval, const char *guard,
                         const char *floor_stack)
{
    object_type *o = find_use_item(Ind, item);
    if (!o)
        return nullptr;
    if (o->note && inscription_forbids_command(o->note, letter)) {
        msg_print(Ind, "The item's inscription prevents it");
        return nullptr;
    }
    // The class is checked because the item number comes from the player and may name any object
    // he carries.
    if (o->tval != tval) {
        msg_print(Ind, guard);
        return nullptr;
    }
    if (!can_use_verbose(Ind, o))
        return nullptr;
    // A device used from the floor must be single: the stack would have to be split, and
    // split_used_device works on inventory slots alone.
    if (item < 0 && o->number > 1) {
        msg_print(Ind, floor_stack);
        return nullptr;
    }
    return o;
}

// Splits the one used off a pack stack: a copy of one keeps the used state
// (pval), the stack gets rest_pval back and the copy goes into the pack, or
// onto the player's grid when the pack has no room. When neither takes it
// the stack stays whole and keeps the used state. Gives the pack slot of the
// used one, -1 when it went to the floor.
int split_used_device(int Ind, int item, int32_t rest_pval, const char *told)
{
    player_type *p = player_at_index(Ind);
    object_type *o = &p->inventory[item];
    // A single device needs no splitting; it keeps the state its user has just given it.
    if (o->number <= 1)
        return item;
    object_type copy = *o;
    copy.number = 1;
    // Kept for the way back, when no place is found for the copy. Example for a stack of three
    // with 5 charges after one use: the caller has lowered pval to 4 and passes 5 as rest_pval, so
    // the copy leaves with 4 and the two others return to 5.
    int32_t used = o->pval;
    o->number--;
    o->pval = rest_pval;
    // The copy's weight is taken off before it is carried as an item of its own, and put back when
    // the split is undone.
    p->total_weight -= copy.weight;
    int slot = carry_into_pack(Ind, &copy);
    // The floor is tried only when the pack refuses. If both fail, count, charges and weight are
    // restored together, so the stack is as it was when this function began.
    if (slot < 0 && drop_object_near(&copy, -1, &p->wpos, p->py, p->px) <= 0) {
        o->number++;
        o->pval = used;
        p->total_weight += copy.weight;
        server_log("%s: no room for a device split off its stack; the stack stays whole.\n",
                   p->name);
        return item;
    }
    msg_print(Ind, told);
    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
    return slot;
}

// Blindness, poison, confusion, stun and cuts cured, a full stomach eased;
// true when anything changed.
bool cure_body(int Ind, player_type *p)
{
    bool changed = false;
    // Every cure is called, whatever the ones before it reported; |= collects the results without
    // skipping any.
    changed |= set_blind(Ind, 0) != 0;
    changed |= set_poisoned(Ind, 0) != 0;
    changed |= set_confused(Ind, 0) != 0;
    changed |= set_stun(Ind, 0) != 0;
    changed |= set_cut(Ind, 0) != 0;
    if (p->food > 14999)
        changed |= set_food(Ind, 14999) != 0;
    return changed;
}

// The light that hurts a light-sensitive user: damage dice of 3 sides.
void light_hurts(int Ind, player_type *p, int dice, const char *from, bool blind_unless_resisted)
{
    // Damage is dealt without a test, so the caller decides who is hurt. Blindness comes on top
    // only if neither light nor blindness is resisted.
    take_hit(Ind, damroll(dice, 3), from, 0);
    if (blind_unless_resisted && !p->resist_lite && !p->resist_blind)
        set_blind(Ind, p->blind + 6 + rand_int(10));
}

// The format gets a single argument, the player's name, so each text passed here must hold exactly
// one %s.
void onlookers(int Ind, const player_type *p, const char *fmt)
{
    msg_print_formatted_near(Ind, fmt, p->name);
}

// How a staff or rod went. The two stops differ: cancelled still lets the user learn the item but
// spends no charge, while nothing makes the rod command leave before learning.
struct device_outcome {
    bool ident = false;
    bool cancelled = false;   // the charge or recharge is not spent
    bool nothing = false;     // a sub-kind without effect: nothing else changes
    int recharge = 0;         // a rod's recharge time
};

// Applies one staff. The turn and the skill roll are already behind it. As with potions, n gathers
// the setters' results, and effects with a plain message or sure outcome set ident outright.
device_outcome staff_effect(int Ind, player_type *p, int sval)
{
    device_outcome out;
    bool &ident = out.ident;
    auto n = [&ident](int changed) { ident |= changed != 0; };
    int rad = detect_radius(p);
    switch (sval) {
    case 0:
        n(unlite_area(Ind, 10, 3));
        if (!p->resist_blind)
            n(set_blind(Ind, std::max(0, p->blind + 4 + rand_int(5) - scaled(p, 3))));
        break;
    // Device skill shortens the slowness and may cancel it: a draw of 16 less a scaled 15 leaves 1
    // turn. The lower bound stops the time from turning negative.
    case 1: n(set_slow(Ind, std::max(0, p->slow + 16 + rand_int(30) - scaled(p, 15)))); break;
    case 2: n(speed_monsters(Ind)); break;
    case 3:
        if (summoning_allowed(p))
            for (int k = 0; k < 1 + rand_int(4); k++)
                n(summon_monster_kind(&p->wpos, p->py, p->px, worldpos_depth(&p->wpos), 0, 0, 1, 0));
        break;
    case 4:
        onlookers(Ind, p, "%s teleports away!");
        teleport_player(Ind, 100 + scaled(p, 100));
        ident = true;
        break;
    case SV_STAFF_NAMING:
        // No prompt means no charge: the turn is lost and the staff becomes known, but its charges
        // stay.
        out.cancelled = !ident_spell(Ind);
        ident = true;
        break;
    case 6:
        if (remove_curse(Ind)) {
            if (!p->blind)
                msg_print(Ind, "The staff glows blue for a moment...");
            ident = true;
        }
        break;
    case 7: {
        if (!p->blind)
            msg_print(Ind, "The end of the staff glows brightly...");
        // The eight keypad directions, without 5.
        static const int dirs[8] = {2, 8, 6, 4, 3, 1, 9, 7};
        for (int d : dirs)
            lite_line(Ind, d);
        if (p->sensible_lite) {
            // A light-sensitive user is hurt even with resistance, by 10d3 against 30d3 without
            // it, and only the unresisting one can be blinded.
            take_hit(Ind, damroll(p->resist_lite ? 10 : 30, 3), "a staff of starlight", 0);
            if (!p->resist_lite && !p->resist_blind)
                set_blind(Ind, p->blind + 6 + rand_int(10));
        }
        ident = true;
        break;
    }
    case 8:
        onlookers(Ind, p, "%s calls light.");
        n(lite_area(Ind, damroll(2 + scaled(p, 10), 8), 2));
        // Unlike starlight, this light does nothing to a user who resists it.
        if (p->sensible_lite && !p->resist_lite)
            light_hurts(Ind, p, 20, "a staff of Light", true);
        break;
    case 9: map_area(Ind); ident = true; break;
    case 10: n(detect_treasure(Ind, rad)); break;
    case 11: n(detect_object(Ind, rad)); break;
    case 12: n(detect_trap(Ind, rad)); break;
    case 13: n(detect_sdoor(Ind, rad)); break;
    case 14: n(detect_invisible(Ind)); break;
    case 15: n(detect_evil(Ind)); break;
    case 16:
        n(set_blind(Ind, 0));
        n(set_confused(Ind, 0));
        // Half the cut goes and 50 more: 300 becomes 100, and 100 becomes 0.
        n(set_cut(Ind, std::max(0, p->cut / 2 - 50)));
        n(hp_player(Ind, damroll(5 + scaled(p, 10), 8)));
        break;
    case 17: n(cure_body(Ind, p)); break;
    case 18:
        n(hp_player(Ind, 300 + scaled(p, 100)));
        n(set_stun(Ind, 0));
        n(set_cut(Ind, 0));
        break;
    case 19:
        n(do_res_stat(Ind, A_INT));
        if (p->csp < p->msp) {
            p->csp = (int16_t)std::min<int>(p->csp + 500, p->msp);
            p->csp_frac = 0;
            msg_print(Ind, "You feel your head clearing.");
            p->redraw |= PR_MANA;
            ident = true;
        }
        break;
    case 20: n(sleep_monsters(Ind)); break;
    case 21: n(slow_monsters(Ind)); break;
    case 22:
        // Haste already running is stretched by five turns, and that is not reported as noticed. A
        // fresh haste lasts 16 to 45 turns plus the skill's share.
        if (p->fast)
            set_fast(Ind, p->fast + 5, 10);
        else
            n(set_fast(Ind, 16 + rand_int(30) + scaled(p, 10), 10));
        break;
    case 23: probing(Ind); ident = true; break;
    case 24:
        // At level 30 the damage is 160 before the skill's share. A user whom goodness harms is
        // hurt too, and so notices the staff even when no evil is near.
        n(dispel_evil(Ind, 100 + 2 * p->lev + scaled(p, 300)));
        if (p->sensible_good) {
            take_hit(Ind, damroll(30, 3), "a staff of dispel evil", 0);
            ident = true;
        }
        break;
    case 25: n(dispel_monsters(Ind, 200 + scaled(p, 300))); break;
    case 26:
        n(dispel_evil(Ind, 200 + scaled(p, 300)));
        // Users harmed by goodness or life take 50d3 and get none of the blessings in the other
        // branch. The dispelling works for both.
        if (p->sensible_good || p->sensible_life) {
            take_hit(Ind, damroll(50, 3), "a staff of holiness", 0);
        } else {
            n(set_protevil(Ind, p->protevil + 1 + rand_int(25) + scaled(p, 150)));
            n(set_poisoned(Ind, 0));
            n(set_afraid(Ind, 0));
            n(hp_player(Ind, 50));
            n(set_stun(Ind, 0));
            n(set_cut(Ind, 0));
        }
        break;
    case 27: genocide(Ind); ident = true; break;
    case 28:
        onlookers(Ind, p, "%s causes the ground to shake!");
        earthquake(&p->wpos, p->py, p->px, 10);
        ident = true;
        break;
    case 29:
        onlookers(Ind, p, "%s unleashes great power!");
        destroy_area(&p->wpos, p->py, p->px, 15, true, FEAT_FLOOR);
        ident = true;
        break;
    case 33:
        out.cancelled = !identify_fully(Ind);
        ident = true;
        break;
    default: break;   // 30 to 32 and unknown sub-kinds: a charge spent for nothing
    }
    return out;
}

// A bolt or ball of a device with its onlooker text and attacker suffix.
void device_bolt(int Ind, const player_type *p, const char *seen, int prob, int typ, int dir,
                 int dam, const char *suffix)
{
    onlookers(Ind, p, seen);
    fire_bolt_or_beam(Ind, prob, typ, dir, dam, suffix);
}

void device_ball(int Ind, const player_type *p, const char *seen, int typ, int dir, int dam,
                 int rad, const char *suffix)
{
    onlookers(Ind, p, seen);
    fire_ball(Ind, typ, dir, dam, rad, suffix);
}

// A drain that hit gives the user a share of the damage it dealt.
bool drain_heals(int Ind, player_type *p, int dir, int power, int share)
{
    // A miss heals nothing and goes unnoticed. After a hit, ret_dam holds the damage dealt: 90
    // with a share of 2 heals 45. It is cleared so that the same damage is not paid out again.
    if (!drain_life(Ind, dir, power))
        return false;
    hp_player(Ind, p->ret_dam / share);
    p->ret_dam = 0;
    return true;
}

// The bolts and balls of wands: a bolt of (dice + scaled(bonus))d(sides),
// beaming one time in five, or a ball of base + scaled(bonus) and radius rad.
struct device_missile {
    // One row serves both shapes: a ball leaves dice and sides at 0, a bolt leaves base and rad at
    // 0, and bonus is added to the damage of a ball but to the number of dice of a bolt.
    int sval;
    const char *seen, *suffix;
    int typ;
    bool ball;
    int dice, sides, base, bonus, rad;
};

// Searched by sub-kind, so the order is free; a sub-kind that is neither here nor a case in
// wand_effect does nothing.
const device_missile wand_missiles[] = {
    {14, "%s fires a stinking cloud.", " fires a stinking cloud for", GF_POIS, true, 0, 0, 12, 50, 2},
    {15, "%s fires a magic missile.", " fires a magic missile for", GF_MISSILE, false, 2, 6, 0, 10, 0},
    {16, "%s fires an acid bolt.", " fires an acid bolt for", GF_ACID, false, 7, 8, 0, 10, 0},
    {18, "%s fires a fire bolt.", " fires a fire bolt for", GF_FIRE, false, 8, 8, 0, 10, 0},
    {19, "%s fires a frost bolt.", " fires a frost bolt for", GF_COLD, false, 5, 8, 0, 10, 0},
    {20, "%s fires a ball of acid.", " fires a ball of acid for", GF_ACID, true, 0, 0, 60, 240, 2},
    {21, "%s fires a ball of electricity.", " fires a ball of electricity for", GF_ELEC, true, 0, 0, 64, 200, 2},
    {22, "%s fires a fire ball.", " fires a fire ball for", GF_FIRE, true, 0, 0, 144, 200, 2},
    {23, "%s fires a frost ball.", " fires a frost ball for", GF_COLD, true, 0, 0, 96, 200, 2},
    {26, "%s shoots dragon fire!", " shoots dragon fire for", GF_FIRE, true, 0, 0, 400, 400, 3},
    {27, "%s shoots dragon frost!", " shoots dragon frost for", GF_COLD, true, 0, 0, 320, 320, 3},
    {33, "%s fires a lightning bolt.", " fires a lightning bolt for", GF_ELEC, false, 5, 8, 0, 10, 0},
};

// The five breaths of the wand of dragon breath, drawn alike.
const device_missile wand_breaths[5] = {
    {28, "%s shoots dragon acid!", " shoots dragon acid for", GF_ACID, true, 0, 0, 400, 400, 3},
    {28, "%s shoots dragon lightning!", " shoots dragon lightning for", GF_ELEC, true, 0, 0, 320, 400, 3},
    {28, "%s shoots dragon fire!", " shoots dragon fire for", GF_FIRE, true, 0, 0, 400, 400, 3},
    {28, "%s shoots dragon frost!", " shoots dragon frost for", GF_COLD, true, 0, 0, 320, 400, 3},
    {28, "%s shoots dragon poison!", " shoots dragon poison for", GF_POIS, true, 0, 0, 240, 400, 3},
};

// With a scaled bonus of 5 the acid bolt's 7d8 becomes 12d8, and the acid ball of sub-kind 20
// rises to 65. Returns true, because the shot is seen whether it hits or not.
bool fire_missile(int Ind, const player_type *p, const device_missile &m, int dir)
{
    int bonus = scaled(p, m.bonus);
    if (m.ball)
        device_ball(Ind, p, m.seen, m.typ, dir, m.base + bonus, m.rad, m.suffix);
    else
        device_bolt(Ind, p, m.seen, 20, m.typ, dir, damroll(m.dice + bonus, m.sides), m.suffix);
    return true;
}

bool wand_effect(int Ind, player_type *p, int sval, int dir)
{
    // The wand of sub-kind 24 acts as another, drawn from 0 to 23, so it cannot draw itself. The
    // real item is untouched and learns under its own kind.
    if (sval == 24)
        sval = rand_int(24);
    auto s = [p](int n) { return scaled(p, n); };
    switch (sval) {
    case 0: return heal_monster(Ind, dir);
    case 1: return speed_monster(Ind, dir);
    case 2: return clone_monster(Ind, dir);
    case 3: return teleport_monster(Ind, dir);
    case 4: return disarm_trap(Ind, dir);
    case 5: return destroy_door(Ind, dir);
    case 6: return wall_to_mud(Ind, dir);
    case 7:
        msg_print(Ind, "A line of blue shimmering light appears.");
        lite_line(Ind, dir);
        return true;
    case 8: return sleep_monster(Ind, dir);
    case 9: return slow_monster(Ind, dir);
    case 10: return confuse_monster(Ind, dir, 10 + s(50));
    case 11: return fear_monster(Ind, dir, 10 + s(50));
    // The two draining wands differ in strength and in what comes back: half the damage here, a
    // quarter for sub-kind 25.
    case 12: return drain_heals(Ind, p, dir, 10 + s(10), 2);
    case 13: return poly_monster(Ind, dir);
    case 25: return drain_heals(Ind, p, dir, 15 + s(15), 4);
    case 28: return fire_missile(Ind, p, wand_breaths[rand_int(5)], dir);
    case 29:
        msg_print(Ind, "You launch a rocket!");
        fire_ball(Ind, GF_ROCKET, dir, 701 + rand_int(100) + s(700), 2, " launches a rocket for");
        return true;
    case 31:
        project_hook(Ind, GF_STONE_WALL, dir, 1, PROJECT_BEAM | PROJECT_GRID | PROJECT_KILL, "");
        return true;
    case 34: return project_hook(Ind, GF_TELE_TO, dir, 1, PROJECT_STOP | PROJECT_KILL, "");
    default:
        // Whatever has no case of its own is looked for in the missile table.
        for (const device_missile &m : wand_missiles)
            if (m.sval == sval)
                return fire_missile(Ind, p, m, dir);
        return false;   // 17, 30, 32 and unknown sub-kinds
    }
}

// The device roll of a staff, wand or rod; told on failure.
bool device_works(int Ind, int chance, const char *failed)
{
    if (device_roll_succeeds(chance))
        return true;
    msg_print(Ind, failed);
    return false;
}

// A staff or wand without charges; told, and the empty mark set.
bool out_of_charges(int Ind, player_type *p, object_type *o, const char *told)
{
    // Asked after the skill roll and the spent turn, so trying an empty device costs as much as
    // using it. The mark set here shows the player that it is empty.
    if (o->pval > 0)
        return false;
    msg_print(Ind, told);
    o->ident |= IDENT_EMPTY;
    p->window |= PW_INVENTORY;
    return true;
}


// Rods that need no direction: 0 to 11, 29 and 30.
bool rod_needs_direction(int sval)
{
    // Everything else counts as aimed, also numbers without an effect, such as 12; rod_effect then
    // refuses those.
    return !(sval <= 11 || sval == 29 || sval == 30);
}

// The bolts and balls of rods 20 to 27: a bolt of dice d(8 + scaled(20)) +
// 20 + scaled(bonus), beaming one time in ten, or a ball of base +
// scaled(bonus) and radius 2; recharge - scaled(recharge_scale) turns.
struct rod_missile {
    const char *seen, *suffix;
    int typ;
    bool ball;
    int dice, base, bonus, recharge, recharge_scale;
};

const rod_missile rod_missiles[8] = {
    {"%s fires an acid bolt.", " fires an acid bolt for", GF_ACID, false, 6, 0, 180, 12, 6},
    {"%s fires a lightning bolt.", " fires a lightning bolt for", GF_ELEC, false, 4, 0, 120, 11, 5},
    {"%s fires a fire bolt.", " fires a fire bolt for", GF_FIRE, false, 8, 0, 210, 15, 7},
    {"%s fires a frost bolt.", " fires a frost bolt for", GF_COLD, false, 5, 0, 180, 13, 6},
    {"%s fires an acid ball.", " fires an acid ball for", GF_ACID, true, 0, 60, 300, 27, 13},
    {"%s fires a lightning ball.", " fires a lightning ball for", GF_ELEC, true, 0, 32, 160, 23, 11},
    {"%s fires a fire ball.", " fires a fire ball for", GF_FIRE, true, 0, 72, 360, 30, 15},
    {"%s fires a frost ball.", " fires a frost ball for", GF_COLD, true, 0, 48, 240, 25, 12},
};

// The effect of a rod and the recharge time it sets. dir is 0
// in the plain half; aimed tells the two halves apart where they differ.
device_outcome rod_effect(int Ind, player_type *p, const object_type *o, int dir, bool aimed)
{
    // Serves both halves of a zap. The recharge time is only reported in the outcome; finish_zap
    // writes it to the rod once it is clear that the rod is still there and the use was not
    // cancelled.
    device_outcome out;
    bool &ident = out.ident;
    auto n = [&ident](int changed) { ident |= changed != 0; };
    auto s = [p](int v) { return scaled(p, v); };
    // Skill shortens the recharge, and the bound keeps a large share from making it negative.
    auto recharge = [&out](int turns) { out.recharge = std::max(0, turns); };
    int rad = detect_radius(p);
    int sval = o->sval;
    if (sval == 12 || sval >= 30) {
        msg_print(Ind, aimed ? "SERVER ERROR: Tried to zap non-directional rod in directional function!"
                             : "SERVER ERROR: Directional rod zapped in non-directional function!");
        out.nothing = true;
        return out;
    }
    switch (sval) {
    case 0: break;
    case 1: n(detect_sdoor(Ind, rad)); recharge(70 - s(35)); break;
    case SV_ROD_RECOGNITION:
        // A cancelled identification still sets a recharge time here, but finish_zap drops it.
        out.cancelled = !ident_spell(Ind);
        ident = true;
        recharge(10 - s(5));
        break;
    case 3: set_recall(Ind, 15 + rand_int(20), o); ident = true; recharge(60 - s(30)); break;
    case 4:
        onlookers(Ind, p, "%s calls light.");
        // Only the aimed half lets skill widen the dice, so the same rod may shine more strongly
        // when used before its kind is known.
        n(lite_area(Ind, aimed ? damroll(2, 8 + s(50)) : damroll(2, 8), 2));
        if (p->sensible_lite && !p->resist_lite)
            light_hurts(Ind, p, 10, "a rod of illumination", true);
        recharge(30 - s(15));
        break;
    case 5: map_area(Ind); ident = true; recharge(99 - s(49)); break;
    case 6: detection(Ind, rad); ident = true; recharge(99 - s(49)); break;
    case 7: probing(Ind); ident = true; recharge(50 - s(25)); break;
    case 8: n(cure_body(Ind, p)); recharge(30 - s(aimed ? 20 : 15)); break;
    case 9:
        n(hp_player(Ind, 300 + s(50)));
        n(set_stun(Ind, 0));
        n(set_cut(Ind, 0));
        recharge(10 - s(7));
        break;
    case 10:
        n(restore_level(Ind));
        for (int stat = 0; stat < 6; stat++)
            n(do_res_stat(Ind, stat));
        recharge(50 - s(aimed ? 30 : 25));
        break;
    case 11:
        if (p->fast)
            set_fast(Ind, p->fast + 5, 10);
        else
            n(set_fast(Ind, 16 + rand_int(30), 10));
        recharge(aimed ? 99 - s(49) : 99);
        break;
    case 13: n(teleport_monster(Ind, dir)); recharge(25 - s(12)); break;
    case 14: n(disarm_trap(Ind, dir)); recharge(30 - s(15)); break;
    case 15:
        msg_print(Ind, "A line of blue shimmering light appears.");
        lite_line(Ind, dir);
        ident = true;
        recharge(9 - s(4));
        break;
    case 16: n(sleep_monster(Ind, dir)); recharge(18 - s(9)); break;
    case 17: n(slow_monster(Ind, dir)); recharge(20 - s(10)); break;
    case 18: n(drain_heals(Ind, p, dir, 15 + s(15), 3)); recharge(23 - s(12)); break;
    case 19: n(poly_monster(Ind, dir)); recharge(25 - s(12)); break;
    case 20: case 21: case 22: case 23: case 24: case 25: case 26: case 27: {
        // The row is the sub-kind less 20, so 22 is the fire bolt. If the skill gives half, it
        // does 8d18 + 20 + 105 damage, and the recharge is 15 - 3 = 12.
        const rod_missile &m = rod_missiles[sval - 20];
        if (m.ball)
            device_ball(Ind, p, m.seen, m.typ, dir, m.base + s(m.bonus), 2, m.suffix);
        else
            device_bolt(Ind, p, m.seen, 10, m.typ, dir,
                        damroll(m.dice, 8 + s(20)) + 20 + s(m.bonus), m.suffix);
        ident = true;
        recharge(m.recharge - s(m.recharge_scale));
        break;
    }
    case 28:
        // The call that follows takes no text, so the words for the attack are left in the
        // player's buffer first.
        std::snprintf(p->attacker, sizeof p->attacker, " invokes havoc for");
        cast_random_element(Ind, dir, s(675));
        ident = true;
        recharge(45 - s(23));
        break;
    case 29: n(detect_trap(Ind, rad)); recharge(50 - s(25)); break;
    default: break;
    }
    return out;
}

// The energy of a zap: one action, halved by FAST_CAST.
void spend_zap(player_type *p, const object_type *o)
{
    // Halved in whole numbers for a fast-casting rod. This replaces spend_action for rods and must
    // not be used together with it.
    int cost = level_action_cost(&p->wpos);
    if (has_flag4(o, TR4_FAST_CAST))
        cost /= 2;
    p->energy = (int16_t)(p->energy - cost);
}

int rod_chance(int Ind, const player_type *p, const object_type *o, int field_times)
{
    int skill = item_device_skill(Ind, o);
    // Skill 60 with a level 20 rod and a field of 5 counted twice gives 60 - 20 - 10 = 30. Results
    // below 0 are raised to 0, which device_roll_succeeds still lets through one time in twelve.
    return std::max(0, skill - kind_level(o) - field_times * p->antimagic);
}

// The steps of a zap before its effect: the action spent, the device roll
// (the anti-magic field counted field_times), the recharge and the hook.
// False when the rod does not go off (the player told).
bool rod_ready(int Ind, player_type *p, const object_type *o, int field_times)
{
    if (p->afk)
        toggle_afk(Ind, "");
    // Paid before the roll and the charge test, so neither a fumble nor a rod still charging is
    // free.
    spend_zap(p, o);
    if (!device_works(Ind, rod_chance(Ind, p, o, field_times), "You failed to use the rod properly."))
        return false;
    // For rods pval is the remaining recharge time, not a number of charges: 0 means ready.
    if (o->pval) {
        msg_print(Ind, "The rod is still charging.");
        return false;
    }
    invoke_hooks(HOOK_ZAP, "d", Ind);
    return true;
}

// The checks both halves share. The aimed half runs them again, since the stored number may by
// then name another item.
object_type *rod_item(int Ind, int item)
{
    return device_item(Ind, item, 'z', TV_ROD, "SERVER ERROR: Tried to zap non-rod!",
                       "You must first pick up the rods.");
}

// What follows a zap's effect: the recharge time, learning, a cancelled
// use, the split of a stack.
void finish_zap(int Ind, int item, const object_type *before, const device_outcome &out)
{
    // Comes first, so that a cancelled zap teaches the kind as well.
    learn_item_use(Ind, before, out.ident);
    if (out.cancelled || !still_there(Ind, item, before))
        return;
    player_type *p = player_at_index(Ind);
    // The object is looked up again by its number after still_there has confirmed it, because the
    // effect may have changed the pack.
    object_type *o = item >= 0 ? &p->inventory[item] : &o_list[-item];
    // Written to the whole stack for a moment; the split then keeps it on the used rod and sets
    // the others to 0. Of three rods with a recharge of 25, one waits and two stay ready.
    o->pval = out.recharge;
    if (item >= 0)
        split_used_device(Ind, item, 0, "You unstack your rod.");
}

} // namespace

// Order of the steps: anti-magic, item checks, turn, skill roll, charges, effect, learning, and
// last the charge itself. The charge is spent only when the effect was not cancelled and the staff
// is still in place.
void cmd_use_staff(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p || anti_magic_refuses(Ind))
        return;
    object_type *o = device_item(Ind, item, 'u', TV_STAFF, "SERVER ERROR: Tried to use non-staff!",
                                 "You must first pick up the staffs.");
    if (!o)
        return;
    if (p->afk)
        toggle_afk(Ind, "");
    spend_action(p);
    int chance = device_skill(Ind) - kind_level(o) - 2 * p->antimagic;
    // For staffs the finished chance is multiplied, not the skill as with wands and rods: 4
    // becomes 40, which nearly always works.
    if (has_flag4(o, TR4_EASY_USE))
        chance *= 10;
    if (!device_works(Ind, chance, "You failed to use the staff properly."))
        return;
    if (out_of_charges(Ind, p, o, "The staff has no charges left."))
        return;

    object_type before = *o;
    device_outcome out = staff_effect(Ind, p, before.sval);
    learn_item_use(Ind, &before, out.ident);
    if (out.cancelled || !still_there(Ind, item, &before))
        return;
    // Taken off the whole stack first, which is why the call below hands back o->pval + 1 to the
    // staffs that were not used.
    o->pval--;
    if (item < 0)
        return;
    int slot = split_used_device(Ind, item, o->pval + 1, "You unstack your staff.");
    // A slot of -1 means the used staff lies on the floor, where there is no inventory slot to
    // report charges for.
    if (slot >= 0)
        report_charges(Ind, slot);
}

// Gets its direction with the command, so it needs no second half and no stored item number.
void cmd_aim_wand(int Ind, int item, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p || anti_magic_refuses(Ind))
        return;
    object_type *o = device_item(Ind, item, 'a', TV_WAND, "SERVER ERROR: Tried to use non-wand!",
                                 "You must first pick up the wands.");
    if (!o)
        return;
    if (p->afk)
        toggle_afk(Ind, "");
    spend_action(p);
    int skill = item_device_skill(Ind, o);
    // Skill 70 with a level 30 wand and a field of 5 gives 70 - 30 - 10 = 30, so 28 rolls of 30
    // succeed.
    int chance = skill - kind_level(o) - 2 * p->antimagic;
    if (!device_works(Ind, chance, "You failed to use the wand properly."))
        return;
    if (out_of_charges(Ind, p, o, "The wand has no charges left."))
        return;

    object_type before = *o;
    bool ident = wand_effect(Ind, p, before.sval, dir);
    learn_item_use(Ind, &before, ident);
    if (!still_there(Ind, item, &before))
        return;
    // Wands are not split: a stack has one common pval, and each use takes one from it.
    o->pval--;
    if (item >= 0)
        report_charges(Ind, item);
}

// First half of a zap. It finishes the zap for known rods that need no direction; for the rest it
// asks for one and leaves, with no turn spent and no roll made.
void cmd_zap_rod(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p || anti_magic_refuses(Ind))
        return;
    object_type *o = rod_item(Ind, item);
    if (!o)
        return;
    bool aware = o->k_idx > 0 && o->k_idx < MAX_K_IDX && p->obj_aware[o->k_idx];
    // A rod of unknown kind asks for a direction too, even if it turns out not to need one. Its
    // effect then runs in the aimed half, with dir unused.
    if (rod_needs_direction(o->sval) || !aware) {
        begin_aimed_use(Ind, &p->current_rod, item);
        return;
    }
    // The field counts twice here and once in the aimed half.
    if (!rod_ready(Ind, p, o, 2))
        return;
    object_type before = *o;
    device_outcome out = rod_effect(Ind, p, &before, 0, false);
    // Leaves before learning and recharge; the turn has already been spent.
    if (out.nothing)
        return;
    // A charging rod waits a third of the time: 60 turns become 20.
    if (has_flag4(&before, TR4_CHARGING))
        out.recharge /= 3;
    finish_zap(Ind, item, &before, out);
}

// Second half, run when the direction arrives. It does not repeat anti_magic_refuses, but the item
// checks, the turn, the roll and the charge test happen here for the first time or anew.
void cmd_zap_rod_aimed(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    int item = p->current_rod;
    object_type *o = rod_item(Ind, item);
    if (!o)
        return;
    if (!rod_ready(Ind, p, o, 1))
        return;
    object_type before = *o;
    device_outcome out = rod_effect(Ind, p, &before, dir, true);
    // Cleared once the rod has gone off. After a failed roll the number stays, so another
    // direction can try the same rod.
    p->current_rod = -1;
    if (out.nothing)
        return;
    finish_zap(Ind, item, &before, out);
}


/* Activation */

namespace {

// The draw of base + 0 .. spread - 1 turns that a recharge or an effect
// lasts; a spread of 0 gives base.
int span(int base, int spread)
{
    return base + (spread > 0 ? rand_int(spread) : 0);
}

// The five temporary resistances, each for its own base + 0 .. spread - 1.
void resist_elements(int Ind, int base, int spread)
{
    set_oppose_acid(Ind, span(base, spread));
    set_oppose_elec(Ind, span(base, spread));
    set_oppose_fire(Ind, span(base, spread));
    set_oppose_cold(Ind, span(base, spread));
    set_oppose_pois(Ind, span(base, spread));
}

// Speed: a hasted player gets five turns more, others a fresh draw.
void haste(int Ind, const player_type *p, int base, int spread, int power)
{
    // Twelve turns left become seventeen, while a player who is not hasted draws from base to base
    // + spread - 1.
    set_fast(Ind, p->fast ? p->fast + 5 : span(base, spread), power);
}

// The level an activation rolls against: the artifact's own for a fixed
// artifact, else the kind's; at most 50.
int activation_level(const object_type *o)
{
    // A random artifact has no row of its own to read and rolls against its kind's level, as does
    // a number outside the table.
    if (o->name1 && o->name1 != ART_RANDART && a_info && o->name1 < max_a_idx)
        return std::min<int>(a_info[o->name1].level, 50);
    return kind_level(o);
}

bool true_artifact(const object_type *o)
{
    return o->name1 && o->name1 != ART_RANDART;
}

// Whether the item named by the number lies in the pack or on the floor,
// where wearable kinds cannot be activated.
bool carried_not_worn(int item)
{
    // Negative floor numbers are below INVEN_WIELD as well, so this one comparison covers both
    // places.
    return item < INVEN_WIELD;
}

// The checks both halves make on the item after the anti-magic refusals:
// it is there, worn when of a wearable kind, allowed by its inscription and
// its owner. Null when refused (the player told).
object_type *activation_item(int Ind, int item, const char *inscription_told)
{
    object_type *o = find_use_item(Ind, item);
    if (!o)
        return nullptr;
    // Kinds that cannot be worn, such as bottles and golem tablets, may be used from the pack.
    if (carried_not_worn(item) && is_wearable_tval(o)) {
        msg_print(Ind, "You must be using this item to activate it.");
        return nullptr;
    }
    if (o->note && inscription_forbids_command(o->note, 'A')) {
        msg_print(Ind, inscription_told);
        return nullptr;
    }
    if (!can_use_verbose(Ind, o))
        return nullptr;
    return o;
}

// An object the player may try to activate: its ACTIVATE flag counts only
// when he knows the object (or its plain, easy-known kind).
bool activatable(int Ind, const object_type *o)
{
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    // An unidentified item is refused in the same way as one that cannot be activated, so the
    // refusal does not give its nature away.
    return object_known_to(Ind, o) && (f3 & TR3_ACTIVATE);
}

bool is_kind(const object_type *o, uint8_t tval, uint8_t sval)
{
    return o->tval == tval && o->sval == sval;
}

bool elemental_ring(const object_type *o)
{
    return o->tval == TV_RING && (o->sval == SV_RING_CORROSION || o->sval == SV_RING_EMBERS ||
                                  o->sval == SV_RING_HOARFROST || o->sval == SV_RING_STORMS);
}

// The artifacts that ask for a direction in the plain half, with what the
// player reads first (none for some); the aimed half finishes them.
struct aimed_prompt {
    uint8_t name1;
    const char *told;
};

// Each number here needs its other half in artifact_missiles or in the switch of
// activate_artifact_aimed; without one the player would be asked for a direction and nothing would
// follow.
const aimed_prompt artifact_prompts[] = {
    {10, "The ring glows deep red..."},
    {11, "The ring glows bright white..."},
    {12, "The ring glows deep blue..."},
    {13, "The ring glows intensely black..."},
    {18, "Your spear is covered of darkness..."},
    {53, "Your gloves glow extremely brightly..."},
    {54, "Your gauntlets are covered in fire..."},
    {55, "Your gauntlets are covered in frost..."},
    {56, "Your gauntlets are covered in sparks..."},
    {57, "Your gauntlets look very acidic..."},
    {59, "Magical spikes appear on your cesti..."},
    {66, "Your dagger is covered in fire..."},
    {67, "Your dagger is covered in frost..."},
    {68, "Your dagger is covered in sparks..."},
    {69, "Your dagger throbs deep green..."},
    {70, "Your dagger is covered in frost..."},
    {72, "Your sword glows a pale blue..."},
    {82, "Your sword glows an intense blue..."},
    {83, "Your sword glows an intense red..."},
    {93, "The blade of your axe glows black..."},
    {97, "Your spear glows a bright white..."},
    {98, "Your spear pulsates..."},
    {108, "Your trident glows deep red..."},
    {112, "Your flail glows in scintillating colours..."},
    {115, "Your morningstar rages in fire..."},
    {122, "The head of your hammer glows white..."},
    {145, "Your lochaber axe erupts in fire..."},
    {157, "Your axe emits a black aura..."},
    {166, nullptr},
    {171, nullptr},
    {174, nullptr},
    {178, nullptr},
};

// Kindler: the first stack of plain, sound bolts in the pack that a draw
// picks takes the flame.
void kindle_bolts(int Ind, player_type *p)
{
    for (int i = 0; i < INVEN_PACK; i++) {
        object_type *b = &p->inventory[i];
        // Bolts that already carry an artifact or ego name are passed over, so they are not
        // overwritten, and so are cursed or broken ones.
        if (!b->k_idx || b->tval != TV_BOLT || b->name1 || b->name2 || b->name2b ||
            (b->ident & (IDENT_CURSED | IDENT_BROKEN)))
            continue;
        // Rolls 75 to 99 take the flame, a quarter for each fitting stack. With two such stacks
        // one of them is kindled in about 44 of 100 tries; after the first success the search
        // ends.
        if (rand_int(100) <= 74)
            continue;
        msg_print(Ind, "Your bolts are covered in a fiery aura!");
        b->name2 = EGO_FLAME;
        enchant(Ind, b, 4 + rand_int(3), ENCH_TOHIT | ENCH_TODAM);
        b->discount = 100;
        p->window |= PW_INVENTORY;
        return;
    }
    msg_print(Ind, "The fiery enchantment failed.");
}

// What the artifact's row did.
enum class artifact_row {
    none,       // no row, or a row that sets no recharge: the ego and kind rules follow
    done,       // the activation is over
};

// The fixed artifacts' activations that need no direction and always set
// their recharge: what the player reads first (none for some), what it
// does, and the recharge drawn after it, base + 0 .. spread - 1 turns.
struct artifact_effect {
    int name1;
    const char *told;
    // A plain function pointer, so the lambdas in the table must not capture anything; what they
    // need comes through the two arguments.
    void (*effect)(int Ind, player_type *p);
    int base, spread;
};

// Every base here is above 0, so the timeout drawn after the effect is too and activate_artifact
// reports the activation as done. A row with base 0 would let the ego and kind rules run on top.
// The order is free, as rows are found by number.
const artifact_effect artifact_effects[] = {
    {1, "The phial wells with clear light...",
     [](int Ind, player_type *p) {
         lite_area(Ind, damroll(2, 15 + scaled(p, 50)), 3);
         // The user sensitive to light takes 50d4 even if he resists it; resistance to light or
         // blindness saves only his sight.
         if (p->sensible_lite) {
             take_hit(Ind, damroll(50, 4), "the phial of galadriel", 0);
             if (!p->resist_lite && !p->resist_blind)
                 set_blind(Ind, p->blind + 6 + rand_int(10));
         }
     },
     10, 10},
    {2, "The star shines brightly...",
     [](int Ind, player_type *) { map_area(Ind); }, 50, 50},
    {3, "The stone glows a deep green...",
     [](int Ind, player_type *) {
         wiz_lite(Ind);
         detect_sdoor(Ind, 36);
         detect_trap(Ind, 36);
     },
     100, 100},
    {5, "An aura of good floods the area...",
     [](int Ind, player_type *p) { dispel_evil(Ind, 10 * p->lev + scaled(p, 500)); }, 300, 300},
    {8, "You exterminate small life.",
     [](int Ind, player_type *p) { dispel_monsters(Ind, 100 + scaled(p, 300)); }, 55, 55},
    {9, "The ring glows brightly...",
     [](int Ind, player_type *p) { haste(Ind, p, 76, 75, 15); }, 150, 150},
    {16, "You are surrounded by lightning!",
     [](int Ind, player_type *p) {
         static const int dirs[8] = {2, 8, 6, 4, 3, 1, 9, 7};
         // One ball in each of the eight directions, each with the full damage, so a monster near
         // the centre may be caught by more than one.
         for (int d : dirs)
             fire_ball(Ind, GF_ELEC, d, 150 + scaled(p, 450), 3, " casts a lightning ball for");
     },
     1000, 0},
    {17, "Your armour glows in many colours...",
     [](int Ind, player_type *p) {
         hp_player(Ind, 30);
         set_afraid(Ind, 0);
         p->res_fear_temp = 20;
         set_shero(Ind, span(51, 50));
         set_blessed(Ind, span(51, 50));
         resist_elements(Ind, 51, 50);
     },
     400, 0},
    {19, "Your armour glows a bright white...",
     [](int Ind, player_type *) {
         msg_print(Ind, "\xffGYou feel much better...");
         hp_player(Ind, 1000);
         set_cut(Ind, 0);
     },
     888, 0},
    {22, nullptr,
     [](int Ind, player_type *) { teleport_player(Ind, 10); }, 2, 0},
    {23, nullptr,
     [](int Ind, player_type *) { genocide(Ind); }, 500, 0},
    {25, "Your armour glows bright red...",
     [](int Ind, player_type *) { destroy_doors_touch(Ind, 1); }, 10, 0},
    {33, nullptr,
     [](int Ind, player_type *p) {
         haste(Ind, p, 51, 50, 10);
         hp_player(Ind, 30);
         set_afraid(Ind, 0);
         set_shero(Ind, span(51, 50));
     },
     100, 200},
    {40, "An image forms in your mind...",
     [](int Ind, player_type *) { detection(Ind, 36); }, 55, 55},
    {42, "\xffGYou feel a warm tingling inside...",
     [](int Ind, player_type *) {
         hp_player(Ind, 500);
         set_cut(Ind, 0);
     },
     500, 0},
    {44, "Your cloak glows many colours...",
     [](int Ind, player_type *) { resist_elements(Ind, 21, 20); }, 111, 0},
    {45, "Your cloak glows deep blue...",
     [](int Ind, player_type *) { sleep_monsters_touch(Ind); }, 55, 0},
    {46, "You hear a low humming noise...",
     [](int Ind, player_type *p) { ::recharge(Ind, 60 + scaled(p, 40)); }, 70, 0},
    {48, nullptr,
     [](int Ind, player_type *) { teleport_player(Ind, 100); }, 45, 0},
    {49, nullptr,
     [](int Ind, player_type *) { restore_level(Ind); }, 450, 0},
    {60, nullptr,
     [](int Ind, player_type *p) { haste(Ind, p, 21, 20, 15); }, 200, 0},
    {61, "\xffGYou feel energy flow through your feet...",
     [](int Ind, player_type *p) {
         set_afraid(Ind, 0);
         p->res_fear_temp = 5;
         set_poisoned(Ind, 0);
     },
     5, 0},
    {84, nullptr,
     [](int Ind, player_type *) {
         // Of thirteen rolls five give a short hop, five a long one and three a staircase.
         switch (randint(13)) {
         case 1: case 2: case 3: case 4: case 5: teleport_player(Ind, 10); break;
         case 6: case 7: case 8: case 9: case 10: teleport_player(Ind, 222); break;
         default: stair_creation(Ind); break;
         }
     },
     35, 0},
    {102, "Your axe lets out a long, shrill note...",
     [](int Ind, player_type *) { mass_genocide(Ind); }, 1000, 0},
    {104, "Your battle axe radiates deep purple...",
     [](int Ind, player_type *p) {
         hp_player(Ind, damroll(4, 8 + scaled(p, 20)));
         set_cut(Ind, std::max(0, p->cut / 2 - 50));
     },
     3, 3},
    {116, nullptr,
     [](int Ind, player_type *p) { haste(Ind, p, 21, 20, 15); }, 100, 100},
    {119, nullptr,
     [](int Ind, player_type *) { ident_spell(Ind); }, 10, 0},
    {120, nullptr,
     [](int Ind, player_type *) { probing(Ind); }, 20, 0},
    {ART_KINDLER, nullptr,
     [](int Ind, player_type *p) { kindle_bolts(Ind, p); }, 999, 0},
    {127, "Your mage staff glows deep blue...",
     [](int Ind, player_type *p) {
         // With full mana nothing happens, yet the recharge of 666 turns is drawn all the same, as
         // the table sets it after the effect.
         if (p->csp < p->msp) {
             p->csp = p->msp;
             p->csp_frac = 0;
             msg_print(Ind, "You feel your head clearing.");
             p->redraw |= PR_MANA;
         }
     },
     666, 0},
    {147, "Your sword glows an intense white...",
     [](int Ind, player_type *) {
         hp_player(Ind, 7000);
         heal_insanity(Ind, 50);
         set_blind(Ind, 0);
         set_poisoned(Ind, 0);
         set_confused(Ind, 0);
         set_stun(Ind, 0);
         set_cut(Ind, 0);
         set_image(Ind, 0);
     },
     500, 0},
    {156, "Your weapon glows brightly...",
     [](int Ind, player_type *) { detect_monsters_xxx(Ind, RF3_ORC); }, 10, 0},
    {160, nullptr,
     [](int Ind, player_type *) {
         identify_fully(Ind);
         // The damage comes whether or not the identification found an item to work on.
         take_hit(Ind, damroll(10, 7), "the sounds of deads", 0);
     },
     100, 200},
    {169, nullptr,
     [](int Ind, player_type *p) {
         // Keypad directions 1 to 9 without 5, the player's own grid, so eight beams leave him.
         for (int d = 1; d <= 9; d++)
             if (d != 5)
                 fire_beam(Ind, GF_LITE, d, 75 + scaled(p, 150), " emits a beam of light for");
     },
     75, 75},
    {170, nullptr,
     [](int Ind, player_type *p) { set_tim_esp(Ind, p->tim_esp + span(21, 20)); }, 20, 50},
    {175, nullptr,
     [](int Ind, player_type *p) { dispel_evil(Ind, 8 * p->lev + scaled(p, 400)); }, 100, 100},
    {176, nullptr,
     [](int Ind, player_type *) {
         set_afraid(Ind, 0);
         set_shero(Ind, span(26, 25));
         hp_player(Ind, 30);
     },
     50, 50},
    {177, nullptr,
     [](int, player_type *p) {
         destroy_area(&p->wpos, p->py, p->px, 15, true, FEAT_FLOOR);
     },
     200, 200},
    {200, "The phial wells with dark light...",
     [](int Ind, player_type *p) {
         unlite_area(Ind, damroll(2, 15 + scaled(p, 50)), 3);
         take_hit(Ind, damroll(10, 10), "activating The Phial of Undeath", 0);
         // Light goes out and the user is hurt in any case; the loss on all six stats spares those
         // with sensible_life.
         if (!p->sensible_life)
             for (int stat : {A_DEX, A_WIS, A_CON, A_STR, A_CHR, A_INT})
                 dec_stat(Ind, stat, 25, 3);
     },
     10, 10},
    {ART_LAST_SHORE, "Your surroundings fade.. you are carried away through a tunnel of light!",
     [](int, player_type *p) { p->auto_transport = AUTO_TRANSPORT_SHORES; }, 1000, 0},
    {206, nullptr,
     [](int Ind, player_type *p) {
         if (p->black_breath)
             msg_print(Ind, "The hold of the Black Breath on you is broken!");
         p->black_breath = 0;
         hp_player(Ind, 100);
     },
     200, 0},
    {207, nullptr,
     [](int Ind, player_type *) {
         restore_level(Ind);
         for (int stat = 0; stat < 6; stat++)
             do_res_stat(Ind, stat);
     },
     150, 0},
    {214, "Your picklock flashes...",
     [](int Ind, player_type *) { destroy_doors_touch(Ind, 2); }, 31, 30},
    {233, "The amulet sparkles in scintillating colours...",
     [](int Ind, player_type *) { resist_elements(Ind, 41, 30); }, 251, 200},
    {244, "Shimmers and flashes travel over the surface of the amulet...",
     [](int Ind, player_type *) { set_tim_wraith(Ind, 150); }, 301, 100},
};

// The plain half of a fixed artifact's activation; the row sets its
// recharge in the item's timeout.
artifact_row activate_artifact(int Ind, player_type *p, object_type *o, int item)
{
    // Tried before the effect table. Asking for a direction sets no recharge: that is left to the
    // aimed half, which refuses an item whose timeout is still running.
    for (const aimed_prompt &a : artifact_prompts)
        if (a.name1 == o->name1) {
            if (a.told)
                msg_print(Ind, a.told);
            begin_aimed_use(Ind, &p->current_activation, item);
            return artifact_row::done;
        }

    for (const artifact_effect &a : artifact_effects)
        if (a.name1 == o->name1) {
            if (a.told)
                msg_print(Ind, a.told);
            // The effect runs before the recharge is written to the object, so it sees the item as
            // ready.
            a.effect(Ind, p);
            o->timeout = span(a.base, a.spread);
            return o->timeout ? artifact_row::done : artifact_row::none;
        }

    int32_t &timeout = o->timeout;
    // Writes through the reference straight into the item, so a case that does not call it leaves
    // the timeout as it was, and the return value below reflects that.
    auto rest = [&timeout](int base, int spread) { timeout = span(base, spread); };
    switch (o->name1) {
    case 4:
    case 167:
        if (o->name1 == 4)
            msg_print(Ind, "The amulet lets out a shrill wail...");
        // At level 30 this lasts 91 to 115 turns.
        set_protevil(Ind, 1 + 3 * p->lev + rand_int(25));
        rest(225, 225);
        break;
    case 15: {
        msg_print(Ind, "The stone reveals hidden mysteries...");
        // Without an item to identify the stone costs no mana and no recharge, but the activation
        // is over.
        if (!ident_spell(Ind))
            return artifact_row::done;
        int old_csp = p->csp;
        if (p->csp < 20) {
            p->csp = 0;
            p->csp_frac = 0;
            msg_print(Ind, "You are too weak to control the stone!");
            // The fewer points the user had, the longer he may lie: with 10 mana the spread is 51,
            // so 1 to 51 turns; with 0 it is 101 and with 19 it is 6. The old value was saved
            // because the pool has just been emptied.
            int spread = std::max(1, 101 - 5 * old_csp);
            set_paralyzed(Ind, p->paralyzed + 1 + rand_int(spread));
            set_confused(Ind, p->confused + 1 + rand_int(spread));
        } else {
            p->csp = (int16_t)(p->csp - 20);
        }
        p->redraw |= PR_MANA;
        take_hit(Ind, damroll(1, 12), "perilous secrets", 0);
        // The two further dangers are rolled separately, one time in five and one in twenty, and
        // can both strike.
        if (rand_int(5) == 0)
            set_confused(Ind, p->confused + 1 + rand_int(10));
        if (rand_int(20) == 0)
            take_hit(Ind, damroll(4, 10), "perilous secrets", 0);
        rest(1, 0);
        break;
    }
    case 39:
    case 41:
        turn_all_monsters(Ind, p->lev + 40);
        // Grows with the level of the user: 120 turns at level 30.
        rest(30 + 3 * p->lev, 0);
        break;
    case 109: set_recall(Ind, span(15, 20), o); rest(200, 0); break;
    case 202:
    case 208:
        msg_print(Ind, "The stone glows a deep green...");
        wiz_lite_extra(Ind);
        detect_trap(Ind, 36);
        detect_sdoor(Ind, 36);
        rest(100, 100);
        break;
    case ART_VIGIL:
        // While a blessing holds, the gloves only shimmer. No recharge is set, so cmd_activate
        // carries on with its later rules.
        if (p->blessed_power) {
            msg_print(Ind, "Your gloves shimmer..");
            break;
        }
        msg_print(Ind, "Your gloves glow golden...");
        p->blessed_power = 20;
        set_blessed(Ind, span(25, 48));
        rest(151, 200);
        break;
    default: break;
    }
    return o->timeout ? artifact_row::done : artifact_row::none;
}

// The egos that activate, tested in this order on either ego name.
const int activating_egos[] = {EGO_WANDERER, EGO_BLINKING, EGO_WHIRLWINDS, EGO_BERSERKER,
                               EGO_PROSPECTING, EGO_SHADE};

// Each case applies its effect and sets its own recharge. EGO_SHIFTING_HUES is not in the list
// above: cmd_activate calls for it separately, after the ring rule.
void activate_ego(int Ind, player_type *p, object_type *o, int ego)
{
    switch (ego) {
    case EGO_WANDERER: teleport_player(Ind, 100); o->timeout = span(51, 50); break;
    case EGO_BLINKING: teleport_player(Ind, 10); o->timeout = span(11, 10); break;
    case EGO_WHIRLWINDS: attack_all_adjacent(Ind); o->timeout = span(51, 25); break;
    case EGO_BERSERKER:
        set_fury(Ind, span(15, 5));
        hp_player(Ind, 40);
        o->timeout = span(101, 50);
        break;
    case EGO_PROSPECTING: detect_treasure(Ind, 18); o->timeout = span(11, 20); break;
    case EGO_SHADE:
        // A player already in wraith form has his time set to 1 to 20 turns, against 21 to 40 for
        // a new start, so repeated use does not prolong it.
        set_tim_wraith(Ind, p->tim_wraith ? span(1, 20) : span(21, 20));
        o->timeout = span(51, 50);
        break;
    case EGO_SHIFTING_HUES:
        msg_print(Ind, "Your cloak flashes many colors...");
        resist_elements(Ind, 41, 40);
        o->timeout = span(150, 50);
        break;
    default: break;
    }
}

// The stored form of a ring of mimicry: a race of the race table, else 0.
int stored_form(const object_type *o)
{
    // The number is checked here because pval has other uses on other items; out of range it
    // counts as no form, and the ring then tries to store one.
    return r_info && o->pval > 0 && o->pval < MAX_R_IDX ? (int)o->pval : 0;
}

// The mimicry that a form asks for is its monster level. Form 0, the player's own shape, asks for
// 0.
int form_requirement(int r_idx)
{
    return r_info && r_idx > 0 && r_idx < MAX_R_IDX ? r_info[r_idx].level : 0;
}

// The ring of mimicry: takes on its stored form, or stores the wearer's.
void activate_mimicry_ring(int Ind, player_type *p, object_type *o, int item)
{
    // A wearer without the skill gets no message beyond the general one of the activation.
    if (player_skill_level(p, SKILL_MIMIC) <= 0)
        return;
    if (item != INVEN_LEFT && item != INVEN_RIGHT) {
        msg_print(Ind, "You must be wearing the ring!");
        return;
    }
    int mimicry = player_skill_scaled(p, SKILL_MIMIC, 100);
    int form = stored_form(o);
    if (form) {
        if (mimicry < form_requirement(form)) {
            msg_print(Ind, "Your mimicry is not powerful enough yet.");
            return;
        }
        // Taking the form costs ring time: 1200 becomes 700, 600 becomes 300, and a timeout of 1
        // is left alone so it does not reach 0 here.
        if (o->timeout > 999)
            o->timeout -= 500;
        else if (o->timeout >= 2)
            o->timeout /= 2;
        polymorph_into_form(Ind, form, false);
        return;
    }
    form = p->body_monster > 0 && p->body_monster < MAX_R_IDX ? p->body_monster : 0;
    int need = form_requirement(form);
    // To store a form the wearer must have killed at least as many of that race as its level and
    // have the mimicry for it. For a level 30 race, that is 30 kills and a mimicry of 30.
    if (p->r_killed[form] < need || mimicry < need) {
        msg_print(Ind, "Nothing happens");
        return;
    }
    // A form of level 0, or wearing no form at all, has nothing to store.
    if (need == 0) {
        msg_print(Ind, "The ring starts to glow but fades");
        return;
    }
    msg_print_formatted(Ind, "The form of the ring seems to change to a small %s.",
                        r_name ? r_name + r_info[form].name : "");
    o->pval = form;
    // The level requirement rises slowly with the form. Level 30: 2000 / 31 is 64, plus 10 is 74,
    // 1000 / 74 is 13, and with 15 more the ring asks for 28.
    o->level = (int16_t)(1000 / (2000 / (need + 1) + 10) + 15);
    // Skill lifts the lower end while the upper end stays at 6000: a scaled 1000 gives 4000 to
    // 6000 turns.
    o->timeout = 3000 + scaled(p, 2000) + rand_int(3001 - scaled(p, 2000));
    msg_print(Ind, "Your knowledge is absorbed by the ring!");
    // The kills are spent and the wearer returns to his own shape, so storing the same form again
    // means earning it anew.
    p->r_killed[form] = 0;
    polymorph_into_form(Ind, 0, true);
    mark_kind_aware(Ind, o);
    mark_object_known(o);
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
}

// A ring's row of the kind table. The warping ring goes with its use.
void activate_ring(int Ind, player_type *p, object_type *o, int item)
{
    if (o->sval == SV_RING_WARPING) {
        msg_print(Ind, "The ring explode into a space distorsion.");
        teleport_player(Ind, 200);
        take_hit(Ind, damroll(2, 10), "an exploding ring", 0);
        // The teleport and the damage may have changed the pack or killed the wearer, so the slot
        // must still hold a ring before it is emptied.
        if (item >= 0 && p->inventory[item].k_idx && p->inventory[item].tval == TV_RING) {
            change_inventory_count(Ind, item, -255);
            remove_empty_inventory_item(Ind, item);
        }
    } else if (elemental_ring(o)) {
        begin_aimed_use(Ind, &p->current_activation, item);
    } else if (o->sval == SV_RING_POLYMORPH) {
        activate_mimicry_ring(Ind, p, o, item);
    }
}

// The command tablets: every golem of the player, from the last of the
// monster list to the first, toggles the command when it understands it.
void command_golems(int Ind, const player_type *p, const object_type *o)
{
    struct golem_command {
        uint16_t bit;
        const char *will, *wont;
    };
    static const golem_command commands[3] = {
        {PET_ATTACK_TARGET, "I will attack your target, master.",
         "I wont attack your target anymore, master."},
        {PET_FOLLOW, "I will follow you, master.", "I wont follow you, master."},
        {PET_FIGHT_ADJACENT, "I will guard my position, master.",
         "I wont guard my position anymore, master."},
    };
    // The row is found by distance from the first tablet, so the three sub-kinds must stay
    // consecutive and in the order of the table.
    if (o->sval < SV_GOLEM_ATTACK || o->sval > SV_GOLEM_GUARD)
        return;
    int cmd = o->sval - SV_GOLEM_ATTACK;
    const golem_command &c = commands[cmd];
    for (int i = live_monster_count - 1; i >= 0; i--) {
        int m_idx = live_monster_list[i];
        if (m_idx <= 0 || m_idx >= MAX_M_IDX)
            continue;
        monster_type *m = &monster_list[m_idx];
        // Only golems whose owner is this player and which carry a race record of their own are
        // addressed; pets are skipped.
        if (!m->r_idx || m->owner != p->id || m->pet || !m->own_race || !m->race_record)
            continue;
        // The same number that picks the row also picks the bit in the record: the third tablet
        // needs bit 2. A golem without it answers that it does not understand and keeps its mode.
        if (!(m->race_record->extra & (1u << cmd))) {
            msg_print(Ind, "I do not understand, master.");
            continue;
        }
        // The bit is flipped and then read back, so the answer fits the new state. Each golem
        // flips its own, and two that differed before still differ afterwards.
        m->pet_mode ^= c.bit;
        msg_print(Ind, (m->pet_mode & c.bit) ? c.will : c.wont);
    }
}

// One breath of dragon armour: its message, then a ball of radius 4 whose
// damage is base + scaled(bonus).
struct breath {
    const char *told, *suffix;
    int typ, base, bonus;
};

void breathe(int Ind, const player_type *p, const breath &b, int dir)
{
    // The dragon's player reads the message before the ball resolves, so it precedes the reports
    // of damage.
    msg_print(Ind, b.told);
    fire_ball(Ind, b.typ, dir, b.base + scaled(p, b.bonus), 4, b.suffix);
}

// These nine are the common stock of dragon_breath; where an armour breathes harder or softer, it
// goes through stronger.
const breath breath_acid = {"You breathe acid.", " breathes acid for", GF_ACID, 400, 400};
const breath breath_elec = {"You breathe lightning.", " breathes lightning for", GF_ELEC, 400, 400};
const breath breath_frost = {"You breathe frost.", " breathes frost for", GF_COLD, 400, 400};
const breath breath_fire = {"You breathe fire.", " breathes fire for", GF_FIRE, 400, 400};
const breath breath_pois = {"You breathe poison.", " breathes poison for", GF_POIS, 400, 400};
const breath breath_lite = {"You breathe light.", " breathes light for", GF_LITE, 400, 400};
const breath breath_shards = {"You breathe shards.", " breathes shards for", GF_SHARDS, 400, 400};
const breath breath_sound = {"You breathe sound.", " breathes sound for", GF_SOUND, 400, 400};
const breath breath_nether = {"You breathe nether.", " breathes nether for", GF_NETHER, 550, 550};

// The same breath with another strength.
breath stronger(breath b, int base, int bonus)
{
    // The breath comes in by value, so changing it leaves the shared constant as it is.
    b.base = base;
    b.bonus = bonus;
    return b;
}

// The breath of dragon armour worn on the body, by its sub-kind; the
// recharge is the same for every sub-kind.
void dragon_breath(int Ind, const player_type *p, int sval, int dir)
{
    // Picks one of the listed breaths with equal chance. The list must not be empty, as its size
    // is the range of the draw.
    auto one_of = [&](std::initializer_list<breath> bs) {
        breathe(Ind, p, *(bs.begin() + rand_int((int)bs.size())), dir);
    };
    switch (sval) {
    case 1: breathe(Ind, p, breath_acid, dir); break;
    case 2: breathe(Ind, p, breath_elec, dir); break;
    case 3: breathe(Ind, p, breath_frost, dir); break;
    case 4: breathe(Ind, p, breath_fire, dir); break;
    case 5: breathe(Ind, p, breath_pois, dir); break;
    case SV_DRAG_ARMOR_ELEMENTS:
        // Five elements, one in five each, all raised from 400 to 600 in both base and bonus.
        one_of({stronger(breath_acid, 600, 600), stronger(breath_elec, 600, 600),
                stronger(breath_frost, 600, 600), stronger(breath_fire, 600, 600),
                stronger(breath_pois, 600, 600)});
        break;
    case 8: breathe(Ind, p, stronger(breath_lite, 200, 200), dir); break;
    case 10: breathe(Ind, p, breath_lite, dir); break;
    case 12: one_of({breath_shards, breath_sound}); break;
    case 14:
        breathe(Ind, p, {"You breathe confusion.", " breathes confusion for", GF_CONFUSION, 300, 300}, dir);
        break;
    case 16: breathe(Ind, p, breath_sound, dir); break;
    case 18: breathe(Ind, p, {"You breathe chaos.", " breathes chaos for", GF_CHAOS, 600, 600}, dir); break;
    case 20:
        breathe(Ind, p, {"You breathe disenchantment.", " breathes disenchantment for", GF_DISENCHANT, 500, 500}, dir);
        break;
    case 30:
        msg_print(Ind, "You breathe havoc.");
        cast_random_element(Ind, dir, scaled(p, 2000));
        break;
    case 40: breathe(Ind, p, stronger(breath_nether, 550, 500), dir); break;
    case 41: breathe(Ind, p, breath_shards, dir); break;
    case 42:
        // Sub-kind 42 runs on through the two cases below and so breathes three times in one
        // activation, 43 breathes twice and 44 once. The cases must keep this order.
        one_of({breath_nether, {"You breathe cold.", " breathes cold for", GF_COLD, 400, 400}});
        [[fallthrough]];
    case 43:
        one_of({stronger(breath_fire, 600, 600),
                {"You breathe nexus.", " breathes nexus for", GF_NEXUS, 250, 250}});
        [[fallthrough]];
    case 44:
        one_of({stronger(breath_elec, 600, 600), breath_lite,
                {"You breathe gravity.", " breathes gravity for", GF_GRAVITY, 300, 300}});
        break;
    default: break;
    }
}

// The missiles of the aimed artifact rows: a ball of base + scaled(bonus)
// and radius rad, or a bolt of (base + scaled(bonus))d(sides) (of base +
// scaled(bonus) when sides is 0); then the recharge.
struct aimed_missile {
    // Sides tells the two kinds of bolt apart, and rad matters to balls alone; the recharge is
    // drawn from recharge to recharge + spread - 1.
    uint8_t name1;
    bool ball;
    int typ, base, bonus, sides, rad;
    const char *suffix;
    int recharge, spread;
};

// Every number here but none from the switch below is finished by the loop in
// activate_artifact_aimed, which returns at the first match.
const aimed_missile artifact_missiles[] = {
    {10, true, GF_FIRE, 120, 0, 0, 3, " casts a fire ball for", 225, 225},
    {11, true, GF_COLD, 200, 250, 0, 3, " casts a cold ball for", 325, 325},
    {12, true, GF_ELEC, 250, 250, 0, 3, " casts a lightning ball for", 425, 425},
    {18, true, GF_DARK, 150, 150, 0, 3, " casts a darkness storm for", 100, 0},
    {53, false, GF_MISSILE, 2, 8, 6, 0, " fires a missile for", 2, 0},
    {54, false, GF_FIRE, 9, 20, 8, 0, " fires a fire bolt for", 8, 8},
    {66, false, GF_FIRE, 9, 20, 8, 0, " fires a fire bolt for", 8, 8},
    {55, false, GF_COLD, 6, 20, 8, 0, " fires a frost bolt for", 7, 7},
    {67, false, GF_COLD, 6, 20, 8, 0, " fires a frost bolt for", 7, 7},
    {56, false, GF_ELEC, 4, 20, 8, 0, " fires a lightning bolt for", 6, 6},
    {68, false, GF_ELEC, 4, 20, 8, 0, " fires a lightning bolt for", 6, 6},
    {57, false, GF_ACID, 5, 20, 8, 0, " fires an acid bolt for", 5, 5},
    {59, false, GF_ARROW, 150, 0, 0, 0, " fires an arrow for", 90, 90},
    {69, true, GF_POIS, 12, 20, 0, 3, " casts a stinking cloud for", 4, 4},
    {70, true, GF_COLD, 48, 60, 0, 2, " casts a cold ball for", 5, 5},
    {72, false, GF_COLD, 12, 15, 8, 0, " fires a frost bolt for", 500, 0},
    {82, true, GF_COLD, 100, 300, 0, 2, " casts a cold ball for", 300, 0},
    {83, true, GF_FIRE, 72, 150, 0, 2, " casts a fire ball for", 400, 0},
    {97, true, GF_COLD, 100, 150, 0, 2, " casts a cold ball for", 500, 0},
    {115, true, GF_FIRE, 72, 150, 0, 3, " casts a fire ball for", 100, 0},
    {145, true, GF_FIRE, 300, 300, 0, 4, " casts a fireball for", 200, 200},
    {171, false, GF_MISSILE, 10, 20, 10, 0, " fires a missile for", 20, 20},
    {178, false, GF_MANA, 9, 20, 8, 0, " fires a mana bolt for", 7, 7},
};

// The aimed half of a fixed artifact; rows without an aimed effect do
// nothing.
void activate_artifact_aimed(int Ind, player_type *p, object_type *o, int dir)
{
    auto s = [p](int n) { return scaled(p, n); };
    for (const aimed_missile &m : artifact_missiles)
        if (m.name1 == o->name1) {
            // For a bolt with sides this is the number of dice, not the damage: row 54 with a
            // scaled 10 gives 19d8. Row 59 has no sides and does a flat 150.
            int dam = m.base + s(m.bonus);
            if (m.ball)
                fire_ball(Ind, m.typ, dir, dam, m.rad, m.suffix);
            else
                fire_bolt(Ind, m.typ, dir, m.sides ? damroll(dam, m.sides) : dam, m.suffix);
            o->timeout = span(m.recharge, m.spread);
            return;
        }
    int32_t &timeout = o->timeout;
    auto rest = [&timeout](int base, int spread) { timeout = span(base, spread); };
    switch (o->name1) {
    case 13:
        // Two rolls in ten turn on the user, one strikes all around, three give the mana storm and
        // four the bolt. The recharge is the same for each, so a bad result does not shorten the
        // wait.
        switch (randint(10)) {
        case 1:
        case 2:
            msg_print(Ind, "You are surrounded by a malignant aura.");
            for (int stat = 0; stat < 6; stat++)
                dec_stat(Ind, stat, 50, 2);
            take_xp_hit(Ind, p->exp / 4, "Ring of Power", true, false);
            break;
        case 3:
            msg_print(Ind, "You are surrounded by a powerful aura.");
            dispel_monsters(Ind, 1000);
            break;
        case 4: case 5: case 6:
            fire_ball(Ind, GF_MANA, dir, 500, 3, " invokes a mana storm for");
            break;
        default:
            fire_bolt(Ind, GF_MANA, dir, 250, " fires a mana bolt for");
            break;
        }
        rest(450, 450);
        break;
    case 93: drain_heals(Ind, p, dir, 25, 3); rest(400, 0); break;
    case 98: wall_to_mud(Ind, dir); rest(5, 0); break;
    case 108: teleport_monster(Ind, dir); rest(150, 0); break;
    case 112: confuse_monster(Ind, dir, 20 + s(20)); rest(15, 0); break;
    case 122: drain_heals(Ind, p, dir, 15, 2); rest(70, 0); break;
    case 157:
        // Three separate drains, each healing half of its own damage, so one that misses does not
        // stop the next.
        for (int k = 0; k < 3; k++)
            drain_heals(Ind, p, dir, 7, 2);
        rest(250, 0);
        break;
    case 166:
        msg_print(Ind, "You breathe the elements.");
        // The ball goes first and the protections after it, so they do not help against anything
        // the ball itself sets off.
        fire_ball(Ind, GF_MISSILE, dir, 300 + s(300), 4, " breathes the elements for");
        msg_print(Ind, "Your armour glows in many colours...");
        set_afraid(Ind, 0);
        set_shero(Ind, span(51, 50));
        hp_player(Ind, 30);
        set_blessed(Ind, span(51, 50));
        resist_elements(Ind, 51, 50);
        rest(400, 0);
        break;
    case 174: wall_to_mud(Ind, dir); rest(7, 5); break;
    case 236: cast_random_element(Ind, dir, s(2000)); rest(250, 200); break;
    default: break;
    }
}

// The aimed rows of the kind table: the viper's venom and the four rings
// of the elements, each ring with its own resistance afterwards.
void activate_kind_aimed(int Ind, player_type *p, object_type *o, int dir)
{
    if (is_kind(o, TV_AMULET, SV_AMULET_VIPER)) {
        msg_print(Ind, "You breathe venom...");
        fire_ball(Ind, GF_POIS, dir, 100 + scaled(p, 200), 2, " breathes venom for");
        o->timeout = span(40, 60);
        return;
    }
    // Other kinds leave without effect and without a recharge.
    if (!elemental_ring(o))
        return;
    // Damage and duration are drawn once for whichever ring it is, 21 to 40 turns. The resistance
    // comes after the ball and matches the ring's element.
    int dam = 50 + scaled(p, 150), turns = span(21, 20);
    switch (o->sval) {
    case SV_RING_CORROSION:
        fire_ball(Ind, GF_ACID, dir, dam, 2, " casts an acid ball for");
        set_oppose_acid(Ind, turns);
        break;
    case SV_RING_EMBERS:
        fire_ball(Ind, GF_FIRE, dir, dam, 2, " casts a fire ball for");
        set_oppose_fire(Ind, turns);
        break;
    case SV_RING_HOARFROST:
        fire_ball(Ind, GF_COLD, dir, dam, 2, " casts a frost ball for");
        set_oppose_cold(Ind, turns);
        break;
    default:
        fire_ball(Ind, GF_ELEC, dir, dam, 2, " casts a lightning ball for");
        set_oppose_elec(Ind, turns);
        break;
    }
    // 50 to 99 turns for each of the four rings.
    o->timeout = span(50, 50);
}

} // namespace

// First half of an activation. After the checks and the roll the rules are tried in a fixed order:
// dragon armour, golem tablets, artifact rows, egos, then kinds. The first that fits ends the
// command, so an item with an ego in the list does not reach its kind's rule.
void cmd_activate(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // An empty bottle is filled at a fountain, which anti-magic allows.
    const object_type *named = item >= 0 ? (item < INVEN_TOTAL ? &p->inventory[item] : nullptr)
                                         : (item > -MAX_O_IDX ? &o_list[-item] : nullptr);
    // Looked at without the full checks, merely to decide whether anti-magic applies;
    // activation_item does the real testing afterwards.
    bool bottle = named && named->k_idx && named->tval == TV_BOTTLE;
    if (!bottle && anti_magic_refuses(Ind))
        return;
    object_type *o = activation_item(Ind, item, "The item's inscription prevents it.");
    if (!o)
        return;
    if (!activatable(Ind, o)) {
        // A bottle comes here because it does not carry the activation flag for the player;
        // cmd_fill_bottle spends the turn itself, so none has been spent yet.
        if (o->tval == TV_BOTTLE)
            cmd_fill_bottle(Ind);
        else
            msg_print(Ind, "You cannot activate that item.");
        return;
    }

    if (p->afk)
        toggle_afk(Ind, "");
    spend_action(p);
    int skill = item_device_skill(Ind, o);
    int chance = skill - activation_level(o);
    bool royal = is_kind(o, TV_RING, SV_RING_SOVEREIGNTY);
    bool mimicry = is_kind(o, TV_RING, SV_RING_POLYMORPH);
    // These two rings would be hopeless for users without device skill. Raised to 6, they work on
    // rolls 3 to 6, two times in three.
    if ((royal || mimicry) && chance <= 5)
        chance = 6;
    // Tested after the turn was spent, so trying the ring costs a turn.
    if (royal && !p->total_winner) {
        msg_print(Ind, "Only royalties may activate this Ring!");
        return;
    }
    if (!device_works(Ind, chance, "You failed to activate it properly."))
        return;
    // The mimicry ring is exempt, since its timeout runs while it holds a form and that is just
    // when it is used.
    if (o->timeout > 0 && !mimicry) {
        msg_print(Ind, "It whines, glows and fades...");
        return;
    }
    invoke_hooks(HOOK_ACTIVATE, "d", Ind);
    msg_print(Ind, "You activate it...");

    // Worn dragon armour asks for a direction before anything else is looked at, artifacts
    // included; the aimed half tells them apart.
    if (o->tval == TV_DRAG_ARMOR && item == INVEN_BODY) {
        begin_aimed_use(Ind, &p->current_activation, item);
        return;
    }
    if (o->tval == TV_GOLEM) {
        command_golems(Ind, p, o);
        return;
    }
    if (true_artifact(o)) {
        artifact_row row = activate_artifact(Ind, p, o, item);
        p->window |= PW_INVENTORY | PW_EQUIPMENT;
        // A row that set no recharge lets the item go on to the ego and kind rules below.
        if (row == artifact_row::done)
            return;
    }
    // Both ego names are compared, but the list decides the order: an item with two of these egos
    // uses the one that stands first here.
    for (int ego : activating_egos)
        if (o->name2 == ego || o->name2b == ego) {
            activate_ego(Ind, p, o, ego);
            return;
        }
    if (is_kind(o, TV_AMULET, SV_AMULET_VIPER)) {
        begin_aimed_use(Ind, &p->current_activation, item);
        return;
    }
    if (o->tval == TV_RING) {
        activate_ring(Ind, p, o, item);
        return;
    }
    if (o->name2 == EGO_SHIFTING_HUES) {
        activate_ego(Ind, p, o, EGO_SHIFTING_HUES);
        return;
    }
    // An ego item that matched none of the rules above stops here without a message, and so does
    // not get the amulet effects of its kind.
    if (o->name2)
        return;
    if (is_kind(o, TV_AMULET, SV_AMULET_SLUMBER)) {
        msg_print(Ind, "Your amulet glows a deep blue...");
        sleep_monsters(Ind);
        o->timeout = span(100, 100);
        return;
    }
    if (is_kind(o, TV_AMULET, SV_AMULET_RAGE)) {
        msg_print(Ind, "Your amulet sparkles bright red...");
        set_afraid(Ind, 0);
        set_fury(Ind, span(16, 10));
        hp_player(Ind, 40);
        o->timeout = span(250, 150);
        return;
    }
    msg_print(Ind, "That object cannot be activated.");
}

// Second half of an activation, with no turn and no device roll of its own: both were paid in the
// first half. Anti-magic and the item checks are repeated.
void cmd_activate_aimed(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p || anti_magic_refuses(Ind))
        return;
    int item = p->current_activation;
    object_type *o = activation_item(Ind, item, "The item's inscription prevents it");
    if (!o)
        return;
    // The pack may have changed since the plain half: another item of the
    // same slot still charging does not go off.
    if (o->timeout > 0) {
        msg_print(Ind, "It whines, glows and fades...");
        return;
    }
    // Artifact dragon armour is left to the artifact branch, since dragon_breath knows sub-kinds
    // alone.
    if (o->tval == TV_DRAG_ARMOR && item == INVEN_BODY && !o->name1) {
        dragon_breath(Ind, p, o->sval, dir);
        // 200 to 299 turns, whatever the armour breathed.
        o->timeout = span(200, 100);
    } else if (o->name1) {
        if (true_artifact(o))
            activate_artifact_aimed(Ind, p, o, dir);
    } else {
        activate_kind_aimed(Ind, p, o, dir);
    }
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
    // Reset only after the item had its chance to go off. The refusals above return earlier and
    // leave the number in place for another direction.
    p->current_activation = -1;
}

/* Making ammunition */

namespace {

// The kind (11, 6) that arrows and bolts are cut from besides curiosities.
bool ammo_material(const object_type *o)
{
    return o->tval == TV_CURIOSITY || (o->tval == TV_ORB && o->sval == SV_ORB_THUNDER_GLOBE);
}

// The finish of a made stack: known, enchanted, inscribed and told.
void finish_made_ammo(int Ind, player_type *p, object_type *o, int power)
{
    // Made ammunition is fully familiar to its maker from the start, so he need not shoot it to
    // learn it.
    mark_kind_aware(Ind, o);
    mark_object_known(o);
    if (power > 50)
        o->ident |= IDENT_STORE;   // fully known
    // Archery of 20 or more and a roll under power / 5 each switch on one of the flags for better
    // results: power 60 gives 12 in 100 for the second.
    apply_magic(&p->wpos, o, power, false, player_skill_level(p, SKILL_ARCHERY) >= 20,
                rand_int(100) < power / 5, false, !p->total_winner);
    // Has to follow apply_magic, which may leave the object cursed; cleared earlier, the curse
    // could come back.
    o->ident &= (uint8_t)~IDENT_CURSED;
    o->note = (uint16_t)intern_string("Handmade");
    // A discount of 50, 75 or 100, drawn per stack made.
    o->discount = (uint8_t)(50 + 25 * rand_int(3));
    msg_print(Ind, "You make some ammo.");
}

// A made stack into the pack, or onto the player's grid when the pack has
// no room; false when neither takes it.
bool place_made(int Ind, player_type *p, object_type *o)
{
    // The pack works on a copy, so that o is unchanged for the floor when the pack refuses, and
    // for the caller, who may place further stacks from the same object.
    object_type copy = *o;
    if (carry_into_pack(Ind, &copy) >= 0)
        return true;
    return drop_object_near(o, -1, &p->wpos, p->py, p->px) > 0;
}

// A new object of the ammunition class with a drawn sub-kind; false (logged)
// when the object file lacks that sub-kind.
bool new_ammo(player_type *p, object_type *o, int tval, int sval)
{
    // The sub-kind was rolled, not read from the data, so it may have no kind. Stopping here keeps
    // the rubble or the material, as both callers spend those later.
    int k = find_kind_index(tval, sval);
    if (k <= 0) {
        server_log("%s would make ammunition %d:%d, which the object file lacks; none is made.\n",
                   p->name, tval, sval);
        return false;
    }
    prepare_object(o, k);
    return true;
}

void make_sling_shots(int Ind, player_type *p, level_cave cave, int power)
{
    if (p->tim_wraith) {
        msg_print(Ind, "You can't pick up the rubble!");
        return;
    }
    int ry = -1, rx = -1;
    // The directions run through 5 as well, so rubble on the player's own grid counts. The first
    // rubble found is used, and the bounds are tested before the grid is read.
    for (int d = 1; d <= 9 && ry < 0; d++) {
        int y = p->py + ddy[d], x = p->px + ddx[d];
        if (y >= 0 && y < MAX_HGT && x >= 0 && x < MAX_WID && cave[y][x].feature == FEAT_RUBBLE) {
            ry = y;
            rx = x;
        }
    }
    // Looking in vain costs a turn here, while shafts without material do not.
    if (ry < 0) {
        msg_print(Ind, "You need rubbles to create sling shots.");
        spend_action(p);
        return;
    }
    if (p->afk)
        toggle_afk(Ind, "");
    object_type shots{};
    if (!new_ammo(p, &shots, TV_SHOT, roll_magic_bonus(2, power)))
        return;
    // 15 to 30 shots from one heap of rubble.
    shots.number = (uint8_t)(15 + rand_int(16));
    finish_made_ammo(Ind, p, &shots, power);
    // The rubble goes only after the shots have found a place, so a full pack on a full floor
    // loses nothing but the turn.
    if (place_made(Ind, p, &shots)) {
        remove_wall(Ind, ry, rx);
        p->update |= PU_RECALC_VIEW;
    } else {
        server_log("%s made sling shots with no room for them; the rubble stays.\n", p->name);
    }
    spend_action(p);
}

void make_shafts(int Ind, player_type *p, bool bow, int power)
{
    int slot = -1;
    for (int i = 0; i < INVEN_PACK && slot < 0; i++) {
        object_type *o = &p->inventory[i];
        // The first pack stack the player may use and that is fit for cutting is taken; later ones
        // are not compared.
        if (o->k_idx && can_use(Ind, o) && ammo_material(o))
            slot = i;
    }
    if (slot < 0) {
        msg_print(Ind, "You don't have appropriate materials.");
        return;
    }
    if (p->afk)
        toggle_afk(Ind, "");
    // Copied before the stack shrinks, because weight and properties are needed for the count and
    // for giving the material back.
    object_type material = p->inventory[slot];
    // At most ten pieces go at once; the rest of a larger stack stays.
    int m = std::min<int>(material.number, 10);
    object_type made{};
    if (!new_ammo(p, &made, bow ? TV_ARROW : TV_BOLT, roll_magic_bonus(1, power) + 1))
        return;
    // A kind weighing nothing in the data counts as one.
    int kind_weight = std::max<int>(1, k_info[made.k_idx].weight);
    // Pieces from one unit of material: weight 50 and a kind weight of 10 give 5 + 1 plus 0 to 4,
    // so 6 to 10. The number is drawn once and holds for all units used.
    uint8_t n = (uint8_t)(material.weight / kind_weight + 1 + rand_int(5));
    finish_made_ammo(Ind, p, &made, power);

    // The material leaves before the ammunition is placed, so its slot can take the first stack.
    change_inventory_count(Ind, slot, -m);
    report_inventory_item(Ind, slot);
    remove_empty_inventory_item(Ind, slot);
    int left = n * m, placed = 0;
    while (left > 0) {
        // Stacks hold at most 99: 100 pieces make one of 99 and one of 1. Both come from the same
        // object and share its enchantment.
        made.number = (uint8_t)std::min(left, 99);
        left -= made.number;
        if (place_made(Ind, p, &made))
            placed++;
        else
            server_log("%s made %d pieces of ammunition with no room for them.\n", p->name,
                       (int)made.number);
    }
    // Nothing could be put anywhere: the material comes back.
    if (n * m > 0 && !placed) {
        // Just the m units taken are returned, not the whole former stack.
        material.number = (uint8_t)m;
        if (!place_made(Ind, p, &material))
            server_log("%s: no room to give back the material of failed ammunition.\n", p->name);
    }
    spend_action(p);
}

} // namespace

// Checks the archer's state, his skill and the launcher in hand, and hands over to the maker for
// that launcher. The makers spend the turn, so a refusal here is free.
void cmd_make_ammo(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return;
    if (p->confused) {
        msg_print(Ind, "You are too confused!");
        return;
    }
    if (p->blind) {
        msg_print(Ind, "You are blind!");
        return;
    }
    if (player_skill_level(p, SKILL_ARCHERY) < 10) {
        msg_print(Ind, "You don't know how to create ammo well.");
        return;
    }
    int skill = launcher_skill(p);
    if (skill <= 0) {
        msg_print(Ind, "Sorry, you have to wield a launcher first.");
        return;
    }
    if (skill == SKILL_BOOMERANG) {
        msg_print(Ind, "You don't need ammo for boomerangs, naturally.");
        return;
    }
    // Archery gives up to 50 by its scale and the launcher's skill up to 35. Shares of 30 and 20
    // make a power of 30; full shares make 65. Power above 50 makes the ammunition fully known.
    int power = player_skill_scaled(p, SKILL_ARCHERY, 50) + player_skill_scaled(p, skill, 35) - 20;
    if (skill == SKILL_SLING)
        make_sling_shots(Ind, p, cave, power);
    else if (skill == SKILL_BOW || skill == SKILL_XBOW)
        make_shafts(Ind, p, skill == SKILL_BOW, power);
}
