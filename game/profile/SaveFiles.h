// The player's files on the disk: the player list, the player files and the
// score table are read and written only through here.
//
// Reads go through the application while a demo records or plays, so the
// recording keeps what was read and a playback replays it; otherwise they
// read the disk directly, so that a file that is there but cannot be read is
// told apart from a missing one. Writes go to the shared save writer
// (game/profile/SaveWriter.h) and reach the disk off the main thread; while
// a demo records or plays they are done at once through the application
// instead, which records their results (and writes nothing in playback). A
// read first waits for the writes given before it.
//
// A save that fails leaves the old file in place; the player is told once
// per run (GameServices::TellSaveFailed), on the main thread, by
// ReportFailures. A damaged file is copied aside as soon as it is read, and
// a file that is there but cannot be read is never written over; the player
// is told of each (GameServices::TellFileKeptAside, TellFileUnreadable) by
// the same call.
#pragma once

#include <string>

namespace Korvo {
class Buffer;
}
class SaveWriter;

namespace savefiles {

// The one writer of the player's files.
SaveWriter& Writer();

// What a read found.
enum class ReadResult {
    Read,       // the whole file is in the buffer
    Missing,    // nothing of that name, or a file where a folder of the path should be
    Unreadable, // something is there, or may be, and it could not be read
};

// The whole file into the buffer, its read position at the front; the
// buffer is empty unless the file was read. A file that is there but cannot
// be read (no permission, an I/O error, a folder in its place, a folder on
// its way that cannot be searched) is damage, never taken for a missing
// one: nothing writes over it (its saves are dropped, the one at exit too)
// until a later read of the same path reads it or finds it gone, and the
// next ReportFailures tells the player which file and the system's reason
// (GameServices::TellFileUnreadable), once while it stays so. heldKey is
// the text key of what keeping it costs the player.
ReadResult ReadFile(const std::string& path, Korvo::Buffer& out, const std::string& heldKey = std::string());
// ReadFile: true when the file was read.
bool Read(const std::string& path, Korvo::Buffer& out);
// Writes to path are also dropped while source cannot be read: path stands
// for the progress source holds (a player's file of the first form, whose
// saves go to the new name).
void HoldWhileUnreadable(const std::string& path, const std::string& source);
// Whether a read could find the file: false only when no demo records or
// replays the reads and the disk surely holds nothing of that name (a
// folder on the way that cannot be searched may hide one). It opens no
// file, so a choice made in a frame of play reads nothing it need not.
bool MayExist(const std::string& path);
// Replaces the file with the buffer's bytes.
void Write(const std::string& path, const Korvo::Buffer& data);
// Deletes the file of exactly that name; one that cannot be read stays.
void Remove(const std::string& path);
// The file is damaged: `read` holds its bytes as they were read. They are
// copied at once beside it ("<name>.damaged-<n>"; a copy of exactly these
// bytes already there, from an earlier run, is named instead of making
// another), and the file stays in place until a save replaces it, so what
// it held is never lost, not even when the program ends before that save.
// When no copy can be made, the file is never written over in this run:
// its saves fail instead.
// lostKey is the text key of what the game could not read of it, lostDetail
// what fills its "%s"; the player is told by the next ReportFailures. Where
// the player confirms the notices (GameServices::ConfirmsFileNotices), no
// save writes over the file before the player has seen its notice
// (NoticeSeen): the newest bytes meant for it wait in memory (a read of it
// gets them), and the end of the run drops them, so a game closed before
// that leaves the damaged file as it was and the next start tells it again.
// Where no one confirms (no application: tools and tests), a notice told
// counts as seen. A file already kept in this run and not written since is
// not kept again. Nothing in demo playback; while a demo records, saves are
// not held back for the notice.
void KeepDamagedFile(const std::string& path, const Korvo::Buffer& read, const std::string& lostKey,
                     const std::u16string& lostDetail = std::u16string());
// The player has seen (confirmed) the notice of the damaged file at path:
// the save held back for it, if any, is written now.
void NoticeSeen(const std::string& path);

// Waits until everything written so far is on the disk (all but the saves
// held back for a notice not yet seen).
void Flush();
// Tells the player about the first failed save of the run, once (later
// failures are not told again), and about every damaged or unreadable file
// found since the last call. On another thread than the host's main one it
// does nothing: what it would tell waits for the main thread's call.
void ReportFailures();
// Flushes, stops the writer's thread and reports what failed: the end of
// the run. The saves held back for a notice not yet seen are dropped.
// Writes after it start the thread again.
void Finish();

// A new run, for the tests: the failure may be told again, and no file is
// kept from being written.
void ResetRun();

} // namespace savefiles
