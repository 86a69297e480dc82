/*
 * Moves objects and gold between a player's pack and the store he is in, and passes requests made
 * in his home on to the house routines. A sale takes two calls: sell_to_store checks the object,
 * quotes a price and keeps a copy of the stack, then confirm_store_sale checks again and makes the
 * exchange. The two share the player's current_sell fields and quoted_objects, which are set and
 * cleared together. A purchase or a theft is one call: it checks the request against the stock,
 * puts a copy of the goods in the pack and only then shrinks the stock entry. Store indices shift
 * when an entry runs out, so the client is sent the store again after a change.
 */
#include "object/store_trade.h"

#include "core/intern.h"
#include "core/log.h"
#include "core/message.h"
#include "core/rand.h"
#include "core/server_packets.h"
#include "core/tick.h"
#include "data/config.h"
#include "magic/teleport.h"
#include "object/building.h"
#include "object/examine.h"
#include "object/flavour.h"
#include "object/house.h"
#include "object/object.h"
#include "object/object_name.h"
#include "object/object_value.h"
#include "object/pack.h"
#include "object/store.h"
#include "player/combat.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "world/towns.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>

// A name1 of 0 or 255 does not count, so such objects never reach release_artifact from here.
static bool true_artifact(const object_type *o) { return o->name1 >= 1 && o->name1 <= 254; }

static void accept_word(int Ind)
{
    static const char *const words[] = {"Okay.", "Fine.", "Accepted!", "Agreed!", "Done!", "Taken!"};
    // The bound is the number of words above and has to change with the list.
    msg_print(Ind, words[rand_int(6)]);
}

// On the surface of a sector that has a town: only there does a sold
// object join a stock.
static bool in_town(const player_type *p)
{
    return p->wpos.wz == 0 && town_index_at(p->wpos.wx, p->wpos.wy) >= 0;
}

// The part of a stack that amount units make: a wand's charges follow the
// units.
static object_type part_of(const object_type *o, int amount)
{
    // The stack itself is left alone; this copy serves for quotes, names and room checks. The real
    // division of charges is made later by split_wand_charges.
    object_type part = *o;
    part.number = (uint8_t)amount;
    // Charges are shared in proportion and rounded down: 2 of 5 wands holding 13 charges get 2 *
    // 13 / 5 = 5. The product is taken in 64 bits, and the test of number avoids a division by
    // zero.
    if (o->tval == TV_WAND && o->number)
        part.pval = (int32_t)((int64_t)amount * o->pval / o->number);
    return part;
}

/* What a store buys */

// A store type that is listed buys only what its rows name; any other
// buys every class.
struct will_buy_row {
    // Both ranges include their ends. A store may have several rows, and matching one of them is
    // enough.
    int store;
    uint8_t tval_lo, tval_hi;
    uint8_t sval_lo, sval_hi;
};

