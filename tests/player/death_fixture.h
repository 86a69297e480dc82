// Characters who die: the kill world with the shipped object kinds and
// artifacts, a score file and save files in the run directory, and
// connections without sockets that a death may close.
#pragma once

#include "core/bans.h"
#include "core/intern.h"
#include "core/memory.h"
#include "data/info_alloc.h"
#include "data/info_objects.h"
#include "data/paths.h"
#include "data/player_file.h"
#include "data/save_queue.h"
#include "data/scores.h"
#include "data/text_files.h"
#include "kill_fixture.h"
#include "support/restored.h"
#include "object/artifact.h"
#include "object/ego.h"
#include "object/object.h"
#include "object/tval.h"
#include "player/death.h"
#include "support/game_data_file.h"

#include <fcntl.h>
#include <string>
#include <unistd.h>

class DeathWorld : public KillWorld {
protected:
    std::string data_dir;
    restored<char *> kept_data_path{lib_dir_data};

    void SetUp() override
    {
        KillWorld::SetUp();
        ASSERT_TRUE(load_game_file(alloc_k_info, parse_k_info, "k_info.txt"));
        ASSERT_TRUE(load_game_file(alloc_a_info, parse_a_info, "a_info.txt"));
        ASSERT_TRUE(load_game_file(alloc_e_info, parse_e_info, "e_info.txt"));
        // The distance tables and the standard inscriptions.
        init_other_arrays();
        reset_monster_list();
        reset_object_list();
        data_dir = dir.path;
        lib_dir_data = const_cast<char *>(data_dir.c_str());
        write_file(dir.file("scores.raw"), "");
        cfg.runlevel = 6;
        for (connection_type &c : conns) {
            c.write_buf.sock = -1;
            c.read_buf.sock = -1;
        }
    }

    void TearDown() override
    {
        clear_bans();
        reset_object_list();
        lib_dir_data = nullptr;
        KillWorld::TearDown();
        release_info_arrays(k_info, k_head, k_name, &k_text, MAX_K_IDX, INFO_TEXT_BLOCK_SIZE);
        release_info_arrays(a_info, a_head, a_name, &a_text, MAX_A_IDX, INFO_TEXT_BLOCK_SIZE);
        release_info_arrays(e_info, e_head, e_name, &e_text, MAX_E_IDX, INFO_TEXT_BLOCK_SIZE);
        max_k_idx = 0;
        max_a_idx = 0;
        max_e_idx = 0;
        reset_interned_strings();
    }

    // Nobody in play and no objects, as start_afresh, also after a death
    // sent someone to a level that is not in memory.
    void afresh()
    {
        for (int i = 1; i <= NumPlayers; i++) {
            player_type *p = Players_real[i];
            if (!find_level_cave(&p->wpos) || p->py < 0 || p->py >= MAX_HGT || p->px < 0 ||
                p->px >= MAX_WID) {
                p->wpos = town;
                p->py = p->px = 1;
            }
        }
        start_afresh();
        reset_object_list();
    }

    // A living character with hit points, a save file path and a killer:
    // ready for kill_player.
    player_type *victim(const char *name, int lev = 10)
    {
        player_type *p = fighter(name, lev);
        p->alive = 1;
        p->max_plv = (int16_t)lev;
        p->mhp = 100;
        p->chp = -5;
        p->store_num = -1;
        p->lives = 0;
        EXPECT_TRUE(set_player_basename(NumPlayers, true, nullptr));
        std::snprintf(p->died_from, sizeof p->died_from, "%s", "a test goblin");
        std::snprintf(p->died_from_list, sizeof p->died_from_list, "%s", "a test goblin");
        p->deathblow = 5;
        p->death = 1;
        return p;
    }

    // The index of the character in play of that name, 0 when he is gone.
    int index_of(const char *name)
    {
        for (int i = 1; i <= NumPlayers; i++)
            if (!std::strcmp(Players_real[i]->name, name))
                return i;
        return 0;
    }

    // Puts the object of that kind into the slot.
    object_type &give(player_type *p, int slot, int tval, int sval, int number = 1)
    {
        object_type &o = p->inventory[slot];
        prepare_object(&o, find_kind_index(tval, sval));
        o.number = (uint8_t)number;
        if (slot < INVEN_PACK)
            p->inven_cnt++;
        else
            p->equip_cnt++;
        return o;
    }

    int score_entries() { return (int)(read_file(dir.file("scores.raw")).size() / sizeof(high_score_type)); }

    // The objects lying on the level, by kind (tval, sval) and inscription.
    int floor_count(const worldpos &w, int tval = -1, int sval = -1, const char *note = nullptr)
    {
        int n = 0;
        for (int i = 1; i < o_max; i++) {
            const object_type &o = o_list[i];
            if (!o.k_idx || !(o.wpos == w) || (tval >= 0 && o.tval != tval) ||
                (sval >= 0 && o.sval != sval))
                continue;
            if (note && (!o.note || std::strcmp(interned_string(o.note), note)))
                continue;
            n += o.number;
        }
        return n;
    }

    // Whether the save file of the name on disk holds a dead character: its
    // login would make a fresh one.
    bool save_says_dead(const char *name)
    {
        // A death's saves are with the save writer; the disk is looked at
        // once they are written.
        (void)wait_for_saves();
        int slot = NumPlayers + 1;
        player_type *q = alloc_player_record();
        set_player_slot(slot, q);
        std::snprintf(q->name, sizeof q->name, "%s", name);
        bool ok = set_player_basename(slot, true, nullptr) && access(q->savefile, F_OK) == 0 &&
                  load_player(slot, nullptr) && !character_loaded;
        free_player_record(q);
        set_player_slot(slot, nullptr);
        return ok;
    }
};
