// Building a house by walking its outline on a wilderness level drawn by
// hand: rectangles from a corner and from a side, other shapes, the ways a
// walk fails and the price.
#include "world/view_fixture.h"

#include "magic/house_building.h"
#include "object/house.h"
#include "support/house_table.h"
#include "support/packet_capture.h"
#include "world/house_shape.h"
#include "world/towns.h"

#include <functional>
#include <string>

namespace {

// Casts house creation for one player and then walks him round an outline, since the spell itself
// just lays the door and installs a move hook that builds a wall per step. The hook returns 1 when
// the walk closes the outline and 0 when it fails, and clears itself in both cases. The tests then
// read the global house table, the door's grid, the messages and the price. SetUp empties that
// table and TearDown releases it, so no house passes from one test to the next.
class HouseBuildingTest : public ViewTest {
protected:
    player_type *p = nullptr;

    void SetUp() override
    {
        ViewTest::SetUp();
        houses = nullptr;
        num_houses = house_alloc = 0;
        wild_grid[here.wy][here.wx].level = 5;   // five sectors from the nearest town
        std::vector<std::string> rows(60, std::string(190, '.'));
        draw(rows, 2, 2);
        p = place("Mason", 20, 20);
        p->id = 4242;
    }

    void TearDown() override
    {
        release_house_table();
        ViewTest::TearDown();
    }

    // Walks the player one grid per letter (n, s, e, w; y u b m the
    // diagonals north-west, north-east, south-west, south-east), calling his
    // move hook after each step as a step of the game does; gives the hook's
    // last result and every message.
    std::pair<int, std::vector<std::string>> walk(const std::string &moves)
    {
        packet_capture cap;
        // -1 is neither of the hook's final results, so it shows that no hook was called.
        int result = -1;
        for (char m : moves) {
            int dy = m == 'n' || m == 'y' || m == 'u' ? -1 : m == 's' || m == 'b' || m == 'm' ? 1 : 0;
            int dx = m == 'w' || m == 'y' || m == 'b' ? -1 : m == 'e' || m == 'u' || m == 'm' ? 1 : 0;
            p->py = (int16_t)(p->py + dy);
            p->px = (int16_t)(p->px + dx);
            // The hook removes itself when the house is done or has failed. The walk then stops,
            // and the result stays that of the last call made.
            if (!p->move_hook)
                break;
            result = p->move_hook(1, nullptr);
        }
        return {result, parse_messages(cap.bytes())};
    }

    static std::vector<std::string> parse_messages(const std::string &q)
    {
        std::vector<std::string> out;
        // A message is the text between a byte 46 and the next zero byte. Jumping to that zero
        // matters because 46 is also the full stop, which would otherwise start a new message
        // inside the text.
        for (size_t i = 0; i < q.size(); i++)
            if ((uint8_t)q[i] == 46) {
                size_t end = q.find('\0', i + 1);
                // Text without its closing zero is dropped.
                if (end == std::string::npos)
                    break;
                out.push_back(q.substr(i + 1, end - i - 1));
                i = end;
            }
        return out;
    }