// The tval ranges lean on the numeric order of the TV_ constants, so a class numbered between two
// bounds is bought as well. Giving a store its first row turns it from buying every class into
// buying that row alone.
static const will_buy_row will_buy_table[] = {
    {STORE_GENERAL, TV_SPIKE, TV_SPIKE, 0, 255},
    {STORE_GENERAL, TV_PARCHMENT, TV_PARCHMENT, 0, 255},
    {STORE_GENERAL, TV_TOOL, TV_TOOL, 0, 255},
    {STORE_GENERAL, TV_SHOT, TV_BOLT, 0, 255},
    {STORE_GENERAL, TV_DIGGING, TV_DIGGING, 0, 255},
    {STORE_GENERAL, TV_CLOAK, TV_CLOAK, 0, 255},
    {STORE_GENERAL, TV_LITE, TV_LITE, 0, 255},
    {STORE_GENERAL, TV_TRAPKIT, TV_TRAPKIT, 0, 255},
    {STORE_GENERAL, TV_FLASK, TV_FLASK, 0, 255},
    {STORE_GENERAL, TV_FOOD, TV_FOOD, 0, 255},
    {STORE_ARMOURY, TV_BOOTS, TV_DRAG_ARMOR, 0, 255},
    {STORE_WEAPONSMITH, TV_MSTAFF, TV_MSTAFF, 0, 255},
    {STORE_WEAPONSMITH, TV_BOOMERANG, TV_AXE, 0, 255},
    {STORE_TEMPLE, TV_HAFTED, TV_HAFTED, 0, 255},
    {STORE_TEMPLE, TV_SCROLL, TV_POTION2, 0, 255},
    {STORE_ALCHEMIST, TV_SCROLL, TV_POTION2, 0, 255},
    {STORE_MAGIC, TV_MSTAFF, TV_MSTAFF, 0, 255},
    {STORE_MAGIC, TV_AMULET, TV_AMULET, 0, 255},
    {STORE_MAGIC, TV_RING, TV_RING, 0, 255},
    {STORE_MAGIC, TV_STAFF, TV_STAFF, 0, 255},
    {STORE_MAGIC, TV_WAND, TV_ROD, 0, 255},
    {STORE_MAGIC, TV_SCROLL, TV_POTION2, 0, 255},
    {STORE_MAGIC, TV_BOOK, TV_BOOK, 0, 255},
    {STORE_BOOKBINDER, TV_BOOK, TV_BOOK, 0, 255},
    {STORE_RUNE_HAWKER, TV_BOOK, TV_BOOK, 0, 255},
    {STORE_TIPSY_BADGER, TV_RUNE1, TV_RUNE2, 0, 255},
    {STORE_DEEP_TRADER, TV_AMULET, TV_AMULET, 0, 255},
    {STORE_DEEP_TRADER, TV_RING, TV_RING, 0, 255},
    {STORE_WANDERING_SMITH, TV_BOOTS, TV_BOOTS, 0, 255},
    {STORE_IRON_PEDLAR, TV_SCROLL, TV_SCROLL, 0, 255},
    {STORE_POTION_HAWKER, TV_POTION, TV_POTION2, 0, 255},
    {STORE_LOST_LIBRARIAN, TV_SHOT, TV_BOW, 0, 255},
    {STORE_ANTIQUARIAN, TV_DIGGING, TV_DIGGING, 0, 255},
    {STORE_ANTIQUARIAN, TV_LITE, TV_LITE, 0, 255},
    {STORE_ANTIQUARIAN, TV_FLASK, TV_FLASK, 0, 255},
    {STORE_ANTIQUARIAN, TV_WAND, TV_WAND, SV_WAND_ROCK_MELTING, SV_WAND_ROCK_MELTING},
    {STORE_ANTIQUARIAN, TV_POTION, TV_POTION, SV_POTION_DETONATION, SV_POTION_DETONATION},
    {STORE_STAR_VENDOR, TV_LITE, TV_LITE, 0, 255},
    {STORE_STAR_VENDOR, TV_TRAPKIT, TV_TRAPKIT, 0, 255},
    {STORE_STAR_VENDOR, TV_SCROLL, TV_POTION2, 0, 255},
    {STORE_STAR_VENDOR, TV_FLASK, TV_FLASK, 0, 255},
    {STORE_STAR_VENDOR, TV_FOOD, TV_FOOD, 0, 255},
    {STORE_STAR_VENDOR, TV_RING, TV_RING, SV_RING_UNBINDING, SV_RING_UNBINDING},
    {STORE_STAR_VENDOR, TV_RING, TV_RING, SV_RING_EMBERS, SV_RING_EMBERS},
    {STORE_STAR_VENDOR, TV_RING, TV_RING, SV_RING_WATCHFUL_OWL, SV_RING_WATCHFUL_OWL},
    {STORE_GOBLIN_PEDDLER, TV_POTION, TV_POTION, SV_POTION_SMALL_BEER, SV_POTION_BARLEY_TEA},
    {STORE_GOBLIN_PEDDLER, TV_FOOD, TV_FOOD, 0, SV_FOOD_MUSHROOM_LAST},
    {STORE_GOBLIN_PEDDLER, TV_FOOD, TV_FOOD, SV_FOOD_JOURNEYCAKE, SV_FOOD_HEALWORT},
    {STORE_GOBLIN_PEDDLER, TV_FOOD, TV_FOOD, SV_FOOD_UNMAKING, SV_FOOD_UNMAKING},
    {STORE_SALVAGER, TV_MSTAFF, TV_MSTAFF, 0, 255},
    {STORE_SALVAGER, TV_BOOMERANG, TV_AXE, 0, 255},
    {STORE_SALVAGER, TV_BOOTS, TV_DRAG_ARMOR, 0, 255},
};

static bool store_will_buy(int Ind, const store_type *st, const object_type *o)
{
    // The value is what this player knows of the object, so what he has not learned can change the
    // answer. The refusals that follow come before the table and hold for every store type, the
    // museum included.
    int64_t known = get_object_value(Ind, o);
    if (known <= 0 || o->tval == TV_KEY || o->level <= 0)
        return false;
    // This store type ignores the table: anything worth 10 or more to the player's knowledge is
    // bought.
    if (st->kind == STORE_QUARTERMASTER)
        return known > 9;
    bool listed = false;
    for (const will_buy_row &r : will_buy_table) {
        if (r.store != st->kind)
            continue;
        // Set before the ranges are tested, so that a store with rows of which none fits refuses
        // at the end instead of falling into the buys-everything case.
        listed = true;
        // Example: STORE_ANTIQUARIAN takes a TV_WAND only when its sval is SV_WAND_ROCK_MELTING,
        // while its TV_LITE row lets any sval through.
        if (o->tval >= r.tval_lo && o->tval <= r.tval_hi && o->sval >= r.sval_lo &&
            o->sval <= r.sval_hi)
            return true;
    }
    return !listed;
}

/* Trade restrictions between everlasting and other characters */

