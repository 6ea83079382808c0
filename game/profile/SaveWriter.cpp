/*
 * Carries out file writes and deletions on one background thread. Write and Remove go through Add,
 * which queues the job and wakes Run; Run takes jobs from the front and hands them to Do. mLock
 * guards the queue, the flags and the stored failure, and is released during the disk work so that
 * callers can go on queueing.
 */
#include "game/profile/SaveWriter.h"

#include "platform/files/Files.h"

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <utility>

// Destroying a std::thread that is still joinable ends the program, so it is joined first.
SaveWriter::~SaveWriter() { Stop(); }

void SaveWriter::Write(const std::string& path, std::vector<uint8_t> bytes)
{
    Job job;
    job.path = path;
    job.bytes = std::move(bytes);
    Add(std::move(job));
}

void SaveWriter::Remove(const std::string& path)
{
    Job job;
    job.remove = true;
    job.path = path;
    Add(std::move(job));
}

void SaveWriter::Add(Job job)
{
    std::lock_guard<std::mutex> lock(mLock);
    // The newest job on the same file decides: a write not yet begun gives
    // way to this one, which goes to the end of the queue.
    for (auto it = mJobs.rbegin(); it != mJobs.rend(); ++it) {
        if (it->path != job.path)
            continue;
        // A waiting deletion stays: Write, Remove, Write on one path leaves the deletion, then the
        // last write. The loop ends here either way, as erasing invalidates its iterators.
        if (!it->remove)
            mJobs.erase(std::next(it).base());
        break;
    }
    mJobs.push_back(std::move(job));
    if (!mThread.joinable()) {
        mStopping = false;
        mThread = std::thread(&SaveWriter::Run, this);
    }
    mWake.notify_one();
}

void SaveWriter::Flush()
{
    std::unique_lock<std::mutex> lock(mLock);
    // The queue is already empty while its last job is being written, so mBusy counts too.
    mDone.wait(lock, [this] { return mJobs.empty() && !mBusy; });
}

void SaveWriter::Stop()
{
    {
        std::lock_guard<std::mutex> lock(mLock);
        if (!mThread.joinable())
            return;
        mStopping = true;
        mWake.notify_one();
    }
    // Joined without the lock, which Run needs to finish its jobs.
    mThread.join();
}

std::string SaveWriter::TakeFailure(int* error)
{
    std::lock_guard<std::mutex> lock(mLock);
    if (error != nullptr)
        *error = mFailureError;
    mFailureError = 0;
    return std::exchange(mFailure, std::string());
}

int SaveWriter::Pending()
{
    std::lock_guard<std::mutex> lock(mLock);
    return static_cast<int>(mJobs.size()) + (mBusy ? 1 : 0);
}

void SaveWriter::Run()
{
    std::unique_lock<std::mutex> lock(mLock);
    for (;;) {
        mWake.wait(lock, [this] { return !mJobs.empty() || mStopping; });
        // Stopping still writes everything given.
        if (mJobs.empty())
            return;
        Job job = std::move(mJobs.front());
        mJobs.pop_front();
        mBusy = true;
        lock.unlock();
        Do(job);
        lock.lock();
        mBusy = false;
        mDone.notify_all();
    }
}

void SaveWriter::Do(const Job& job)
{
    if (job.remove) {
        // The exact name: a file that only differs in case is another
        // player's.
        std::error_code ignored;
        std::filesystem::remove(job.path, ignored);
        return;
    }
    if (platform::WriteFileAtomic(job.path, job.bytes.data(), job.bytes.size()))
        return;
    // Copied before locking, as later calls may change errno.
    const int error = errno;
    std::lock_guard<std::mutex> lock(mLock);
    // The first failure stays until TakeFailure clears it; later ones are dropped.
    if (mFailure.empty()) {
        mFailure = job.path;
        mFailureError = error;
    }
}
