// A save directory, a few object kinds, one ego and one artifact, and a
// character at index 1 whose save file lies in that directory; helpers that
// take a save file apart into its plain bytes and put it back together with
// fresh sums, so a test can change one value and see how the loader takes it.
#pragma once

#include "core/intern.h"
#include "core/log.h"
#include "data/config.h"
#include "data/info_objects.h"
#include "data/paths.h"
#include "data/player_file.h"
#include "data/save_chain.h"
#include "data/text_files.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/object_kind.h"
#include "player/hostility.h"
#include "player/id_table.h"
#include "player/player.h"
#include "data/save_queue.h"
#include "support/fixtures.h"
#include "support/handmade_items.h"
#include "support/restored.h"

#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <vector>

struct plain_save {
    uint8_t version[3];
    uint8_t chain_start;
    std::vector<uint8_t> payload;   // every plain byte after the header, sums excluded
};

// Undoes the chain: each stored byte XOR the stored byte before it.
inline plain_save decode_save(const std::string &bytes)
{
    plain_save s{};
    if (bytes.size() < 12)
        return s;
    std::memcpy(s.version, bytes.data(), 3);
    s.chain_start = (uint8_t)bytes[3];
    uint8_t prev = s.chain_start;
    for (size_t i = 4; i < bytes.size() - 8; i++) {
        uint8_t stored = (uint8_t)bytes[i];
        s.payload.push_back((uint8_t)(stored ^ prev));
        prev = stored;
    }
    return s;
}

// Chains the plain bytes again and appends both sums as the writer does.
inline std::string encode_save(const plain_save &s)
{
    char *buf = nullptr;
    size_t size = 0;
    FILE *f = open_memstream(&buf, &size);
    std::fputc(s.version[0], f);
    std::fputc(s.version[1], f);
    std::fputc(s.version[2], f);
    std::fputc(s.chain_start, f);
    save_writer.stream = f;
    save_writer.chain = s.chain_start;
    save_writer.plain_sum = 0;
    save_writer.stored_sum = 0;
    for (uint8_t b : s.payload)
        write_save_byte(b);
    uint32_t plain = save_writer.plain_sum;
    write_save_u32(plain);
    uint32_t stored = save_writer.stored_sum;
    write_save_u32(stored);
    std::fclose(f);
    std::string out(buf, size);
    free(buf);
    return out;
}

// The offset of the first occurrence of pattern in the payload from `from`.
inline size_t find_bytes(const std::vector<uint8_t> &hay, const std::vector<uint8_t> &pattern,
                         size_t from = 0)
{
    for (size_t i = from; i + pattern.size() <= hay.size(); i++)
        if (std::memcmp(hay.data() + i, pattern.data(), pattern.size()) == 0)
            return i;
    return std::string::npos;
}

class PlayerFileTest : public ::testing::Test, protected handmade_items {
protected:
    temp_dir dir;
    std::string save_dir;
    int k_sword = 0, k_potion = 0, k_ring = 0, k_sealed = 0;
    restored<char *> kept_save_path{lib_dir_save};
    restored<char *> kept_text_path{lib_dir_text};

    void SetUp() override
    {
        log_open_at(dir.file("quorvex.log").c_str());
        save_dir = dir.file("save");
        ASSERT_EQ(mkdir(save_dir.c_str(), 0755), 0);
        lib_dir_save = const_cast<char *>(save_dir.c_str());
        reset_server_opts();
        cfg.runlevel = 6;
        cfg.lifes = 0;
        file_revivals = 0;
        file_save_count = 0;
        panic_save_in_progress = 0;
        save_read_header = {4, 3, 0, 0};
        reset_interned_strings();
        alloc_k_info();
        alloc_a_info();
        alloc_e_info();
        max_k_idx = 1;
        max_a_idx = 2;
        max_e_idx = 2;
        k_sword = add_kind("Sword", 23, 1, 100, 120);
        k_potion = add_kind("Potion", 75, 3, 20, 4);
        k_ring = add_kind("Ring", 45, 2, 300, 1);
        k_sealed = add_kind("Sealed", 127, 0, 0, 0);
        k_info[k_sword].ac = 0;
        k_info[k_sword].dd = 2;
        k_info[k_sword].ds = 5;
        k_info[k_potion].to_h = 0;
        e_info[1].name_offset = put_name(e_name, "of Testing");
        e_info[1].cost = 500;
        a_info[1].name_offset = put_name(a_name, "Test Blade");
        a_info[1].cost = 1000;
    }

    void TearDown() override
    {
        // Saves queued by the test land in its directory before it goes,
        // and no writer thread is left for the tests after it.
        stop_save_writer();
        for (int i = 0; i < MAX_PLAYERS; i++)
            if (Players_real[i]) {
                free_hostile_list(&Players_real[i]->hostile);
                free_hostile_list(&Players_real[i]->ignore_list);
                free_player_record(Players_real[i]);
                set_player_slot(i, nullptr);
            }
        NumPlayers = 0;
        for (int b = 0; b < PLAYER_ID_BUCKETS; b++)
            while (player_id_buckets[b])
                remove_player_id_entry(player_id_buckets[b]->id);
        log_close_all();
    }

    std::string log_text() { return read_file(dir.file("quorvex.log")); }

    int add_kind(const char *name, int tval, int sval, int cost, int weight)
    {
        int k = new_kind(name, tval, sval);
        k_info[k].cost = cost;
        k_info[k].weight = (int16_t)weight;
        return k;
    }

    // A fresh record at Ind with the name and its save file path.
    player_type *fresh(const char *name, int Ind = 1)
    {
        if (Players_real[Ind]) {
            free_hostile_list(&Players_real[Ind]->hostile);
            free_hostile_list(&Players_real[Ind]->ignore_list);
            free_player_record(Players_real[Ind]);
        }
        player_type *p = alloc_player_record();
        set_player_slot(Ind, p);
        std::snprintf(p->name, sizeof p->name, "%s", name);
        EXPECT_TRUE(set_player_basename(Ind, true, nullptr));
        return p;
    }

    // A plain living character with recognisable marks in its tables.
    player_type *simple(const char *name, int Ind = 1)
    {
        player_type *p = fresh(name, Ind);
        p->id = 7;
        p->lev = 1;
        p->chp = p->mhp = 10;
        p->s_info[0].value = 0x13572468;
        for (int i = 0; i < PLAYER_HP_ROLLS; i++)
            p->player_hp[i] = (int16_t)(0x5A00 + i);
        p->r_killed[0] = 0x7A01;
        return p;
    }

    object_type sword()
    {
        object_type o{};
        o.k_idx = (int16_t)k_sword;
        o.tval = 23;
        o.sval = 1;
        o.number = 1;
        o.weight = 120;
        o.dd = 2;
        o.ds = 5;
        return o;
    }

    // Loads the save of `name` into a fresh record: the result and the reason.
    bool load(const char *name, const char **why = nullptr, int Ind = 1)
    {
        fresh(name, Ind);
        const char *reason = nullptr;
        bool ok = load_player(Ind, &reason);
        if (why)
            *why = reason;
        return ok;
    }

    std::string save_path(const char *name)
    {
        char base[80];
        build_save_basename(name, base, sizeof base);
        return save_dir + "/" + base;
    }
};