// The refusal text for taking an owned object across the line between
// everlasting and other characters, or null.
static const char *trade_restriction(const player_type *p, const object_type *o)
{
    // An object without an owner has no side, so it passes, as does anything an admin takes.
    if (!o->owner || is_admin(p))
        return nullptr;
    bool mine = p->mode & MODE_EVERLASTING;
    bool theirs = o->owner_mode & MODE_EVERLASTING;
    // Setting 1 closes one direction only: an everlasting player may still take the goods of
    // others. Setting 2 closes both.
    if (cfg.charmode_trading_restrictions >= 1 && !mine && theirs)
        return "You cannot take items of everlasting players!";
    if (cfg.charmode_trading_restrictions >= 2 && mine && !theirs)
        return "You cannot take items of non-everlasting players!";
    return nullptr;
}

const char *store_taking_refused(const player_type *p, const object_type *o)
{
    if (const char *text = trade_restriction(p, o))
        return text;
    // These limits concern other people's objects; the owner himself passes. A level 20 object is
    // held back from a level 19 player and not from a level 20 one, but an object of level 0 is
    // held back at any level. Which text results, if any, depends on the two settings below.
    if (o->owner && o->owner != p->id && (p->lev < o->level || o->level == 0)) {
        if (cfg.anti_cheeze_pickup)
            return "You aren't powerful enough yet to pick up that item!";
        if (true_artifact(o) && cfg.anti_arts_pickup)
            return "You aren't powerful enough yet to pick up that artifact!";
    }
    return nullptr;
}

// The town store the customer trades with, with its type and owner; null,
// after the text, when he has left it (or its records are damaged).
static store_type *trading_store(int Ind, const char *left_text)
{
    store_type *st = get_player_store(Ind);
    // Callers use the results of store_kind_of and store_owner_of without testing them for null,
    // which is why both are tested here.
    if (!st || !store_kind_of(st) || !store_owner_of(st)) {
        if (left_text)
            msg_print(Ind, left_text);
        return nullptr;
    }
    return st;
}

/* Selling */

// The object a pending sale was quoted for, by character id: the
// confirmation sells only while the slot still holds it.
static std::unordered_map<int32_t, object_type> quoted_objects;

static bool same_object(const object_type *a, const object_type *b)
{
    // The number is compared too, so a stack that grew or shrank since the quote no longer
    // matches. The note is left out: a new inscription does not void the quote, and
    // confirm_store_sale reads the current one itself.
    return a->k_idx == b->k_idx && a->name1 == b->name1 && a->name2 == b->name2 &&
           a->name2b == b->name2b && a->name3 == b->name3 && a->pval == b->pval &&
           a->bpval == b->bpval && a->to_h == b->to_h && a->to_d == b->to_d &&
           a->to_a == b->to_a && a->ac == b->ac && a->dd == b->dd && a->ds == b->ds &&
           a->timeout == b->timeout && a->owner == b->owner && a->owner_mode == b->owner_mode &&
           a->discount == b->discount && a->xtra1 == b->xtra1 && a->xtra2 == b->xtra2 &&
           a->level == b->level && a->number == b->number;
}

static void drop_pending_sale(player_type *p)
{
    // The -1 is what confirm_store_sale takes to mean that no quote is open. Calling this without
    // an open quote does no harm, since erasing an absent key does nothing.
    p->current_selling = -1;
    p->current_sell_amt = 0;
    p->current_sell_price = 0;
    quoted_objects.erase(p->id);
}

// The quote for amount units of the pack object, capped by what the owner
// pays for one, with the haggling text.
static int64_t quote_sale(int Ind, const store_type *st, const object_type *part, int amount)
{
    const store_owner_type *ow = store_owner_of(st);
    // The cap applies to one unit, before the multiplication: with a max_price of 5000, three
    // units priced at 7000 each bring 15000. The result stays in 64 bits so that callers can
    // compare it with INT32_MAX before narrowing it.
    int64_t unit = compute_store_price(Ind, part, ow->greed, true);
    if (unit < ow->max_price) {
        msg_print(Ind, "You eventually agree upon the price.");
    } else {
        msg_print(Ind, "You instantly agree upon the price.");
        unit = ow->max_price;
    }
    return unit * amount;
}

static bool pack_slot(int slot) { return slot >= 0 && slot < INVEN_TOTAL; }

