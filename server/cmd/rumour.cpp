/*
 * Picks a random line from one of four text files, converts its colour braces and shows it to the
 * player and, if asked, to everyone else in the game.
 */
#include "cmd/rumour.h"

#include "core/calendar.h"
#include "core/message.h"
#include "core/rand.h"
#include "data/text_files.h"
#include "player/player.h"

void say_random_rumour(int Ind, bool broadcast)
{
    if (!player_at_index(Ind))
        return;
    msg_print(Ind, "");
    // Of 80 equal rolls, 1 and 2 pick one file each, 3 to 5 the third, and the other 75 the last.
    int roll = randint(80);
    const char *file = roll == 1 ? "chainswd.txt" : roll == 2 ? "error.txt"
                                : roll <= 5               ? "death.txt"
                                                          : "rumors.txt";
    char line[1024];
    if (get_random_line(file, 0, line) != 0)
        return;
    convert_color_braces(line);
    msg_print(Ind, line);
    msg_print(Ind, "");
    if (!broadcast)
        return;
    for (int i = 1; i <= NumPlayers; i++) {
        if (i == Ind || !player_at_index(i))
            continue;
        msg_print(i, "Suddenly a thought comes to your mind:");
        msg_print(i, line);
    }
}
