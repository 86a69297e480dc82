/*
 * Queues the packets a playing character is sent, and takes raw file bytes out of a connection's
 * read buffer. Most senders pass their values to send_server_packet, which finds the player's
 * queue through sender_queue or player_packet_queue, gives a mind-link partner a copy where the
 * layout asks for one, and then encodes the player's own packet. Senders that need player fields
 * check the record first, and a few do the copying by hand because the partner's copy or the
 * logging differs. The capture queue, when set, stands in for the connection at the single point
 * where queues are chosen.
 */
#include "core/server_packets.h"

#include "core/connection.h"
#include "core/format.h"
#include "core/maintenance.h"
#include "core/memory.h"
#include "core/message.h"
#include "core/mind_link.h"
#include "object/tval.h"
#include "player/party.h"
#include "player/pending.h"
#include "player/player.h"
#include "player/skills.h"
#include "world/towns.h"

#include <cstring>

sockbuf_type *packet_capture_queue = nullptr;
int packet_capture_player = 0;

static player_type *player_or_null(int Ind)
{
    // Player indices start at 1, so 0 counts as no player. An index in range can still name an
    // empty slot, so callers test the result for null in both cases.
    if (Ind < 1 || Ind >= MAX_PLAYERS)
        return nullptr;
    return Players_real[Ind];
}

static connection_type *player_connection(const player_type *p)
{
    // A character without a client has a conn that is no valid index, and this check keeps it from
    // being used on the connections table.
    if (!p || !connections || p->conn < 0 || p->conn >= max_connections)
        return nullptr;
    return &connections[p->conn];
}

sockbuf_type *player_packet_queue(int Ind)
{
    player_type *p = player_or_null(Ind);
    if (!p)
        return nullptr;
    // The capture test comes before the connection test, so a character with no connection can be
    // captured too, but the player record must exist. With packet_capture_player 3, only index 3
    // is redirected and the others still go to their own connections.
    if (packet_capture_queue && (packet_capture_player == 0 || packet_capture_player == Ind))
        return packet_capture_queue;
    connection_type *c = player_connection(p);
    // A connection that is still being set up or is closing gets no game packets, because only
    // CS_PLAY passes.
    if (!c || c->state != CS_PLAY)
        return nullptr;
    return &c->reliable_queue;
}

static void log_not_ready(const char *what, int Ind, const connection_type *c)
{
    char line[160];
    format_to_buffer(line, sizeof line, "Connection not ready for %s (%d.%d.%d)", what, Ind,
                     (int)c->state, (int)c->conn_id);
    write_plain_log(line);
}

sockbuf_type *sender_queue(int Ind, const char *what)
{
    // A queue found here may be the capture queue, in which case the connection's state is neither
    // checked nor logged.
    sockbuf_type *q = player_packet_queue(Ind);
    if (q)
        return q;
    // A character kept in the world after his client left has no slot: there
    // is nobody to tell and nothing to log.
    connection_type *c = player_connection(player_or_null(Ind));
    if (c)
        log_not_ready(what, Ind, c);
    return nullptr;
}

int mind_link_partner(int Ind)
{
    player_type *p = player_or_null(Ind);
    if (!p || !p->esp_link_type || !p->esp_link)
        return 0;
    // The link stores the partner's id, not his index, so the index is looked up afresh on each
    // call. An id that is not in the game gives 0.
    return find_player_by_id(p->esp_link);
}

sockbuf_type *mind_link_queue(int Ind, uint16_t copy_bit)
{
    player_type *p = player_or_null(Ind);
    // A link that lacks the copy bit stops here, before the partner is looked up, so such a call
    // never ends the link even if the partner is gone.
    if (!p || !p->esp_link_type || !p->esp_link || !(p->esp_link_flags & copy_bit))
        return nullptr;
    int partner = find_player_by_id(p->esp_link);
    // Asking for the queue can therefore change the player's link as a side effect. Code that
    // holds link fields across this call should read them again.
    if (!partner) {
        break_mind_link(Ind, true);
        return nullptr;
    }
    // A character linked to himself would otherwise get each copied packet twice.
    if (partner == Ind)
        return nullptr;
    return player_packet_queue(partner);
}

static const char *text_or_empty(const char *text)
{
    return text ? text : "";
}

