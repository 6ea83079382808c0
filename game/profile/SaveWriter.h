// Writes the player's files off the main thread. A save of a player with a
// game in progress costs tens of milliseconds on a disk that honours a flush
// (each file goes to a temporary file, is flushed and renamed over the old
// one), and saves come during play, after pairs: the game hands the bytes
// over and goes on with its frame.
//
// One thread writes the jobs in the order they were given, each file through
// the atomic writer, so a reader (or a crash) finds the old file or the new
// one, never half of one. A file saved again before its last save was begun
// is written once, with the newest bytes, at the place of the newest save.
// The thread starts with the first job and ends with Stop, which first
// writes everything given; the game stops it at exit.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class SaveWriter {
public:
    SaveWriter() = default;
    // Stops: everything given is written first.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // The whole new content of the file.
    void Write(const std::string& path, std::vector<uint8_t> bytes);
    // Deletes the file (the exact name), after every earlier job.
    void Remove(const std::string& path);
    // Waits until every job given so far is done.
    void Flush();
    // Flushes and ends the thread; a later job starts it again.
    void Stop();

    // The file of the first write that failed since the last call, or empty.
    // The file on the disk is then still the one before that save; error,
    // when given, takes the errno it failed with.
    std::string TakeFailure(int* error = nullptr);
    // Jobs given and not yet done.
    int Pending();

private:
    struct Job {
        bool remove = false;
        std::string path;
        std::vector<uint8_t> bytes;
    };

    void Add(Job job);
    void Run();
    void Do(const Job& job);

    std::mutex mLock;
    std::condition_variable mWake; // a job came, or the thread must end
    std::condition_variable mDone; // a job was finished
    std::deque<Job> mJobs;
    bool mBusy = false; // the thread is doing a job it took off the queue
    bool mStopping = false;
    std::string mFailure;
    int mFailureError = 0;
    std::thread mThread;
};
