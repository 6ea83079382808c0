#include "platform/system/SingleInstance.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// The one datagram a second copy sends. Anything else on the socket is ignored.
constexpr char kNudgeToken[] = {'K', 'o', 'r', 'v', 'o', 'N', 'u', 'd', 'g', 'e', '/', '1'};

// Escaped names longer than this are cut and given a hash, so a lock file name
// stays far below the file system's limit on one name.
constexpr std::size_t kMaxBaseName = 200;
constexpr std::size_t kCutBaseName = 180;

std::atomic<NudgeDelivery> gDelivery{nullptr};

// 16-bit text to UTF-8. A lone surrogate keeps its own three-byte form, so
// different names never end up as the same bytes.
std::string ToUtf8(std::u16string_view text)
{
    std::string out;
    auto put = [&out](uint32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        uint32_t u = text[i];
        if (u >= 0xD800 && u < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            put(0x10000 + ((u - 0xD800) << 10) + (uint32_t(text[i + 1]) - 0xDC00));
            ++i;
        } else {
            put(u);
        }
    }
    return out;
}

uint64_t Fnv1a64(std::string_view bytes)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (char c : bytes) {
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string Hex16(uint64_t v)
{
    static const char digits[] = "0123456789abcdef";
    std::string s(16, '0');
    for (int i = 15; i >= 0; --i, v >>= 4)
        s[static_cast<std::size_t>(i)] = digits[v & 0xF];
    return s;
}

// The file name stem of a lock: the name's UTF-8 bytes with every byte that
// could leave the folder or confuse a listing written as %XX ('/', '\', '%',
// '~' and control bytes). Names too long for one file name are cut and end in
// '~' plus a hash of the whole name; no escaped name holds a '~', so the two
// forms never meet. A suffix always follows, so the stem is never "." or "..".
std::string BaseName(const std::string& utf8)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (char ch : utf8) {
        auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == '%' || c == '~') {
            out += '%';
            out += digits[c >> 4];
            out += digits[c & 0xF];
        } else {
            out += ch;
        }
    }
    if (out.size() > kMaxBaseName) {
        out.resize(kCutBaseName);
        out += '~';
        out += Hex16(Fnv1a64(utf8));
    }
    return out;
}

// Ends the file names of a lock and its socket: "-" and our user id, so the
// files of two users never meet, whatever folder they end up in.
std::string UserSuffix()
{
    std::string suffix = "-";
    suffix.append(std::to_string(static_cast<unsigned long>(geteuid())));
    return suffix;
}

// Where the nudge socket of a name lives. A UNIX socket path must fit in
// sun_path: when the readable name does not, a short hashed one is used. Empty
// when even that does not fit (a very deep runtime folder): no nudges then.
std::string SocketPath(const std::string& folder, const std::string& utf8)
{
    constexpr std::size_t limit = sizeof(sockaddr_un{}.sun_path); // room for the terminating 0 included
    std::string path = folder + "/" + BaseName(utf8) + UserSuffix() + ".nudge";
    if (path.size() < limit)
        return path;
    path = folder + "/~" + Hex16(Fnv1a64(utf8)) + UserSuffix() + ".nudge";
    if (path.size() < limit)
        return path;
    return {};
}

bool FillAddress(const std::string& path, sockaddr_un& addr)
{
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof addr.sun_path)
        return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

FoundEntry Found(const struct stat& st)
{
    FoundEntry entry;
    entry.folder = S_ISDIR(st.st_mode);
    entry.regularFile = S_ISREG(st.st_mode);
    entry.owner = static_cast<uint32_t>(st.st_uid);
    entry.mode = static_cast<uint32_t>(st.st_mode & 07777);
    return entry;
}

// The session's runtime folder, when the environment names one by an
// absolute path; "" otherwise.
std::string RuntimeFolderFromEnvironment()
{
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    if (!xdg || xdg[0] != '/')
        return {};
    std::string folder = xdg;
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    return folder;
}

// The folder is a private folder of ours (IsPrivateFolder), looked at without
// following a link in its place. tighten: a folder of ours that others may
// enter is made 0700 first (only for the folder we make ourselves).
bool CheckFolder(const std::string& folder, bool tighten)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const uint32_t us = static_cast<uint32_t>(geteuid());
    struct stat st;
    bool ok = fstat(fd, &st) == 0;
    if (ok && tighten && S_ISDIR(st.st_mode) && st.st_uid == us && (st.st_mode & 07777) != 0700)
        ok = fchmod(fd, 0700) == 0 && fstat(fd, &st) == 0;
    ok = ok && IsPrivateFolder(Found(st), us);
    close(fd);
    return ok;
}

