#include "core/server_packets.h"

#include "core/connection.h"
#include "core/memory.h"
#include "player/player.h"
#include "world/towns.h"

#include <cstdio>
#include <cstring>

sockbuf_type *packet_capture_queue = nullptr;
int packet_capture_player = 0;

// The reliable queue of a playing connection; for any other the not-ready
// line names the packet.
static sockbuf_type *queue_for(int Ind, const char *word)
{
    if (Ind < 1 || Ind >= MAX_PLAYERS || !Players_real[Ind])
        return nullptr;
    if (packet_capture_queue && (packet_capture_player == 0 || packet_capture_player == Ind))
        return packet_capture_queue;
    int c = Players_real[Ind]->conn;
    if (!connections || c < 0 || c >= max_connections)
        return nullptr;
    connection_type *ct = &connections[c];
    if (ct->state != CS_PLAY) {
        if (word) {
            char line[128];
            std::snprintf(line, sizeof line, "Connection not ready for %s (%d.%d.%d)", word, Ind,
                          (int)ct->state, (int)ct->conn_id);
            write_plain_log(line);
        }
        return nullptr;
    }
    return &ct->reliable_queue;
}

sockbuf_type *player_packet_queue(int Ind)
{
    return queue_for(Ind, nullptr);
}

// Every sender starts here: no queue means nothing is sent and 0 returned.
#define QUEUE_OR_ZERO(Ind, word)                   \
    sockbuf_type *q = queue_for(Ind, word);        \
    if (!q)                                        \
        return 0

int send_plusses(int Ind, int16_t a, int16_t b, int16_t shoot_h, int16_t shoot_d,
                 int16_t melee_h, int16_t melee_d)
{
    QUEUE_OR_ZERO(Ind, "plusses");
    return packet_encode(q, "%c%hd%hd%hd%hd%hd%hd", 20, a, b, shoot_h, shoot_d, melee_h, melee_d);
}

int send_ac(int Ind, int16_t dis_ac, int16_t dis_to_a)
{
    QUEUE_OR_ZERO(Ind, "ac");
    return packet_encode(q, "%c%hd%hd", 21, dis_ac, dis_to_a);
}

int send_experience(int Ind, uint16_t lev, int32_t max_exp, int32_t exp, int32_t next)
{
    QUEUE_OR_ZERO(Ind, "experience");
    return packet_encode(q, "%c%hu%d%d%d", 22, lev, max_exp, exp, next);
}

int send_gold(int Ind, int32_t au, int32_t balance)
{
    QUEUE_OR_ZERO(Ind, "gold");
    return packet_encode(q, "%c%d%d", 23, au, balance);
}

int send_hp(int Ind, int16_t mhp, int16_t chp)
{
    QUEUE_OR_ZERO(Ind, "hp");
    return packet_encode(q, "%c%hd%hd", 24, mhp, chp);
}

int send_sp(int Ind, int16_t msp, int16_t csp)
{
    QUEUE_OR_ZERO(Ind, "sp");
    return packet_encode(q, "%c%hd%hd", 25, msp, csp);
}

int send_char_info(int Ind, int16_t race, int16_t pclass, int16_t male, int16_t mode)
{
    QUEUE_OR_ZERO(Ind, "char info");
    return packet_encode(q, "%c%hd%hd%hd%hd", 26, race, pclass, male, mode);
}

int send_various(int Ind, uint16_t ht, uint16_t wt, uint16_t age, uint16_t sc,
                 const char *form_name)
{
    QUEUE_OR_ZERO(Ind, "various");
    return packet_encode(q, "%c%hu%hu%hu%hu%s", 27, ht, wt, age, sc, form_name ? form_name : "");
}

int send_stat(int Ind, int stat, int16_t top, int16_t use, int16_t ind, int16_t cur)
{
    QUEUE_OR_ZERO(Ind, "stat");
    return packet_encode(q, "%c%c%hd%hd%hd%hd", 28, stat, top, use, ind, cur);
}

int send_history(int Ind, uint16_t line, const char *text)
{
    QUEUE_OR_ZERO(Ind, "history");
    return packet_encode(q, "%c%hu%s", 29, line, text ? text : "");
}

int send_title(int Ind, const char *title)
{
    QUEUE_OR_ZERO(Ind, "title");
    return packet_encode(q, "%c%s", 32, title ? title : "");
}

int send_depth(int Ind, const worldpos *wpos)
{
    QUEUE_OR_ZERO(Ind, "depth");
    player_type *p = Players_real[Ind];
    int town = 0;
    const char *name = "";
    if (wpos->wz == 0 && worldpos_in_world(wpos) &&
        wild_grid[wpos->wy][wpos->wx].terrain == TERRAIN_TOWN) {
        town = 1;
        name = town_name_at(wpos);
    } else if (wpos->wz == 1 && worldpos_depth(wpos) == 200) {
        town = 1;
        name = "Valinor";
    }
    return packet_encode(q, "%c%hu%hu%hu%c%hu%s", 34, wpos->wx, wpos->wy, wpos->wz, town,
                         p->word_recall, name ? name : "");
}

int send_food(int Ind, uint16_t food)
{
    QUEUE_OR_ZERO(Ind, "food");
    return packet_encode(q, "%c%hu", 35, food);
}

