// Server-to-client packets of a playing character: one sender per packet
// type, each coding its fields after the type byte exactly as the client
// reads them. A sender takes the player index first, then its field values,
// and returns the encoder's result (bytes queued, -1 when the reliable queue
// is full), or 0 when the player's connection is not playing ("Connection
// not ready for ..." is logged). Packets wait in the connection's reliable
// queue until the next flush. A sender never destroys a connection.
#pragma once

#include "core/protocol.h"
#include "core/sockbuf.h"
#include "world/worldpos.h"

#include <array>
#include <cstdint>

// Longest message line the client takes.
constexpr int MESSAGE_LINE_MAX = 158;

// The reliable queue of the player's playing connection, or null (nothing is
// logged). While packet_capture_queue is set, the packets of
// packet_capture_player (0: of every player) go there instead, so that what
// a character is sent can be looked at without a network.
sockbuf_type *player_packet_queue(int Ind);
extern sockbuf_type *packet_capture_queue;
extern int packet_capture_player;

// The queue a sender writes to: as player_packet_queue, but a connection that
// does not play logs "Connection not ready for <what> (ind.state.id)".
sockbuf_type *sender_queue(int Ind, const char *what);
// The queue of Ind's mind-link partner when the link carries the copy bit and
// the partner's connection plays; an offline partner ends the link. Null when
// no copy goes out.
sockbuf_type *mind_link_queue(int Ind, uint16_t copy_bit);
// The partner's index of Ind's mind link, 0 when none or offline.
int mind_link_partner(int Ind);

// The conversions of a server packet type's format, taken apart once, when
// compiling.
template <uint8_t TYPE>
struct server_packet_codes {
    static constexpr int index = server_packet_layout_index(TYPE);
    static_assert(index >= 0, "a server packet type without a layout");
    static constexpr const char *format = server_packet_layouts[index].format;
    static constexpr int count = packet_format_codes(format);
    static_assert(count > 0, "a server packet layout whose format does not parse");
    static constexpr std::array<char, count> codes = [] {
        std::array<char, count> c{};
        packet_format_codes(format, c.data(), count);
        return c;
    }();
    static constexpr bool numbers_only = [] {
        for (char c : codes)
            if (c == 's' || c == 'S')
                return false;
        return true;
    }();
};

template <typename LAYOUT, size_t... I, typename... V>
int encode_packet_numbers(sockbuf_type *q, std::index_sequence<I...>, V... values)
{
    return packet_encode_numbers<LAYOUT::codes[I]...>(q, values...);
}

// A value as packet_encode takes it from its arguments.
template <typename T>
packet_value packet_value_of(T v)
{
    packet_value pv;
    if constexpr (std::is_convertible_v<T, const char *>)
        pv.text = v;
    else
        pv.number = (uint32_t)(int)v;
    return pv;
}

// Codes one packet of a type of server_packet_layouts into q with the row's
// format: the values must fit its conversions after the type byte one by one,
// which the compiler checks. The encoder's result.
template <uint8_t TYPE, typename... Args>
int encode_server_packet(sockbuf_type *q, Args... args)
{
    using layout = server_packet_codes<TYPE>;
    static_assert(packet_values_fit<int, Args...>(layout::format,
                                                  std::index_sequence_for<int, Args...>{}),
                  "the values do not fit the packet's layout");
    if constexpr (layout::numbers_only) {
        return encode_packet_numbers<layout>(q, std::make_index_sequence<layout::count>{},
                                             (uint32_t)(int)TYPE, (uint32_t)(int)args...);
    } else {
        const packet_value values[] = {packet_value_of((int)TYPE), packet_value_of(args)...};
        return packet_encode_values(q, layout::codes.data(), layout::count, values);
    }
}

// The common shape of a sender, all from the type's layout: the not-ready
// line, the partner's copy when the layout has a copy bit, then the player's
// own queue. The encoder's result, 0 when the connection does not play.
template <uint8_t TYPE, typename... Args>
int send_server_packet(int Ind, Args... args)
{
    constexpr int index = server_packet_layout_index(TYPE);
    static_assert(index >= 0, "a server packet type without a layout");
    constexpr const packet_layout_type *row = &server_packet_layouts[index];
    sockbuf_type *q = row->not_ready ? sender_queue(Ind, row->not_ready) : player_packet_queue(Ind);
    if (!q)
        return 0;
    if (row->copy_bit)
        if (sockbuf_type *pq = mind_link_queue(Ind, row->copy_bit))
            encode_server_packet<TYPE>(pq, args...);
    return encode_server_packet<TYPE>(q, args...);
}