void sell_to_store(int Ind, int item, int amount)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    // Slot and upper amount are checked ahead of the home branch, so drop_into_home gets an
    // occupied slot and no more units than the stack has.
    if (!pack_slot(item) || !p->inventory[item].k_idx) {
        server_log("$INTRUSION$ Bad slot %d! Sold by %s.\n", item, p->name);
        msg_print(Ind, "\xffRInvalid item. Your attempt has been logged.");
        return;
    }
    object_type *o = &p->inventory[item];
    if (o->number < amount) {
        server_log("$INTRUSION$ Bad amount %d of %d! (Home) Sold by %s.\n", amount, o->number,
                   p->name);
        msg_print(Ind, "You don't have that many!");
        return;
    }
    if (p->store_num == STORE_HOME) {
        drop_into_home(Ind, item, amount);
        return;
    }
    store_type *st = trading_store(Ind, "You left the shop!");
    if (!st)
        return;
    const store_info_type *info = store_kind_of(st);
    if (!store_offers_action(st, BACT_SELL) || amount <= 0)
        return;
    if (!store_will_buy(Ind, st, o)) {
        msg_print(Ind, "I don't want that!");
        return;
    }
    object_type part = part_of(o, amount);
    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, &part, 1, 3);
    // The note is cleared here as confirm_store_sale clears it later, so the price and the
    // comparison with the stock see the object as it would be stored.
    part.note = 0;

    bool room = st->stock_num < st->stock_size;
    // A full stock can still take the part if some entry would stack with it. With a free entry,
    // room is already true and the loop does not run.
    for (int i = 0; !room && i < st->stock_num && i < st->stock_size; i++)
        room = store_objects_alike(&st->stock[i], &part);
    if (!room) {
        msg_print(Ind, "I have not the room in my store to keep it.");
        return;
    }

    // The museum pays nothing, so there is no price for the client to agree to. The sale is
    // recorded as pending all the same, because confirm_store_sale reads the player's fields and
    // not arguments.
    if (info->flags & SF_MUSEUM) {
        p->current_selling = (int16_t)item;
        p->current_sell_amt = (int16_t)amount;
        p->current_sell_price = 0;
        quoted_objects[p->id] = *o;
        confirm_store_sale(Ind);
        return;
    }

    msg_print_formatted(Ind, "Selling %s (%c).", name, index_to_label(item));
    int64_t total = quote_sale(Ind, st, &part, amount);
    // The price travels and is stored as 32 bits. Dropping the pending sale also removes an
    // earlier quote, which could otherwise still be confirmed after this refusal.
    if (total > INT32_MAX) {
        msg_print(Ind, "I cannot pay that much at once.");
        drop_pending_sale(p);
        return;
    }
    send_sell_price(Ind, (int32_t)total);
    p->current_selling = (int16_t)item;
    p->current_sell_amt = (int16_t)amount;
    p->current_sell_price = (int32_t)total;
    // The whole stack is kept, not the part for sale, because same_object compares the stack's
    // number as well. A new quote replaces the player's earlier one.
    quoted_objects[p->id] = *o;
}

void confirm_store_sale(int Ind)
{
    player_type *p = player_at_index(Ind);
    // Each way out below this test clears the pending sale, so a quote serves once and a repeated
    // confirmation ends here.
    if (!p || p->current_selling == -1)
        return;
    store_type *st = trading_store(Ind, "You left the building!");
    if (!st) {
        drop_pending_sale(p);
        return;
    }
    const store_info_type *info = store_kind_of(st);
    int item = p->current_selling, amount = p->current_sell_amt;
    if (amount <= 0) {
        server_log("$INTRUSION$ (FORCED) Bad amount %d! Sold by %s.\n", amount, p->name);
        drop_pending_sale(p);
        return;
    }
    if (!pack_slot(item)) {
        drop_pending_sale(p);
        return;
    }
    object_type *o = &p->inventory[item];
    if (o->number < amount) {
        server_log("$INTRUSION$ Bad amount %d of %d! Sold by %s.\n", amount, o->number, p->name);
        msg_print(Ind, "You don't have that many!");
        drop_pending_sale(p);
        return;
    }
    // The pack may have changed since the quote: only the quoted object is
    // sold.
    auto quoted = quoted_objects.find(p->id);
    if (quoted == quoted_objects.end() || !o->k_idx || !same_object(&quoted->second, o)) {
        msg_print(Ind, "You no longer have the item you were offered a price for.");
        drop_pending_sale(p);
        return;
    }

    bool museum = info->flags & SF_MUSEUM;
    int64_t price = p->current_sell_price;
    if (!museum) {
        object_type part = part_of(o, amount);
        part.note = 0;
        // The price is worked out again instead of trusting the stored figure. If it was quoted at
        // 300 and now comes to 280, the difference is logged and 280 is paid; if it has dropped to
        // 0, the sale is called off.
        int64_t total = quote_sale(Ind, st, &part, amount);
        if (total != price) {
            server_log("$INTRUSION$ Tried to sell %ld for %ld! Sold by %s.\n", (long)total,
                       (long)price, p->name);
            price = total;
            if (!price) {
                drop_pending_sale(p);
                return;
            }
        }
    }
    if (price > INT32_MAX) {
        msg_print(Ind, "I cannot pay that much at once.");
        drop_pending_sale(p);
        return;
    }
    // Asked of the inscription as it is now, so a player can still block the sale after the quote.
    // It holds for museum gifts too.
    if (inscription_forbids_command(o->note, 's')) {
        msg_print(Ind, "The item's inscription prevents it");
        drop_pending_sale(p);
        return;
    }
    // Added in 64 bits, as the sum can pass the 32-bit limit: 2,000,000,000 gold in hand and a
    // price of 200,000,000 is refused. Nothing has been changed up to here.
    if ((int64_t)p->au + price > INT32_MAX) {
        msg_print(Ind, "You cannot carry that much gold.");
        drop_pending_sale(p);
        return;
    }

    // Nothing refuses the sale past this point. Slot, amount and price are already in locals, so
    // clearing the player's fields loses nothing.
    drop_pending_sale(p);
    if (!museum)
        accept_word(Ind);
    p->au += (int32_t)price;
    send_gold(Ind, p->au, p->balance);
    // Done before the copy below, so that the sold object and the name in the message carry what
    // is learned here.
    mark_kind_aware(Ind, o);
    mark_object_known(o);
    p->notice |= PN_COMBINE_PACK | PN_REORDER_PACK;
    p->window |= PW_PACK_WINDOWS;

    object_type sold = *o;
    sold.number = (uint8_t)amount;
    // The charges are divided while the stack still has its old number; change_inventory_count
    // lowers it afterwards.
    if (o->tval == TV_WAND)
        sold.pval = split_wand_charges(o, amount);
    sold.note = 0;
    if (!museum) {
        char name[OBJECT_NAME_LEN];
        describe_object(Ind, name, &sold, 1, 3);
        msg_print_formatted(Ind, "You sold %s for %ld gold.", name, (long)price);
    }
    // After this, o no longer stands for what was sold, so the rest works on the copy.
    change_inventory_count(Ind, item, -amount);
    report_inventory_item(Ind, item);
    remove_empty_inventory_item(Ind, item);
    flush_player_state(Ind);

    // A true artifact that leaves the pack without entering a stock is passed to release_artifact.
    // That happens here by setting or for a winner, and below when the stock does not take it or
    // the store is outside a town. Gifts to the museum skip this first case.
    if ((cfg.anti_arts_shop || p->total_winner) && true_artifact(&sold) && !museum) {
        release_artifact(sold.name1);
        return;
    }
    if (in_town(p)) {
        if (add_to_store_stock(st, &sold) < 0 && true_artifact(&sold))
            release_artifact(sold.name1);
    } else if (true_artifact(&sold)) {
        release_artifact(sold.name1);
    }
    show_store(Ind);
}

