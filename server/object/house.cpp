/*
 * Lets a player use a stock house as a home: walking in, viewing the stock, putting pack objects
 * in, taking them out and buying slots. Entering sets store_num to STORE_HOME, and the later
 * requests go through home_in_use, which looks the house up again from the door underfoot, so no
 * house pointer is kept between requests. Dropping and taking check everything first, then change
 * pack and stock, then resend the screen. The house table is one block that moves when it grows,
 * while a house's stock is a separate block with stock_num entries in use out of stock_size.
 */
#include "object/house.h"

#include "cmd/house_door.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/server_packets.h"
#include "core/format.h"
#include "data/config.h"
#include "object/building.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_flag_bits.h"
#include "object/object_name.h"
#include "object/object_value.h"
#include "object/pack.h"
#include "object/store.h"
#include "object/store_trade.h"
#include "player/account.h"
#include "player/id_table.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/house_shape.h"
#include "world/towns.h"

#include <algorithm>
#include <cstring>

// The first num_houses records are in use and house_alloc is the capacity. Growing moves the
// block, so a house_type pointer must not be held across grow_house_table.
house_type *houses;
int32_t num_houses;
int32_t house_alloc;

// Values 0 and 255 of name1 fall outside the range, so such objects skip the artifact bans and are
// not given to release_artifact.
static bool true_artifact(const object_type *o) { return o->name1 >= 1 && o->name1 <= 254; }

// The house of the door the player stands on, or null.
static house_type *house_under(const player_type *p)
{
    if (!houses)
        return nullptr;
    int i = find_house_at_door(&p->wpos, p->py, p->px);
    return i >= 0 ? &houses[i] : nullptr;
}

// The home the player is using, checked again at every request: the house
// may have been sold, reset or handed on since he came in.
static house_type *home_in_use(int Ind, player_type *p, const char *left_text)
{
    if (!p)
        return nullptr;
    house_type *h = p->store_num == STORE_HOME ? house_under(p) : nullptr;
    // An admin is excused from the access test only: a house without HF_STOCK or without an owner
    // record turns him out as well. Callers may therefore use owner_record of the returned house
    // without a null test.
    if (h && (!(h->flags & HF_STOCK) || !h->owner_record ||
              (!is_admin(p) && !may_use_house_door(Ind, h->owner_record)))) {
        server_log("%s is no longer let into the house at (%d,%d).\n", p->name, p->py, p->px);
        // Leaving the home state here makes the next request fail at the store_num test, so the
        // kick is logged and sent once.
        p->store_num = -1;
        send_store_kick(Ind);
        h = nullptr;
    }
    // Covers both the player who was not in a home and the one just put out. A caller passing null
    // gets the same null result silently.
    if (!h && left_text)
        msg_print(Ind, left_text);
    return h;
}

house_type *player_home(int Ind, const char *left_text)
{
    return home_in_use(Ind, player_at_index(Ind), left_text);
}

bool grow_house_table(int32_t spare)
{
    // A missing table is allocated even when spare is 0, so after a true return houses is not
    // null.
    if (house_alloc - num_houses >= spare && houses)
        return true;
    // With 512 slots, 500 houses and a spare of 600, 1024 leaves only 524 free, so the loop goes
    // on to 1536. The sums are 64-bit so that they can be tested against the limits before being
    // narrowed.
    int64_t bigger = (int64_t)house_alloc + HOUSE_ALLOC_STEP;
    while (bigger - num_houses < spare)
        bigger += HOUSE_ALLOC_STEP;
    int64_t bytes = (int64_t)sizeof(house_type) * bigger;
    if (bigger > HOUSE_TABLE_MAX || bytes > INT32_MAX) {
        server_log("The house table cannot grow beyond %d houses.\n", (int)house_alloc);
        return false;
    }
    house_type *table = (house_type *)mem_allocate_zeroed((int32_t)bytes);
    if (houses) {
        // The records are copied as they are, so the owner record, outline and stock pointers pass
        // to the new table and must not be freed with the old one. The slots past num_houses stay
        // zeroed.
        std::memcpy(table, houses, sizeof(house_type) * (size_t)num_houses);
        mem_release(houses, (int32_t)(sizeof(house_type) * (size_t)house_alloc));
    }
    houses = table;
    house_alloc = (int32_t)bigger;
    return true;
}

