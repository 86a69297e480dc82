/*
 * Decides who may use a house door and carries out what players do at one: buying, selling,
 * changing access, handing the house on and, for administrators, destroying it. The commands step
 * from the player in a direction to a door grid through house_door_at and read the owner record
 * from that grid's special. The record names an owner by owner_type and owner, with creator
 * holding a player's dna. Owner 0 means unowned, and both the access test and the choice between
 * buying and selling rest on that. Changes of hands must also keep houses_owned in step with the
 * records.
 */
#include "cmd/house_door.h"

#include "cmd/move.h"
#include "core/chat.h"
#include "core/format.h"
#include "core/log.h"
#include "core/message.h"
#include "data/config.h"
#include "player/bonuses.h"
#include "player/guild.h"
#include "player/id_table.h"
#include "player/party.h"
#include "player/pending.h"
#include "player/player.h"
#include "world/cave.h"
#include "world/feature.h"
#include "world/grid_special.h"
#include "world/house_shape.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

// Whether the house stands on the level with its door at (y, x): a
// generated house's door is a level grid, a hand-built one's an offset from
// its corner.
static bool house_door_is(const house_type *h, const worldpos *wpos, int y, int x)
{
    // Deleted houses stay in the houses array, so they are passed over here; otherwise a destroyed
    // house would still answer for its old door grid.
    if (!(h->wpos == *wpos) || (h->flags & HF_DELETED))
        return false;
    int door_y = h->dy, door_x = h->dx;
    // A hand-built house with its corner at (10, 20) and offsets (2, 3) has its door at (12, 23);
    // a generated one with dy 12 and dx 23 needs no addition.
    if (!(h->flags & HF_GENERATED)) {
        door_y += h->y;
        door_x += h->x;
    }
    return door_y == y && door_x == x;
}

int find_house_at_door(const worldpos *wpos, int y, int x)
{
    for (int i = 0; i < num_houses; i++)
        if (house_door_is(&houses[i], wpos, y, x))
            return i;
    return -1;
}

bool may_use_house_door(int Ind, const house_owner_type *r)
{
    const player_type *p = player_at_index(Ind);
    if (!p || !r || !r->owner)
        return false;
    // The level rule stands before the owner types, so it also binds members of an owning party,
    // class, race or guild. Only the one whose dna equals creator is exempt.
    if ((r->access_flags & HOUSE_ACCESS_LEVEL) && p->lev < r->min_level && p->dna != r->creator)
        return false;
    switch (r->owner_type) {
    case OT_PLAYER: {
        if ((uint32_t)p->id == r->owner && p->dna == r->creator)
            return true;
        if (r->access_flags & HOUSE_ACCESS_PARTY) {
            if (!p->party || p->party >= MAX_PARTIES)
                return false;
            const char *owner_name = player_id_name((int32_t)r->owner);
            // Party access follows the leader: it opens the door when the owner named in the
            // player's party record is the owner of the house, compared by name.
            if (owner_name && !std::strcmp(party_table[p->party].owner, owner_name))
                return true;
        }
        // For a player's house the two low bytes of creator give class and race: 0x0305 admits
        // class 5 here and race 3 in the next test.
        if ((r->access_flags & HOUSE_ACCESS_CLASS) && p->pclass == (r->creator & 0xFF))
            return true;
        if ((r->access_flags & HOUSE_ACCESS_RACE) && p->prace == ((r->creator >> 8) & 0xFF))
            return true;
        return false;
    }
    case OT_PARTY:
        return p->party && is_party_member(Ind, (int)r->owner);
    case OT_CLASS:
        return p->pclass == r->owner;
    case OT_RACE:
        return p->prace == r->owner;
    case OT_GUILD:
        return p->guild && p->guild == r->owner;
    default:
        return false;
    }
}