int send_blind(int Ind, bool on)
{
    QUEUE_OR_ZERO(Ind, "blind");
    return packet_encode(q, "%c%c", 36, on ? 1 : 0);
}

int send_confused(int Ind, bool on)
{
    QUEUE_OR_ZERO(Ind, "confusion");
    return packet_encode(q, "%c%c", 37, on ? 1 : 0);
}

int send_fear(int Ind, bool on)
{
    QUEUE_OR_ZERO(Ind, "fear");
    return packet_encode(q, "%c%c", 38, on ? 1 : 0);
}

int send_poison(int Ind, bool on)
{
    QUEUE_OR_ZERO(Ind, "poison");
    return packet_encode(q, "%c%c", 39, on ? 1 : 0);
}

int send_state(int Ind, bool paralyzed, bool searching, bool resting)
{
    QUEUE_OR_ZERO(Ind, "state");
    return packet_encode(q, "%c%hu%hu%hu", 40, paralyzed ? 1 : 0, searching ? 1 : 0,
                         resting ? 1 : 0);
}

int send_speed(int Ind, int16_t speed)
{
    QUEUE_OR_ZERO(Ind, "speed");
    return packet_encode(q, "%c%hd", 42, speed);
}

int send_study(int Ind, bool can_learn)
{
    QUEUE_OR_ZERO(Ind, "study");
    return packet_encode(q, "%c%c", 43, can_learn ? 1 : 0);
}

int send_cut(int Ind, uint16_t cut)
{
    QUEUE_OR_ZERO(Ind, "cut");
    return packet_encode(q, "%c%hu", 44, cut);
}

int send_stun(int Ind, uint16_t stun)
{
    QUEUE_OR_ZERO(Ind, "stun");
    return packet_encode(q, "%c%hu", 45, stun);
}

int send_target_info(int Ind, int x, int y, const char *text)
{
    QUEUE_OR_ZERO(Ind, "target info");
    char buf[80];
    std::strncpy(buf, text ? text : "", sizeof buf - 1);
    buf[sizeof buf - 1] = '\0';
    return packet_encode(q, "%c%c%c%s", 53, x, y, buf);
}

int play_sound(int Ind, int sound)
{
    QUEUE_OR_ZERO(Ind, "sound");
    return packet_encode(q, "%c%c", 54, sound);
}

int send_skills(int Ind)
{
    QUEUE_OR_ZERO(Ind, "skills");
    player_type *p = Players_real[Ind];
    const object_type *w = &p->inventory[INVEN_WIELD];
    const object_type *b = &p->inventory[INVEN_BOW];
    int melee = 3 * (p->to_h + (w->k_idx ? w->to_h : 0) + p->to_h_melee) + p->skill_thn;
    int shoot = 3 * ((b->k_idx ? b->to_h : 0) + p->to_h + p->to_h_ranged) + p->skill_thb;
    return packet_encode(q, "%c%hd%hd%hd%hd%hd%hd%hd%hd%hd%hd%hd%hd", 57, melee, shoot,
                         p->skill_sav, p->skill_stl, p->skill_fos, p->skill_srh, p->skill_dis,
                         p->skill_dev, p->num_blow, p->num_fire, p->num_spell, p->see_infra);
}

int send_monster_health(int Ind, int length, int colour)
{
    QUEUE_OR_ZERO(Ind, "monster health bar");
    return packet_encode(q, "%c%c%c", 59, length, colour);
}

int send_direction_request(int Ind)
{
    QUEUE_OR_ZERO(Ind, "direction");
    return packet_encode(q, "%c", 60);
}

int send_sanity(int Ind, uint8_t colour, const char *text)
{
    QUEUE_OR_ZERO(Ind, "hp");
    return packet_encode(q, "%c%c%s", 130, colour, text ? text : "");
}

int send_afk(int Ind, bool afk)
{
    QUEUE_OR_ZERO(Ind, "AFK");
    return packet_encode(q, "%c%c", 163, afk ? 1 : 0);
}

int send_encumberment(int Ind, const uint8_t f[11])
{
    QUEUE_OR_ZERO(Ind, "encumberment");
    return packet_encode(q, "%c%c%c%c%c%c%c%c%c%c%c%c", 164, f[0], f[1], f[2], f[3], f[4], f[5],
                         f[6], f[7], f[8], f[9], f[10]);
}

// Which fields of the skill definition the client reads here is settled with
// the skill screen's packets; until then the entry is not sent.
int send_skill_init(int Ind, int skill)
{
    (void)Ind;
    (void)skill;
    return 0;
}

void send_skill_mod(int Ind, int skill)
{
    if (skill < 0 || skill >= MAX_SKILLS)
        return;
    sockbuf_type *q = queue_for(Ind, "skill mod");
    if (!q)
        return;
    const skill_player *s = &Players_real[Ind]->s_info[skill];
    packet_encode(q, "%c%ld%ld%ld%ld%ld", 65, skill, s->value, (int)s->mod, (int)s->dev,
                  (int)s->hidden);
}

int send_skill_points(int Ind)
{
    QUEUE_OR_ZERO(Ind, "skill mod");
    return packet_encode(q, "%c%ld", 160, (int)Players_real[Ind]->skill_points);
}

int send_floor_item(int Ind, uint8_t tval)
{
    (void)Ind;
    (void)tval;
    return 0;
}

int send_store_kick(int Ind)
{
    (void)Ind;
    return 0;
}
