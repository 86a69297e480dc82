#include "cmd/house_door.h"

#include "player/id_table.h"
#include "player/party.h"
#include "player/player.h"

#include <cstdio>
#include <cstring>

int find_house_at_door(const worldpos *wpos, int y, int x)
{
    for (int i = 0; i < num_houses; i++) {
        const house_type *h = &houses[i];
        if (!(h->wpos == *wpos) || (h->flags & HF_DELETED))
            continue;
        int door_y = h->dy, door_x = h->dx;
        if (!(h->flags & HF_GENERATED)) {
            door_y += h->y;
            door_x += h->x;
        }
        if (door_y == y && door_x == x)
            return i;
    }
    return -1;
}

bool access_house(int Ind, const house_owner_type *owner)
{
    const player_type *p = player_at_index(Ind);
    if (!p || !owner || !owner->owner)
        return false;
    if ((owner->access_flags & ACF_LEVEL) && p->lev < owner->min_level && p->dna != owner->creator)
        return false;
    switch (owner->owner_type) {
    case OT_PLAYER: {
        if ((uint32_t)p->id == owner->owner && p->dna == owner->creator)
            return true;
        if (owner->access_flags & ACF_PARTY) {
            if (!p->party)
                return false;
            const char *name = player_id_name((int32_t)owner->owner);
            if (p->party > 0 && p->party < MAX_PARTIES && name &&
                std::strcmp(party_table[p->party].owner, name) == 0)
                return true;
        }
        if ((owner->access_flags & ACF_CLASS) && p->pclass == (int)(owner->creator & 0xFF))
            return true;
        if ((owner->access_flags & ACF_RACE) && p->prace == (int)((owner->creator >> 8) & 0xFF))
            return true;
        return false;
    }
    case OT_PARTY: return p->party && is_party_member(Ind, (int)owner->owner);
    case OT_CLASS: return (uint32_t)p->pclass == owner->owner;
    case OT_RACE: return (uint32_t)p->prace == owner->owner;
    case OT_GUILD: return p->guild && (uint32_t)p->guild == owner->owner;
    default: return false;
    }
}


// Placeholder: owner names are not built; the owner's number is shown, and "nobody." is never
// given.
void house_owner_name(const house_owner_type *owner, char *buf, size_t n)
{
    std::snprintf(buf, n, "owner %u", owner ? owner->owner : 0u);
}

// Placeholder: the house trade is not built; the price is shown without the
// charisma factor of the buyer.
long house_price_for_player(int Ind, const house_owner_type *owner)
{
    (void)Ind;
    return owner ? (long)(owner->price / 100) : 0;
}

// Placeholder: the house trade is not built; no house is bought.
void cmd_buy_house(int Ind, int value)
{
    (void)Ind;
    (void)value;
}

// Placeholder: the house door commands are not built; no door changes.
void cmd_house_door(int Ind, int value, const char *text)
{
    (void)Ind;
    (void)value;
    (void)text;
}