void house_owner_name(const house_owner_type *owner, char *buf, size_t n)
{
    // Written first, so that an unknown id, a number out of range or an empty name leaves this
    // text in the buffer.
    format_to_buffer(buf, n, "nobody.");
    if (!owner || !owner->owner)
        return;
    uint32_t who = owner->owner;
    switch (owner->owner_type) {
    case OT_PLAYER:
        if (const char *name = player_id_name((int32_t)who))
            format_to_buffer(buf, n, "%s", name);
        break;
    case OT_PARTY:
        if (who < MAX_PARTIES && party_table[who].name[0])
            format_to_buffer(buf, n, "%s", party_table[who].name);
        break;
    case OT_CLASS:
        if (who < MAX_CLASS)
            format_to_buffer(buf, n, "%ss", class_table[who].title);
        break;
    case OT_RACE:
        if (who < MAX_RACE)
            format_to_buffer(buf, n, "%ss", race_table[who].title);
        break;
    case OT_GUILD:
        if (who < MAX_GUILDS && guild_table[who].name[0])
            format_to_buffer(buf, n, "%s", guild_table[who].name);
        break;
    default:
        break;
    }
}

int64_t house_price_for_player(int Ind, const house_owner_type *owner)
{
    const player_type *p = player_at_index(Ind);
    if (!p || !owner)
        return 0;
    int chr = std::clamp<int>(p->stat_ind[A_CHR], 0, STAT_TABLE_SIZE - 1);
    // The division comes first and drops the rest: a price of 12,345 with a table entry of 110
    // gives 123 * 110 = 13,530, and a price below 100 gives 0.
    return (int64_t)(owner->price / 100) * chr_price_table[chr];
}

// The most houses the player may own at his level, -1 for no limit.
static int house_limit(const player_type *p)
{
    if (cfg.houses_per_player <= 0 || is_admin(p))
        return -1;
    // The setting counts levels per house: at 10, level 35 may own 3 and level 9 none. Levels
    // above 50 add nothing.
    return std::min<int>(p->lev, 50) / cfg.houses_per_player;
}

// The closed house door in direction dir with its record, or null.
static grid_special_type *house_door_at(const player_type *p, int dir, int *y, int *x,
                                        grid_cell_type **cell)
{
    // *cell is written only once the grid is known to be on the level, so callers must set it to
    // null beforehand; cmd_house_door reads it even when null comes back.
    if (dir < 1 || dir > 9)
        return nullptr;
    level_cave cave = find_level_cave(&p->wpos);
    if (!cave)
        return nullptr;
    *y = p->py + ddy[dir];
    *x = p->px + ddx[dir];
    if (*y < 1 || *y > MAX_HGT - 1 || *x < 1 || *x > MAX_WID - 1)
        return nullptr;
    *cell = &cave[*y][*x];
    if ((*cell)->feature != FEAT_HOUSE_DOOR)
        return nullptr;
    return find_grid_special(*cell, SPECIAL_HOUSE_DOOR);
}

// Empties every house whose door is this grid of the level.
static void empty_houses_at(const worldpos *wpos, int y, int x)
{
    for (int i = 0; i < num_houses; i++)
        if (house_door_is(&houses[i], wpos, y, x))
            empty_house(&houses[i]);
}