/* Buying */

// Takes amount units from stock entry i (a wand's charges with them),
// removing the entry at 0; then the screen is sent again.
static void take_from_stock(int Ind, store_type *st, int i, int amount)
{
    object_type *e = &st->stock[i];
    // The count stops at 0 rather than wrapping round in its 8 bits.
    e->number = (uint8_t)std::max(0, e->number - amount);
    if (!e->number) {
        // The entries behind close the gap, so their indices drop by one. If entry 2 of 5 runs
        // out, entries 3 and 4 become 2 and 3, and the old last place is zeroed. A caller's
        // pointer to the entry then shows its successor, so callers finish with it first.
        for (int j = i; j + 1 < st->stock_num; j++)
            st->stock[j] = st->stock[j + 1];
        st->stock_num--;
        std::memset(&st->stock[st->stock_num], 0, sizeof(object_type));
    }
    show_store(Ind);
}

// Whether the stock index and amount can have come from a real client.
static bool valid_stock_request(int Ind, const player_type *p, const store_type *st, int i,
                                int amount, const char *verb)
{
    if (i < 0 || i >= st->stock_num || i >= st->stock_size) {
        server_log("$INTRUSION$ Bad index %d of %d! %s by %s.\n", i, st->stock_num, verb, p->name);
        msg_print(Ind, "\xffRInvalid item. Your attempt has been logged.");
        return false;
    }
    // Only the upper bound is tested. Examining and stealing pass 0, which gets through; a caller
    // that uses the amount must itself refuse values below 1, as buy_from_store does.
    if (amount > st->stock[i].number) {
        server_log("$INTRUSION$ Bad amount %d of %d! %s by %s.\n", amount, st->stock[i].number,
                   verb, p->name);
        msg_print(Ind, "\xffRInvalid amount. Your attempt has been logged.");
        return false;
    }
    return true;
}

