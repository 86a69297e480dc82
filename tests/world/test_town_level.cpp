// Town levels: the generic town by rule, the template towns, houses found
// again by their doors, and the light of the hour.
#include "core/tick.h"
#include "data/paths.h"
#include "object/house.h"
#include "world/grid_special.h"
#include "world/town_level.h"
#include "support/house_table.h"
#include "support/restored.h"
#include "world_fixture.h"

#include <map>
#include <set>

namespace {

// Builds towns from the shipped game data in the sector named by town. Tests change town before
// calling build to get another sector, and the helpers then read whichever level lies there.
class TownLevel : public WorldTest {
protected:
    // lib_dir_game points into this string's buffer. Members are destroyed in reverse order, so
    // declaring it before kept_game_path keeps the buffer alive until the old path is back.
    std::string shipped = source_dir() + "/lib/game";
    restored<char *> kept_game_path{lib_dir_game};
    worldpos town = {20, 20, 0};

    void SetUp() override
    {
        WorldTest::SetUp();
        lib_dir_game = shipped.data();
        // An empty house table lets tests take num_houses as the number made by this town. The
        // fixed seed and turn make the layout and light repeatable.
        houses = nullptr;
        num_houses = 0;
        house_alloc = 0;
        world_seed = 31337;
        turn = 1;
    }
    void TearDown() override
    {
        // The house table goes first, while the world set up by the base class is still there.
        release_house_table();
        WorldTest::TearDown();
    }

    // The level laid out anew, as after the sector left memory.
    std::vector<uint8_t> build(int kind)
    {
        // The town is registered on the first call only, so a second call in the same sector keeps
        // its first kind. Mind the argument order: town_index_at takes x first, add_town takes y
        // first.
        if (town_index_at(town.wx, town.wy) < 0)
            add_town(town.wy, town.wx, 1, 0, kind);
        // Without this the old grids would stay, because alloc_level_cave keeps a level that is
        // already in memory.
        free_level_cave(&town);
        alloc_level_cave(&town);
        build_town_level(&town);
        std::vector<uint8_t> feats;
        level_cave c = find_level_cave(&town);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                feats.push_back(c[y][x].feature);
        return feats;
    }

    // Maps a store's number to the row and column of its entrance, found by the special record on
    // the grid.
    std::map<int, std::pair<int, int>> store_entrances()
    {
        std::map<int, std::pair<int, int>> found;
        level_cave c = find_level_cave(&town);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++) {
                const grid_special_type *s = find_grid_special(&c[y][x], SPECIAL_STORE);
                if (s) {
                    EXPECT_EQ(c[y][x].feature, 74);
                    // emplace refuses a key that is already there, so a second entrance for the
                    // same store fails the test.
                    EXPECT_TRUE(found.emplace(s->data.value, std::make_pair(y, x)).second);
                }
            }
        return found;
    }

    int count_feature(int feat)
    {
        int n = 0;
        level_cave c = find_level_cave(&town);
        for (int y = 0; y < MAX_HGT; y++)
            for (int x = 0; x < MAX_WID; x++)
                n += c[y][x].feature == feat;
        return n;
    }
};

TEST_F(TownLevel, TheGenericTownComesOutTheSameAndFindsItsHouses)
{
    // Just the flags are set, with no stacks behind them; they are enough for the town to get both
    // staircases.
    wild_grid[town.wy][town.wx].flags |= WILD_HAS_DUNGEON | WILD_HAS_TOWER;
    std::vector<uint8_t> first = build(0);
    auto stores = store_entrances();
    int houses_made = num_houses;
    std::vector<std::pair<int, int>> doors;
    for (int i = 0; i < num_houses; i++)
        doors.emplace_back(houses[i].dy, houses[i].dx);
    // Remembered to show that the second build finds the saved houses again: a house made anew
    // would carry another owner record.
    house_owner_type *owner0 = houses[0].owner_record;

    // The level is freed and laid out again, but the house table stays, so the count and the door
    // positions must not change.
    std::vector<uint8_t> second = build(0);
    EXPECT_EQ(first, second);
    EXPECT_EQ(store_entrances(), stores);
    EXPECT_EQ(num_houses, houses_made);
    for (int i = 0; i < num_houses; i++)
        EXPECT_EQ(std::make_pair((int)houses[i].dy, (int)houses[i].dx), doors[i]);
    // The door of a saved house points at that house's owner.
    level_cave c = find_level_cave(&town);
    const grid_special_type *d = find_grid_special(&c[houses[0].dy][houses[0].dx], SPECIAL_HOUSE_DOOR);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->data.ptr, owner0);
    EXPECT_EQ(c[houses[0].dy][houses[0].dx].feature, 25);

    // Store kinds 0 to 5 and 7 once each; 6 has no building.
    std::set<int> kinds;
    for (auto &s : stores)
        kinds.insert(s.first);
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4, 5, 7}));
    // One staircase field of each kind; the up staircase is the field's.
    EXPECT_EQ(count_feature(7), 1);
    EXPECT_EQ(count_feature(6), 1);
    EXPECT_EQ(c[level_up_y(&town)][level_up_x(&town)].feature, 6);
    EXPECT_EQ(c[level_down_y(&town)][level_down_x(&town)].feature, 7);
    EXPECT_GT(houses_made, 40);
}