void enter_house(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // The level must be loaded and the position inside it before the grid is read.
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave || p->py < 0 || p->py >= MAX_HGT || p->px < 0 || p->px >= MAX_WID)
        return;
    const grid_cell_type *c = &cave[p->py][p->px];
    const grid_special_type *door = find_grid_special(c, SPECIAL_HOUSE_DOOR);
    if (!door || (c->feature != FEAT_HOUSE_DOOR && c->feature != FEAT_HOUSE_DOOR_OPEN))
        return;
    const house_owner_type *owner = (const house_owner_type *)door->data.ptr;
    // An open door lets a visitor walk in, not at the owner's stock.
    if (!is_admin(p) && (!owner || !may_use_house_door(Ind, owner))) {
        // Only a closed door answers a player without access; at an open one he just gets no house
        // screen.
        if (c->feature == FEAT_HOUSE_DOOR)
            msg_print(Ind, "\xffoThe door is locked.");
        return;
    }
    house_type *h = house_under(p);
    if (!h || !(h->flags & HF_STOCK))
        return;
    if (p->inval) {
        msg_print(Ind, "You may not use a house. Ask an admin to validate your account.");
        return;
    }
    // Must be set before show_house, whose home_in_use call accepts only a player with store_num
    // at STORE_HOME.
    p->store_num = STORE_HOME;
    p->store_timeout = HOUSE_STAY_TURNS;
    p->current_selling = -1;
    show_house(Ind);
}

// One stock entry as the store item packet carries it.
static void show_home_entry(int Ind, const house_type *h, int i)
{
    // An index beyond the stock sends this zeroed record with an empty name, which is how entry 0
    // of an empty home is shown.
    object_type o = {};
    if (h->stock && i < h->stock_num && i < h->stock_size)
        o = h->stock[i];
    char name[OBJECT_NAME_LEN] = "";
    uint8_t attr = 0;
    if (o.k_idx) {
        describe_object(Ind, name, &o, 1, 3);
        attr = o.tval == TV_BOOK ? get_spellbook_colour(Ind, &o) : get_object_colour(&o);
    }
    send_store_item(Ind, i, attr, o.weight, o.number, 0, name, o.tval, o.sval, (int16_t)o.pval);
}

// Entry 0 always, then the rest of the stock.
static void show_home_entries(int Ind, const house_type *h)
{
    // An empty stock still gives n = 1, and the upper bound keeps the indexes below
    // STORE_STOCK_MAX.
    int n = std::min<int>(std::max<int>(1, h->stock_num), STORE_STOCK_MAX);
    for (int i = 0; i < n; i++)
        show_home_entry(Ind, h, i);
}

void show_house(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    house_type *h = home_in_use(Ind, p, nullptr);
    if (!h)
        return;
    send_gold(Ind, p->au, p->balance);
    show_home_entries(Ind, h);
    // The action list is borrowed from the home store of the first town; without that store the
    // screen is shown without actions.
    if (town_list && town_count > 0 && town_list[0].stores &&
        town_list[0].num_stores > STORE_HOME)
        show_store_actions(Ind, &town_list[0].stores[STORE_HOME]);
    send_store_info(Ind, STORE_HOME, "Your House", "", h->stock_num, h->stock_size);
}

// Whether a goes before b in a home's order, for the player.
static bool home_precedes(int Ind, const player_type *p, const object_type *a,
                          const object_type *b)
{
    // Higher tval comes first, then aware kinds, lower sval, known objects and finally higher
    // value. The order depends on what this player knows, so another user of the same house may
    // insert by a different one.
    if (a->tval != b->tval)
        return a->tval > b->tval;
    bool aware_a = a->k_idx > 0 && a->k_idx < max_k_idx && p->obj_aware[a->k_idx];
    bool aware_b = b->k_idx > 0 && b->k_idx < max_k_idx && p->obj_aware[b->k_idx];
    if (aware_a != aware_b)
        return aware_a;
    if (a->sval != b->sval)
        return a->sval < b->sval;
    bool known_a = object_known_to(Ind, a), known_b = object_known_to(Ind, b);
    if (known_a != known_b)
        return known_a;
    // Two unknown objects count as equal, so their values are never compared and the order gives
    // nothing away about them.
    if (!known_a)
        return false;
    return get_object_value(Ind, a) > get_object_value(Ind, b);
}

