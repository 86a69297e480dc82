#include "magic/item_spells.h"

#include "core/intern.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "data/config.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/examine.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_kind.h"
#include "object/object_magic.h"
#include "object/object_name.h"
#include "object/pack.h"
#include "object/random_artifact.h"
#include "object/tval.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/recall.h"

#include <algorithm>

namespace {

// Failure thresholds out of 1000 of raising a bonus of 0 to 14.
constexpr int16_t enchant_failure_odds[15] = {0,   10,  50,  100, 200, 300, 400, 500,
                                              700, 875, 960, 980, 990, 996, 999};

// The most tries at a random artifact whose powers the player may own.
constexpr int ARTIFACT_ROLLS = 10;

// The chosen item and where it is: a pack or equipment slot, or a floor
// object under the player.
struct chosen_item {
    object_type *o = nullptr;
    int slot = -1;    // 0..37, or -1 for the floor
    int o_idx = 0;    // the floor object's index
};

// The object the answer names, or none (logged) for a number that names no
// object the player holds or stands on.
bool find_chosen_item(int Ind, player_type *p, int item, bool floor_ok, chosen_item *out)
{
    *out = chosen_item{};
    if (item >= 0 && item < INVEN_TOTAL && p->inventory[item].k_idx) {
        out->o = &p->inventory[item];
        out->slot = item;
        return true;
    }
    if (floor_ok && item < 0 && item > -MAX_O_IDX) {
        object_type *o = &o_list[-item];
        if (o->k_idx && !o->held_by_monster && o->wpos == p->wpos && o->iy == p->py &&
            o->ix == p->px) {
            out->o = o;
            out->o_idx = -item;
            return true;
        }
    }
    (void)Ind;
    server_log("$INTRUSION$ %s: item spell on item %d that he does not hold or stand on\n",
               p->name, item);
    return false;
}

void mark_item_changed(player_type *p)
{
    p->update |= PU_RECALC_BONUS;
    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
}

void object_name(int Ind, const object_type *o, char *name)
{
    describe_object(Ind, name, o, 0, 0);
}

// "Your" for what he carries, "The" for what lies on the floor.
const char *owner_word(const chosen_item &c, bool capital)
{
    if (c.slot >= 0)
        return capital ? "Your" : "your";
    return capital ? "The" : "the";
}

// The first step: every other request cleared, this one recorded by `mark`,
// and the prompt sent.
template <typename Mark> bool ask_for_item(int Ind, Mark mark)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    clear_item_requests(p);
    mark(p);
    return request_item_choice(Ind) != 0;
}

bool is_ammunition(int tval)
{
    return tval == TV_SHOT || tval == TV_ARROW || tval == TV_BOLT;
}

// One try at raising a bonus; true when it rose. A cursed object may then
// lose its curse.
bool raise_bonus(int Ind, object_type *o, int16_t *bonus, bool several, bool armour,
                 uint32_t f3)
{
    if (rand_int(1000) + 1 <= enchant_failure_threshold(*bonus, several))
        return false;
    (*bonus)++;
    if ((o->ident & IDENT_CURSED) && !(f3 & TR3_PERMA_CURSE)) {
        bool breaks = armour ? *bonus >= 0 && rand_int(100) < 25
                             : rand_int(100) < 10 * *bonus + 10;
        if (breaks) {
            msg_print(Ind, "The curse is broken!");
            o->ident &= (uint8_t)~IDENT_CURSED;
            o->ident |= IDENT_SENSED;
            o->note = (uint16_t)intern_string("uncursed");
        }
    }
    return true;
}

// Destroys the chosen staff or wand: its count drops, it is told, and the
// emptied slot or floor object goes.
void destroy_chosen(int Ind, const chosen_item &c)
{
    if (c.slot >= 0) {
        change_inventory_count(Ind, c.slot, -999);
        report_inventory_item(Ind, c.slot);
        remove_empty_inventory_item(Ind, c.slot);
    } else {
        change_floor_count(c.o_idx, -999);
        report_floor_item(Ind, c.o_idx);
        remove_empty_floor_item(c.o_idx);
    }
}

// May the player own an artifact that gives extra life?
bool may_own_life_artifact(const player_type *p)
{
    return p->total_winner || (p->once_winner && p->lev >= 50 && cfg.fallenkings_etiquette);
}

} // namespace

