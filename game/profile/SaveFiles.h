// The player's files on the disk: the player list, the player files and the
// score table are read and written only through here.
//
// Reads go through the application when there is one, so a demo recording
// keeps what was read and a playback replays it. Writes go to the shared
// save writer (game/profile/SaveWriter.h) and reach the disk off the main
// thread; while a demo records or plays they are done at once through the
// application instead, which records their results (and writes nothing in
// playback). A read first waits for the writes given before it.
//
// A save that fails leaves the old file in place; the player is told once
// per run (GameServices::TellSaveFailed), on the main thread, by
// ReportFailures. A damaged file is copied aside as soon as it is read, and
// the player is told of it (GameServices::TellFileKeptAside) by the same
// call.
#pragma once

#include <string>

namespace Korvo {
class Buffer;
}
class SaveWriter;

namespace savefiles {

// The one writer of the player's files.
SaveWriter& Writer();

// The whole file into the buffer, its read position at the front; false
// when the file is missing or cannot be read (the buffer is then empty).
bool Read(const std::string& path, Korvo::Buffer& out);
// Whether Read could find the file: false only when no demo records or
// replays the reads and the disk holds nothing of that name. It opens no
// file, so a choice made in a frame of play reads nothing it need not.
bool MayExist(const std::string& path);
// Replaces the file with the buffer's bytes.
void Write(const std::string& path, const Korvo::Buffer& data);
// Deletes the file of exactly that name.
void Remove(const std::string& path);
// The file is damaged: `read` holds its bytes as they were read. They are
// copied at once beside it ("<name>.damaged-<n>"), and the file stays in
// place until the next save replaces it, so what it held is never lost, not
// even when the program ends before that save. When no copy can be made,
// the file is never written over in this run: its saves fail instead.
// lostKey is the text key of what the game could not read of it; the
// player is told by the next ReportFailures. A file already kept in this
// run and not written since is not kept again. Nothing in demo playback.
void KeepDamagedFile(const std::string& path, const Korvo::Buffer& read, const std::string& lostKey);

// Waits until everything written so far is on the disk.
void Flush();
// Tells the player about the first failed save of the run, once (later
// failures are not told again), and about every damaged file kept aside
// since the last call. Called on the main thread.
void ReportFailures();
// Flushes, stops the writer's thread and reports what failed: the end of
// the run. Writes after it start the thread again.
void Finish();

// A new run, for the tests: the failure may be told again, and no file is
// kept from being written.
void ResetRun();

} // namespace savefiles