// Puts the part into the stock: joined to an entry it stacks with, else
// inserted in order. The entry index, -1 when there was no room.
static int add_to_home(int Ind, player_type *p, house_type *h, object_type *part)
{
    // Stacking is tried before the size test, so a full home still accepts an object that joins an
    // entry.
    for (int i = 0; i < h->stock_num && i < h->stock_size; i++)
        if (can_stack_objects(Ind, &h->stock[i], part, 0)) {
            merge_object_stacks(Ind, &h->stock[i], part);
            return i;
        }
    if (h->stock_num >= h->stock_size)
        return -1;
    int at = 0;
    // Stops at the first entry the part precedes; an equal entry is passed over, so the newcomer
    // lands behind it.
    while (at < h->stock_num && !home_precedes(Ind, p, part, &h->stock[at]))
        at++;
    // Moves from the end downwards, since each step overwrites the slot above; going upwards would
    // copy one entry over all the rest.
    for (int j = h->stock_num; j > at; j--)
        h->stock[j] = h->stock[j - 1];
    h->stock[at] = *part;
    h->stock_num++;
    return at;
}

void drop_into_home(int Ind, int item, int amount)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    house_type *h = home_in_use(Ind, p, "You left the house!");
    if (!h || amount <= 0)
        return;
    // The slot range is tested before the slot is read, and the count test keeps amount within the
    // uint8_t stored in part.number.
    if (item < 0 || item >= INVEN_TOTAL || !p->inventory[item].k_idx ||
        p->inventory[item].number < amount) {
        server_log("$INTRUSION$ Bad slot %d or amount %d! (Home) Dropped by %s.\n", item, amount,
                   p->name);
        msg_print(Ind, "\xffRInvalid item. Your attempt has been logged.");
        return;
    }
    object_type *o = &p->inventory[item];
    // Admins skip both curse tests. For others a cursed object in a slot above INVEN_PACK stays
    // put, while one in the pack is held only by TR4_CURSE_NO_DROP.
    if ((o->ident & IDENT_CURSED) && !is_admin(p)) {
        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
        if (item > INVEN_PACK) {
            msg_print(Ind, "Hmmm, it seems to be cursed.");
            return;
        }
        if (f4 & TR4_CURSE_NO_DROP) {
            msg_print(Ind, "Hmmm, you seem to be unable to drop it.");
            return;
        }
    }
    if (cfg.anti_arts_house && true_artifact(o)) {
        msg_print(Ind, "You cannot stock artifacts.");
        return;
    }
    object_type part = *o;
    part.number = (uint8_t)amount;
    // Room means a free slot or an entry to stack with. It is settled here because the pack is
    // changed below, and a refusal after that would lose the object.
    bool room = h->stock_num < h->stock_size;
    for (int i = 0; !room && i < h->stock_num && i < h->stock_size; i++)
        room = can_stack_objects(Ind, &h->stock[i], &part, 0);
    if (!room || !h->stock) {
        msg_print(Ind, "Your home is full.");
        return;
    }

    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    p->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
    // Charges are divided while o still holds the whole stack, before change_inventory_count
    // lowers it.
    if (o->tval == TV_WAND)
        part.pval = split_wand_charges(o, amount);
    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, &part, 1, 3);
    msg_print_formatted(Ind, "You drop %s.", name);
    change_inventory_count(Ind, item, -amount);
    report_inventory_item(Ind, item);
    // The slot may be emptied here, so from this point the code works on the copy in part and no
    // longer reads o.
    remove_empty_inventory_item(Ind, item);
    flush_player_state(Ind);

    // In these cases the artifact has left the pack but never reaches the stock; it is released
    // instead.
    if ((cfg.anti_arts_shop || p->total_winner) && true_artifact(&part)) {
        release_artifact(part.name1);
        return;
    }
    int at = add_to_home(Ind, p, h, &part);
    show_house(Ind);
    if (at >= 0)
        show_home_entries(Ind, h);
}