// A copy of text cut to max bytes.
static void cut_text(char *out, size_t max, const char *text)
{
    size_t n = std::strlen(text_or_empty(text));
    // The limit leaves out the terminator, so out needs max + 1 bytes: the callers pair 80 with 79
    // and 90 with 89. The cut counts bytes, not characters, and a null text gives an empty string.
    if (n > max)
        n = max;
    std::memcpy(out, text_or_empty(text), n);
    out[n] = '\0';
}

int send_plusses(int Ind, int16_t a, int16_t b, int16_t shoot_h, int16_t shoot_d,
                 int16_t melee_h, int16_t melee_d)
{
    return send_server_packet<PKT_PLUSSES>(Ind, a, b, shoot_h, shoot_d, melee_h, melee_d);
}

int send_ac(int Ind, int16_t dis_ac, int16_t dis_to_a)
{
    return send_server_packet<PKT_AC>(Ind, dis_ac, dis_to_a);
}

int send_experience(int Ind, uint16_t lev, int32_t max_exp, int32_t exp, int32_t next)
{
    return send_server_packet<PKT_EXPERIENCE>(Ind, lev, max_exp, exp, next);
}

int send_gold(int Ind, int32_t au, int32_t balance)
{
    return send_server_packet<PKT_GOLD>(Ind, au, balance);
}

int send_hp(int Ind, int16_t mhp, int16_t chp)
{
    return send_server_packet<PKT_HP>(Ind, mhp, chp);
}

int send_sp(int Ind, int16_t msp, int16_t csp)
{
    return send_server_packet<PKT_SP>(Ind, msp, csp);
}

int send_char_info(int Ind, int16_t race, int16_t pclass, int16_t male, int16_t mode)
{
    return send_server_packet<PKT_CHAR_INFO>(Ind, race, pclass, male, mode);
}

int send_various(int Ind, uint16_t ht, uint16_t wt, uint16_t age, uint16_t sc,
                 const char *form_name)
{
    // A null form name is sent as an empty string, so the packet keeps all its fields.
    return send_server_packet<PKT_VARIOUS>(Ind, ht, wt, age, sc, text_or_empty(form_name));
}

int send_stat(int Ind, int stat, int16_t top, int16_t use, int16_t ind, int16_t cur)
{
    return send_server_packet<PKT_STAT>(Ind, stat, top, use, ind, cur);
}

int send_history(int Ind, uint16_t line, const char *text)
{
    return send_server_packet<PKT_HISTORY>(Ind, line, text_or_empty(text));
}

int send_title(int Ind, const char *title)
{
    return send_server_packet<PKT_TITLE>(Ind, text_or_empty(title));
}

int send_depth(int Ind, const worldpos *wpos)
{
    // This does by hand what send_server_packet does for the others, because the two copies differ
    // in one value, the recall counter.
    sockbuf_type *q = sender_queue(Ind, server_packet_layout(PKT_DEPTH)->not_ready);
    // A queue is returned only for an existing player, which is why Players_real[Ind] can be used
    // below without another check.
    if (!q || !wpos)
        return 0;
    int town = 0;
    const char *name = "";
    // The bounds test must stay ahead of the grid access, since a position outside the world would
    // index past wild_grid. The grid is addressed row first, wy and then wx.
    if (wpos->wz == 0 && worldpos_in_world(wpos) &&
        wild_grid[wpos->wy][wpos->wx].terrain == TERRAIN_TOWN) {
        town = 1;
        name = text_or_empty(town_name_at(wpos));
    } else if (wpos->wz == 1 && worldpos_depth(wpos) == VALINOR_DEPTH) {
        // Valinor lies one level above the surface, so the terrain test cannot find it; it is
        // recognised by its depth and flagged as a town as well.
        town = 1;
        name = "Valinor";
    }
    // The partner's copy shows the place with his own recall counter.
    if (sockbuf_type *pq = mind_link_queue(Ind, LINKF_MISC)) {
        player_type *partner = Players_real[mind_link_partner(Ind)];
        encode_server_packet<PKT_DEPTH>(pq, wpos->wx, wpos->wy, wpos->wz, town,
                                        partner ? partner->word_recall : 0, name);
    }
    return encode_server_packet<PKT_DEPTH>(q, wpos->wx, wpos->wy, wpos->wz, town,
                                           Players_real[Ind]->word_recall, name);
}

