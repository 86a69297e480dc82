// The game tick: one game turn, run by the scheduler at `cfg.fps` turns per
// second. The turn counter drives the clock, the day and night and every
// period of the game.
#pragma once

#include <cstdint>

// The game turn: 1 on a new world, kept in the server state.
extern int32_t turn;
// Set while the surface is dark.
extern bool night_surface;

// A day is 230,400 turns: sunrise at 0, sunset at 115,200, and the new day is
// announced 57,600 turns before the sunrise.
constexpr int32_t SUNSET_TURN = 115200;
constexpr int32_t NEW_DAY_LEAD = 57600;

void game_tick();

// The parts of a tick in the order they end, for whoever times them (the
// load driver): TICK_BEGIN as the tick starts, then each phase as it ends.
enum tick_phase {
    TICK_BEGIN,
    TICK_INPUT,          // the chat hook, deaths, level changes, the connection check
    TICK_PLAYER_TURNS,   // every player's queued commands, running and deaths
    TICK_UPKEEP,         // energy, area effects, objects, the slow clock, the saves
    TICK_MONSTERS,
    TICK_VIEW,           // notices, updates, redraws and windows of every player
    TICK_FLUSH,          // the second's events, then the output sent to every client
    TICK_PHASES
};
// When set, called with each tick_phase as it is reached; null in play.
extern void (*tick_phase_reached)(int phase);

// The day and night of one player's surface level, with their messages.
void player_sunrise(int Ind);
void player_sunset(int Ind);

// The energy cap of a level: twice one action's cost, less 1.
int player_energy_cap(int depth);
// One step of the transport to the shores level.
void process_auto_transport(int Ind);
