/*
 * Shows a store's actions to a customer and carries out the one chosen. Both paths look the action
 * up in ba_info and weigh the owner's attitude to the customer: one turns it into a priced or
 * closed menu entry, the other into a refusal, a trade or a service. Trades, house extension and
 * dice games return on their own paths without paying the action's price. The remaining actions go
 * through run_service, whose true result is the sole signal to take the price. The services work
 * directly on the player's record, and those that move gold send the purse afterwards.
 */
#include "object/building.h"

#include "core/format.h"
#include "core/message.h"
#include "core/server_packets.h"
#include "core/term_color.h"
#include "object/store.h"
#include "object/store_trade.h"
#include "cmd/knowledge.h"
#include "cmd/rumour.h"
#include "core/calendar.h"
#include "core/log.h"
#include "core/rand.h"
#include "data/paths.h"
#include "data/text_files.h"
#include "magic/effects.h"
#include "magic/item_spells.h"
#include "object/house.h"
#include "object/object_flag_bits.h"
#include "object/object_name.h"
#include "object/tval.h"
#include "player/kill_quest.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/timed.h"
#include "world/display.h"

#include <algorithm>
#include <cstring>
#include <ctime>

// Gives null when the table is not loaded or the index lies outside 0 to MAX_BA_IDX - 1, so
// callers can pass an index from the store type's list or from a request unchecked, as long as
// they test the result.
static const building_action_type *action_of(int index)
{
    if (!ba_info || index < 0 || index >= MAX_BA_IDX)
        return nullptr;
    return &ba_info[index];
}

// The label, colour and price of one action for the customer.
static void price_action(int Ind, const store_type *st_ptr, const building_action_type *ba,
                         const char **label_fmt, uint8_t *attr, int *price)
{
    // The two answers are asked separately, and a customer who is neither pays the normal price.
    // Where both could hold, favour wins, because fav is tested first in the choices below.
    bool fav = owner_treats_player(Ind, st_ptr, 1);
    bool dis = owner_treats_player(Ind, st_ptr, 0);
    enum { FREE, PRICED, CLOSED } how;
    *price = 0;
    // Status 0 turns nobody away; the attitude only selects which of three prices applies. With
    // prices 50 favoured, 200 disfavoured and 100 normal, a disfavoured customer sees 200 in red
    // and a neutral one 100 in yellow.
    if (ba->status == 0) {
        if ((fav && !ba->price_favoured) || (dis && !ba->price_disfavoured) ||
            (!fav && !dis && !ba->price_normal))
            how = FREE;
        else
            how = PRICED;
        *price = fav ? ba->price_favoured : dis ? ba->price_disfavoured : ba->price_normal;
        *attr = fav ? TERM_L_GREEN : dis ? TERM_RED : TERM_YELLOW;
    } else if (ba->status == 1) {
        // Under status 1 the disfavoured price is never looked at: a customer who is only
        // disfavoured falls through both tests to CLOSED, even when the normal price is 0.
        if ((fav && !ba->price_favoured) || (!fav && !dis && !ba->price_normal))
            how = FREE;
        else if (fav || !dis)
            how = PRICED;
        else
            how = CLOSED;
        *price = fav ? ba->price_favoured : ba->price_normal;
        *attr = fav ? TERM_L_GREEN : TERM_YELLOW;
    } else {
        // Every other status admits favoured customers alone, so the one price that matters is the
        // favoured one.
        if (fav && !ba->price_favoured)
            how = FREE;
        else if (fav)
            how = PRICED;
        else
            how = CLOSED;
        *price = ba->price_favoured;
        *attr = TERM_L_GREEN;
    }
    // A priced entry keeps the price and colour set above and leaves the label to the caller. Free
    // and closed entries have both overwritten below, so a closed action never shows what it would
    // have cost.
    if (how == PRICED) {
        // A priced entry of price 0 cannot arise: a 0 price is free.
        *label_fmt = "";
        return;
    }
    *price = 0;
    *label_fmt = how == FREE ? "" : "(closed)";
    *attr = how == FREE ? TERM_WHITE : TERM_L_DARK;
}

