// What the fuzz targets share: a quiet log, a scratch directory of the
// process, the game's own data and world, and a check that aborts (a finding).
// Everything here is made once per process; a target resets only what one
// input can change.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct memory_stream_type;

// Aborts when ok is false: libFuzzer keeps the input as a finding.
void fuzz_check(bool ok);

// The server log, the plain error lines and standard output (where the log
// is echoed) go to a stream that throws its bytes away without a system
// call; what is written to the descriptor of standard output goes to
// /dev/null. libFuzzer's and the sanitizers' reports and the last line of
// an exit still go to standard error.
void fuzz_quiet_log();

// A directory of this process under the working directory (the build tree,
// never /tmp), or under the directory named by QUORVEX_FUZZ_SCRATCH (a
// campaign's, on a memory file system), made on the first call and removed with everything in it when
// the process exits. Its absolute path.
const std::string &fuzz_scratch_dir();

// Empties the scratch directory's subdirectory (made when missing), so the
// files one input made never meet the next.
void fuzz_clear_scratch(const char *sub);

// Makes the file at path hold exactly these bytes. The file is rewritten in
// place through a descriptor kept open, not truncated and written anew: the
// file system would flush a file truncated to nothing at every close, which
// costs more than the rest of an input. A file the code under test replaced
// or removed is opened again.
void fuzz_write_file(const std::string &path, const uint8_t *data, size_t size);

// Closes the client end of a loopback connection with a reset, so that
// neither end waits in TIME_WAIT: at thousands of connections a second the
// waiting ones would take every loopback port of the machine.
void fuzz_close_client(int fd);

// The game as the server has it after start-up, without its sockets: the
// data files and scripts of the source tree's lib/, the save, data and user
// directories and the library directory that uploads go to (lib/ with scpt/,
// text/ and game/, empty) in the scratch directory (the working directory becomes the
// scratch directory), a fresh world with its town level, the player and
// connection tables. Once the scripts are loaded the script directory is the
// scratch lib/scpt/, where administrators' script uploads go. The
// interpreter is guarded for a fuzz run: the calls that would end the
// process, run a program, open a file or read standard input raise a script
// error, a run of script code stops after two seconds without a pause, and
// its memory has a ceiling. Called once; later calls do nothing.
void fuzz_start_game();

// A full collection of the script interpreter's garbage when scripts took
// memory since the last one: what a run left for a later collection would
// count as this input's growth.
void fuzz_collect_script_garbage();

// Connection slot 0 in play, reading from stream, with a character (player
// 1) on the town level as a new character's login leaves it, its energy set.
// The login is made once and kept: fuzz_leave_play puts the character back.
// Every input and every login start with the random generator as the first
// login found it.
// Needs fuzz_start_game first. The player index.
int fuzz_enter_play(memory_stream_type *stream, int16_t energy);

// Ends an input of fuzz_enter_play: the connection and the character are put
// back as they were right after the login (buffers emptied, the record
// copied back, its grid taken again), every level but the town's is let go,
// and the town level comes back as it was when the first character came
// into play: its grids and what hangs on them, its monsters and objects, the
// races' and artifacts' counts and the runlevel; the inscriptions no
// object holds any more are let go; the list of banned addresses is emptied
// (a death bans). An input that ended the connection or took the character
// off the level costs a new login at the next fuzz_enter_play. Everything the input made is let go within the input
// itself, so that the leak check sees no growth.
void fuzz_leave_play();
