// A character saved by the test beside the fight town's slime: the town is
// written, the character comes in once and leaves, his save is changed and
// the server started again, ready for him to enter.
#pragma once

#include "e2e/fight_town.h"
#include "e2e/saved_character.h"
#include "e2e/town_walker.h"

#include <functional>
#include <string>

// The slime has many hit points and never moves, so it outlives every shot.
inline ::testing::AssertionResult start_with_saved_fighter(game_server_process &s,
                                                           const char *user,
                                                           const char *nick,
                                                           const char *name,
                                                           std::function<void()> change)
{
    if (!fight_town::write_fight_town(s.dir.file("lib"), 1, "60d10", " | NEVER_MOVE"))
        return ::testing::AssertionFailure() << "the fight town was not written";
    s.copy_library = false;
    if (!s.start())
        return ::testing::AssertionFailure() << s.log();
    {
        walker w(s);
        if (!w.enter(user, nick, name))
            return ::testing::AssertionFailure() << "the first entry failed\n" << s.log();
        w.c.close_socket();
        if (!s.wait_for_log(std::string("Goodbye ") + name + "("))
            return ::testing::AssertionFailure() << "he did not leave\n" << s.log();
    }
    return change_saved_character(s, name, std::move(change));
}