TEST_F(TownLevel, DoorsFaceTheRoadAndStockHousesStayClosed)
{
    // The sector has neither tower nor dungeon flag here, unlike in the test above.
    build(0);
    // Road rows 9-11, 31-33, 53-55 and columns k x 32 + 19 to 21: every
    // single house's door lies on the wall toward them.
    for (int i = 0; i < num_houses; i++) {
        const house_type &h = houses[i];
        EXPECT_EQ(h.flags & HF_GENERATED, HF_GENERATED);
        if (h.flags & HF_STOCK) {
            EXPECT_LE(h.stock_size, 48);
            EXPECT_NE(h.stock, nullptr);
            level_cave c = find_level_cave(&town);
            EXPECT_NE(c[h.y + 1][h.x + 1].feature, 1);
        }
        if (h.flags & HF_SPLIT)
            continue;
        // The far walls are inclusive: a house at row 13 with height 6 ends at row 18.
        int y1 = h.y, x1 = h.x, y2 = h.y + h.coords.rect.height - 1, x2 = h.x + h.coords.rect.width - 1;
        // Bands are 11 rows high and 16 columns wide, with the road alternately after and before
        // them. A house on rows 13 to 18 has its middle at 15, band 1; that is odd, so its road is
        // rows 9 to 11 and the door belongs on the top wall, row 13. Meeting the rule in one
        // direction is enough.
        int yb = ((y1 + y2) / 2) / 11, xb = ((x1 + x2) / 2 - 4) / 16;
        bool ok = (yb % 2 == 0 && h.dy == y2) || (yb % 2 == 1 && h.dy == y1) ||
                  (xb % 2 == 0 && h.dx == x2) || (xb % 2 == 1 && h.dx == x1);
        EXPECT_TRUE(ok) << "house " << i;
    }
    // Without a tower the up staircase is the centre of store 7.
    level_cave c = find_level_cave(&town);
    EXPECT_EQ(c[level_up_y(&town)][level_up_x(&town)].feature, 1);
    EXPECT_EQ(count_feature(6), 0);
}

TEST_F(TownLevel, EveryTemplateTownIsBuiltWithItsStores)
{
    for (int kind = 1; kind <= 5; kind++) {
        SCOPED_TRACE(kind);
        // Each kind gets a sector of its own, since build would not register a second town in the
        // same one.
        town = {(int16_t)(kind * 5), 3, 0};
        std::vector<uint8_t> a = build(kind);
        EXPECT_FALSE(store_entrances().empty());
        EXPECT_EQ(a, build(kind));
        level_cave c = find_level_cave(&town);
        // The first and the last grid of the level: the template must fill it from corner to
        // corner.
        EXPECT_EQ(c[0][0].feature, 22);
        EXPECT_EQ(c[65][197].feature, 22);
    }
    EXPECT_EQ(log_text().find("Error"), std::string::npos) << log_text();
}

TEST_F(TownLevel, TheHourLightsOrDarkensTheTown)
{
    // An hour lasts 9600 turns and turn 0 falls at hour 6, since 57600 / 9600 = 6. Hour 17 is
    // therefore turn 163200 - 57600 = 105600, the last hour of light.
    turn = 17 * 9600 - 57600;   // hour 17
    build(0);
    level_cave c = find_level_cave(&town);
    int unlit = 0;
    for (int y = 0; y < MAX_HGT; y++)
        for (int x = 0; x < MAX_WID; x++)
            unlit += !(c[y][x].info & CELL_GLOW);
    EXPECT_EQ(unlit, 0);

    turn = 18 * 9600 - 57600;   // hour 18
    // Changes the light of the level already in memory, so c stays valid and the features are
    // untouched.
    light_level_by_hour(&town);
    EXPECT_TRUE(night_surface);
    for (auto &s : store_entrances()) {
        auto [ey, ex] = s.second;
        // At night the entrance and the eight grids around it stay lit.
        for (int y = ey - 1; y <= ey + 1; y++)
            for (int x = ex - 1; x <= ex + 1; x++)
                EXPECT_TRUE(c[y][x].info & CELL_GLOW);
    }
    for (int y = 0; y < MAX_HGT; y++) {
        for (int x = 0; x < MAX_WID; x++) {
            // Room grids and the entrances are left out of the darkness check, and so, below, are
            // grids touching an entrance.
            if (!(c[y][x].info & CELL_ROOM) && c[y][x].feature != 74) {
                bool near_entrance = false;
                for (int dy = -1; dy <= 1; dy++)
                    for (int dx = -1; dx <= 1; dx++) {
                        int yy = y + dy, xx = x + dx;
                        // Unlike the loop around the entrances, this one visits the level's
                        // border, where a neighbour can lie outside.
                        if (yy >= 0 && yy < MAX_HGT && xx >= 0 && xx < MAX_WID &&
                            c[yy][xx].feature == 74)
                            near_entrance = true;
                    }
                if (!near_entrance) {
                    EXPECT_FALSE(c[y][x].info & CELL_GLOW) << y << "," << x;
                }
            }
        }
    }
    // Called directly, this brings daylight although turn still says hour 18.
    light_level(&town);
    EXPECT_FALSE(night_surface);
    EXPECT_TRUE(c[30][30].info & CELL_GLOW);

    // Built at hour 18: unlit.
    build(0);
    // build freed the old level, so the earlier pointer must be fetched again before use.
    c = find_level_cave(&town);
    EXPECT_FALSE(c[2][2].info & CELL_GLOW);
}

TEST_F(TownLevel, ASectorWithoutATownKeepsOnlyItsGrids)
{
    worldpos empty = {40, 40, 0};
    alloc_level_cave(&empty);
    // The grids exist but no town is registered for the sector: the builder logs it and returns
    // with the features still zero.
    build_town_level(&empty);
    EXPECT_NE(log_text().find("TRIED TO GENERATE NON-ALLOCATED TOWN!"), std::string::npos);
    EXPECT_EQ(find_level_cave(&empty)[0][0].feature, 0);
}

}  // namespace
