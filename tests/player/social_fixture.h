// Characters in play in the start town, each on a playing connection whose
// reliable queue lives in memory, with an entry in the id table: for the
// parties, guilds and hostility, where who was told what matters.
#pragma once

#include "core/connection.h"
#include "core/sockbuf.h"
#include "core/tick.h"
#include "player/guild.h"
#include "player/hostility.h"
#include "player/party.h"
#include "player_fixture.h"

#include <cstring>
#include <ctime>
#include <string>

class SocialWorld : public PlayerWorld {
protected:
    static constexpr int SLOTS = 8;
    connection_type conns[SLOTS] = {};
    connection_type *saved_connections = nullptr;
    int32_t saved_max = 0;
    int32_t saved_turn = 0;

    void SetUp() override
    {
        PlayerWorld::SetUp();
        saved_connections = connections;
        saved_max = max_connections;
        connections = conns;
        max_connections = SLOTS;
        saved_turn = turn;
        turn = 1000;
        std::memset(party_table, 0, sizeof party_table);
        std::strcpy(party_table[0].name, "Neutral");
        std::memset(guild_table, 0, sizeof guild_table);
    }
    void TearDown() override
    {
        // The records go first (PlayerWorld), then the queues they used.
        PlayerWorld::TearDown();
        for (connection_type &c : conns) {
            sockbuf_cleanup(&c.reliable_queue);
            sockbuf_cleanup(&c.command_queue);
        }
        connections = saved_connections;
        max_connections = saved_max;
        turn = saved_turn;
        std::memset(party_table, 0, sizeof party_table);
        std::memset(guild_table, 0, sizeof guild_table);
    }

    // A character of this level in play at the next index (its connection
    // slot is the same number), character id 100 + index, known to the id
    // table.
    player_type *add_character(const char *name, int lev = 10)
    {
        int slot = NumPlayers + 1;
        connection_type *c = &conns[slot];
        sockbuf_init(&c->reliable_queue, -1, QUEUE_BUF_SIZE,
                     SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
        sockbuf_init(&c->command_queue, -1, QUEUE_BUF_SIZE,
                     SOCKBUF_READABLE | SOCKBUF_WRITABLE | SOCKBUF_LOCKED);
        c->state = CS_PLAY;
        c->conn_id = slot;
        player_type *p = add_standing(name, 5 + slot, 5 + slot);
        p->conn = slot;
        p->id = 100 + slot;
        p->lev = p->max_lev = (int16_t)lev;
        p->expfact = 100;
        player_of_conn_id[slot] = slot;
        add_player_id_entry(name, p->id, 1, 0, 0, 0, lev, 0, 0, 0, std::time(nullptr));
        return p;
    }

    // Nobody in play, no id entries, no parties or guilds: for a table of
    // cases within one test.
    void start_afresh()
    {
        for (int i = 1; i <= NumPlayers; i++) {
            find_level_cave(&Players_real[i]->wpos)[Players_real[i]->py][Players_real[i]->px]
                .occupant = 0;
            free_player_record(Players_real[i]);
            set_player_slot(i, nullptr);
            told(i);
        }
        NumPlayers = 0;
        for (connection_type &c : conns) {
            sockbuf_cleanup(&c.reliable_queue);
            sockbuf_cleanup(&c.command_queue);
        }
        for (auto &head : player_id_buckets)
            while (head)
                remove_player_id_entry(head->id);
        std::memset(party_table, 0, sizeof party_table);
        std::strcpy(party_table[0].name, "Neutral");
        std::memset(guild_table, 0, sizeof guild_table);
    }

    // What the character at Ind was sent since the last call, then emptied.
    std::string told(int Ind)
    {
        sockbuf_type *q = &conns[Ind].reliable_queue;
        std::string s((const char *)q->buf, (size_t)q->len);
        sockbuf_clear(q);
        return s;
    }
    // Whether the character at Ind was sent a message holding text.
    bool heard(int Ind, const std::string &text) { return told(Ind).find(text) != std::string::npos; }
    void forget_all()
    {
        for (int i = 1; i <= NumPlayers; i++)
            told(i);
    }
    const hash_entry *entry(const player_type *p) { return lookup_player(p->id); }
};
