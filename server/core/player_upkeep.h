// Each player's upkeep in the game turn.
#pragma once

void player_upkeep(int Ind);
// Item feelings, one step of the world step: now and then a character senses
// what an unknown item of his is worth, by the skill that fits the item.
void item_feelings(int Ind);