// Buys an unowned house or sells an owned one; the record's owner decides which. Selling ends with
// an early return, and buying changes nothing until every refusal has been passed.
void cmd_buy_house(int Ind, int dir)
{
    player_type *p = player_at_index(Ind);
    if (!p || !find_level_cave(&p->wpos))
        return;
    if (p->ghost && !is_admin(p)) {
        msg_print(Ind, "You cannot buy a house.");
        return;
    }
    if (p->inval) {
        msg_print(Ind, "You may not buy/sell a house. Ask an admin to validate your account.");
        return;
    }
    if (dir < 1 || dir > 9)
        return;
    int y, x;
    grid_cell_type *cell = nullptr;
    grid_special_type *door = house_door_at(p, dir, &y, &x, &cell);
    house_owner_type *r = door ? (house_owner_type *)door->data.ptr : nullptr;
    if (!r) {
        msg_print(Ind, "You see nothing to buy there.");
        return;
    }
    int64_t price = std::max<int64_t>(100, house_price_for_player(Ind, r));

    if (r->owner) {
        if (!may_use_house_door(Ind, r) && !is_admin(p)) {
            msg_print(Ind, "That house does not belong to you!");
            return;
        }
        if (p->dna == r->creator) {
            // The seller gets half of the price at his present charisma: 13,530 brings 6,765. The
            // sum is made in 64 bits so that gold near the 32-bit limit stops there instead of
            // wrapping.
            int64_t back = price / 2;
            int64_t gold = std::min<int64_t>((int64_t)p->au + back, INT32_MAX);
            p->au = (int32_t)gold;
            msg_print_formatted(Ind, "You sell your house for %ld gold.", (long)back);
            if (p->houses_owned)
                p->houses_owned--;
        } else if (is_admin(p)) {
            msg_print(Ind, "The house is reset");
            // The old owner, when he is in play, owns one house less.
            for (int i = 1; i <= NumPlayers; i++) {
                player_type *o = Players_real[i];
                if (o && (uint32_t)o->id == r->owner && o->dna == r->creator && o->houses_owned)
                    o->houses_owned--;
            }
        } else {
            msg_print(Ind, "You cannot sell that house");
            return;
        }
        r->access_flags = 0;
        r->creator = 0;
        r->owner = 0;
        empty_houses_at(&p->wpos, y, x);
        p->redraw |= PR_GOLD;
        return;
    }

    if (p->au < price) {
        msg_print(Ind, "You do not have enough gold!");
        return;
    }
    int limit = house_limit(p);
    if (limit >= 0 && p->houses_owned >= limit) {
        if (p->lev / cfg.houses_per_player == 0)
            msg_print_formatted(Ind, "You need to be at least level %d to buy a house!",
                                cfg.houses_per_player);
        else
            msg_print_formatted(Ind, "At your level, you cannot own more than %d houses at once!",
                                limit);
        return;
    }
    // houses_owned is compared with the highest 8-bit value because one more would wrap it to 0.
    if (p->houses_owned == UINT8_MAX) {
        msg_print(Ind, "You cannot own any more houses.");
        return;
    }
    msg_print_formatted(Ind, "You buy the house for %ld gold.", (long)price);
    p->houses_owned++;
    p->au -= (int32_t)price;
    r->creator = p->dna;
    r->owner = (uint32_t)p->id;
    r->owner_type = OT_PLAYER;
    r->access_flags = 0;
    r->min_level = 1;
    empty_houses_at(&p->wpos, y, x);
    p->redraw |= PR_GOLD;
}

// The 'O' command: hands the house to the player in play named by name.
static bool hand_on_house(int Ind, player_type *p, house_owner_type *r, const char *name)
{
    int who = match_player_or_party_name(Ind, name, false);
    player_type *q = who > 0 ? player_at_index(who) : nullptr;
    if (!q) {
        msg_print(Ind, "Target player isn't logged on.");
        return false;
    }
    // The same rule as house_limit, applied to the receiver: with the setting at 10, a level 25
    // player who owns 2 houses is refused.
    if (cfg.houses_per_player > 0 && !is_admin(q) &&
        q->houses_owned >= std::min<int>(q->lev, 50) / cfg.houses_per_player) {
        if (q->lev / cfg.houses_per_player)
            msg_print(Ind, "At his current level, that player cannot own more houses!");
        else
            msg_print_formatted(Ind, "That player needs to be at least level %d to own a house!",
                                cfg.houses_per_player);
        return false;
    }
    if (q->houses_owned == UINT8_MAX)
        return false;
    if ((p->mode ^ q->mode) & MODE_EVERLASTING) {
        msg_print(Ind, (p->mode & MODE_EVERLASTING)
                           ? "You cannot transfer houses to non-everlasting players!"
                           : "You cannot transfer houses to everlasting players!");
        return false;
    }
    // The one who loses the house is its owner, not an administrator acting
    // for him.
    player_type *old = nullptr;
    // The old owner has to be found before the record is overwritten, because the match needs its
    // owner and creator.
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *o = Players_real[i];
        if (o && r->owner_type == OT_PLAYER && (uint32_t)o->id == r->owner && o->dna == r->creator)
            old = o;
    }
    r->owner = (uint32_t)q->id;
    r->creator = q->dna;
    r->access_flags = 0;
    r->owner_type = OT_PLAYER;
    q->houses_owned++;
    if (old && old->houses_owned)
        old->houses_owned--;
    return true;
}