void clear_item_requests(player_type *p)
{
    p->current_enchant_h = p->current_enchant_d = p->current_enchant_a = 0;
    p->current_enchant_spoil = 0;
    p->current_identify = p->current_star_identify = 0;
    p->current_recharge = 0;
    p->current_artifact = 0;
    p->current_telekinesis = 0;
    p->current_curse = 0;
}

bool is_enchantable_weapon(const object_type *o)
{
    return o->tval == TV_MSTAFF || (o->tval >= TV_BOOMERANG && o->tval <= TV_AXE) ||
           o->tval == TV_TRAPKIT;
}

bool is_enchantable_armour(const object_type *o)
{
    return (o->tval >= TV_BOOTS && o->tval <= TV_DRAG_ARMOR) || o->tval == TV_TRAPKIT;
}

bool is_rechargeable_item(const object_type *o)
{
    if (o->tval != TV_STAFF && o->tval != TV_WAND && o->tval != TV_ROD)
        return false;
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    return !(f4 & TR4_NO_RECHARGE);
}

int enchant_failure_threshold(int bonus, bool several)
{
    if (bonus < 0)
        return 0;
    if (bonus > 14)
        return 1000;
    return several ? enchant_failure_odds[bonus] / 3 : enchant_failure_odds[bonus];
}

bool enchant(int Ind, object_type *o, int n, int eflag)
{
    player_type *p = player_at_index(Ind);
    if (!p || !o || n <= 0 || o->name1)
        return false;
    uint32_t f1, f2, f3, f4, f5, esp;
    get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
    if ((f5 & TR5_NO_ENCHANT) || (o->tval == TV_SWORD && o->sval == SV_SWORD_SPELLBANE))
        return false;
    bool several = n > 1;
    n = std::min(n, ENCHANT_PASSES_MAX);
    // A stack is raised all together, so a larger stack is tried less often.
    int prob = o->number * (is_ammunition(o->tval) ? 5 : 100);
    struct bonus_row {
        int bit;
        int16_t *value;
        bool armour;
        bool raised;
    } rows[3] = {{ENCH_TOHIT, &o->to_h, false, false},
                 {ENCH_TODAM, &o->to_d, false, false},
                 {ENCH_TOAC, &o->to_a, true, false}};
    bool any = false;
    for (int pass = 0; pass < n; pass++) {
        if (rand_int(prob) >= 100)
            continue;
        for (bonus_row &r : rows) {
            if (!(eflag & r.bit))
                continue;
            if (r.raised && rand_int(100) >= 30 && *r.value > 9)
                continue;
            if (raise_bonus(Ind, o, r.value, several, r.armour, f3))
                r.raised = any = true;
        }
    }
    if (any)
        mark_item_changed(p);
    return any;
}

bool enchant_spell(int Ind, int num_hit, int num_dam, int num_ac, int spoil)
{
    return ask_for_item(Ind, [=](player_type *p) {
        p->current_enchant_h = (int16_t)std::clamp(num_hit, -32768, 32767);
        p->current_enchant_d = (int16_t)std::clamp(num_dam, -32768, 32767);
        p->current_enchant_a = (int16_t)std::clamp(num_ac, -32768, 32767);
        p->current_enchant_spoil = (int16_t)std::clamp(spoil, -32768, 32767);
    });
}

bool ident_spell(int Ind)
{
    return ask_for_item(Ind, [](player_type *p) { p->current_identify = 1; });
}

bool identify_fully(int Ind)
{
    return ask_for_item(Ind, [](player_type *p) { p->current_star_identify = 1; });
}

bool recharge(int Ind, int num)
{
    return ask_for_item(Ind, [=](player_type *p) {
        p->current_recharge = (int16_t)std::clamp(num, -32768, 32767);
    });
}

bool create_artifact(int Ind)
{
    return ask_for_item(Ind, [](player_type *p) { p->current_artifact = 1; });
}

bool curse_spell(int Ind)
{
    return ask_for_item(Ind, [](player_type *p) { p->current_curse = 1; });
}

