#include "object/building.h"

#include "core/format.h"
#include "core/message.h"
#include "core/server_packets.h"
#include "core/term_color.h"
#include "object/store.h"
#include "object/store_trade.h"
#include "player/player.h"

#include <cstring>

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
    bool fav = owner_treats_player(Ind, st_ptr, 1);
    bool dis = owner_treats_player(Ind, st_ptr, 0);
    enum { FREE, PRICED, CLOSED } how;
    *price = 0;
    if (ba->status == 0) {
        if ((fav && !ba->price_favoured) || (dis && !ba->price_disfavoured) ||
            (!fav && !dis && !ba->price_normal))
            how = FREE;
        else
            how = PRICED;
        *price = fav ? ba->price_favoured : dis ? ba->price_disfavoured : ba->price_normal;
        *attr = fav ? TERM_L_GREEN : dis ? TERM_RED : TERM_YELLOW;
    } else if (ba->status == 1) {
        if ((fav && !ba->price_favoured) || (!fav && !dis && !ba->price_normal))
            how = FREE;
        else if (fav || !dis)
            how = PRICED;
        else
            how = CLOSED;
        *price = fav ? ba->price_favoured : ba->price_normal;
        *attr = fav ? TERM_L_GREEN : TERM_YELLOW;
    } else {
        if (fav && !ba->price_favoured)
            how = FREE;
        else if (fav)
            how = PRICED;
        else
            how = CLOSED;
        *price = ba->price_favoured;
        *attr = TERM_L_GREEN;
    }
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
        if (price)
            format_to_buffer(label, sizeof label, "(%dgp)", price);
        else
            format_to_buffer(label, sizeof label, "%s", label_fmt);
        char text[81];
        format_to_buffer(text, sizeof text, " %c) %s %s", ba->letter, ba_name + ba->name_offset,
                         label);
        send_store_action(Ind, (char)pos, (uint16_t)ba->action_type, (uint16_t)index, text, attr,
                          ba->letter, (uint16_t)price, (uint8_t)ba->flag);
    }
}

// The action types a customer on the merchants' black list is still served.
static bool served_while_listed(int type)
{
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
    default:
        // Placeholder: the services beyond the trade are not built; nothing is done and
        // nothing is charged.
        return;
    }
}