void buy_from_store(int Ind, int slot, int amount)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (amount <= 0) {
        server_log("$INTRUSION$ Bad amount %d! Bought by %s.\n", amount, p->name);
        msg_print(Ind, "\xffRInvalid amount. Your attempt has been logged.");
        return;
    }
    if (p->store_num == STORE_HOME) {
        take_from_home(Ind, slot, amount);
        return;
    }
    store_type *st = trading_store(Ind, "You left the shop!");
    if (!st)
        return;
    const store_owner_type *ow = store_owner_of(st);
    // Admins may buy even where the store type does not offer it.
    if (!store_offers_action(st, BACT_BUY) && !is_admin(p))
        return;
    if (!st->stock_num) {
        msg_print(Ind, "I am currently out of stock.");
        return;
    }
    if (!valid_stock_request(Ind, p, st, slot, amount, "Bought"))
        return;
    object_type *e = &st->stock[slot];
    if (const char *refusal = store_taking_refused(p, e)) {
        msg_print(Ind, refusal);
        return;
    }
    object_type part = part_of(e, amount);
    if (!can_carry_object(Ind, &part)) {
        msg_print(Ind, "You cannot carry that many different items.");
        return;
    }
    // The unit price comes from the stock entry and is multiplied in 64 bits.
    int64_t total = compute_store_price(Ind, e, ow->greed, false) * amount;
    // Set before the gold is counted, so the entry keeps this mark even when the player cannot
    // pay.
    e->ident |= IDENT_PRICED;
    if (p->au < total) {
        msg_print(Ind, "You do not have enough gold.");
        return;
    }

    // The previous value is kept and put back after the messages, so an outer suppression
    // survives. A return added in between would have to restore it too.
    uint8_t was_suppressed = suppress_messages;
    if (p->taciturn_messages)
        suppress_messages = 1;
    accept_word(Ind);
    // The total is no more than the player's gold here, so narrowing it loses nothing and the gold
    // cannot go below zero.
    p->au -= (int32_t)total;
    // Spending shortens the black-list time by 1 for each full 100 gold, but never to 0: after a
    // purchase of 12,345 gold, 500 becomes 377, while 50 becomes 1.
    if (p->tim_blacklist && total > 100)
        p->tim_blacklist = (int32_t)std::max<int64_t>(1, p->tim_blacklist - total / 100);
    send_gold(Ind, p->au, p->balance);
    mark_kind_aware(Ind, &part);
    // An earlier request may have left the mark on the entry, and the copy would carry it into the
    // pack.
    part.ident &= ~IDENT_PRICED;
    if (e->tval == TV_WAND)
        part.pval = split_wand_charges(e, amount);
    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, &part, 1, 3);
    msg_print_formatted(Ind, "You bought %s for %ld gold.", name, (long)total);
    if (part.tval == TV_SCROLL && part.sval == SV_SCROLL_FORGING_LEGENDS)
        server_log("ARTSCROLL bought by %s for %ld gold.\n", p->name, (long)total);
    // The object at the returned slot is named afresh for the second message, since it may now be
    // a larger stack than what was bought.
    int at = carry_into_pack(Ind, &part);
    if (at >= 0) {
        describe_object(Ind, name, &p->inventory[at], 1, 3);
        msg_print_formatted(Ind, "You have %s (%c).", name, index_to_label(at));
    }
    suppress_messages = was_suppressed;
    flush_player_state(Ind);
    // Comes last because slot and e hold only until the entry is removed, and the split of charges
    // above needs its old number.
    take_from_stock(Ind, st, slot, amount);
}

/* Examining */

// What the player learns of one stock entry by examining it.
static void describe_entry(int Ind, object_type *e)
{
    // Entries with this flag get the full examination; the others show only name, weapon class and
    // number of blows.
    if (e->ident & IDENT_STORE) {
        if (!examine_object(Ind, e))
            msg_print(Ind, "You see nothing special.");
        return;
    }
    char name[OBJECT_NAME_LEN];
    describe_object(Ind, name, e, 1, 3);
    msg_print_formatted(Ind, "%s\n", name);
    // A name of 90 characters is followed by a second line with its last 13.
    if (std::strlen(name) > 77)
        msg_print_formatted(Ind, "%s\n", name + 77);
    switch (e->tval) {
    case TV_HAFTED: msg_print(Ind, "It's a hafted weapon."); break;
    case TV_POLEARM: msg_print(Ind, "It's a polearm."); break;
    case TV_SWORD: msg_print(Ind, "It's a sword-type weapon."); break;
    case TV_AXE: msg_print(Ind, "It's an axe-type weapon."); break;
    default: break;
    }
    if (get_wield_slot(Ind, e) == INVEN_WIELD) {
        int blows = count_weapon_blows(Ind, e);
        msg_print_formatted(Ind, "With it, you can usually attack %d time%s/turn.", blows,
                            blows > 1 ? "s" : "");
    } else {
        msg_print(Ind, "You have no special knowledge about that item.");
    }
}

void examine_store_item(int Ind, int slot)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (p->store_num == STORE_HOME) {
        describe_store_item(Ind, slot);
        return;
    }
    // Fetched directly and not through trading_store, so a player who has left gets no text.
    store_type *st = get_player_store(Ind);
    if (!st || !store_offers_action(st, BACT_EXAMINE))
        return;
    if (!st->stock_num) {
        msg_print(Ind, "I am currently out of stock.");
        return;
    }
    if (!valid_stock_request(Ind, p, st, slot, 0, "Examined"))
        return;
    describe_entry(Ind, &st->stock[slot]);
}

void describe_store_item(int Ind, int slot)
{
    player_type *p = player_at_index(Ind);
    house_type *h = player_home(Ind, nullptr);
    if (!p || !h)
        return;
    if (h->stock_num <= 0 || !h->stock) {
        msg_print(Ind, "Your home is empty.");
        return;
    }
    // House stock has its own bounds test, because valid_stock_request works on a store.
    if (slot < 0 || slot >= h->stock_num || slot >= h->stock_size) {
        server_log("$INTRUSION$ Bad index %d of %d! (Home) Examined by %s.\n", slot, h->stock_num,
                   p->name);
        msg_print(Ind, "\xffRInvalid item. Your attempt has been logged.");
        return;
    }
    describe_entry(Ind, &h->stock[slot]);
}

/* Building services */