bool enchant_spell_aux(int Ind, int item, int num_hit, int num_dam, int num_ac, int spoil)
{
    player_type *p = player_at_index(Ind);
    chosen_item c;
    if (!p || !find_chosen_item(Ind, p, item, true, &c))
        return false;
    object_type *o = c.o;
    bool fits = num_ac ? is_enchantable_armour(o) : is_enchantable_weapon(o);
    if (!fits) {
        msg_print(Ind, "Sorry, you cannot enchant that item.");
        request_item_choice(Ind);
        return false;
    }
    char name[OBJECT_NAME_LEN];
    object_name(Ind, o, name);
    msg_print_formatted(Ind, "%s %s glow%s brightly!", owner_word(c, true), name,
                        o->number == 1 ? "s" : "");
    bool okay = enchant(Ind, o, num_hit, ENCH_TOHIT);
    okay = enchant(Ind, o, num_dam, ENCH_TODAM) || okay;
    okay = enchant(Ind, o, num_ac, ENCH_TOAC) || okay;
    if (o->name1)
        msg_print_formatted(Ind, "Your %s %s unaffected.", name, o->number == 1 ? "is" : "are");
    if (!okay)
        msg_print(Ind, "The enchantment failed.");
    if (!o->name1 && !o->name2 && !o->name2b && rand_int(100) < spoil) {
        int worse = (100 - o->discount) / 2;
        if (worse > 0) {
            o->discount = (uint8_t)(o->discount + worse);
            msg_print_formatted(Ind, "It spoiled the appearence of %s %s somewhat!",
                                owner_word(c, false), name);
        }
    }
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
    p->current_enchant_h = p->current_enchant_d = p->current_enchant_a = -1;
    p->current_enchant_spoil = -1;
    return true;
}

// Identification, plain or full: the kind and the object become known and
// the player is told its full name.
static bool identify_item(int Ind, int item, bool fully)
{
    player_type *p = player_at_index(Ind);
    chosen_item c;
    if (!p || !find_chosen_item(Ind, p, item, true, &c))
        return false;
    object_type *o = c.o;
    mark_kind_aware(Ind, o);
    mark_object_known(o);
    if (fully)
        o->ident |= IDENT_STORE;   // fully known
    mark_item_changed(p);
    if (fully)
        flush_player_state(Ind);
    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, o, 1, 3);
    if (c.slot >= INVEN_WIELD)
        msg_print_formatted(Ind, "%^s: %s (%c).", describe_slot_use(Ind, c.slot), name,
                            index_to_label(c.slot));
    else if (c.slot >= 0)
        msg_print_formatted(Ind, "In your pack: %s (%c).", name, index_to_label(c.slot));
    else
        msg_print_formatted(Ind, "On the ground: %s.", name);
    if (fully) {
        examine_object(Ind, o);
        p->current_star_identify = 0;
    } else {
        p->current_identify = 0;
    }
    return true;
}

bool ident_spell_aux(int Ind, int item)
{
    return identify_item(Ind, item, false);
}

bool identify_fully_item(int Ind, int item)
{
    return identify_item(Ind, item, true);
}

bool recharge_aux(int Ind, int item, int num)
{
    player_type *p = player_at_index(Ind);
    chosen_item c;
    if (!p || !find_chosen_item(Ind, p, item, true, &c))
        return false;
    object_type *o = c.o;
    if (!is_rechargeable_item(o)) {
        msg_print(Ind, "You cannot recharge that item.");
        request_item_choice(Ind);
        return false;
    }
    int lev = k_info && o->k_idx > 0 && o->k_idx < max_k_idx ? k_info[o->k_idx].level : 0;
    if (o->tval == TV_ROD) {
        int i = std::max((num - lev + 100) / 5, 1);
        if (rand_int(i) == 0) {
            msg_print(Ind, "The recharge backfires, draining the rod further!");
            // A rod already drained that far keeps its charging time.
            if (o->pval <= 9999)
                o->pval = 2 * o->pval + 200;
        } else {
            int64_t drop = (int64_t)damroll(2, 4) * num;
            o->pval = (int32_t)std::max<int64_t>((int64_t)o->pval - drop, 0);
        }
    } else {
        int64_t i64 = ((int64_t)num - lev - 10 * (int64_t)o->pval + 100) / 15;
        int i = (int)std::clamp<int64_t>(i64, 1, INT32_MAX);
        if (rand_int(i) == 0) {
            msg_print(Ind, "There is a bright flash of light.");
            destroy_chosen(Ind, c);
        } else {
            int t = num / (lev + 2) + 1;
            if (o->name2 == EGO_UNRAVELLING || o->name2b == EGO_UNRAVELLING)
                t *= 2;
            if (t > 0)
                o->pval = (int32_t)std::min<int64_t>((int64_t)o->pval + rand_int(t) + 3, INT32_MAX);
            o->ident &= (uint8_t)~(IDENT_EMPTY | IDENT_KNOWN);
        }
    }
    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
    p->current_recharge = 0;
    return true;
}