int send_plusses(int Ind, int16_t a, int16_t b, int16_t shoot_h, int16_t shoot_d,
                 int16_t melee_h, int16_t melee_d);
int send_ac(int Ind, int16_t dis_ac, int16_t dis_to_a);
int send_experience(int Ind, uint16_t lev, int32_t max_exp, int32_t exp, int32_t next);
int send_gold(int Ind, int32_t au, int32_t balance);
int send_hp(int Ind, int16_t mhp, int16_t chp);
int send_sp(int Ind, int16_t msp, int16_t csp);
int send_char_info(int Ind, int16_t race, int16_t pclass, int16_t male, int16_t mode);
int send_various(int Ind, uint16_t ht, uint16_t wt, uint16_t age, uint16_t sc,
                 const char *form_name);
int send_stat(int Ind, int stat, int16_t top, int16_t use, int16_t ind, int16_t cur);
int send_history(int Ind, uint16_t line, const char *text);
int send_title(int Ind, const char *title);
// The town flag and place name come from the position itself.
int send_depth(int Ind, const worldpos *wpos);
int send_food(int Ind, uint16_t food);
int send_blind(int Ind, bool on);
int send_confused(int Ind, bool on);
int send_fear(int Ind, bool on);
int send_poison(int Ind, bool on);
int send_state(int Ind, bool paralyzed, bool searching, bool resting);
int send_speed(int Ind, int16_t speed);
int send_study(int Ind, bool can_learn);
int send_cut(int Ind, uint16_t cut);
int send_stun(int Ind, uint16_t stun);
// One message line (packet 46), cut to MESSAGE_LINE_MAX bytes; a null text
// sends nothing and gives 1.
int send_message(int Ind, const char *msg);
// The three innate spell masks of the character, three values and a spell
// line ("nothing" for none).
int send_spell_info(int Ind, uint16_t book, uint16_t line, uint16_t spare, const char *text);
// The item class of what lies under the character, 0 for nothing.
int send_floor_item(int Ind, uint8_t tval);
int send_special_other(int Ind);
// A store's stock slot; the pval goes out only for tval 111.
int send_store_item(int Ind, int pos, uint8_t attr, int16_t wgt, int16_t number, int32_t price,
                    const char *name, uint8_t tval, uint8_t sval, int16_t pval);
int send_store_info(int Ind, int16_t num, const char *store, const char *owner, int16_t items,
                    int32_t max_cost);
// The text is cut to 79 characters.
int send_target_info(int Ind, int x, int y, const char *text);
// Sounds of the client's sound table that the server plays by number.
constexpr int SOUND_HIT = 1;
constexpr int SOUND_MISS = 2;
constexpr int SOUND_FLEE = 3;
constexpr int SOUND_KILL = 5;
constexpr int SOUND_LEVEL_GAIN = 6;
constexpr int SOUND_DEATH = 7;
int play_sound(int Ind, int sound);
// The twelve values of the character sheet, from the player record.
int send_skills(int Ind);
int send_skills_redraw(int Ind);
int send_monster_health(int Ind, int length, int colour);
int send_direction_request(int Ind);
int send_item_request(int Ind);
int send_sell_price(int Ind, int32_t price);
int send_party_info(int Ind);
int send_store_kick(int Ind);
int send_sanity(int Ind, uint8_t colour, const char *text);
int send_flush(int Ind);
int send_chardump(int Ind);
// One action a store or building offers.
int send_store_action(int Ind, char pos, uint16_t bact, uint16_t action, const char *name,
                      uint8_t attr, char letter, uint16_t cost, uint8_t flag);
int send_afk(int Ind, bool afk);
int send_encumberment(int Ind, const uint8_t flags[11]);

// One skill definition (packet 154): the index, its father, tree_order and
// action_mkey, its flags, its byte parameter i_param_2, its name, description
// and action description (empty when it has none). 0 for an index outside
// 0..MAX_SKILLS-1 or before the skill table is read.
int send_skill_init(int Ind, int skill);
void send_skill_mod(int Ind, int skill);

int send_skill_points(int Ind);

// Copies the next count bytes of the connection's read buffer into dest and
// moves past them: the raw bytes of a file piece. count when done; 0 when
// fewer bytes have arrived (nothing is taken, the piece waits); -1 for a slot
// that is not in use.
int32_t take_raw_input(int32_t ind, uint16_t count, uint8_t *dest);