// Two names with their control bytes replaced, for a log line.
static void log_safe(char *out, size_t n, const char *in)
{
    // Goes through "%s" so that a percent sign in a name stays plain text. Bytes from 128 up are
    // kept, as the cast stops them from counting as negative.
    format_to_buffer(out, n, "%s", in ? in : "");
    for (char *c = out; *c; c++)
        if ((unsigned char)*c < 32 || *c == 127)
            *c = '?';
}

// The server and cheating log lines of a take of another's object.
static void log_transaction(int Ind, const player_type *p, const object_type *part)
{
    int32_t owner = part->owner;
    const char *owner_name = player_id_name(owner);
    // An owner with no name on record gets level 255. That would pass the level gap test below,
    // which is why the test also asks for owner_name.
    int owner_level = owner_name ? player_id_level(owner) : 255;
    char *owner_acc = player_id_account_name(owner);
    char *taker_acc = player_id_account_name(p->id);
    char name[OBJECT_NAME_LEN], oname[40], oacc[40], tname[40], tacc[40], item[OBJECT_NAME_LEN];
    describe_object(Ind, name, part, 1, 3);
    log_safe(item, sizeof item, name);
    log_safe(oname, sizeof oname, owner_name ? owner_name : "");
    log_safe(oacc, sizeof oacc, owner_acc ? owner_acc : "");
    log_safe(tname, sizeof tname, p->name);
    log_safe(tacc, sizeof tacc, taker_acc ? taker_acc : "");
    int64_t value = compute_real_value(0, part) * part->number;
    // The gap must exceed 7 levels: a level 20 taker is marked for an owner of level 28 but not
    // 27. Takers of level 40 and up always get the plain line.
    if (p->lev + 7 < owner_level && p->lev <= 39 && owner_name) {
        server_log("%s -CHEEZY- Item transaction from %s(%d) to %s(%d) at (%d,%d,%d):\n  %s\n",
                   log_timestamp(), oname, owner_level, tname, p->lev, p->wpos.wx, p->wpos.wy,
                   p->wpos.wz, item);
        cheeze_log("%s ITEM %s(%d,%s) %s(%d,%s) %lld(%d%%) %s\n", log_timestamp(), oname,
                   owner_level, oacc, tname, p->lev, tacc, (long long)value, part->discount,
                   item);
    } else {
        server_log("%s Item transaction from %s(%d) to %s(%d) at (%d,%d,%d):\n  %s\n",
                   log_timestamp(), owner_name ? oname : "(Dead player)", owner_level, tname,
                   p->lev, p->wpos.wx, p->wpos.wy, p->wpos.wz, item);
        cheeze_log("%s item %s(%d,%s) %s(%d,%s) %lld(%d%%) %s\n", log_timestamp(),
                   owner_name ? oname : "(---)", owner_level, oacc, tname, p->lev, tacc,
                   (long long)value, part->discount, item);
    }
    // Both account names belong to this function and are released here, after the last log line
    // has used its copies.
    if (owner_acc)
        string_release(owner_acc);
    if (taker_acc)
        string_release(taker_acc);
}