// The folder of the locks: the session's runtime folder when it passes the
// check (another user who could write there could hold our lock, or put a
// file of theirs in its place), else the private one we make ourselves.
struct LockFolder {
    std::string path;
    bool ours = false; // the private folder under the temporary folder
};

LockFolder ChooseLockFolder()
{
    std::string runtime = RuntimeFolderFromEnvironment();
    if (!runtime.empty() && CheckFolder(runtime, false))
        return {runtime, false};
    std::error_code ec;
    std::string temp = std::filesystem::temp_directory_path(ec).string();
    if (ec || temp.empty() || temp[0] != '/')
        temp.assign("/tmp");
    while (temp.size() > 1 && temp.back() == '/')
        temp.pop_back();
    if (temp != "/")
        temp += '/';
    return {temp + "korvo-" + std::to_string(static_cast<unsigned long>(geteuid())), true};
}

// The chosen folder can be used now. create: make our own folder when it is
// missing (a loose mode of it is tightened).
bool UsableFolder(const LockFolder& folder, bool create)
{
    if (!folder.ours)
        return CheckFolder(folder.path, false);
    if (create && mkdir(folder.path.c_str(), 0700) != 0 && errno != EEXIST)
        return false;
    return CheckFolder(folder.path, true);
}

// A nudge socket that a holder listens on; PollInstanceNudges reads all of them.
struct Listener {
    int fd = -1;
    std::string path;
    std::atomic<uint32_t> message{0};
};

std::mutex gListenersLock;
std::vector<Listener*> gListeners;

// Reads every waiting datagram of the socket; returns how many were nudges
// from a process of our own user.
int DrainNudges(int fd)
{
    int nudges = 0;
    for (;;) {
        char buf[sizeof kNudgeToken + 1];
        // Room for passed descriptors too, so any that arrive can be closed
        // instead of leaking into this process.
        alignas(cmsghdr) char control[CMSG_SPACE(sizeof(ucred)) + CMSG_SPACE(8 * sizeof(int))];
        iovec iov{buf, sizeof buf};
        msghdr msg{};
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        ssize_t n = recvmsg(fd, &msg, MSG_DONTWAIT | MSG_CMSG_CLOEXEC);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            break; // EAGAIN: nothing more waits
        }
        const NudgeDatagram datagram =
            ReadNudgeDatagram(std::string_view(buf, static_cast<std::size_t>(n)), msg.msg_flags, control,
                              msg.msg_controllen, static_cast<uint32_t>(geteuid()));
        for (int passed : datagram.passedDescriptors)
            close(passed);
        if (datagram.nudge)
            ++nudges;
    }
    return nudges;
}

} // namespace

NudgeDatagram ReadNudgeDatagram(std::string_view bytes, int flags, const void* control, std::size_t controlLength,
                                uint32_t user)
{
    NudgeDatagram datagram;
    bool fromUs = false;
    // The control messages one after another, each whole within the block.
    const auto* block = static_cast<const unsigned char*>(control);
    std::size_t at = 0;
    while (block != nullptr && controlLength - at >= sizeof(cmsghdr)) {
        cmsghdr header;
        std::memcpy(&header, block + at, sizeof header);
        if (header.cmsg_len < CMSG_LEN(0) || header.cmsg_len > controlLength - at)
            break;
        const unsigned char* data = block + at + CMSG_LEN(0);
        const std::size_t dataLength = header.cmsg_len - CMSG_LEN(0);
        if (header.cmsg_level == SOL_SOCKET && header.cmsg_type == SCM_CREDENTIALS && dataLength >= sizeof(ucred)) {
            ucred cred;
            std::memcpy(&cred, data, sizeof cred);
            fromUs = cred.uid == user;
        } else if (header.cmsg_level == SOL_SOCKET && header.cmsg_type == SCM_RIGHTS) {
            for (std::size_t i = 0; i + sizeof(int) <= dataLength; i += sizeof(int)) {
                int passed;
                std::memcpy(&passed, data + i, sizeof passed);
                datagram.passedDescriptors.push_back(passed);
            }
        }
        const std::size_t step = CMSG_ALIGN(header.cmsg_len);
        if (step > controlLength - at)
            break;
        at += step;
    }
    datagram.nudge = fromUs && !(flags & (MSG_TRUNC | MSG_CTRUNC)) && bytes.size() == sizeof kNudgeToken &&
                     std::memcmp(bytes.data(), kNudgeToken, sizeof kNudgeToken) == 0;
    return datagram;
}

struct NamedInstanceLock::State {
    int lockFd = -1;
    std::string socketPath;
    std::unique_ptr<Listener> listener;
};

std::string InstanceLockFolder()
{
    return ChooseLockFolder().path;
}