bool create_artifact_aux(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    chosen_item c;
    if (!p || !find_chosen_item(Ind, p, item, true, &c))
        return false;
    object_type *o = c.o;
    int32_t owner = o->owner;
    char name[OBJECT_NAME_LEN];
    object_name(Ind, o, name);
    server_log("%s: ART_CREATION by player %s: %s\n", log_timestamp(), p->name, name);

    auto refuse = [&](const char *why) {
        msg_print(Ind, why);
        p->current_artifact = 0;
        return false;
    };
    if (o->tval == TV_SOFT_ARMOR && o->sval == SV_SHIRT && !p->admin_wiz && !p->admin_dm)
        return refuse("The item appears unchanged!");
    if (o->name1)
        return refuse("The creation fails due to the powerful magic of the target object!");
    if (o->name2 || o->name2b)
        return refuse("The creation fails due to the strong magic of the target object!");
    if (o->number > 1) {
        o->number = 1;
        msg_print(Ind, "The stack of objects magically dissolves, leaving only a single item!");
    }
    msg_print_formatted(Ind, "%s %s glow%s brightly!", owner_word(c, true), name,
                        o->number == 1 ? "s" : "");

    o->name1 = ART_RANDART;
    if (!(o->tval == TV_RING && o->sval == SV_RING_POWER)) {
        o->pval = std::max(o->pval, o->bpval);
        o->bpval = 0;
    }
    bool jewellery_keeps = o->tval == TV_AMULET || (o->tval == TV_RING && o->sval != SV_RING_POWER);
    for (int roll = 0; roll < ARTIFACT_ROLLS; roll++) {
        o->name3 = ((uint32_t)rand_int(65535) << 16) + (uint32_t)rand_int(65535);
        artifact_type rec;
        if (!build_random_artifact(o, &rec)) {
            o->name1 = 0;
            o->name3 = 0;
            p->current_artifact = 0;
            return false;
        }
        bool cursed = o->ident & IDENT_CURSED;
        int16_t to_h = o->to_h, to_d = o->to_d, to_a = o->to_a;
        o->timeout = 0;
        apply_magic(&p->wpos, o, p->lev, false, false, false, false, !p->total_winner);
        if (jewellery_keeps) {
            // The jewellery keeps its own bonuses; a cursed one only those
            // that came out above 0.
            if (!cursed || o->to_h > 0)
                o->to_h = to_h;
            if (!cursed || o->to_d > 0)
                o->to_d = to_d;
            if (!cursed || o->to_a > 0)
                o->to_a = to_a;
        }
        if (cursed)
            o->ident |= IDENT_CURSED;
        if (!build_random_artifact(o, &rec))
            break;
        if (!(rec.flags1 & TR1_LIFE) || may_own_life_artifact(p))
            break;
    }
    determine_level_req(50, o);
    o->ident &= (uint8_t)~IDENT_STORE;
    p->current_artifact = 0;
    o->owner = owner;
    mark_item_changed(p);
    object_name(Ind, o, name);
    server_log("%s: ART_CREATION succeeded: %s\n", log_timestamp(), name);
    return true;
}

bool curse_spell_aux(int Ind, int item)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    p->current_curse = 0;
    chosen_item c;
    if (!find_chosen_item(Ind, p, item, false, &c))
        return false;
    object_type *o = c.o;
    if (o->name1 && rand_int(10) + 1 <= 7) {
        msg_print(Ind, "The artifact resists your attempts.");
        return false;
    }
    if (is_enchantable_weapon(o)) {
        o->to_h = (int16_t)-(rand_int(10) + 2);
        o->to_d = (int16_t)-(rand_int(10) + 2);
    } else if (is_enchantable_armour(o)) {
        o->to_a = (int16_t)-(rand_int(10) + 2);
    } else {
        msg_print(Ind, "You cannot curse that item!");
        return false;
    }
    char name[OBJECT_NAME_LEN];
    object_name(Ind, o, name);
    msg_print_formatted(Ind, "A terrible black aura surrounds your %s", name);
    o->name1 = 0;
    o->name3 = 0;
    o->ident |= IDENT_CURSED;
    o->ident &= (uint8_t)~IDENT_KNOWN;
    if (o->name2 || o->name2b)
        o->pval = -(rand_int(10) + 2);
    p->update |= PU_RECALC_BONUS;
    p->window |= PW_INVENTORY | PW_EQUIPMENT;
    return true;
}