void request_store_action(int Ind, int v1, int v2, int v3, int v4, int32_t v5)
{
    player_type *p = player_at_index(Ind);
    // v1 comes from the client and indexes ba_info on the next line, so its range and the table's
    // presence are tested first.
    if (!p || !ba_info || v1 < 0 || v1 >= MAX_BA_IDX)
        return;
    int type = ba_info[v1].action_type;
    // At home the only action that runs is extending the house; others are ignored.
    if (p->store_num == STORE_HOME) {
        if (type == BACT_EXTEND_HOUSE)
            extend_house(Ind);
        return;
    }
    store_type *st = trading_store(Ind, "You left the building!");
    if (!st)
        return;
    // Only one of the six actions of the store's own type runs.
    const store_info_type *info = store_kind_of(st);
    for (int pos = 0; pos < STORE_ACTIONS; pos++)
        if (info->actions[pos] == v1) {
            perform_store_action(Ind, st, v1, v2, v3, v4, v5);
            return;
        }
}

/* Stealing */

static void add_capped(int32_t *counter, int64_t add)
{
    // A counter already at or past the limit is left as it is, not lowered to it.
    if (*counter >= MERCHANT_LIST_MAX)
        return;
    *counter = (int32_t)std::min<int64_t>(MERCHANT_LIST_MAX, (int64_t)*counter + add);
}

// Thrown out of the store as leave_store does, without its request.
static void kick_out(int Ind, player_type *p)
{
    p->store_num = -1;
    // A quote still open must not be confirmed once the player is out.
    drop_pending_sale(p);
    send_store_kick(Ind);
    teleport_player_force(Ind, 1);
}

void steal_odds(const player_type *p, const object_type *o, int64_t known_value, int32_t *q_out,
                int32_t *t_out, int32_t *u_out, uint32_t flags)
{
    // The upper limit also bounds the loop below, which runs until m / 10 reaches the value.
    int64_t v = std::min<int64_t>(known_value, STEAL_VALUE_MAX);
    if (v < 1)
        v = 1; // a worthless-looking entry counts as worth one
    int64_t pp = 100, m = 10;
    // Each round raises m by about 30% and pp by about 14%, so the difficulty grows much more
    // slowly than the value. For a value of 10 there are ten rounds, m ends at 118 and pp at 363;
    // q is then 3 and t is 57000 / (3333 + 50) = 16.
    while (m / 10 < v) {
        pp = pp * 114 / 100;
        m = m * 13 / 10;
    }
    int64_t q = std::max<int64_t>(1, pp / 100);
    int64_t t = 57000 / (10000 / q + 50);
    int64_t s15 = player_skill_scaled(p, SKILL_STEALING, 15);
    int64_t s25 = player_skill_scaled(p, SKILL_STEALING, 25);
    int64_t s50 = player_skill_scaled(p, SKILL_STEALING, 50);
    int64_t s500 = player_skill_scaled(p, SKILL_STEALING, 500);
    // The 2 keeps the divisor above zero without any skill. With t 16, weight 40, no skill and a
    // stat_ind of 10 this gives 36 / 2 - 10 + 50 = 58.
    int64_t u = (t + o->weight / 2) / (s15 + 2) - p->stat_ind[A_DEX] - s25 + 50;
    // Goods within the reach of the thief's skill get easier in proportion: a value of 100 against
    // an s500 of 400 leaves a quarter of u. The test also ensures a divisor of at least 1.
    if (s50 > 0 && s500 >= v)
        u = u * v / s500;
    if (p->invis > 0)
        u = u * 90 / 100;
    // A percentage: a skill_stl of 0 gives 115%, and 20 gives 100%.
    u = (115 - (3 * p->skill_stl) / 4) * u / 100;
    // Added after the scaling, so neither skill nor invisibility reduces the store's own
    // surcharge.
    if (flags & SF_VHARD_STEAL)
        u += 30;
    else if (flags & SF_HARD_STEAL)
        u += 15;
    // The subtractions above can push u below 1, while the success roll needs a positive range.
    u = std::max<int64_t>(u, 1);
    *q_out = (int32_t)q;
    *t_out = (int32_t)t;
    *u_out = (int32_t)std::min<int64_t>(u, INT32_MAX);
}

int32_t steal_penalty(const player_type *p, int64_t known_value, int32_t t)
{
    int64_t v = std::clamp<int64_t>(known_value, 1, STEAL_VALUE_MAX);
    int64_t s50 = player_skill_scaled(p, SKILL_STEALING, 50);
    int64_t s500 = player_skill_scaled(p, SKILL_STEALING, 500);
    int64_t pen = 8 * (int64_t)t + 1000;
    // The discount follows the odds. With t 16 the base is 1128: for a value of 10, an s500 of 40
    // gives 1128 * 10 / 40 = 282, and an s500 of 100, more than five times the value, gives the
    // flat fifth, 225.
    if (s50 > 0 && s500 >= v) {
        if (s500 / v > 5)
            pen /= 5;
        else
            pen = pen * v / s500;
    }
    return (int32_t)std::max<int64_t>(pen, 100);
}

