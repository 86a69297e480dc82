/*
 * Runs walk_house_area over small hand-built houses and checks what each mode returns and does to
 * the cave grids, objects and player it meets. Two builders make a house from a rectangle or from
 * a list of outline steps, and the tests pass it to the walk on a level drawn beforehand in one
 * feature. Modes that look for other houses' doors read the globals houses and num_houses, so a
 * test fills those before the call and the fixture clears them afterwards.
 */
#include "view_fixture.h"

#include "object/house.h"
#include "world/grid_special.h"
#include "world/house_shape.h"

namespace {

class HouseShapeTest : public ViewTest {
protected:
    // Backing storage for the global houses pointer. Growing it after houses is set could move the
    // elements and leave that pointer dangling.
    std::vector<house_type> list;

    // The globals outlive the fixture while list dies with it, so both are reset here or a later
    // test would walk freed memory.
    void TearDown() override
    {
        houses = nullptr;
        num_houses = 0;
        ViewTest::TearDown();
    }

    // Takes x before y, the reverse of cave[y][x]. Width and height count the walls: rect(10, 20,
    // 5, 4) covers columns 10 to 14 and rows 20 to 23. The door offsets dx and dy stay zero unless
    // the test sets them.
    house_type rect(int x, int y, int w, int h)
    {
        house_type hs = {};
        hs.x = (uint8_t)x;
        hs.y = (uint8_t)y;
        hs.flags = HF_RECT;
        hs.wpos = here;
        hs.coords.rect.width = (uint8_t)w;
        hs.coords.rect.height = (uint8_t)h;
        return hs;
    }

