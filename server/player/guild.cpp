/*
 * Founds guilds, moves characters in and out of them, and frees the slot when nobody is left. A
 * guild's number is its index in guild_table and is also what the player record holds, so joining
 * and leaving must change both the slot's member count and the player, the latter through
 * set_guild. Leaving and expulsion share remove_from_guild, which goes on to disband_guild once
 * the count reaches zero. The tests come before the first change, because nothing is rolled back
 * afterwards.
 */
#include "player/guild.h"

#include "cmd/house_door.h"
#include "core/chat.h"
#include "core/enter_game.h"
#include "core/format.h"
#include "core/log.h"
#include "core/message.h"
#include "object/flavour.h"
#include "object/object.h"
#include "object/object_kind.h"
#include "object/pack.h"
#include "object/tval.h"
#include "player/id_table.h"
#include "player/pending.h"
#include "player/death.h"
#include "player/player.h"
#include "world/house_shape.h"
#include "world/worldpos.h"

#include <cstdarg>
#include <cstring>

guild_record_type guild_table[MAX_GUILDS];

constexpr int BROADCAST_SIZE = 1024;

// Guards the indexing of guild_table: 0 means no guild, so only 1 to 31 pass.
static bool is_guild(int guild)
{
    return guild > 0 && guild < MAX_GUILDS;
}

void guild_broadcast(int guild, const char *fmt, ...)
{
    char buf[BROADCAST_SIZE];
    va_list ap;
    va_start(ap, fmt);
    format_args(buf, sizeof buf, fmt, ap);
    va_end(ap);
    // The lambda captures nothing, so the guild number reaches it by address through the last
    // argument.
    msg_print_players(
        buf, [](int, const player_type *q, const void *g) { return q->guild == *(const int *)g; },
        &guild);
}

int find_guild_by_name(const char *name)
{
    if (!name)
        return -1;
    // The comparison is exact, so names that differ only in case are two guilds. Slot 0 is
    // searched too, which is why found_guild checks the result with is_guild.
    for (int i = 0; i < MAX_GUILDS; i++)
        if (std::strcmp(guild_table[i].name, name) == 0)
            return i;
    return -1;
}

// Changes the player record and the id table together so that they agree. Guild numbers stay below
// 32, so the narrowing to a byte loses nothing.
static void set_guild(player_type *p, int guild)
{
    p->guild = (uint8_t)guild;
    refresh_player_id_entry(p->id, PLAYER_ID_GUILD, guild);
}

// The guild's key for the player, ready to carry: false when no kind of key
// is known.
static bool prepare_key(object_type *key, const player_type *p, int guild)
{
    int k_idx = find_kind_index(TV_KEY, SV_KEY_GUILD_HALL);
    if (k_idx <= 0)
        return false;
    prepare_object(key, k_idx);
    key->number = 1;
    key->level = 1;
    key->pval = guild;
    key->owner = p->id;
    key->owner_mode = p->mode;
    mark_object_known(key);
    return true;
}

// Puts the guild's key into the player's pack; false (and nothing carried)
// when there is no kind of key or no room.
static bool give_key(int Ind, player_type *p, int guild)
{
    object_type key;
    // Room is tested before the kind is marked as known, so a refusal leaves the player's
    // knowledge unchanged.
    if (!prepare_key(&key, p, guild) || !can_carry_object(Ind, &key))
        return false;
    mark_kind_aware(Ind, &key);
    return carry_into_pack(Ind, &key) >= 0;
}

