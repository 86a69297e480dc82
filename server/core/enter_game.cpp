/*
 * Turns a logged-in connection into a playing character and tells him and the others about it.
 * enter_game drives the rest: it takes a connection id, has the character loaded into the slot
 * after the last player, copies the connection's names, visuals and options into his record, then
 * sends the play reply. Only after that reply is flushed do notes, scripts and announcements
 * follow, since they need a player who is already counted and reachable. The note tables are
 * shared by all arrivals, and an entry with empty text is passed over.
 */
#include "core/enter_game.h"

#include "core/client_packets.h"

#include "core/connection.h"
#include "core/dispatch.h"
#include "core/format.h"
#include "core/log.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/metaserver.h"
#include "core/protocol.h"
#include "core/runlevel.h"
#include "core/server_packets.h"
#include "core/tick.h"
#include "core/world_link.h"
#include "data/config.h"
#include "data/info_terrain.h"
#include "data/server_state.h"
#include "monster/monster_race.h"
#include "object/object_kind.h"
#include "player/kill_quest.h"
#include "player/birth.h"
#include "player/guild.h"
#include "player/party.h"
#include "player/player.h"
#include "script/script_calls.h"
#include "world/level_util.h"

#include <cstring>
#include <strings.h>

char admin_notes[MAX_ADMIN_NOTES][NOTE_TEXT_SIZE];
player_note_type player_notes[MAX_PLAYER_NOTES];
group_note_type party_notes[MAX_PARTY_NOTES];
group_note_type guild_notes[MAX_GUILD_NOTES];
uint8_t first_join_pending = 1;

// More than this many characters at once is worth a line in the log.
constexpr int SIMULTANEOUS_PLAYERS_NOTED = 15;
constexpr size_t HOSTNAME_KEPT = 25;