    // Builds a house without HF_RECT, described by x,y step pairs that end at 0,0. From (10, 20)
    // the pair 2,0 leads to (12, 20) and 0,2 on to (12, 22). Only the pointer is stored, so the
    // array must outlive the house.
    house_type poly(int x, int y, int8_t *steps)
    {
        house_type hs = {};
        hs.x = (uint8_t)x;
        hs.y = (uint8_t)y;
        hs.wpos = here;
        hs.coords.poly = steps;
        return hs;
    }
};

// A plus-shaped outline from (10, 20): its enclosed grids and its notches.
int8_t plus_outline[] = {2, 0, 0, 2, 2, 0, 0, 2, -2, 0, 0, 2, -2, 0, 0, -2,
                         -2, 0, 0, -2, 2, 0, 0, -2, 0, 0};

TEST_F(HouseShapeTest, RectangleFillAndInside)
{
    draw({}, 0, 0, FEAT_GRANITE);
    house_type h = rect(10, 20, 5, 4);
    ASSERT_TRUE(walk_house_area(&h, HOUSE_FILL, nullptr));
    for (int y = 20; y < 24; y++)
        for (int x = 10; x < 15; x++) {
            // The outer ring keeps the granite drawn above; only the grids within it become floor
            // and gain CELL_ROOM.
            bool wall = y == 20 || y == 23 || x == 10 || x == 14;
            EXPECT_EQ(cave[y][x].feature, wall ? FEAT_GRANITE : FEAT_FLOOR) << y << "," << x;
            EXPECT_EQ((cave[y][x].info & CELL_ROOM) != 0, !wall);
        }
    player_type *p = place("Guest", 20, 12);      // on the wall
    EXPECT_TRUE(walk_house_area(&h, HOUSE_PLAYER_IN, p));
    // One row past the last wall row, 20 + 4 - 1 = 23.
    p->py = 24;
    EXPECT_FALSE(walk_house_area(&h, HOUSE_PLAYER_IN, p));
    EXPECT_TRUE(walk_house_area(&h, HOUSE_FILE, nullptr));
}

TEST_F(HouseShapeTest, PlusShapedOutlineFillsOnlyItsInside)
{
    draw({}, 0, 0, FEAT_GRANITE);
    house_type h = poly(10, 20, plus_outline);
    ASSERT_TRUE(walk_house_area(&h, HOUSE_FILL, nullptr));
    // Expected picture of columns 8..16, rows 18..26: W wall, . floor, # untouched.
    const std::vector<std::string> want = {
        "#########",
        "#########",
        "##WWW####",
        "##W.W####",
        "WWW.WWW##",
        "W.....W##",
        "WWW.WWW##",
        "##W.W####",
        "##WWW####",
    };
    for (int r = 0; r < 9; r++)
        for (int c = 0; c < 9; c++) {
            int y = 18 + r, x = 8 + c;
            // Anything that is neither house wall nor floor shows as '#', so a notch filled by
            // mistake would differ from the picture.
            char got = cave[y][x].feature == FEAT_HOUSE_WALL   ? 'W'
                       : cave[y][x].feature == FEAT_FLOOR ? '.'
                                                               : '#';
            EXPECT_EQ(got, want[r][c]) << "row " << y << " col " << x;
        }
}

TEST_F(HouseShapeTest, PlusOutlineStartsAtItsFirstGrid)
{
    // The picture above assumes the outline starts at its top-left corner;
    // check the walk really starts there.
    draw({}, 0, 0, FEAT_GRANITE);
    house_type h = poly(10, 19, plus_outline);
    ASSERT_TRUE(walk_house_area(&h, HOUSE_FILL, nullptr));
    EXPECT_EQ(cave[19][10].feature, FEAT_HOUSE_WALL);
    // The shape moved up one row, so this is the gap in the picture's row 22, between the walls at
    // columns 10 and 12.
    EXPECT_EQ(cave[21][11].feature, FEAT_FLOOR);
}

// An outline's own grids count for who stands in the house, but an object
// must lie inside them; the check clears the outline to dirt and finds a door
// inside it.
TEST_F(HouseShapeTest, OutlineModesSeeItsGridsAndItsInside)
{
    draw({}, 0, 0, FEAT_FLOOR);
    house_type h = poly(10, 20, plus_outline);
    player_type *p = place("Guest", 20, 10);   // on the outline
    EXPECT_TRUE(walk_house_area(&h, HOUSE_PLAYER_IN, p));
    p->py = 21;
    p->px = 11;
    EXPECT_TRUE(walk_house_area(&h, HOUSE_PLAYER_IN, p));
    p->py = 20;
    // In row 20 the outline spans columns 10 to 12; it reaches column 8 only in rows 22 to 24.
    p->px = 8;   // in a notch of the plus
    EXPECT_FALSE(walk_house_area(&h, HOUSE_PLAYER_IN, p));
    int inside = add_object(here, 21, 11, 0);
    int on_wall = add_object(here, 20, 10, 0);
    EXPECT_TRUE(walk_house_area(&h, HOUSE_OBJECT_IN, &o_list[inside]));
    EXPECT_FALSE(walk_house_area(&h, HOUSE_OBJECT_IN, &o_list[on_wall]));

    // No house is listed yet, so no door can block the check. It still alters the level: the
    // outline turns to dirt while the inside and the notches stay floor.
    EXPECT_TRUE(walk_house_area(&h, HOUSE_CHECK, nullptr));
    EXPECT_EQ(cave[20][10].feature, FEAT_DIRT);
    EXPECT_EQ(cave[21][11].feature, FEAT_FLOOR);
    EXPECT_EQ(cave[20][8].feature, FEAT_FLOOR);
    house_type other = rect(10, 20, 3, 3);
    other.dx = 1;
    other.dy = 1;   // its door sits inside the outline
    // The vector takes a copy, so the door offsets have to be set before this line.
    list = {other};
    houses = list.data();
    num_houses = 1;
    EXPECT_FALSE(walk_house_area(&h, HOUSE_CHECK, nullptr));
}

TEST_F(HouseShapeTest, BadOutlinesAreRefused)
{
    draw({}, 0, 0, FEAT_GRANITE);
    // The first step goes from column 10 to -40, off the level. The steps otherwise close up, so
    // leaving the level is the only reason to refuse them.
    int8_t leaves[] = {-50, 0, 0, 3, 50, 0, 0, -3, 0, 0};
    house_type h = poly(10, 20, leaves);
    EXPECT_FALSE(walk_house_area(&h, HOUSE_FILL, nullptr));
    // The starting grid is still granite, so a refused outline leaves no wall behind where it
    // began.
    EXPECT_EQ(cave[20][10].feature, FEAT_GRANITE);
    house_type missing = poly(10, 20, nullptr);
    EXPECT_FALSE(walk_house_area(&missing, HOUSE_FILL, nullptr));
    // A house whose level is not in memory is left alone.
    house_type away = rect(1, 1, 3, 3);
    away.wpos = {3, 3, 0};
    EXPECT_FALSE(walk_house_area(&away, HOUSE_FILL, nullptr));
}

TEST_F(HouseShapeTest, RebuildingPutsTheDoorBackUnlessDestroyed)
{
    draw({}, 0, 0, FEAT_GRANITE);
    for (int y = 10; y < 30; y++)
        for (int x = 10; x < 30; x++)
            set_grid_feature(cave, y, x, FEAT_FLOOR);
    house_owner_type owner = {1, 5, OT_PLAYER, 0, 0, 0};
    house_type h = rect(12, 12, 5, 5);
    h.dx = 2;
    // The door lies at x + dx, y + dy: column 14, row 16, which is in the bottom wall.
    h.dy = 4;
    h.owner_record = &owner;
    wild_add_uhouse(&h);
    EXPECT_EQ(cave[12][12].feature, FEAT_HOUSE_WALL);
    EXPECT_EQ(cave[14][14].feature, FEAT_FLOOR);
    EXPECT_EQ(cave[16][14].feature, FEAT_HOUSE_DOOR);
    const grid_special_type *d = find_grid_special(&cave[16][14], SPECIAL_HOUSE_DOOR);
    ASSERT_NE(d, nullptr);
    // The door's special holds the address of the house's own owner record, so that record must
    // live as long as the door.
    EXPECT_EQ(d->data.ptr, &owner);

    house_type gone = rect(20, 20, 4, 4);
    // Or-ing keeps HF_RECT set. The corner then stays floor, where the live house above got a
    // wall.
    gone.flags |= HF_DELETED;
    wild_add_uhouse(&gone);
    EXPECT_EQ(cave[20][20].feature, FEAT_FLOOR);
}

TEST_F(HouseShapeTest, CheckModeFindsAnotherHousesDoor)
{
    draw({}, 0, 0, FEAT_FLOOR);
    house_type other = rect(30, 30, 3, 3);
    other.dx = 1;
    other.dy = 1;   // its door sits inside the new outline
    list = {other};
    houses = list.data();
    num_houses = 1;
    // Covers 29 to 34 both ways, so the listed door at (31, 31) falls inside.
    house_type fresh_house = rect(29, 29, 6, 6);
    EXPECT_FALSE(walk_house_area(&fresh_house, HOUSE_CHECK, nullptr));
    house_type clear = rect(50, 30, 6, 6);
    EXPECT_TRUE(walk_house_area(&clear, HOUSE_CHECK, nullptr));
    EXPECT_EQ(cave[30][50].feature, FEAT_DIRT);
}

TEST_F(HouseShapeTest, ClearModeDeletesTheObjectsInside)
{
    draw({}, 0, 0, FEAT_FLOOR);
    house_type h = rect(10, 10, 4, 4);
    int inside = add_object(here, 11, 11, 0);
    int outside = add_object(here, 20, 20, 0);
    EXPECT_TRUE(walk_house_area(&h, HOUSE_OBJECT_IN, &o_list[inside]));
    EXPECT_FALSE(walk_house_area(&h, HOUSE_OBJECT_IN, &o_list[outside]));
    walk_house_area(&h, HOUSE_CLEAR, nullptr);
    // A k_idx of zero marks the object as gone. The grid's first_object must drop to zero with it,
    // or the grid would still point at a deleted object.
    EXPECT_EQ(o_list[inside].k_idx, 0);
    EXPECT_EQ(cave[11][11].first_object, 0);
    EXPECT_NE(o_list[outside].k_idx, 0);
}

} // namespace