void show_store_actions(int Ind, const store_type *st_ptr)
{
    const store_info_type *info = store_kind_of(st_ptr);
    if (!info)
        return;
    // Each position gets a packet, including those without a valid action, which go out with the
    // letter '.' and zeros. The position, not the ba_info index, tells the client where the entry
    // belongs.
    for (int pos = 0; pos < STORE_ACTIONS; pos++) {
        int index = info->actions[pos];
        const building_action_type *ba = action_of(index);
        if (!ba || ba->letter == '.') {
            send_store_action(Ind, (char)pos, 0, 0, "", 0, '.', 0, 0);
            continue;
        }
        const char *label_fmt;
        uint8_t attr;
        int price;
        price_action(Ind, st_ptr, ba, &label_fmt, &attr, &price);
        char label[32];
        // A zero price covers both free and closed, so the label text has to tell them apart:
        // empty for free, "(closed)" otherwise.
        if (price)
            format_to_buffer(label, sizeof label, "(%dgp)", price);
        else
            format_to_buffer(label, sizeof label, "%s", label_fmt);
        char text[81];
        // Names are kept in one block of text, ba_name, and each action holds an offset into it. A
        // priced line reads like " a) Rest (20gp)".
        format_to_buffer(text, sizeof text, " %c) %s %s", ba->letter, ba_name + ba->name_offset,
                         label);
        send_store_action(Ind, (char)pos, (uint16_t)ba->action_type, (uint16_t)index, text, attr,
                          ba->letter, (uint16_t)price, (uint8_t)ba->flag);
    }
}

/* The services */

namespace {

// The default for rumour_clock; std::time gives whole seconds, which is the unit house_rumour
// divides by.
int64_t wall_clock_seconds()
{
    return (int64_t)std::time(nullptr);
}

} // namespace

int64_t (*rumour_clock)() = wall_clock_seconds;