bool IsPrivateFolder(const FoundEntry& entry, uint32_t user)
{
    return entry.folder && entry.owner == user && (entry.mode & 07777) == 0700;
}

bool IsOwnLockFile(const FoundEntry& entry, uint32_t user)
{
    return entry.regularFile && entry.owner == user;
}

std::unique_ptr<NamedInstanceLock> NamedInstanceLock::Acquire(std::u16string_view name, bool& alreadyHeld)
{
    alreadyHeld = false;
    const LockFolder chosen = ChooseLockFolder();
    if (!UsableFolder(chosen, true))
        return nullptr;
    const std::string& folder = chosen.path;
    const std::string utf8 = ToUtf8(name);
    const std::string lockPath = folder + "/" + BaseName(utf8) + UserSuffix() + ".lock";

    // The file stays behind when the lock is released: removing it would let a
    // third copy lock a fresh file while a second still waits on the old one.
    // A link in its place is not followed, and a file that is not a plain one
    // of ours is not locked: nobody else decides whether we run.
    int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || !IsOwnLockFile(Found(st), static_cast<uint32_t>(geteuid()))) {
        close(fd);
        return nullptr;
    }
    std::unique_ptr<NamedInstanceLock> lock(new NamedInstanceLock);
    lock->mState = std::make_unique<State>();
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        int err = errno;
        close(fd);
        if (err != EWOULDBLOCK)
            return nullptr;
        alreadyHeld = true;
        return lock;
    }
    lock->mState->lockFd = fd;
    lock->mState->socketPath = SocketPath(folder, utf8);
    return lock;
}

NamedInstanceLock::~NamedInstanceLock()
{
    if (!mState)
        return;
    if (mState->listener) {
        {
            std::lock_guard<std::mutex> guard(gListenersLock);
            gListeners.erase(std::remove(gListeners.begin(), gListeners.end(), mState->listener.get()), gListeners.end());
        }
        close(mState->listener->fd);
        // Still under the lock, so this cannot remove a later holder's socket.
        unlink(mState->listener->path.c_str());
    }
    if (mState->lockFd >= 0)
        close(mState->lockFd);
}

bool NamedInstanceLock::Held() const
{
    return mState && mState->lockFd >= 0;
}

void NamedInstanceLock::ListenForNudges(uint32_t message)
{
    if (!Held())
        return;
    if (mState->listener) {
        mState->listener->message.store(message);
        return;
    }
    sockaddr_un addr;
    if (!FillAddress(mState->socketPath, addr))
        return;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // The sender's credentials come with every datagram, so nudges from
    // another user are told apart even in a shared runtime folder.
    int on = 1;
    if (setsockopt(fd, SOL_SOCKET, SO_PASSCRED, &on, sizeof on) != 0) {
        close(fd);
        return;
    }
    // A socket left by a holder that died is in the way of bind; we hold the
    // lock, so nobody else can be using it.
    unlink(mState->socketPath.c_str());
    if (bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        close(fd);
        return;
    }
    chmod(mState->socketPath.c_str(), 0600);
    auto listener = std::make_unique<Listener>();
    listener->fd = fd;
    listener->path = mState->socketPath;
    listener->message.store(message);
    {
        std::lock_guard<std::mutex> guard(gListenersLock);
        gListeners.push_back(listener.get());
    }
    mState->listener = std::move(listener);
}

bool NudgeInstance(std::u16string_view name)
{
    const LockFolder chosen = ChooseLockFolder();
    if (!UsableFolder(chosen, false))
        return false;
    sockaddr_un addr;
    if (!FillAddress(SocketPath(chosen.path, ToUtf8(name)), addr))
        return false;
    int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return false;
    // Non-blocking: a holder whose queue is full counts as not reached rather
    // than making us wait for it.
    ssize_t n;
    do {
        n = sendto(fd, kNudgeToken, sizeof kNudgeToken, MSG_NOSIGNAL, reinterpret_cast<const sockaddr*>(&addr),
                   sizeof addr);
    } while (n < 0 && errno == EINTR);
    close(fd);
    return n == static_cast<ssize_t>(sizeof kNudgeToken);
}

void PollInstanceNudges()
{
    // Collect first and deliver afterwards: a delivery may destroy a lock.
    std::vector<uint32_t> pending;
    {
        std::lock_guard<std::mutex> guard(gListenersLock);
        for (Listener* l : gListeners) {
            int count = DrainNudges(l->fd);
            for (int i = 0; i < count; ++i)
                pending.push_back(l->message.load());
        }
    }
    NudgeDelivery deliver = gDelivery.load();
    if (!deliver)
        return;
    for (uint32_t message : pending)
        deliver(message);
}

void SetNudgeDelivery(NudgeDelivery delivery)
{
    gDelivery.store(delivery);
}

} // namespace platform