    static std::string repeat(char c, int n) { return std::string((size_t)n, c); }
};

TEST_F(HouseBuildingTest, RectanglesFromACornerOrASideAndOtherShapes)
{
    // Sizes count grids and prices count steps: four steps east and three south make a 5 x 4 house
    // priced as (4 * 3)^2 * 400 = 57600. Started at column 22 with its left wall at column 20, the
    // second house has its door at dx 2. The L encloses 12 squares but is priced by the 4 x 4 box
    // around it, hence 16 * 16 * 400.
    struct {
        const char *name;
        int y, x;
        std::string moves;
        bool rect;
        int width, height, door_dx, door_dy;
        uint32_t price;
    } cases[] = {
        {"5 x 4 from a corner", 20, 20, "eeeessswwwwnnn", true, 5, 4, 0, 0, 57600},
        {"5 x 4 from the middle of a side", 20, 22, "eessswwwwnnnee", true, 5, 4, 2, 0, 57600},
        {"an L", 20, 20, "eeeesswwsswwnnnn", false, 0, 0, 0, 0, 16 * 16 * 400},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        const std::string &moves = c.moves;
        p->py = (int16_t)c.y;
        p->px = (int16_t)c.x;
        house_creation(1, true, false);
        ASSERT_EQ(p->move_hook, &house_build_step);
        // The starting grid becomes the door, open while he walks and closed once the house is
        // complete.
        EXPECT_EQ(cave[c.y][c.x].feature, FEAT_HOUSE_DOOR_OPEN);
        auto [result, said] = walk(moves);
        EXPECT_EQ(result, 1);
        EXPECT_EQ(said, (std::vector<std::string>{"You have completed your house"}));
        ASSERT_EQ(num_houses, 1);
        const house_type *h = &houses[0];
        EXPECT_EQ((h->flags & HF_RECT) != 0, c.rect);
        if (c.rect) {
            EXPECT_EQ(h->coords.rect.width, c.width);
            EXPECT_EQ(h->coords.rect.height, c.height);
            EXPECT_EQ(h->dx, c.door_dx);
            EXPECT_EQ(h->dy, c.door_dy);
        } else {
            // A house that is no rectangle is stored from its door: the outline begins with the
            // first straight run, 4 east and 0 south.
            EXPECT_EQ(h->x, c.x);
            EXPECT_EQ(h->y, c.y);
            EXPECT_EQ(h->coords.poly[0], 4);
            EXPECT_EQ(h->coords.poly[1], 0);
        }
        // Stops the test here if there is no owner record, since the next lines read through it.
        ASSERT_TRUE(h->owner_record);
        EXPECT_EQ(h->owner_record->owner, 4242u);
        EXPECT_EQ(h->owner_record->owner_type, OT_PLAYER);
        EXPECT_EQ(h->owner_record->price, c.price);
        EXPECT_EQ(p->houses_owned, 1);
        EXPECT_EQ(p->move_hook, nullptr);
        EXPECT_EQ(cave[c.y][c.x].feature, FEAT_HOUSE_DOOR);
    }
}

TEST_F(HouseBuildingTest, AWalkFailsOnADiagonalOnStairsOrWhenItRunsOutOfSteps)
{
    // Each row may change the level through prepare. The stairs are met on the second step and the
    // other house's grid on the third, so one wall or more stands before the failure.
    struct {
        const char *name;
        std::string moves;
        std::function<void()> prepare;
    } cases[] = {
        {"a diagonal step", "eem", [] {}},
        {"stairs on the way", "eee", [this] { set_grid_feature(cave, 20, 22, FEAT_UP_STAIR); }},
        {"another house's grid", "eee", [this] { cave[20][23].info |= CELL_VAULT; }},
        {"twenty-five steps without coming back", repeat('e', 25), [] {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        fresh();
        c.prepare();
        house_creation(1, true, false);
        auto [result, said] = walk(c.moves);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(said.back(), "Your house building attempt has failed");
        EXPECT_EQ(p->move_hook, nullptr);
        EXPECT_EQ(num_houses, 0);
        EXPECT_EQ(cave[20][21].feature, FEAT_GRANITE);   // the walls built stay
    }
}

TEST_F(HouseBuildingTest, ARecastLengthensTheWalkAndTooLongAnOutlineFails)
{
    // An 8 x 9 box needs 30 steps: the second casting gives the rest.
    house_creation(1, false, true);
    // 7 + 8 + 4 = 19 steps, which one casting allows; the 11 left bring the total to 30.
    walk(repeat('e', 7) + repeat('s', 8) + repeat('w', 4));
    // The hook is still active, so this casting adds steps to the walk under way and does not
    // begin a new house.
    house_creation(1, false, true);
    auto [result, said] = walk(repeat('w', 3) + repeat('n', 8));
    EXPECT_EQ(said.back(), "You have completed your house");
    ASSERT_EQ(num_houses, 1);
    // The two arguments show here: false for the floor gives HF_NO_FLOOR and true for the jail
    // gives HF_JAIL.
    EXPECT_EQ(houses[0].flags, HF_RECT | HF_NO_FLOOR | HF_JAIL);
    // An 8 x 9 box is 7 by 8 in steps, so it costs (7 * 8)^2 * 400 = 1254400.
    EXPECT_EQ(houses[0].owner_record->price, house_build_price(7, 8));

    // A staircase of one-step segments: its hundredth corner would leave no
    // room for the outline's end mark.
    fresh();
    // Starting near the top left corner leaves room for 51 steps south and 51 east, down to (57,
    // 57).
    p->py = 6;
    p->px = 6;
    house_creation(1, true, false);
    std::string stairs;
    for (int i = 0; i < 51; i++)
        stairs += "es";
    int result2 = 1;
    std::vector<std::string> said2;
    // Casts again before each 20 steps, so the walk cannot fail for want of steps and the number
    // of corners is what ends it. The loop stops once the hook is gone.
    for (size_t at = 0; at < stairs.size() && p->move_hook; at += 20) {
        house_creation(1, true, false);
        auto r = walk(stairs.substr(at, 20));
        result2 = r.first;
        said2 = r.second;
    }
    EXPECT_EQ(result2, 0);
    EXPECT_EQ(said2.back(), "Your house building attempt has failed");
    EXPECT_EQ(num_houses, 0);
}

TEST_F(HouseBuildingTest, NoBuildInOrNearATownAndNoneOnAHouseWall)
{
    wild_grid[here.wy][here.wx].level = 2;
    packet_capture cap;
    house_creation(1, true, false);
    EXPECT_EQ(p->move_hook, nullptr);
    // Far enough by level now, so the town terrain alone must cause the refusal.
    wild_grid[here.wy][here.wx].level = 9;
    wild_grid[here.wy][here.wx].terrain = TERRAIN_TOWN;
    house_creation(1, true, false);
    EXPECT_EQ(p->move_hook, nullptr);
    // Both refusals are silent and, as the next check shows, leave the grid as it was.
    EXPECT_TRUE(parse_messages(cap.bytes()).empty());
    EXPECT_EQ(cave[20][20].feature, FEAT_FLOOR);

    wild_grid[here.wy][here.wx].terrain = 0;
    set_grid_feature(cave, 20, 20, FEAT_HOUSE_WALL);
    // Drops what was captured before, so the one message expected below belongs to this casting.
    cap.clear();
    house_creation(1, true, false);
    EXPECT_EQ(parse_messages(cap.bytes()), (std::vector<std::string>{"Your foundations were laid insecurely"}));
    EXPECT_EQ(p->move_hook, nullptr);
}

TEST_F(HouseBuildingTest, ThePriceGrowsWithTheSquareOfTheAreaAndStopsAtTheLargestPrice)
{
    EXPECT_EQ(house_build_price(4, 3), 57600u);
    EXPECT_EQ(house_build_price(0, 30), 0u);
    // (195 * 63)^2 * 400 is 60368490000, above the 4294967295 that 32 bits hold, so the price
    // stops there and does not wrap round to a small one.
    EXPECT_EQ(house_build_price(195, 63), UINT32_MAX);   // 6e10 would not fit
    // A negative side costs nothing; squaring alone would have hidden the sign and given (-15)^2 *
    // 400 = 90000.
    EXPECT_EQ(house_build_price(-5, 3), 0u);
}

} // namespace