int send_food(int Ind, uint16_t food)
{
    return send_server_packet<PKT_FOOD>(Ind, food);
}

int send_blind(int Ind, bool on)
{
    return send_server_packet<PKT_BLIND>(Ind, on ? 1 : 0);
}

int send_confused(int Ind, bool on)
{
    return send_server_packet<PKT_CONFUSED>(Ind, on ? 1 : 0);
}

int send_fear(int Ind, bool on)
{
    return send_server_packet<PKT_FEAR>(Ind, on ? 1 : 0);
}

int send_poison(int Ind, bool on)
{
    return send_server_packet<PKT_POISON>(Ind, on ? 1 : 0);
}

int send_state(int Ind, bool paralyzed, bool searching, bool resting)
{
    return send_server_packet<PKT_STATE>(Ind, paralyzed ? 1 : 0, searching ? 1 : 0,
                                         resting ? 1 : 0);
}

int send_speed(int Ind, int16_t speed)
{
    return send_server_packet<PKT_SPEED>(Ind, speed);
}

int send_study(int Ind, bool can_learn)
{
    return send_server_packet<PKT_STUDY>(Ind, can_learn ? 1 : 0);
}

int send_cut(int Ind, uint16_t cut)
{
    return send_server_packet<PKT_CUT>(Ind, cut);
}

int send_stun(int Ind, uint16_t stun)
{
    return send_server_packet<PKT_STUN>(Ind, stun);
}

int send_message(int Ind, const char *msg)
{
    if (!msg)
        return 1;
    // The player's own queue is fetched first, so when he is not playing the partner gets no copy
    // either.
    sockbuf_type *q = sender_queue(Ind, server_packet_layout(PKT_MESSAGE)->not_ready);
    if (!q)
        return 0;
    // One byte more than the limit, for the terminator. A text of 200 bytes goes out as its first
    // 158, and both player and partner get the same cut line.
    char line[MESSAGE_LINE_MAX + 1];
    cut_text(line, MESSAGE_LINE_MAX, msg);
    player_type *p = Players_real[Ind];
    // The link is followed here instead of through mind_link_queue, because that function stays
    // silent when the partner's connection does not play, while a lost message line is logged.
    if (p->esp_link_type && p->esp_link && (p->esp_link_flags & LINKF_MISC)) {
        int partner = find_player_by_id(p->esp_link);
        if (!partner) {
            // The partner is no longer in the game, so the link ends, but the player still gets
            // his own line below.
            break_mind_link(Ind, true);
        } else if (partner != Ind) {
            if (sockbuf_type *pq = player_packet_queue(partner))
                encode_server_packet<PKT_MESSAGE>(pq, line);
            else if (connection_type *pc = player_connection(Players_real[partner]))
                log_not_ready(server_packet_layout(PKT_MESSAGE)->not_ready, partner, pc);
        }
    }
    return encode_server_packet<PKT_MESSAGE>(q, line);
}

int send_spell_info(int Ind, uint16_t book, uint16_t line, uint16_t spare, const char *text)
{
    // The spell masks are read while the arguments are built, before send_server_packet can check
    // the index, so the record must be checked here.
    player_type *p = player_or_null(Ind);
    if (!p)
        return 0;
    // An empty text is treated like a null one, and both go out as "nothing".
    const char *t = (text && *text) ? text : "nothing";
    return send_server_packet<PKT_SPELL_INFO>(Ind, p->innate_spells[0], p->innate_spells[1],
                                              p->innate_spells[2], book, line, spare, t);
}

int send_floor_item(int Ind, uint8_t tval)
{
    return send_server_packet<PKT_FLOOR_ITEM>(Ind, tval);
}

int send_special_other(int Ind)
{
    return send_server_packet<PKT_SPECIAL_OTHER>(Ind);
}

int send_store_item(int Ind, int pos, uint8_t attr, int16_t wgt, int16_t number, int32_t price,
                    const char *name, uint8_t tval, uint8_t sval, int16_t pval)
{
    return send_server_packet<PKT_STORE_ITEM>(Ind, pos, attr, wgt, number, price,
                                              text_or_empty(name), tval, sval,
                                              tval == TV_BOOK ? pval : 0);
}

int send_store_info(int Ind, int16_t num, const char *store, const char *owner, int16_t items,
                    int32_t max_cost)
{
    return send_server_packet<PKT_STORE_INFO>(Ind, num, text_or_empty(store), text_or_empty(owner),
                                              items, max_cost);
}