namespace {

// The highest of a sum, kept where a 32-bit gold field can hold it.
int32_t capped_gold(int64_t v)
{
    // Callers must do the sum in 64 bits before it gets here, or it would overflow first. For
    // example, 2147483000 plus winnings of 3000 comes out as 2147483647 instead of wrapping to a
    // negative purse.
    return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
}

// Purse and account always travel together, so one call after a change to either is enough.
void send_purse(int Ind, const player_type *p)
{
    send_gold(Ind, p->au, p->balance);
}

// A pack slot named by the client; refused (logged) outside the pack or
// when empty.
object_type *service_item(int Ind, player_type *p, int item)
{
    // The range is tested before the slot is read, since the number is an index into the
    // inventory. Slots from INVEN_PACK upwards are refused here, so worn equipment cannot be
    // handed to these services.
    if (item < 0 || item >= INVEN_PACK || !p->inventory[item].k_idx) {
        server_log("$INTRUSION$ %s asked a service for the pack slot %d.\n", p->name, item);
        msg_print(Ind, "You do not have that item.");
        return nullptr;
    }
    return &p->inventory[item];
}

// The dice games: the bet checked against the purse and the player's
// level; In Between then throws three dice. Never charged the action price.
void gamble(int Ind, player_type *p, int type, int32_t gold)
{
    // The limit jumps at level 10: a level 9 player may bet up to 900, a level 10 player up to
    // 10000.
    int32_t most = p->lev < 10 ? p->lev * 100 : p->lev * 1000;
    int64_t bet = gold;
    // This tests the sum as asked for, before it is cut to the limit. A player with 500 gold who
    // names 5000 is shown out even if the limit would have reduced the bet to 300.
    if (p->au < bet) {
        msg_print(Ind, "Hey! You don't have the gold - get out of here!");
        leave_store(Ind, false);
        return;
    }
    if (bet > most) {
        msg_print_formatted(Ind, "I'll take $%ld of that. Keep the rest.", (long)most);
        bet = most;
    } else if (bet <= 0) {
        msg_print(Ind, "Ok, we'll start with $1.");
        bet = 1;
    }
    // The final bet is what the purse must hold: a bet of nothing becomes 1.
    if (p->au < bet) {
        msg_print(Ind, "Hey! You don't have the gold - get out of here!");
        leave_store(Ind, false);
        return;
    }
    if (type == BACT_KNUCKLEBONES) {
        msg_print(Ind, "\xffGSorry, we're currently out of mon..err dice!");
        return;
    }
    msg_print(Ind, "\xffGIn Between");
    int b1 = 1 + rand_int(10), b2 = 1 + rand_int(10), r = 1 + rand_int(10);
    msg_print_formatted(Ind, "Black die: %d       Black Die: %d", b1, b2);
    msg_print_formatted(Ind, "Red die: %d", r);
    // The red die must fall strictly between the black ones, in either order. With 3 and 7 the
    // winning throws are 4, 5 and 6; equal or neighbouring black dice cannot win.
    if ((r > b1 && r < b2) || (r > b2 && r < b1)) {
        msg_print(Ind, "YOU WON");
        // The stake is not taken beforehand, so a win of a 100 bet adds a full 300 and a loss
        // takes exactly 100.
        p->au = capped_gold((int64_t)p->au + 3 * bet);
        msg_print_formatted(Ind, "Payoff: %d", 3);
    } else {
        msg_print(Ind, "You lost");
        p->au = capped_gold((int64_t)p->au - bet);
    }
    send_purse(Ind, p);
}

// Returns true whatever there was to cure, so a visit is paid for even by a healthy customer.
bool heal_body(int Ind)
{
    hp_player(Ind, 200);
    set_poisoned(Ind, 0);
    set_blind(Ind, 0);
    set_confused(Ind, 0);
    set_cut(Ind, 0);
    set_stun(Ind, 0);
    return true;
}

// Poison or a cut refuses the room before anything changes, and the false result keeps it unpaid.
// Otherwise hit points and mana are assigned directly, which is why the redraw flags must be set
// by hand. The customer is put out of the store, and the caller then takes the price.
bool rest_at_inn(int Ind, player_type *p)
{
    if (p->poisoned > 0 || p->cut > 0) {
        msg_print(Ind, "You need a healer, not a room.");
        msg_print(Ind, "Sorry, but don't want anyone dying in here.");
        return false;
    }
    p->csp = p->msp;
    p->chp = p->mhp;
    set_blind(Ind, 0);
    set_confused(Ind, 0);
    set_stun(Ind, 0);
    p->redraw |= PR_HP | PR_MANA;
    msg_print(Ind, p->sensible_life ? "You awake refreshed for the new night."
                                    : "You awake refreshed for the new day.");
    leave_store(Ind, false);
    return true;
}

// The rumour of the house: the same line for everyone within ten minutes.
void house_rumour(int Ind)
{
    char line[1024] = "";
    int found;
    {
        // The quick generator is seeded with the number of the current ten-minute span: seconds
        // 1200 to 1799 all give 2 and so the same draw. The inner block limits the guard to this
        // one draw, so that later random numbers are not tied to the clock.
        rand_quick_guard g((uint32_t)(rumour_clock() / 600));
        found = get_random_line("rumors.txt", 0, line);
    }
    if (found != 0 || !line[0])
        return;
    convert_color_braces(line);
    // The line is passed as an argument and not as the format, so a percent sign in a rumour is
    // printed as it stands.
    msg_print_formatted(Ind, "%s", line);
}

// Three kinds of changed form are ended independently, and a customer in none of them gets false
// and pays nothing. Of the fruit_bat values only 2 is ended here; others are left alone.
bool end_changed_form(int Ind, player_type *p)
{
    bool changed = set_mimic(Ind, 0, 0) != 0;
    if (p->fruit_bat == 2) {
        p->fruit_bat = 0;
        p->update |= PU_RECALC_BONUS | PU_RECALC_HP;
        changed = true;
    }
    if (p->body_monster) {
        // Clearing the body alters what others see on the grid as well as the player's own
        // figures, hence the redraw of the grid beside the recalculation of bonuses, hit points,
        // mana and view.
        p->body_monster = 0;
        p->body_changed = 1;
        redraw_grid_for_level(&p->wpos, p->py, p->px);
        p->update |= PU_RECALC_BONUS | PU_RECALC_HP | PU_RECALC_MANA | PU_RECALC_VIEW;
        p->redraw |= PR_VARIOUS;
        p->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
        changed = true;
    }
    if (changed)
        msg_print(Ind, "You are polymorphed back to normal form!");
    return changed;
}

// The bank: a move of at most `gold` between purse and account, never
// past what a 32-bit account or purse holds.
bool bank(int Ind, player_type *p, int32_t gold, bool deposit)
{
    if (gold <= 0)
        return false;
    int64_t from = deposit ? p->au : p->balance;
    int64_t to = deposit ? p->balance : p->au;
    // The move is the least of three: what was asked, what the source holds and what room the
    // target has left. Asking to deposit 800 with 500 in the purse moves 500. A negative source
    // would make the result negative, and the next test turns that into 0.
    int64_t moved = std::min<int64_t>({gold, from, (int64_t)INT32_MAX - to});
    if (moved < 0)
        moved = 0;
    if (deposit) {
        p->au = capped_gold(p->au - moved);
        p->balance = capped_gold(p->balance + moved);
        msg_print_formatted(Ind, "You deposit %i gold pieces.", (int)moved);
    } else {
        p->balance = capped_gold(p->balance - moved);
        p->au = capped_gold(p->au + moved);
        msg_print_formatted(Ind, "You withdraw %i gold pieces.", (int)moved);
    }
    send_purse(Ind, p);
    return true;
}

// The request fills in level, race and count, and the quest is assigned only when it succeeds. The
// result is always false, so asking for a quest never costs the action's price.
bool ask_kill_quest(int Ind, player_type *p)
{
    int level = p->lev, race = 0, count = 0;
    int flags = QUEST_CALLER_BITS | QUEST_ANNOUNCE;
    if (request_kill_quest(Ind, Ind, flags, &level, &race, &count))
        assign_kill_quest(Ind, Ind, race, count, flags);
    return false;
}

// One service; true when it ran far enough to be paid.
bool run_service(int Ind, player_type *p, int type, int item, int32_t gold)
{
    switch (type) {
    case BACT_RESEARCH_ITEM: {
        object_type *o = service_item(Ind, p, item);
        // The slot check runs first and stops the identification when it fails; the customer pays
        // only when identify_fully_item reports success.
        return o && identify_fully_item(Ind, item);
    }
    case BACT_CHEEZE_LOG:
        // The cheating log names accounts: for the administrators' eyes only.
        if (p->admin_dm || p->admin_wiz)
            show_cheeze_log(Ind);
        else
            server_log("%s asked for the cheating log and was refused.\n", p->name);
        return false;
    case BACT_KILL_QUEST:
    case BACT_KILL_QUEST_2:
    case BACT_KILL_QUEST_3:
    case BACT_KILL_QUEST_4:
        return ask_kill_quest(Ind, p);
    case BACT_GAMBLE_RULES: {
        char path[1024];
        format_to_buffer(path, sizeof path, "%s/gambling.txt", lib_dir_text ? lib_dir_text : ".");
        set_info_file(Ind, path);
        return false;
    }
    case BACT_REST: return rest_at_inn(Ind, p);
    case BACT_FOOD:
        if (p->sensible_life) {
            msg_print(Ind, "You're a vampire and I don't have any food for you!");
        } else {
            msg_print(Ind, "The barkeep gives you some gruel and a beer.");
            set_food(Ind, 14999);
        }
        return true;
    case BACT_RUMOURS: house_rumour(Ind); return true;
    case BACT_ENCHANT_WEAPON:
        return improve_equipment_service(Ind, INVEN_WIELD, INVEN_WIELD, 0, false);
    case BACT_ENCHANT_ARMOUR:
        return improve_equipment_service(Ind, INVEN_BODY, INVEN_FEET, 0, true);
    case BACT_ENCHANT_ARROWS:
        return improve_equipment_service(Ind, INVEN_AMMO, INVEN_AMMO, TV_ARROW, false);
    case BACT_ENCHANT_BOW:
        return improve_equipment_service(Ind, INVEN_BOW, INVEN_BOW, TV_BOW, false);
    case BACT_RECHARGE: {
        object_type *o = service_item(Ind, p, item);
        if (!o)
            return false;
        if (!is_rechargeable_item(o)) {
            msg_print(Ind, "You cannot recharge that item.");
            return false;
        }
        // From here the service counts as given and is paid for, whatever recharge_aux makes of
        // the item. The refusals above come before that point and cost nothing.
        recharge_aux(Ind, item, 80);
        return true;
    }
    case BACT_IDENTIFY_PACK:
        identify_pack(Ind);
        msg_print(Ind, "Your posessions have been identified.");
        return true;
    case BACT_HEALING: return heal_body(Ind);
    case BACT_CURE_BLACK_BREATH:
        heal_body(Ind);
        if (p->black_breath) {
            p->black_breath = 0;
            msg_print(Ind, "The hold of the Black Breath on you is broken!");
        }
        return true;
    case BACT_RESTORE_STATS: {
        bool restored = false;
        // The |= still calls do_res_stat for every stat after one has succeeded. One restored stat
        // is enough to make the customer pay; none means no charge.
        for (int stat = 0; stat < 6; stat++)
            restored |= do_res_stat(Ind, stat);
        return restored;
    }
    case BACT_END_FORM: return end_changed_form(Ind, p);
    case BACT_SAY_RUMOUR: say_random_rumour(Ind, false); return true;
    case BACT_DEPOSIT: return bank(Ind, p, gold, true);
    case BACT_WITHDRAW: return bank(Ind, p, gold, false);
    default: return false;
    }
}

} // namespace