int found_guild(int Ind, const char *name)
{
    player_type *p = player_at_index(Ind);
    if (!p || !name)
        return 0;
    if (p->lev < GUILD_FOUNDER_LEVEL) {
        msg_print(Ind, "\xffyYou are not high enough level to start a guild.");
        return 0;
    }
    if (p->au < GUILD_PRICE) {
        msg_print(Ind, "\xffyYou need 2,000,000 gold pieces to start a guild.");
        return 0;
    }
    // An empty name would be the free slot 0's.
    if (!name[0] || std::strcmp(name, "Neutral") == 0) {
        msg_print(Ind, "\xffyThat's not a legal guild name.");
        return 0;
    }
    // Looked up before the test for an existing membership, so a dungeon master who is in a guild
    // himself can still get a spare key. The level and gold tests above apply to him too, though
    // the spare key costs nothing.
    int existing = find_guild_by_name(name);
    if (existing >= 0) {
        if (p->admin_dm && is_guild(existing)) {
            if (give_key(Ind, p, existing))
                msg_print(Ind, "Spare key created.");
            else
                msg_print(Ind, "\xffyYou have no room for the guild's key.");
        } else {
            msg_print(Ind, "\xffyA guild by that name already exists.");
        }
        return 0;
    }
    if (p->guild != 0) {
        msg_print(Ind, "\xffyYou already belong to a guild!");
        return 0;
    }
    // Takes the lowest slot without members, starting at 1 because 0 means no guild. With slots 1
    // and 2 occupied and 3 empty, the new guild is number 3.
    int slot = -1;
    for (int i = 1; i < MAX_GUILDS && slot < 0; i++)
        if (guild_table[i].members == 0)
            slot = i;
    if (slot < 0) {
        msg_print(Ind, "\xffyThere aren't enough guild slots!");
        return 0;
    }
    // The key is the guild's proof: no gold is taken for a guild whose key
    // cannot be handed over.
    object_type key;
    if (!prepare_key(&key, p, slot) || !can_carry_object(Ind, &key)) {
        msg_print(Ind, "\xffyYou have no room for the guild's key.");
        return 0;
    }

    guild_record_type *g = &guild_table[slot];
    // Passing the name through "%s" keeps a percent sign in it from being read as a format.
    format_to_buffer(g->name, sizeof g->name, "%s", name);
    msg_broadcast_format(0, "\xffGA new guild '%s' has been created.", g->name);
    p->au -= GUILD_PRICE;
    p->redraw |= PR_GOLD;
    mark_kind_aware(Ind, &key);
    // Room was tested above, so a failure here is only logged and the guild is founded all the
    // same.
    if (carry_into_pack(Ind, &key) < 0)
        server_log("The key of guild %d did not go into the pack of %s\n", slot, p->name);
    g->master = p->id;
    // The founder is the first member; a nonzero count is what marks the slot as taken.
    g->members = 1;
    set_guild(p, slot);
    return 1;
}

int enlist_guild_member(int Ind, const char *name)
{
    player_type *p = player_at_index(Ind);
    if (!p || !name)
        return 0;
    // Applies to administrators as well: the new member joins the guild of the acting player, so
    // there has to be one.
    if (!is_guild(p->guild)) {
        msg_print(Ind, "\xffyYou are not in a guild");
        return 0;
    }
    int t = match_player_or_party_name(Ind, name, false);
    player_type *q = t > 0 ? player_at_index(t) : nullptr;
    if (!q)
        return 0;
    guild_record_type *g = &guild_table[p->guild];
    if (g->master != p->id && !is_admin(p)) {
        msg_print(Ind, "\xffyOnly the guildmaster or a dungeon wizard may add new members.");
        return 0;
    }
    // Also stops a player from adding himself, since his own guild is nonzero by now.
    if (q->guild != 0) {
        msg_print(Ind, "\xffyThat player is already in a guild.");
        return 0;
    }
    // Sent before set_guild, while the newcomer still has guild 0, so he gets only the personal
    // message below.
    guild_broadcast(p->guild, "\xffy%s has been added to %s.", q->name, g->name);
    g->members++;
    msg_print_formatted(t, "\xffyYou've been added to '%s'.", g->name);
    set_guild(q, p->guild);
    return 1;
}

// Takes the member out of his guild with the two messages given; a master
// taken out leaves the guild leaderless, and the last one out disbands it.
static void remove_from_guild(int Ind, player_type *p, const char *own_text,
                              const char *guild_text)
{
    // Kept in a local because set_guild clears p->guild, while the broadcasts and the disbanding
    // still need the number.
    int guild = p->guild;
    guild_record_type *g = &guild_table[guild];
    if (g->members > 0)
        g->members--;
    // Cleared before the broadcast, so the one who leaves reads own_text and not the guild's line
    // as well. guild_text is a format and must hold one %s for his name; own_text is printed as it
    // stands.
    set_guild(p, 0);
    msg_print(Ind, own_text);
    guild_broadcast(guild, guild_text, p->name);
    // No successor is chosen. With master 0, only an administrator passes the master tests for
    // adding or expelling members.
    if (g->master == p->id) {
        guild_broadcast(guild, "\xffyThe guild is currently leaderless");
        g->master = 0;
    }
    if (g->members <= 0)
        disband_guild(guild);
}