int send_target_info(int Ind, int x, int y, const char *text)
{
    // Room for 79 bytes and the terminator; cut_text also turns a null text into an empty one.
    char buf[80];
    cut_text(buf, 79, text);
    return send_server_packet<PKT_TARGET_INFO>(Ind, x, y, buf);
}

int play_sound(int Ind, int sound)
{
    return send_server_packet<PKT_SOUND>(Ind, sound);
}

int send_skills(int Ind)
{
    player_type *p = player_or_null(Ind);
    if (!p)
        return 0;
    // These slots may be empty. A k_idx of 0 marks that, and the item's to_h is then left out of
    // the sums.
    const object_type *w = &p->inventory[INVEN_WIELD];
    const object_type *b = &p->inventory[INVEN_BOW];
    // Each point of to-hit counts three times on top of the base skill. With to_h 5, a weapon of
    // +4, to_h_melee 1 and skill_thn 60 the value is 3 * (5 + 4 + 1) + 60 = 90.
    int melee = 3 * (p->to_h + (w->k_idx ? w->to_h : 0) + p->to_h_melee) + p->skill_thn;
    // The same sum for shooting, with the bow's bonus, to_h_ranged and skill_thb in place of the
    // melee values.
    int shoot = 3 * ((b->k_idx ? b->to_h : 0) + p->to_h + p->to_h_ranged) + p->skill_thb;
    return send_server_packet<PKT_SKILLS>(Ind, melee, shoot, p->skill_sav, p->skill_stl,
                                          p->skill_fos, p->skill_srh, p->skill_dis, p->skill_dev,
                                          p->num_blow, p->num_fire, p->num_spell, p->see_infra);
}

int send_skills_redraw(int Ind)
{
    return send_server_packet<PKT_SKILLS_REDRAW>(Ind);
}

int send_monster_health(int Ind, int length, int colour)
{
    return send_server_packet<PKT_MONSTER_HEALTH>(Ind, length, colour);
}

int send_direction_request(int Ind)
{
    return send_server_packet<PKT_DIRECTION_REQUEST>(Ind);
}

int send_item_request(int Ind)
{
    return send_server_packet<PKT_ITEM_REQUEST>(Ind);
}

int send_sell_price(int Ind, int32_t price)
{
    return send_server_packet<PKT_SELL_PRICE>(Ind, price);
}

int send_party_info(int Ind)
{
    // The lines describe the party of Ind, but they are sent to all players found with the same
    // party number, so a change to one member can refresh the whole group.
    player_type *p = player_or_null(Ind);
    if (!p)
        return 0;
    int party = p->party;
    // A party number outside the table gives no record; the name is then blank and only the first
    // line has text.
    const party_record_type *rec = (party >= 0 && party < MAX_PARTIES) ? &party_table[party] : nullptr;
    // With the name held to 89 bytes, the longer prefix of 19 characters makes a line of at most
    // 108, well within the 160 bytes of line1.
    char name[90];
    cut_text(name, 89, rec ? rec->name : "");
    char line1[160], line2[160] = "", line3[160] = "";
    if (rec && rec->mode == 1)
        format_to_buffer(line1, sizeof line1, "Party (Iron Team): %s", name);
    else
        format_to_buffer(line1, sizeof line1, "Party  : %s", name);
    // Party 0 gets its name line alone; lines two and three stay empty strings but are still sent,
    // as the packet always carries three texts.
    if (party != 0 && rec) {
        format_to_buffer(line2, sizeof line2, "Members: %d", (int)rec->members);
        format_to_buffer(line3, sizeof line3, "Owner  : %s", rec->owner);
    }
    int result = 0;
    for (int i = 1; i <= NumPlayers; i++) {
        player_type *q = Players_real[i];
        if (!q || q->party != p->party)
            continue;
        // The queue is taken without sender_queue because this packet logs a line of its own, and
        // a member without a connection slot is not logged.
        sockbuf_type *queue = player_packet_queue(i);
        if (!queue) {
            if (connection_type *c = player_connection(q)) {
                char line[160];
                format_to_buffer(line, sizeof line, "Connection nor ready for party info (%d.%d.%d)",
                                 i, (int)c->state, (int)c->conn_id);
                write_plain_log(line);
            }
            return 0;
        }
        int r = encode_server_packet<PKT_PARTY_INFO>(queue, line1, line2, line3);
        // Only the encoder's result for Ind is handed back; the results for other members are
        // dropped.
        if (i == Ind)
            result = r;
    }
    return result;
}

