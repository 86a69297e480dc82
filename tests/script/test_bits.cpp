/*
 * Checks the 32-bit shift, remainder and bitwise helpers from two sides: as Lua text run by
 * exec_lua, and as direct C++ calls. A failing script only yields 0, so the script tests also look
 * at admin_lines to tell a real zero from an error.
 */
#include "script_fixture.h"

#include "script/bits.h"
#include "script/script_host.h"

#include <climits>

TEST_F(script_test, bit_functions_at_their_edges)
{
    start();
    // Shift counts work modulo 32, so 33 acts as 1 and -1 as 31. Bits pushed past the top are
    // lost: 3 shifted left by 31 keeps only bit 31, which is INT32_MIN. The remainder takes the
    // sign of the dividend, as -7 is -2 * 3 - 1.
    const struct {
        const char *text;
        int32_t result;
    } cases[] = {
        {"return rshift(-1, 28)", 15},
        {"return arshift(-1, 28)", -1},
        {"return bshr(-1, 28)", -1},
        {"return lshift(1, 31)", INT32_MIN},
        {"return lshift(1, 32)", 1},
        {"return lshift(1, 33)", 2},
        {"return lshift(1, -1)", INT32_MIN},
        {"return bshl(3, 31)", INT32_MIN},
        {"return bshl(1, 32)", 1},
        {"return rshift(-2147483648, -1)", 1},
        {"return arshift(-2147483648, 31)", -1},
        {"return rshift(4294967295, 31)", 1},
        {"return imod(-7, 3)", -1},
        {"return mod(-7, 3)", -1},
        {"return imod(7, -3)", 1},
        {"return imod(5, 0)", 0},
        {"return mod(5, 0)", 0},
        {"return imod(-2147483648, -1)", 0},
        {"return mod(-2147483648, -1)", 0},
        {"return band(12, 10)", 8},
        {"return bor(12, 10)", 14},
        {"return bxor(12, 10)", 6},
        {"return bnot(0)", -1},
        {"return band(-1, 4294967295)", -1},
    };
    for (const auto &c : cases)
        EXPECT_EQ(exec_lua(0, c.text), c.result) << c.text;
    // The message is built only when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(admin_lines.empty()) << admin_lines.front();
}

TEST_F(script_test, the_server_package_replaces_the_library_bit_functions)
{
    start();
    // band, bor, bxor and bnot of the server package take exact arguments.
    const char *refused[] = {"return band(1, 2, 3)", "return band(1)", "return bor('x', 1)", "return bnot()"};
    for (const char *text : refused) {
        admin_lines.clear();
        EXPECT_EQ(exec_lua(0, text), 0) << text;
        ASSERT_FALSE(admin_lines.empty()) << text;
        EXPECT_NE(admin_lines[0].find("error in function"), std::string::npos) << admin_lines[0];
    }
    // The library's own functions check their arguments with the
    // interpreter's number test.
    admin_lines.clear();
    EXPECT_EQ(exec_lua(0, "return imod('x', 2)"), 0);
    ASSERT_FALSE(admin_lines.empty());
    EXPECT_NE(admin_lines[0].find("bad argument"), std::string::npos);
}

TEST(bits, engine_side_operations)
{
    EXPECT_EQ(mod(INT32_MIN, -1), 0);
    EXPECT_EQ(mod(INT32_MIN, 0), 0);
    EXPECT_EQ(mod(-7, 3), -1);
    EXPECT_EQ(bshl(-1, 31), INT32_MIN);
    EXPECT_EQ(bshr(INT32_MIN, 31), -1);
    EXPECT_EQ(shift_right_logical(INT32_MIN, 31), 1);
    // The low five bits of INT32_MIN are zero, so the count acts as 0.
    EXPECT_EQ(shift_left(1, INT32_MIN), 1);
}