void leave_guild(int Ind)
{
    player_type *p = player_at_index(Ind);
    if (!p)
        return;
    if (!is_guild(p->guild)) {
        msg_print(Ind, "\xffyYou don't belong to a guild.");
        return;
    }
    remove_from_guild(Ind, p, "\xffyYou have been removed from your guild.",
                      "\xffy%s has left the guild.");
}

int expel_guild_member(int Ind, const char *name)
{
    player_type *p = player_at_index(Ind);
    if (!p || !name)
        return 0;
    bool admin = is_admin(p);
    if (!is_guild(p->guild) && !admin) {
        msg_print(Ind, "\xffyYou are not in a guild");
        return 0;
    }
    // A player who is no administrator has passed the guild test above, so p->guild is a valid
    // index here.
    if (!admin && guild_table[p->guild].master != p->id) {
        msg_print(Ind, "\xffyYou must be the owner to delete someone.");
        return 0;
    }
    int t = match_player_or_party_name(Ind, name, false);
    player_type *q = t > 0 ? player_at_index(t) : nullptr;
    if (!q)
        return 0;
    // Naming oneself counts as leaving, with the messages of leave_guild.
    if (t == Ind) {
        leave_guild(Ind);
        return 1;
    }
    // An administrator without a guild acts on the target's guild, whichever it is; one who
    // belongs to a guild can remove only its members.
    int guild = is_guild(p->guild) ? p->guild : q->guild;
    // Guild 0 is nobody's: "removing" from it would only lower slot 0.
    if (!is_guild(guild) || q->guild != guild) {
        msg_print(Ind, "\xffyYou can only delete guild members.");
        return 0;
    }
    remove_from_guild(t, q, "\xffyYou have been removed from the guild.",
                      "\xffy%s has been removed from the guild.");
    return 1;
}

// Player records are not touched here; remove_from_guild has already taken the last member out
// when it calls this.
void disband_guild(int guild)
{
    if (!is_guild(guild))
        return;
    guild_record_type *g = &guild_table[guild];
    release_owned_houses(guild, 5);
    // Notes are tied to a guild by name, not number, so they must be cleared while g->name is
    // still intact, or a later guild of the same name would inherit them.
    for (group_note_type &n : guild_notes)
        if (n.name[0] && std::strcmp(n.name, g->name) == 0)
            n.name[0] = n.text[0] = '\0';
    msg_broadcast_format(0, "\xffgThe guild \xffr'\xffy%s\xffr'\xffg no longer exists.", g->name);
    // The zero count lets found_guild reuse the slot, and the empty name, cleared only after the
    // announcement has used it, frees the old name.
    g->members = 0;
    g->name[0] = '\0';
}

bool charge_guild_hall_build(int Ind, bool charge)
{
    player_type *p = player_at_index(Ind);
    if (!p || !find_level_cave(&p->wpos))
        return false;
    // Administrator rank only skips the door test; the guild, master and gold tests below still
    // hold.
    bool admin = p->admin_wiz || p->admin_dm;
    for (int i = 0; i < num_houses; i++) {
        house_type *h = &houses[i];
        if (!(h->wpos == p->wpos) || (h->flags & HF_DELETED) || !walk_house_area(h, HOUSE_PLAYER_IN, p))
            continue;
        // The first house around him decides.
        const house_owner_type *o = h->owner_record;
        if (!o || (!admin && !may_use_house_door(Ind, o)))
            return false;
        // The gold must exceed the fee: 1,000 is refused, while 1,001 passes and leaves 1.
        if (o->owner_type != OT_GUILD || !is_guild(p->guild) || o->owner != (uint32_t)p->guild ||
            guild_table[p->guild].master != p->id || p->au <= GUILD_HALL_BUILD_FEE)
            return false;
        // Without charge this is a pure question, and nothing is deducted.
        if (charge) {
            p->au -= GUILD_HALL_BUILD_FEE;
            p->redraw |= PR_GOLD;
        }
        return true;
    }
    return false;
}