bool improve_equipment_service(int Ind, int first, int last, int tval, bool armour)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return false;
    // Integer division, so the limit rises once every five levels: level 27 allows +5, and below
    // level 5 it is 0, where only negative bonuses can be raised.
    int most = p->lev / 5;
    msg_print_formatted(Ind, "  Based on your skill, we can improve up to +%d", most);
    bool improved = false;
    // The range is cut to the inventory array, so a caller's bounds can never reach outside it; a
    // range that ends before it starts simply improves nothing.
    first = std::max(first, 0);
    last = std::min(last, INVEN_TOTAL - 1);
    for (int slot = first; slot <= last; slot++) {
        object_type *o = &p->inventory[slot];
        if (!o->k_idx || (tval > 0 && o->tval != tval))
            continue;
        char name[OBJECT_NAME_LEN];
        describe_object(Ind, name, o, 0, ODESC_SHORT);
        uint32_t f1, f2, f3, f4, f5, esp;
        get_object_flags(o, &f1, &f2, &f3, &f4, &f5, &esp);
        // Nothing with name1 set is ever improved. While it is not yet known it is only reported
        // as in fine condition, so the message does not give it away.
        if ((o->name1 && (o->ident & IDENT_KNOWN)) || (f5 & TR5_NO_ENCHANT)) {
            msg_print_formatted(Ind, "%-40s: beyond our skills!", name);
        } else if (o->name1) {
            msg_print_formatted(Ind, "%-40s: in fine condition", name);
        } else if (armour) {
            if (o->to_a <= -3) {
                msg_print_formatted(Ind, "%-40s: beyond repair, buy a new one", name);
            } else if (o->to_a < most) {
                o->to_a++;
                msg_print_formatted(Ind, "%-40s: polished -> (%d)", name, o->to_a);
                improved = true;
            } else {
                msg_print_formatted(Ind, "%-40s: in fine condition", name);
            }
        } else if (o->to_h <= -3 || o->to_d <= -3) {
            msg_print_formatted(Ind, "%-40s: beyond repair, buy a new one", name);
        } else {
            bool gained = false;
            // The two bonuses rise separately, each by one and each up to the limit. At level 25 a
            // (+2,+5) weapon becomes (+3,+5), and one at (+5,+5) is left alone and does not count
            // as improved.
            if (o->to_h < most) {
                o->to_h++;
                gained = true;
            }
            if (o->to_d < most) {
                o->to_d++;
                gained = true;
            }
            if (gained)
                msg_print_formatted(Ind, "%-40s: sharpened -> (%d,%d)", name, o->to_h, o->to_d);
            else
                msg_print_formatted(Ind, "%-40s: in fine condition", name);
            improved |= gained;
        }
    }
    if (!improved) {
        msg_print(Ind, "You don't have anything appropriate.");
        return false;
    }
    p->window |= PW_INVENTORY | PW_EQUIPMENT | PW_PLAYER;
    return true;
}