int send_store_kick(int Ind)
{
    return send_server_packet<PKT_STORE_KICK>(Ind);
}

int send_sanity(int Ind, uint8_t colour, const char *text)
{
    return send_server_packet<PKT_SANITY>(Ind, colour, text_or_empty(text));
}

int send_flush(int Ind)
{
    return send_server_packet<PKT_FLUSH>(Ind);
}

int send_chardump(int Ind)
{
    return send_server_packet<PKT_CHARDUMP>(Ind);
}

int send_store_action(int Ind, char pos, uint16_t bact, uint16_t action, const char *name,
                      uint8_t attr, char letter, uint16_t cost, uint8_t flag)
{
    return send_server_packet<PKT_STORE_ACTION>(Ind, pos, bact, action, text_or_empty(name), attr,
                                                letter, cost, flag);
}

int send_afk(int Ind, bool afk)
{
    return send_server_packet<PKT_AFK>(Ind, afk ? 1 : 0);
}

int send_encumberment(int Ind, const uint8_t f[11])
{
    // The 11 in the parameter is not enforced by the language, which passes a plain pointer, so
    // the caller must supply eleven readable bytes.
    return send_server_packet<PKT_ENCUMBERMENT>(Ind, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7],
                                                f[8], f[9], f[10]);
}

int send_skill_init(int Ind, int skill)
{
    if (skill < 0 || skill >= MAX_SKILLS || !s_info)
        return 0;
    const skill_definition_type *s = &s_info[skill];
    // The record holds offsets into shared text blocks, not pointers. An offset of 12 means the
    // text at s_name + 12, while 0 means there is no text, as does a block that is not loaded.
    const char *name = (s_name && s->name) ? s_name + s->name : "";
    const char *desc = (s_text && s->text) ? s_text + s->text : "";
    const char *act = (s_text && s->action_text) ? s_text + s->action_text : "";
    // What a client needs to draw the tree: where the skill hangs and in
    // which order, the key of its action, the flags (what the action asks
    // for, and whether the skill is shown at all) and the definition's byte
    // parameter.
    return send_server_packet<PKT_SKILL_INIT>(Ind, skill, s->father, s->tree_order, s->action_mkey,
                                              (int32_t)s->flags, s->i_param_2, name, desc, act);
}

void send_skill_mod(int Ind, int skill)
{
    player_type *p = player_or_null(Ind);
    // Both the player's skill array and the packet use this index, so it is checked before the
    // entry's address is taken.
    if (!p || skill < 0 || skill >= MAX_SKILLS)
        return;
    const skill_player *s = &p->s_info[skill];
    send_server_packet<PKT_SKILL_MOD>(Ind, skill, s->value, (int)s->mod, (int)s->dev,
                                      (int)s->hidden);
}

int send_skill_points(int Ind)
{
    player_type *p = player_or_null(Ind);
    // Checked here because skill_points is read before the common sender looks at the index.
    if (!p)
        return 0;
    return send_server_packet<PKT_SKILL_POINTS>(Ind, (int)p->skill_points);
}

int32_t take_raw_input(int32_t ind, uint16_t count, uint8_t *dest)
{
    // ind is a connection index, not a player index, so 0 is valid. Any state but CS_FREE will do,
    // which lets data be read before the character is playing.
    if (!connections || ind < 0 || ind >= max_connections || connections[ind].state == CS_FREE ||
        !dest)
        return -1;
    sockbuf_type *rb = &connections[ind].read_buf;
    if (!rb->buf || !rb->ptr)
        return -1;
    // The count comes from the client: never read past what has arrived.
    int32_t unread = (int32_t)(rb->buf + rb->len - rb->ptr);
    // With 100 bytes in the buffer and 60 already read, 40 are unread: a count of 50 returns 0 and
    // moves nothing, while a count of 40 takes them all. A count of 0 also returns 0.
    if ((int32_t)count > unread)
        return 0;
    // dest must have room for count bytes. Only the read pointer moves; the buffer's length stays
    // as it is.
    std::memcpy(dest, rb->ptr, count);
    rb->ptr += count;
    return count;
}