void steal_from_store(int Ind, int slot)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (p->store_num == STORE_HOME) {
        msg_print(Ind, "You don't steal from your home!");
        return;
    }
    store_type *st = trading_store(Ind, "You left the shop!");
    if (!st)
        return;
    const store_info_type *info = store_kind_of(st);
    if (!st->stock_num) {
        msg_print(Ind, "I am currently out of stock.");
        return;
    }
    if (!valid_stock_request(Ind, p, st, slot, 0, "Stolen"))
        return;
    object_type *e = &st->stock[slot];
    if (const char *text = trade_restriction(p, e)) {
        msg_print(Ind, text);
        return;
    }
    // The value as the thief knows it decides the level limit, the odds and the penalty alike.
    int64_t known = get_object_value(Ind, e);
    if (p->lev < 5) {
        msg_print(Ind, "You dare not to! Your level needs to be 5 at least.");
        return;
    }
    if (p->lev < 10 && known >= 200) {
        msg_print(Ind, "You dare not to steal this expensive item! Hit level 10 first.");
        return;
    }
    // Someone still on either list is thrown out for merely trying, before the store is even asked
    // whether it allows stealing.
    if (p->tim_blacklist || p->tim_watchlist) {
        msg_print(Ind, "Bastard Thief! Get out of my shop!!!");
        msg_print_near(Ind, "You hear loud shouting..");
        msg_print_formatted_near(Ind, "an angry shopkeeper kicks %s out of the shop!", p->name);
        add_capped(&p->tim_blacklist, 1000);
        add_capped(&p->tim_watchlist, 1000);
        kick_out(Ind, p);
        return;
    }
    if (!store_offers_action(st, BACT_STEAL))
        return;
    object_type loot = part_of(e, 1);
    // Tested before the roll, so a full pack costs the player neither a roll nor a penalty.
    if (!can_carry_object(Ind, &loot)) {
        msg_print(Ind, "You cannot carry that many different items.");
        return;
    }
    if (info->flags & SF_NO_STEAL) {
        msg_print(Ind, "The shopkeeper watches the items extremely cautiously!");
        return;
    }

    int32_t q, t, u;
    steal_odds(p, e, known, &q, &t, &u, info->flags);
    // A rough percentage for the log only. Counting u as at least 10 keeps it from going over 95.
    int chance = 950 / std::max<int32_t>(u, 10);
    char server_name[OBJECT_NAME_LEN];
    describe_object(0, server_name, &loot, 1, 3);

    // Eleven results of the first roll succeed, so a u of 11 or less makes it certain; the second
    // roll still fails 5 times in 100. With u at 58 the chance is 11/58 * 95/100, about 18%.
    if (rand_int(u) <= 10 && rand_int(100) >= 5) {
        server_log("Stealing: %s (%d) succ. %s (chance %d%% (%d)).\n", p->name, p->lev,
                   server_name, chance, u);
        mark_kind_aware(Ind, &loot);
        loot.ident &= ~IDENT_PRICED;
        loot.discount = 100;
        loot.note = (uint16_t)intern_string("stolen");
        if (e->tval == TV_WAND)
            loot.pval = split_wand_charges(e, 1);
        char name[OBJECT_NAME_LEN];
        describe_object(Ind, name, &loot, 1, 3);
        msg_print_formatted(Ind, "You stole %s.", name);
        if (loot.tval == TV_SCROLL && loot.sval == SV_SCROLL_FORGING_LEGENDS)
            server_log("ARTSCROLL stolen by %s.\n", p->name);
        int at = carry_into_pack(Ind, &loot);
        if (at >= 0) {
            describe_object(Ind, name, &p->inventory[at], 1, 3);
            msg_print_formatted(Ind, "You have %s (%c).", name, index_to_label(at));
        }
        flush_player_state(Ind);
        take_from_stock(Ind, st, slot, 1);
        // The max keeps the figure below zero even with a setting of 0: store_turns of 1000 gives
        // -10000, and 0 gives -10.
        if (!st->stock_num)
            st->last_turnover = -10 * std::max<int>(1, cfg.store_turns);
        return;
    }

    server_log("Stealing: %s (%d) fail. %s (chance %d%% (%d)).\n", p->name, p->lev, server_name,
               chance, u);
    msg_print(Ind, "\xffy'Bastard\xffL!!!'\xffw - The angry shopkeeper throws you out!");
    msg_print(Ind, "\xffrNow you're on the black list of merchants..");
    // Sent before kick_out, because the teleport changes who is near the thief.
    msg_print_near(Ind, "You hear loud shouting..");
    msg_print_formatted_near(Ind, "an angry shopkeeper kicks %s out of the store!", p->name);
    st->counters[0] = st->counters[1] = st->counters[2] = 0;
    add_capped(&p->tim_blacklist, steal_penalty(p, known, t));
    // Highest level reached counts, not the present one: up to 20 adds nothing, 21 to 34 adds 1,
    // 35 to 43 adds 2, and above that 3.
    int watch = p->max_lev <= 20 ? 0 : p->max_lev <= 34 ? 1 : p->max_lev <= 43 ? 2 : 3;
    add_capped(&p->tim_watchlist, watch);
    kick_out(Ind, p);
}
