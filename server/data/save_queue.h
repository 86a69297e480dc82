// The save writer: the game loop serialises a save file into memory and a
// writer thread puts it on the disk, so that no tick waits for a disk. Every
// file still goes the one safe way: written whole to "<name>.new", synced,
// moved over the old file in one rename, and the directory synced, so a crash
// at any moment leaves the old or the new file, never a part of one.
//
// The files are written one at a time in the order they were queued. A file
// queued again before its previous bytes were written replaces them where
// they wait, so the newest bytes win and an older file never lands over a
// newer one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct save_file_type {
    std::string path;       // the file as it is named when in place
    std::string keep_old;   // when set, the previous file stays under this name
    std::vector<uint8_t> bytes;
};

// Writes one file the safe way in the calling thread. True only when the new
// file is in place; a failure is logged with the file's name and leaves the
// previous file as it was.
bool write_save_file(const save_file_type &file);

// Hands the file to the writer thread (started on first use) and returns at
// once. The outcome is logged by the writer when it fails.
void queue_save_file(save_file_type &&file);

// Writes the file now, in the calling thread, after the writer has finished
// any write of the same file it has begun; bytes of the same file still
// waiting in the queue are older and are dropped. True only when the new
// file is in place.
bool write_save_file_after_queue(save_file_type &&file);

// For a reader of the file (a login): bytes of it still waiting in the queue
// are written now, in the calling thread, after a write of it the writer has
// begun; so the reader finds its newest version. True unless a write made
// here failed (logged as every failed write is).
bool write_queued_save_now(const std::string &path);
// For a file about to be removed: its bytes still waiting are dropped and a
// write of it the writer has begun is waited for, so nothing brings it back.
void forget_queued_save(const std::string &path);

// Waits until every queued file has been written (the queue is empty and
// the writer idle). True when every write finished since the last wait
// succeeded.
bool wait_for_saves();

// Files waiting or being written.
int saves_pending();

// Writes every queued file, then ends the writer thread; the next queued
// file starts a new one. Runs at exit, so that an orderly stop loses
// nothing; does nothing after halt_save_writer_for_signal.
void stop_save_writer();

// While held, the writer starts no further file: files queued meanwhile wait
// (the tests use it to act on a queue that is surely not yet written). A
// stop (an exit) ends the hold and writes the queue; a wait for the queue
// while held is the caller's fault.
void hold_save_writer(bool hold);

// For the fatal-signal path only, which must not wait on a lock the
// interrupted code may hold: stops the writer from starting a file or moving
// one into place, waits (bounded) for a write in progress to end, then
// writes the files still waiting, in their order. Saves made afterwards are
// written at once by write_save_file.
void halt_save_writer_for_signal();
// True once halt_save_writer_for_signal has run.
bool save_writer_halted();
