// A house built by the steps of the move command: each completed step calls
// the builder's move hook, the last one onto the door closes the house.
#include "step_fixture.h"

#include "magic/house_building.h"
#include "object/house.h"
#include "support/house_table.h"
#include "support/packet_capture.h"

#include <string>

namespace {

class HouseWalkTest : public StepTest {
protected:
    void SetUp() override
    {
        StepTest::SetUp();
        houses = nullptr;
        num_houses = house_alloc = 0;
        wild_grid[here.wy][here.wx].level = 4;
    }
    void TearDown() override
    {
        release_house_table();
        StepTest::TearDown();
    }
};

TEST_F(HouseWalkTest, StepsAroundARectangleBuildAHouseWithItsDoorWhereTheyBegan)
{
    draw(std::vector<std::string>(12, std::string(20, '.')), 2, 2);
    player_type *p = place("Mason", 5, 5);
    p->id = 77;
    p->energy = 30000;
    house_creation(1, true, false);
    packet_capture cap;
    // East four, south three, west four, north three.
    for (int dir : {6, 6, 6, 6, 2, 2, 2, 4, 4, 4, 4, 8, 8, 8})
        step_player(1, dir, 0);
    EXPECT_NE(cap.bytes().find("You have completed your house"), std::string::npos);
    ASSERT_EQ(num_houses, 1);
    EXPECT_EQ(houses[0].flags, HF_RECT);
    EXPECT_EQ(houses[0].x, 5);
    EXPECT_EQ(houses[0].y, 5);
    EXPECT_EQ(houses[0].coords.rect.width, 5);
    EXPECT_EQ(houses[0].coords.rect.height, 4);
    EXPECT_EQ(houses[0].owner_record->price, 57600u);
    EXPECT_EQ(cave[5][5].feature, FEAT_HOUSE_DOOR);
    EXPECT_EQ(cave[5][7].feature, FEAT_HOUSE_WALL);
    EXPECT_EQ(p->move_hook, nullptr);
}

} // namespace
