#include "world/view_fixture.h"

#include "data/guild_hall.h"
#include "data/paths.h"
#include "object/house.h"
#include "world/grid_special.h"
#include "world/house_shape.h"
#include "support/restored.h"

#include <cstring>

namespace {

class GuildHallTest : public ViewTest {
protected:
    std::vector<house_type> list;
    house_owner_type guild = {1, 3, OT_GUILD, 0, 0, 0};
    house_owner_type person = {1, 8, OT_PLAYER, 0, 0, 0};
    std::string data_dir;
    restored<char *> kept_data_path{lib_dir_data};

    void SetUp() override
    {
        ViewTest::SetUp();
        data_dir = dir.path;
        lib_dir_data = data_dir.data();
    }

    void TearDown() override
    {
        houses = nullptr;
        num_houses = 0;
        lib_dir_data = nullptr;
        ViewTest::TearDown();
    }

    void use(std::vector<house_type> l)
    {
        list = std::move(l);
        houses = list.data();
        num_houses = (int32_t)list.size();
    }

    house_type hall(int x, int y, int8_t *steps, house_owner_type *owner)
    {
        house_type h = {};
        h.x = (uint8_t)x;
        h.y = (uint8_t)y;
        h.wpos = here;
        h.coords.poly = steps;
        h.owner_record = owner;
        return h;
    }

    // The surface freed and generated again: plain ground, the houses put
    // back, then the halls' interiors read from their files.
    void leave()
    {
        free_level_cave(&here);
        cave = nullptr;
    }

    void regenerate()
    {
        if (cave)
            leave();
        draw({}, 0, 0, FEAT_FLOOR);
        for (int i = 0; i < num_houses; i++)
            wild_add_uhouse(&houses[i]);
        load_guild_halls(&here);
    }
};

// A 5 by 4 outline: 3 by 2 interior grids.
int8_t box_a[] = {4, 0, 0, 3, -4, 0, 0, -3, 0, 0};
int8_t box_b[] = {4, 0, 0, 3, -4, 0, 0, -3, 0, 0};

TEST_F(GuildHallTest, InteriorSurvivesARestartWithHousesRemovedBeforeIt)
{
    draw({}, 0, 0, FEAT_FLOOR);
    house_type first = hall(10, 10, box_a, &person);
    house_type keep = hall(40, 20, box_b, &guild);
    use({first, keep});
    for (int i = 0; i < num_houses; i++)
        wild_add_uhouse(&houses[i]);
    // The guild builds inside: a wall, a keyed door and a plain closed door.
    set_grid_feature(cave, 21, 41, FEAT_GRANITE);
    set_grid_feature(cave, 21, 42, FEAT_HOUSE_DOOR);
    set_key_door_code(add_grid_special(&cave[21][42], SPECIAL_KEY_DOOR), 0x1234);
    set_grid_feature(cave, 22, 43, FEAT_HOUSE_DOOR);

    free_level_cave(&here);
    cave = nullptr;
    std::string file = read_file(dir.file("guild_10_10_0_40_20.data"));
    EXPECT_EQ(file, std::string("\x38\x19\x12\x34\x01\x01\x01\x19\x00\x00", 10));

    // After a restart the house before the hall is gone: the hall moves up
    // the list but keeps its file.
    use({keep});
    regenerate();
    EXPECT_EQ(cave[21][41].feature, FEAT_GRANITE);
    EXPECT_EQ(cave[21][42].feature, FEAT_HOUSE_DOOR);
    EXPECT_EQ(key_door_code(find_grid_special(&cave[21][42], SPECIAL_KEY_DOOR)), 0x1234);
    EXPECT_EQ(cave[22][43].feature, FEAT_HOUSE_DOOR);
    // The door that had no key stays a plain door.
    EXPECT_EQ(find_grid_special(&cave[22][43], SPECIAL_KEY_DOOR), nullptr);
    EXPECT_EQ(cave[21][43].feature, FEAT_FLOOR);
}

TEST_F(GuildHallTest, ShortFileLeavesTheRestAsGenerated)
{
    draw({}, 0, 0, FEAT_FLOOR);
    use({hall(40, 20, box_b, &guild)});
    leave();
    write_file(dir.file("guild_10_10_0_40_20.data"), std::string("\x38\x19\x00", 3));
    regenerate();
    EXPECT_EQ(cave[21][41].feature, FEAT_GRANITE);
    // The door's key bytes were cut short: nothing more is taken from the file.
    EXPECT_EQ(cave[21][42].feature, FEAT_FLOOR);
    for (int x = 41; x <= 43; x++)
        EXPECT_NE(cave[22][x].feature, 255);
}

TEST_F(GuildHallTest, WhichHousesHaveFiles)
{
    draw({}, 0, 0, FEAT_FLOOR);
    house_owner_type no_guild = {1, 0, OT_GUILD, 0, 0, 0};
    house_type rect_hall = {};
    rect_hall.x = 5;
    rect_hall.y = 5;
    rect_hall.flags = HF_RECT;
    rect_hall.wpos = here;
    rect_hall.coords.rect.width = 4;
    rect_hall.coords.rect.height = 4;
    rect_hall.owner_record = &guild;
    use({rect_hall, hall(40, 20, box_b, &no_guild), hall(20, 30, box_a, &person)});
    save_guild_halls(&here);
    EXPECT_EQ(read_file(dir.file("guild_10_10_0_5_5.data")), "");
    FILE *f = std::fopen(dir.file("guild_10_10_0_40_20.data").c_str(), "rb");
    EXPECT_EQ(f, nullptr);
    if (f)
        std::fclose(f);

    // A hall whose level is not in memory keeps the file it has.
    use({hall(40, 20, box_b, &guild)});
    leave();
    write_file(dir.file("guild_10_10_0_40_20.data"), "kept");
    save_guild_halls(&here);
    EXPECT_EQ(read_file(dir.file("guild_10_10_0_40_20.data")), "kept");
}

TEST_F(GuildHallTest, MissingFileKeepsTheGeneratedInterior)
{
    draw({}, 0, 0, FEAT_FLOOR);
    use({hall(40, 20, box_b, &guild)});
    regenerate();
    EXPECT_EQ(cave[21][41].feature, FEAT_FLOOR);
    EXPECT_EQ(cave[20][41].feature, FEAT_HOUSE_WALL);
    EXPECT_EQ(cave[20][40].feature, FEAT_HOUSE_DOOR);
}

} // namespace