// The house whose owner record this is, or null.
static house_type *house_of_record(const house_owner_type *r)
{
    for (int i = 0; i < num_houses; i++)
        if (houses[i].owner_record == r && !(houses[i].flags & HF_DELETED))
            return &houses[i];
    return nullptr;
}

void cmd_house_door(int Ind, int dir, const char *text)
{
    player_type *p = player_at_index(Ind);
    if (!p || !find_level_cave(&p->wpos) || dir < 1 || dir > 9 || !text || !text[0])
        return;
    int y, x;
    grid_cell_type *cell = nullptr;
    grid_special_type *door = house_door_at(p, dir, &y, &x, &cell);
    if (!cell || cell->feature != FEAT_HOUSE_DOOR) {
        msg_print(Ind, "\xffsThere is no door there");
        return;
    }
    house_owner_type *r = door ? (house_owner_type *)door->data.ptr : nullptr;
    if (!r) {
        msg_print(Ind, "\xffrYou cant modify that door");
        return;
    }
    bool admin = is_admin(p);
    if (!admin && !may_use_house_door(Ind, r)) {
        msg_print(Ind, "\xffoDoor change not permitted.");
        return;
    }
    // Stricter than the test above: a guest admitted through party, class or race access gets past
    // that one, but 'M' and 'O' then fail for him.
    bool owner = admin || p->dna == r->creator;
    bool ok = false;
    switch (text[0]) {
    case 'K': {
        if (!admin) {
            msg_print(Ind, "\xffrYour attempts to destroy the house fail.");
            return;
        }
        house_type *h = house_of_record(r);
        if (!h)
            return;
        if (h->flags & HF_GENERATED) {
            msg_print(Ind, "\xffoThat house may not be destroyed");
            return;
        }
        // The house is emptied and its area walked while it still counts as existing; the flag
        // goes on last, and from then on the lookups above ignore it. The entry stays in the
        // array, so other houses keep their indexes.
        empty_house(h);
        msg_print(Ind, "\xff" "DThe house crumbles away.");
        walk_house_area(h, HOUSE_CHECK, nullptr);
        h->flags |= HF_DELETED;
        server_log("House at (%d,%d) destroyed by %s.\n", y, x, p->name);
        return;
    }
    case 'M': {
        if (!owner)
            break;
        // The byte after 'M' replaces the access flags, and decimal digits after it give the
        // minimum level. A bare "M" clears the flags and leaves the level as it was.
        uint8_t flags = (uint8_t)text[1];
        if (flags) {
            char *end = nullptr;
            long level = std::strtol(text + 2, &end, 10);
            // Without digits or outside 0..65535, the range of min_level, the break comes before
            // anything is stored.
            if (end == text + 2 || level < 0 || level > 65535)
                break;
            r->min_level = (uint16_t)level;
        }
        r->access_flags = flags;
        ok = true;
        break;
    }
    case 'O':
        if (!owner)
            break;
        if (text[1] != '1') {
            msg_print(Ind, "\xffySorry, this feature is not available");
            break;
        }
        ok = hand_on_house(Ind, p, r, text + 2);
        break;
    default:
        break;
    }
    // Reached by 'M', 'O' and unknown letters; 'K' reports for itself and returns.
    msg_print(Ind, ok ? "\xffgDoor change successful" : "\xffyDoor change failed");
}