static void plain_log(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
static void plain_log(const char *fmt, ...)
{
    char line[256];
    va_list ap;
    va_start(ap, fmt);
    format_args(line, sizeof line, fmt, ap);
    va_end(ap);
    write_plain_log(line);
}

// Copies at most max characters and always ends the text, cutting what does not fit; a null text
// gives an empty string. The size must be at least 1, as size - 1 would wrap at 0. With max 25, a
// host name of 40 characters keeps its first 25 if the field has room for them and the end.
static void copy_text(char *out, size_t size, const char *text, size_t max = (size_t)-1)
{
    size_t n = text ? std::strlen(text) : 0;
    if (n > max)
        n = max;
    if (n >= size)
        n = size - 1;
    if (n)
        std::memcpy(out, text, n);
    out[n] = '\0';
}

// Connection ids are handed out in order; once all 65,536 have been used in
// one run, the ids of connections that are gone are taken again, so a
// long-running server keeps admitting players. -1 only when every id is held
// by a live connection.
int32_t take_conn_id()
{
    if (next_conn_id >= 0 && next_conn_id < MAX_CONN_IDS)
        return next_conn_id++;
    // Static because 65,536 bytes are much for the stack; cleared and filled again at each search,
    // so nothing stale is left from the last one.
    static uint8_t in_use[MAX_CONN_IDS];
    static int32_t cursor = 0;
    std::memset(in_use, 0, sizeof in_use);
    for (int32_t i = 0; connections && i < max_connections; i++)
        if (connections[i].state != CS_FREE && connections[i].conn_id >= 0 &&
            connections[i].conn_id < MAX_CONN_IDS)
            in_use[connections[i].conn_id] = 1;
    for (int32_t k = 0; k < MAX_CONN_IDS; k++) {
        // The search starts behind the id it gave last, so an id just freed is not handed straight
        // to the next arrival. After id 65,535 the cursor wraps to 0.
        int32_t id = (cursor + k) % MAX_CONN_IDS;
        if (!in_use[id]) {
            cursor = (id + 1) % MAX_CONN_IDS;
            return id;
        }
    }
    return -1;
}

// Later tests overrule earlier ones: a winner who is also admin_wiz is announced as Dungeon
// Wizard. Each title ends in a space so that it can stand directly before the name, and no title
// is an empty string.
const char *arrival_title(const player_type *p)
{
    const char *title = "";
    if (p->total_winner) {
        if (p->mode & (2 | 4))
            title = p->male ? "Emperor " : "Empress ";
        else
            title = p->male ? "King " : "Queen ";
    }
    if (p->admin_dm)
        title = p->male ? "Dungeon Master " : "Dungeon Mistress ";
    if (p->admin_wiz)
        title = "Dungeon Wizard ";
    return title;
}

void store_client_options(player_type *p, const uint8_t *o)
{
    // An option byte for which client_option_field gives no field is skipped.
    for (int i = 0; i < CLIENT_OPTION_BYTES; i++)
        if (int8_t *field = client_option_field(p, i))
            *field = (int8_t)o[i];
}

// The colours and symbols the client asked for, with the game's own where it
// sent none.
static void take_display_choices(player_type *p, const connection_type *c)
{
    if (k_info)
        for (int t = 0; t < 127; t++) {
            // Zero means not sent. If only one of the pair came, both are copied and the zero one
            // is filled from the kind further down, so this loop has to run before that fill.
            if (!c->tval_attr[t] && !c->tval_char[t])
                continue;
            for (int k = 0; k < MAX_K_IDX; k++)
                if (k_info[k].tval == t) {
                    p->d_attr[k] = c->tval_attr[t];
                    p->d_char[k] = (char)c->tval_char[t];
                }
        }
    for (int i = 0; i < MAX_F_IDX; i++) {
        p->f_attr[i] = c->feat_attr[i] ? c->feat_attr[i] : (f_info ? f_info[i].default_color : 0);
        p->f_char[i] = (char)(c->feat_char[i] ? c->feat_char[i] : (f_info ? f_info[i].default_symbol : 0));
    }
    for (int k = 0; k < MAX_K_IDX; k++) {
        const object_kind_type *kind = k_info ? &k_info[k] : nullptr;
        p->k_attr[k] = c->kind_attr[k] ? c->kind_attr[k] : (kind ? kind->colour2 : 0);
        p->k_char[k] = (char)(c->kind_char[k] ? c->kind_char[k] : (kind ? kind->symbol2 : 0));
        if (!p->d_attr[k] && kind)
            p->d_attr[k] = kind->colour;
        if (!p->d_char[k] && kind)
            p->d_char[k] = (char)kind->symbol;
    }
    bool own_monsters = false;
    for (int r = 0; r < MAX_R_IDX; r++) {
        const monster_race_type *race = r_info ? &r_info[r] : nullptr;
        if (c->race_attr[r] || c->race_char[r])
            own_monsters = true;
        p->r_attr[r] = c->race_attr[r] ? c->race_attr[r] : (race ? race->d_attr : 0);
        p->r_char[r] = (char)(c->race_char[r] ? c->race_char[r] : (race ? race->d_char : 0));
    }
    // One changed colour or symbol among all races is enough to set this.
    p->custom_monster_visuals = own_monsters ? 1 : 0;
}

static void tell_notes(int Ind, player_type *p)
{
    for (int i = 0; i < MAX_ADMIN_NOTES; i++)
        if (admin_notes[i][0])
            msg_print_formatted(Ind, "\xffsServer Note: %s", admin_notes[i]);
    for (int i = 0; i < MAX_PLAYER_NOTES; i++) {
        player_note_type *n = &player_notes[i];
        if (!n->target[0] || strcasecmp(n->target, p->accountname) != 0)
            continue;
        // The literal is split after \xff because b is a hex digit: written together, it would be
        // read as part of the escape.
        msg_print_formatted(Ind, "\xff" "bNote from %s: %s", n->sender, n->text);
        // A note is delivered once.
        n->target[0] = n->sender[0] = n->text[0] = '\0';
    }
    if (p->party > 0 && p->party < MAX_PARTIES) {
        const char *party = party_table[p->party].name;
        for (int i = 0; i < MAX_PARTY_NOTES; i++)
            if (party_notes[i].text[0] && party[0] && std::strcmp(party_notes[i].name, party) == 0)
                msg_print_formatted(Ind, "\xff" "bParty Note: %s", party_notes[i].text);
    }
    if (p->guild > 0 && p->guild < MAX_GUILDS) {
        const char *guild = guild_table[p->guild].name;
        for (int i = 0; i < MAX_GUILD_NOTES; i++)
            if (guild_notes[i].text[0] && guild[0] && std::strcmp(guild_notes[i].name, guild) == 0)
                msg_print_formatted(Ind, "\xff" "bGuild Note: %s", guild_notes[i].text);
    }
}

static void tell_resurrections(int Ind, player_type *p)
{
    if ((p->mode & (4 | 8)) || cfg.no_ghost || cfg.lifes == 0)
        return;
    // The count of lives runs two ahead of the resurrections left: 5 lives are reported as 3, and
    // 2 as none. A winner above 2 is cut to 2 here and so gets the second message as well.
    if (p->total_winner && p->lives > 2) {
        msg_print(Ind, "\xffyTake care! As winner, you have no more resurrections left!");
        p->lives = 2;
    }
    if (p->lives == 2)
        msg_print(Ind, "\xffGYou have no more resurrections left!");
    else
        msg_print_formatted(Ind, "\xffGYou have %d resurrections left.", (int)p->lives - 2);
}

int32_t enter_game(int32_t ind)
{
    connection_type *c = &connections[ind];
    int32_t id = take_conn_id();
    if (id < 0) {
        plain_log("Id too big (%d)", (int)next_conn_id);
        return -1;
    }

    // The slot just past the last player. NumPlayers is raised only after the login succeeds, so a
    // refused login leaves the count as it was.
    int Ind = NumPlayers + 1;
    const char *why = nullptr;
    if (!login_character(Ind, c->nick ? c->nick : "", c->char_name ? c->char_name : "", ind,
                         c->race, c->pclass, c->sex, c->stat_order, &why)) {
        // A failed login may already have put a record in the slot; it is freed and the slot
        // emptied before the connection goes.
        if (Ind < MAX_PLAYERS && Players_real[Ind]) {
            free_player_record(Players_real[Ind]);
            set_player_slot(Ind, nullptr);
        }
        destroy_connection(ind, why && *why ? why : "not login");
        return -1;
    }
    player_type *p = Players_real[Ind];

    copy_text(p->realname, sizeof p->realname, c->real_name);
    copy_text(p->hostname, sizeof p->hostname, c->host, HOSTNAME_KEPT);
    copy_text(p->accountname, sizeof p->accountname, c->nick);
    copy_text(p->addr, sizeof p->addr, c->addr);
    p->version = c->version;

    take_display_choices(p, c);
    store_client_options(p, c->options);

    // The connection and the player table must point at each other before the state becomes
    // CS_PLAY, because the playing input path finds the character through this id.
    c->conn_id = id;
    player_of_conn_id[id] = Ind;
    NumPlayers++;
    if (NumPlayers > max_simultaneous_players) {
        max_simultaneous_players = (int16_t)NumPlayers;
        // Logged only when the peak itself rises: after a peak of 18, a return from 16 to 17
        // players adds no line.
        if (NumPlayers > SIMULTANEOUS_PLAYERS_NOTED)
            server_log("SimultaneousPlayers (above 15): %d\n", NumPlayers);
    }

    set_connection_state(ind, CS_PLAY, TIMEOUT_PLAY);

    int32_t r = packet_encode(&c->reliable_queue, "%c%c%c", PKT_REPLY, PKT_PLAY, REPLY_SUCCESS);
    if (r < 0) {
        destroy_connection(ind, "write error");
        return -1;
    }
    if (r == 0) {
        plain_log("Cannot send play reply");
        return -1;
    }
    // Queued before the end packet, so the party data travels in the same frame as the play reply.
    send_party_info(Ind);
    if (packet_encode_numbers<'c'>(&c->reliable_queue, (uint32_t)PKT_END) <= 0) {
        destroy_connection(ind, "write error");
        return -1;
    }
    // A failed flush has already ended the connection.
    if (flush_reliable(ind) == -1)
        return -1;

    // Written by the save writer, which logs a failure with the file's name.
    (void)queue_server_state_save();
    enforce_final_boss_rule();

    tell_notes(Ind, p);
    if (p->inval) {
        msg_print(Ind, "\xffRTurn off numlock and hit SHIFT + numkeys to run (move quickly).");
        msg_print(Ind, "\xffRHit '?' key for help. Hit ':' to chat. Hit '@' to see who is online.");
    }
    if (p->admin_dm) {
        if (cfg.runlevel == RUNLEVEL_UPDATE)
            msg_print(Ind, "\xffy* Empty-server-shutdown command pending *");
        else if (cfg.runlevel == RUNLEVEL_UPDATE_FEW)
            msg_print(Ind, "\xffy* Low-server-shutdown command pending *");
    }

    // The scripts may act on anyone: the character is found again by id.
    int32_t char_id = p->id;
    // Copied because a script may remove the character, and the later script calls still need his
    // name.
    char name[sizeof p->name];
    copy_text(name, sizeof name, p->name);
    if (first_join_pending) {
        // Cleared before the call, so an arrival during the script would not run it again.
        first_join_pending = 0;
        script_first_player_has_joined(NumPlayers, char_id, name);
    }
    if (NumPlayers == 1)
        script_player_has_joined_empty_server(NumPlayers, char_id, name);
    script_player_has_joined(NumPlayers, char_id, name);

    Ind = 0;
    for (int i = 1; i <= NumPlayers; i++)
        if (Players_real[i] && Players_real[i]->id == char_id)
            Ind = i;
    // A character gone after the scripts is no failure of the login: the result is still 2, and
    // nobody is told of him.
    if (!Ind)
        return 2;
    p = Players_real[Ind];

    char line[160];
    format_to_buffer(line, sizeof line, "\xffU%s%s has entered the game.", arrival_title(p), p->name);
    // A hidden dungeon master is announced only to connected admins; the world link, the
    // metaserver and the reminders below are passed over.
    if (is_hidden_dm(p)) {
        for (int i = 1; i <= NumPlayers; i++) {
            player_type *q = Players_real[i];
            if (i != Ind && q && q->conn != -1 && (q->admin_wiz || q->admin_dm))
                msg_print(i, line);
        }
        return 2;
    }
    world_announce_player(Ind, 1, 1);
    bool others = false;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = Players_real[i];
        if (i == Ind || !q || q->conn == -1)
            continue;
        others = true;
        msg_print(i, line);
    }
    // The world line carries the title only if another connected player was here to get the local
    // one; a king who arrives alone is sent by name only.
    if (cfg.worldd_pjoin) {
        char world_line[160];
        format_to_buffer(world_line, sizeof world_line, "\xffU%s%s has entered the game.",
                         others ? arrival_title(p) : "", p->name);
        world_send_message(world_line);
    }

    remind_kill_quest(Ind);
    tell_resurrections(Ind, p);
    report_to_metaserver(REPORT_UPDATE);
    return 2;
}
