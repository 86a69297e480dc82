// The road, below the town: a new warrior takes the start town's staircase
// down with his sword and torch in hand, and a monster comes at him through
// the rock. He fights it in melee until it dies (every blow reported, the
// kill told, his experience up), picks up what it left, and quaffs the
// battle frenzy of his kit, whose effect the hit point packets show.
#include "e2e/road_dungeon.h"
#include "object/drop.h"
#include "player/race_class.h"
#include "world/level_util.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using road_dungeon::hunter_direction;
using road_dungeon::kill_message_after;

// The symbols that the object file of the library tree at lib gives its
// kinds: what a dropped object may show.
std::set<char> object_symbols(const std::string &lib)
{
    std::set<char> out;
    for (const std::string &line : fight_town::read_lines(lib + "/game/k_info.txt"))
        if (line.rfind("G:", 0) == 0 && line.size() > 2)
            out.insert(line[2]);
    return out;
}

TEST(RoadDungeonFight, AWarriorKillsTheMonsterBelowTakesItsLootAndQuaffsHisPotion)
{
    game_server_process s;
    s.copy_library = false;
    ASSERT_TRUE(road_dungeon::write_hunter_cellars(s.dir.file("lib"), "", "3d3"));
    ASSERT_TRUE(s.start()) << s.log();

    walker w(s);
    ASSERT_TRUE(enter_as(w, "delver", "Delver", "Delver", CLASS_WARRIOR)) << s.log();
    // His kit is in the pack: he wields the sword and lights the torch.
    ASSERT_TRUE(wield_from_pack(w.c, &w.seen, "Longsword", "You are wielding"))
        << pack_listing(pack_of(w.seen)) << message_listing(w.seen);
    ASSERT_TRUE(wield_from_pack(w.c, &w.seen, "Torch", "Your light source is"))
        << pack_listing(pack_of(w.seen)) << message_listing(w.seen);
    ASSERT_TRUE(go_down(w, road_dungeon::cellar_town_rows())) << w.screen() << s.log();
    // Alone on the floor, he is any '@': his colour may change as he is hurt.
    w.m.own_attr = -1;
    int32_t exp_before = last_experience(w.seen);
    ASSERT_GE(exp_before, 0) << "no experience packet on entering";

    // The hunter comes through the rock to stand beside him.
    ASSERT_TRUE(w.read_waiting([&] { return hunter_direction(w) != 0; }, 180000))
        << "the monster did not come\n" << w.screen() << s.log();

    // Blows until the kill; each is a hit or a miss. The monster never
    // strikes back and may step about, so its direction is looked up again
    // before every blow.
    size_t fight_from = w.seen.size(), kill_at = std::string::npos;
    int blows = 0, my = 0, mx = 0;
    // The panel as it was before the last blow.
    screen_model before_blow;
    for (int round = 0; round < 100 && kill_at == std::string::npos; round++) {
        int d = hunter_direction(w);
        if (!d) {
            w.read_for([&] {
                return hunter_direction(w) != 0 || kill_message_after(w.seen, fight_from) != std::string::npos;
            }, REPLY_WAIT_MS);
            kill_at = kill_message_after(w.seen, fight_from);
            continue;
        }
        int sy, sx;
        w.m.player(&sy, &sx);
        my = sy + DY[d];
        mx = sx + DX[d];
        size_t mark = w.seen.size();
        before_blow = w.m;
        packet_builder p;
        p.u8(PKT_WALK).u8(d);
        ASSERT_TRUE(w.c.send(p.bytes));
        ASSERT_TRUE(w.read_for([&] {
            return w.seen.find("You hit", mark) != std::string::npos ||
                   w.seen.find("You miss", mark) != std::string::npos;
        }, REPLY_WAIT_MS)) << "a blow went unreported\n" << message_listing(w.seen.substr(fight_from));
        blows++;
        w.read_for([&] { return kill_message_after(w.seen, mark) != std::string::npos; }, 100);
        kill_at = kill_message_after(w.seen, mark);
    }
    ASSERT_NE(kill_at, std::string::npos) << blows << " blows and no kill\n"
                                          << message_listing(w.seen.substr(fight_from)) << w.screen();
    EXPECT_NE(w.seen.find("You hit", fight_from), std::string::npos);
    EXPECT_NE(w.seen.find(road_dungeon::HUNTER_NAME, kill_at), std::string::npos)
        << "the kill names the monster";
    ASSERT_TRUE(w.read_for([&] { return last_experience(w.seen) > exp_before; }, REPLY_WAIT_MS))
        << "the experience stayed at " << last_experience(w.seen);

    // What it left lies within a drop's reach of the monster's grid and in
    // sight of it: a grid there that now shows an object's symbol where the
    // last blow saw another, or the grid under him, which he is told of.
    const std::set<char> symbols = object_symbols(s.dir.file("lib"));
    ASSERT_FALSE(symbols.empty()) << "the object file of the copy could not be read";
    int oy = -1, ox = -1;
    bool underfoot = false;
    // see_from: where the step onto the monster's grid began, after which
    // he is told what lies under him (npos before it).
    auto loot_shown = [&](size_t see_from) {
        underfoot = w.seen.find("You feel something roll beneath your feet.", kill_at) !=
                        std::string::npos ||
                    (see_from != std::string::npos &&
                     w.seen.find("You see ", see_from) != std::string::npos);
        int best = DROP_DISTANCE + 1;
        for (int y = my - DROP_DISTANCE; y <= my + DROP_DISTANCE; y++)
            for (int x = mx - DROP_DISTANCE; x <= mx + DROP_DISTANCE; x++)
                if (y >= MAP_TOP && y <= MAP_BOTTOM && x >= MAP_LEFT && x <= MAP_RIGHT &&
                    approx_distance(y, x, my, mx) < best && symbols.count(w.m.c[y][x]) &&
                    w.m.c[y][x] != before_blow.c[y][x]) {
                    best = approx_distance(y, x, my, mx);
                    oy = y;
                    ox = x;
                }
        return underfoot || oy >= 0;
    };
    // Where he stands he may not see it: it may have rolled past the
    // monster's grid into its tunnel, or onto a grid his torch does not
    // reach. Standing on the monster's grid, he sees all around it.
    if (!w.read_for([&] { return loot_shown(std::string::npos); }, 2000)) {
        size_t mark = w.seen.size();
        int d = w.direction_towards(my, mx);
        ASSERT_NE(d, 0) << w.screen();
        ASSERT_TRUE(w.step(d)) << w.screen();
        ASSERT_TRUE(w.read_for([&] { return loot_shown(mark); }, REPLY_WAIT_MS))
            << "no loot is shown about the monster's grid\n"
            << w.screen() << message_listing(w.seen.substr(fight_from));
    }
    // Towards it over what the panel shows.
    for (int n = 0; n < 2 * DROP_DISTANCE && !underfoot; n++) {
        int sy, sx;
        ASSERT_TRUE(w.m.player(&sy, &sx)) << w.screen() << message_listing(w.seen.substr(fight_from));
        if (sy == oy && sx == ox)
            break;
        int d = w.direction_towards(oy, ox);
        ASSERT_NE(d, 0) << "no way to the loot at " << oy << "," << ox << "\n" << w.screen();
        ASSERT_TRUE(w.step(d)) << w.screen();
    }

    std::vector<pack_entry> pack_before = pack_of(w.seen);
    size_t mark = w.seen.size();
    packet_builder stay;
    stay.u8(PKT_STAY);
    ASSERT_TRUE(w.c.send(stay.bytes));
    ASSERT_TRUE(w.read_for([&] { return w.seen.find("You have ", mark) != std::string::npos; }, REPLY_WAIT_MS))
        << message_listing(w.seen.substr(mark));
    ASSERT_TRUE(w.read_for([&] { return pack_of(w.seen) != pack_before; }, REPLY_WAIT_MS))
        << "the pack did not change\n" << pack_listing(pack_of(w.seen));

    // His battle frenzy: the message, and a higher maximum of hit points.
    int mhp_before = 0, chp_before = 0;
    ASSERT_TRUE(last_hit_points(w.seen, &mhp_before, &chp_before));
    const pack_entry *frenzy = nullptr;
    std::vector<pack_entry> pack = pack_of(w.seen);
    for (const pack_entry &e : pack)
        if (e.name.find("Battle Frenzy") != std::string::npos)
            frenzy = &e;
    ASSERT_NE(frenzy, nullptr) << pack_listing(pack);
    mark = w.seen.size();
    ASSERT_TRUE(w.c.send(item_command(PKT_QUAFF, frenzy->label - 'a')));
    EXPECT_TRUE(w.read_for([&] {
        int mhp = 0, chp = 0;
        std::string after = w.seen.substr(mark);
        return was_told(after, "You feel like a killing machine!") &&
               last_hit_points(after, &mhp, &chp) && mhp > mhp_before;
    }, REPLY_WAIT_MS)) << "maximum hit points were " << mhp_before << "\n" << message_listing(w.seen.substr(mark));
}

} // namespace