// The action types a customer on the merchants' black list is still served.
static bool served_while_listed(int type)
{
    // The middle range relies on the numeric order of the constants: a new action type numbered
    // between BACT_SELL and BACT_STEAL would be served to listed customers too.
    return (type >= 38 && type <= 41) || (type >= BACT_SELL && type <= BACT_STEAL) || type == 53;
}

void perform_store_action(int Ind, store_type *st_ptr, int action, int item, int spare,
                          int amount, int32_t gold)
{
    (void)spare;
    (void)gold;
    player_type *p = player_at_index(Ind);
    const building_action_type *ba = action_of(action);
    if (!p || !ba || !st_ptr)
        return;
    // The attitude is asked again here and not taken from the list sent earlier, so the rights and
    // price that count are those at the moment of the request.
    bool fav = owner_treats_player(Ind, st_ptr, 1);
    bool dis = owner_treats_player(Ind, st_ptr, 0);
    int price = fav ? ba->price_favoured : dis ? ba->price_disfavoured : ba->price_normal;
    if ((ba->status == 1 && dis && !fav) || (ba->status == 2 && !fav)) {
        msg_print(Ind, "You have no right to choose that!");
        return;
    }
    if (p->tim_blacklist && !served_while_listed(ba->action_type)) {
        msg_print(Ind, "The owner refuses it.");
        return;
    }
    // The purse must cover the price before anything runs, because the service is carried out
    // first and paid for afterwards.
    if (p->au < price) {
        msg_print(Ind, "You do not have the gold!");
        return;
    }
    // The trade itself is never charged as a service.
    switch (ba->action_type) {
    case BACT_SELL:
        sell_to_store(Ind, item, amount);
        return;
    case BACT_BUY:
        buy_from_store(Ind, item, amount);
        return;
    case BACT_EXAMINE:
        examine_store_item(Ind, item);
        return;
    case BACT_STEAL:
        steal_from_store(Ind, item);
        return;
    case BACT_EXTEND_HOUSE:
        extend_house(Ind);   // charges its own cost
        return;
    case BACT_IN_BETWEEN:
    case BACT_KNUCKLEBONES:
        gamble(Ind, p, ba->action_type, gold);
        return;
    default:
        if (run_service(Ind, p, ba->action_type, item, gold) && price > 0) {
            // The purse is read again after the service, since the service may itself have changed
            // it, as the bank does.
            p->au = capped_gold((int64_t)p->au - price);
            send_purse(Ind, p);
        }
        return;
    }
}