void take_from_home(int Ind, int index, int amount)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (amount < 1) {
        server_log("$INTRUSION$ Bad amount %d! (Home) Bought by %s.\n", amount, p->name);
        msg_print(Ind, "\xffRInvalid amount. Your attempt has been logged.");
        return;
    }
    house_type *h = home_in_use(Ind, p, "You left the shop!");
    if (!h)
        return;
    if (h->stock_num <= 0 || !h->stock) {
        msg_print(Ind, "Your home is empty.");
        return;
    }
    if (index < 0 || index >= h->stock_num || index >= h->stock_size) {
        server_log("$INTRUSION$ Bad index %d of %d! (Home) Bought by %s.\n", index, h->stock_num,
                   p->name);
        msg_print(Ind, "\xffRInvalid item. Your attempt has been logged.");
        return;
    }
    object_type *e = &h->stock[index];
    if (amount > e->number) {
        server_log("$INTRUSION$ Bad amount %d of %d! (Home) Bought by %s.\n", amount, e->number,
                   p->name);
        msg_print(Ind, "\xffRInvalid amount. Your attempt has been logged.");
        return;
    }
    // The refusal text doubles as the result: null means the object may be taken.
    if (const char *refusal = store_taking_refused(p, e)) {
        msg_print(Ind, refusal);
        return;
    }
    object_type part = *e;
    part.number = (uint8_t)amount;
    // A provisional share so that can_carry_object judges the part as it would arrive: 2 of 5
    // wands with 12 charges give 2 * 12 / 5 = 4. The entry is untouched until the real split
    // below.
    if (e->tval == TV_WAND && e->number)
        part.pval = (int32_t)((int64_t)amount * e->pval / e->number);
    if (!can_carry_object(Ind, &part)) {
        msg_print(Ind, "You cannot carry that many different items.");
        return;
    }
    if (e->owner != p->id && e->tval != 1 && e->sval != 9)
        log_transaction(Ind, p, &part);

    // Compared after the update to tell whether an entry vanished or merely shrank.
    int was = h->stock_num;
    if (e->tval == TV_WAND)
        part.pval = split_wand_charges(e, amount);
    int at = carry_into_pack(Ind, &part);
    if (at >= 0) {
        char name[OBJECT_NAME_LEN];
        describe_object(Ind, name, &p->inventory[at], 1, 3);
        msg_print_formatted(Ind, "You have %s (%c).", name, index_to_label(at));
    }
    flush_player_state(Ind);

    e->number = (uint8_t)(e->number - amount);
    if (!e->number) {
        // Closes the gap to keep the entries contiguous and in order, then zeroes the freed last
        // slot so no stale copy of an object stays behind.
        for (int j = index; j + 1 < h->stock_num; j++)
            h->stock[j] = h->stock[j + 1];
        h->stock_num--;
        std::memset(&h->stock[h->stock_num], 0, sizeof(object_type));
    }
    show_house(Ind);
    // A smaller stack changes one line of the screen; a removed entry shifts all those after it,
    // so the list is sent again.
    if (h->stock_num == was)
        show_home_entry(Ind, h, index);
    else
        show_home_entries(Ind, h);
}

void extend_house(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    house_type *h = home_in_use(Ind, p, "You left the house!");
    if (!h)
        return;
    if (h->stock_size >= STORE_STOCK_MAX) {
        msg_print(Ind, "Your house cannot be extended any more.");
        return;
    }
    house_owner_type *r = h->owner_record;
    // Twice the price spread over the new slot count: at price 30000 with 5 slots, 60000 / 6 =
    // 10000. The cost is added to the price below, so the next slot costs 40000 * 2 / 7 = 11428.
    int64_t cost = (int64_t)r->price * 2 / (h->stock_size + 1);
    if (p->au < cost) {
        msg_print(Ind, "You couldn't afford it..");
        return;
    }
    int size = h->stock_size + 1;
    object_type *stock = (object_type *)mem_allocate_zeroed((int32_t)(sizeof(object_type) * size));
    if (h->stock) {
        std::memcpy(stock, h->stock, sizeof(object_type) * (size_t)h->stock_size);
        // The old block is released by its old size, so this has to come before stock_size is
        // raised.
        mem_release(h->stock, (int32_t)(sizeof(object_type) * (size_t)h->stock_size));
    }
    h->stock = stock;
    h->stock_size = (int16_t)size;
    p->au -= (int32_t)cost;
    // Capped at UINT32_MAX so the price cannot wrap round to a small one.
    r->price = (uint32_t)std::min<int64_t>((int64_t)r->price + cost, UINT32_MAX);
    msg_print_formatted(Ind, "You extend your house for %ldau.", (long)cost);
    show_house(Ind);
    send_gold(Ind, p->au, p->balance);
}

void empty_house(house_type *h)
{
    if (!h)
        return;
    // Objects on the floor can be cleared only while the level is loaded; the stock is emptied
    // either way.
    if (find_level_cave(&h->wpos))
        walk_house_area(h, HOUSE_CLEAR, nullptr);
    if (h->stock) {
        // Artifacts are released before the wipe, which erases the name1 values needed for it.
        for (int i = 0; i < h->stock_num && i < h->stock_size; i++)
            if (true_artifact(&h->stock[i]))
                release_artifact(h->stock[i].name1);
        // The block and stock_size are kept, so the house retains its bought slots. The max keeps
        // a negative size from turning into a huge unsigned length.
        std::memset(h->stock, 0, sizeof(object_type) * (size_t)std::max<int16_t>(0, h->stock_size));
    }
    h->stock_num = 0;
}
