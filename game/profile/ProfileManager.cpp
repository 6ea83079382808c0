/*
 * Keeps the players in memory as profiles and moves them to and from the disk: one file for the
 * list, one for each player. Load comes first, since it sets the path from which the folder of the
 * player files is taken; until then saves do nothing. Most record operations go through
 * GetProgress, which picks the current player's record for the mode of the moment, and change
 * memory alone until SaveCurrentUser runs. mBoardOwner ties the layout to the one record whose
 * board it holds, so whatever replaces or deletes that record must let go of it first.
 */
#include "game/profile/ProfileManager.h"

#include "core/Buffer.h"
#include "core/StringUtil.h"
#include "game/base/ScoreSum.h"
#include "game/layout/Layout.h"
#include "game/layout/Layouts.h"
#include "game/catalogs/StageList.h"
#include "game/profile/PlayerFiles.h"
#include "game/profile/SaveFiles.h"
#include "game/profile/SaveReader.h"

#include <algorithm>

namespace {

std::unique_ptr<ProfileManager> gProfileManager;

// The shortest name in the player list: its length alone.
constexpr int kStringBytes = 2;

} // namespace

ProfileManager& ProfileManager::Instance()
{
    if (!gProfileManager)
        gProfileManager = std::make_unique<ProfileManager>();
    return *gProfileManager;
}

// References got from Instance before this call no longer hold afterwards.
void ProfileManager::DestroyInstance() { gProfileManager.reset(); }

ProfileManager::ProfileManager() : mBoard(&gLayoutUsual) {}

ProfileManager::~ProfileManager() = default;

// --- Files ---------------------------------------------------------------------------

bool ProfileManager::Load(const std::string& usersPath)
{
    // Set before anything can fail, so that after a missing or unreadable list the players made
    // next still have a folder to be saved in.
    mUsersPath = usersPath;
    mUsers.clear();
    mCurrentUser = -1;
    // The owner points into a profile that the clear above has just deleted.
    mBoardOwner = nullptr;

    Korvo::Buffer buffer;
    // A missing list ends here too, with no players and no current one.
    if (savefiles::ReadFile(usersPath, buffer, kUnreadableList) != savefiles::ReadResult::Read) {
        // A list that cannot be read is not written over, and is told.
        savefiles::ReportFailures();
        return false;
    }
    std::vector<std::u16string> names;
    int current = -1;
    ListDamage damage;
    if (!ReadUserList(buffer, names, current, &damage)) {
        // What it held is kept beside the list the next save writes. The
        // players it lost still have their files: a player made again under
        // the same name takes the progress back (AddUser). A name cut at a
        // NUL loses no one: the player is told the name now listed.
        if (damage.lostPlayers || damage.cutNames.empty()) {
            savefiles::KeepDamagedFile(usersPath, buffer, kLostPlayers);
        } else {
            std::u16string listed;
            for (const std::u16string& name : damage.cutNames)
                listed += (listed.empty() ? u"" : u", ") + name;
            savefiles::KeepDamagedFile(usersPath, buffer, damage.cutNames.size() == 1 ? kNameCut : kNamesCut,
                                       listed);
        }
    }
    mUsers.reserve(names.size());
    for (std::u16string& name : names)
        mUsers.push_back(std::make_unique<UserProfile>(std::move(name)));
    // The stored index is not trusted to fit the names read: with 3 names and a stored 5, or a
    // list cut short before the current player, there is no current player.
    mCurrentUser = (current >= 0 && current < GetUserCount()) ? current : -1;
    const bool loaded = LoadCurrentUser();
    // Told also when there is no current player to read.
    savefiles::ReportFailures();
    return loaded;
}

bool ProfileManager::ReadUserList(Korvo::Buffer& buffer, std::vector<std::u16string>& names, int& current,
                                  ListDamage* damage)
{
    SaveReader reader(buffer);
    names.clear();
    // The count is unsigned in the file: one with its top bit set is more
    // players than any file holds.
    const int32_t count = reader.Long();
    // Count, current index, then names: the order SaveCurrentUser writes them in.
    current = reader.Long();
    // Checked before memory is reserved, so a damaged count cannot ask for a huge list. Each name
    // takes at least 2 bytes: with 9 bytes left at most 9 / 2 = 4 names can follow, and a count of
    // 5 is refused.
    if (count < 0 || count > buffer.BytesLeft() / kStringBytes)
        reader.GiveUp();
    else
        names.reserve(static_cast<std::size_t>(count));
    std::vector<std::u16string> cut;
    for (int32_t i = 0; i < count; ++i) {
        // CutNames is a running count over the reader, so a change across the read of one name
        // shows that this very name was cut.
        const int cutBefore = reader.CutNames();
        const std::string name = reader.Name();
        // A name the data ends in is no player's.
        if (reader.CutShort())
            break;
        names.push_back(Korvo::StringToWString(name));
        if (reader.CutNames() != cutBefore)
            cut.push_back(names.back());
    }
    if (damage != nullptr) {
        damage->lostPlayers = reader.CutShort();
        damage->cutNames = std::move(cut);
    }
    return !reader.Damaged();
}

// Tries the new form first and goes on to the first form only when the new one is missing. The
// result goes into the caller's copy, and readPath is set only on success.
bool ProfileManager::ReadPlayerFile(const UserProfile& user, UserProfile& into, std::string& readPath) const
{
    Korvo::Buffer buffer;
    const std::string path = PlayerFilePath(user.name);
    const savefiles::ReadResult read = savefiles::ReadFile(path, buffer, kUnreadablePlayer);
    if (read == savefiles::ReadResult::Read) {
        readPath = path;
        std::string lost;
        // A damaged file still counts as read: what could be had is in the profile, and the bytes
        // are put aside before a later save replaces the file.
        if (!into.Read(buffer, &lost))
            savefiles::KeepDamagedFile(path, buffer, lost);
        return true;
    }
    // The player's file that cannot be read is theirs all the same: no
    // older file stands in for it.
    if (read == savefiles::ReadResult::Unreadable)
        return false;
    // Files written before the names were escaped.
    const std::optional<std::string> old = playerfiles::OldFileName(user.name);
    if (!old)
        return false;
    const std::string oldPath = FolderOf(mUsersPath) + *old;
    const savefiles::ReadResult oldRead = savefiles::ReadFile(oldPath, buffer, kUnreadablePlayer);
    // Unlike a missing file, this one may hold the player's progress. The hold is put on the new
    // path, as that is the one SaveCurrentUser writes.
    if (oldRead == savefiles::ReadResult::Unreadable) {
        // A file of the new form written now would hide it for good.
        savefiles::HoldWhileUnreadable(path, oldPath);
        return false;
    }
    if (oldRead != savefiles::ReadResult::Read)
        return false;
    // Read into a second copy, so that the caller's profile is untouched if the name shows the
    // file to be another player's.
    UserProfile found = into;
    found.Read(buffer);
    // Where names that differ only in case share a file, it may be another
    // player's.
    if (found.name != user.name)
        return false;
    into = std::move(found);
    readPath = oldPath;
    return true;
}

bool ProfileManager::LoadCurrentUser()
{
    UserProfile* user = GetCurrentUser();
    if (user == nullptr)
        return false;
    // Work on a copy: a failed read leaves the listed profile as it was.
    UserProfile loaded = *user;
    std::string readPath;
    const bool read = ReadPlayerFile(*user, loaded, readPath);
    // A damaged file is told as soon as it was read.
    savefiles::ReportFailures();
    if (!read)
        return false;
    // The list's name is the one the file is found by.
    loaded.name = user->name;
    // The record's content is about to be replaced by the file's. Were it still the owner, the
    // next save could write the layout's old board over the one just read.
    if (OwnsBoardOwner(*user))
        mBoardOwner = nullptr;
    *user = std::move(loaded);
    return true;
}

// Only the current player's file is written, so changes to a player must be saved before another
// is made current.
void ProfileManager::SaveCurrentUser()
{
    if (mUsersPath.empty())
        return;
    Korvo::Buffer list;
    list.WriteLong(static_cast<int32_t>(mUsers.size()));
    // An index outside the list is stored as -1, no current player.
    list.WriteLong(GetCurrentUser() != nullptr ? mCurrentUser : -1);
    for (const auto& user : mUsers)
        list.WriteString(Korvo::WStringToString(user->name));
    savefiles::Write(mUsersPath, list);

    if (UserProfile* user = GetCurrentUser()) {
        // Both modes' records are looked at, because the layout may hold the board of the mode
        // that is not the current one.
        for (ProgressRecord& record : user->progress) {
            if (!BoardBelongsTo(record))
                continue;
            Korvo::Buffer board;
            // Taken from the layout at the moment of the save; a record that does not own the
            // layout is written with the savedBoard it already has.
            mBoard->SaveState(board);
            record.savedBoard.assign(board.GetDataPtr(), board.GetDataPtr() + board.GetDataLen());
        }
        Korvo::Buffer file;
        user->Write(file);
        savefiles::Write(PlayerFilePath(user->name), file);
    }
    savefiles::ReportFailures();
}

std::string ProfileManager::FolderOf(const std::string& path)
{
    // The application's data folder is written with '\\' (the file layer
    // takes either).
    const std::size_t slash = path.find_last_of("/\\");
    // The separator stays on, so a file name can be appended directly: "saves/users.dat" gives
    // "saves/", and a bare "users.dat" gives an empty folder.
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string ProfileManager::PlayerFilePath(const std::u16string& name) const
{
    return FolderOf(mUsersPath) + playerfiles::FileName(name);
}

// --- Players -------------------------------------------------------------------------

UserProfile* ProfileManager::GetUser(int index) const
{
    // This check is what lets -1 or a stale index in mCurrentUser stand for no current player.
    if (index < 0 || index >= GetUserCount())
        return nullptr;
    return mUsers[static_cast<std::size_t>(index)].get();
}

// The board's owner is left alone: a save looks only at the current player's records, so the
// former player's board does not end up in this one's file.
void ProfileManager::SetCurrentUser(int index) { mCurrentUser = index; }

void ProfileManager::AddUser(std::unique_ptr<UserProfile> user)
{
    mUsers.push_back(std::move(user));
    // Must come before LoadCurrentUser, which reads into whichever player is current.
    mCurrentUser = GetUserCount() - 1;
    // Without a folder (before Load) there is no file to take. A player is
    // made at a dialog's answer, in a frame of play: the file is read only
    // when it is there.
    if (!mUsersPath.empty() && PlayerFileMayExist(*mUsers.back()))
        LoadCurrentUser();
}

// Asks only whether a file may be there, not whose it is; the name stored in a file of the first
// form is compared later, in ReadPlayerFile.
bool ProfileManager::PlayerFileMayExist(const UserProfile& user) const
{
    if (savefiles::MayExist(PlayerFilePath(user.name)))
        return true;
    const std::optional<std::string> old = playerfiles::OldFileName(user.name);
    return old.has_value() && savefiles::MayExist(FolderOf(mUsersPath) + *old);
}

// The list on the disk still names the player until the next save.
void ProfileManager::DeleteUser(int index)
{
    UserProfile* user = GetUser(index);
    if (user == nullptr)
        return;
    if (!mUsersPath.empty()) {
        savefiles::Remove(PlayerFilePath(user->name));
        // A file of the first form that is this player's own goes too, or a
        // new player of the same name would take it over.
        if (const std::optional<std::string> old = playerfiles::OldFileName(user->name)) {
            const std::string oldPath = FolderOf(mUsersPath) + *old;
            Korvo::Buffer buffer;
            UserProfile found;
            if (savefiles::ReadFile(oldPath, buffer, kUnreadablePlayer) == savefiles::ReadResult::Read) {
                found.Read(buffer);
                // On a disk that ignores case the file may belong to a player whose name differs
                // only in case, and that one must keep it.
                if (found.name == user->name)
                    savefiles::Remove(oldPath);
            }
        }
    }
    // Done while the profile still exists, since mBoardOwner would otherwise point into freed
    // memory.
    if (OwnsBoardOwner(*user))
        mBoardOwner = nullptr;
    // The user pointer is dead from here on. The later players move down by one: deleting index 0
    // while 2 is current makes 1 current, the same player as before.
    mUsers.erase(mUsers.begin() + index);
    // The current player stays the same player; with it gone there is none,
    // so no save writes one player's record into another's file.
    if (index == mCurrentUser)
        mCurrentUser = -1;
    else if (index < mCurrentUser)
        --mCurrentUser;
}

bool ProfileManager::FindUserByName(const std::u16string& name) const
{
    return std::any_of(mUsers.begin(), mUsers.end(), [&](const auto& user) { return user->name == name; });
}

// --- The current record --------------------------------------------------------------

int ProfileManager::RecordIndex(GameMode mode)
{
    // Every mode other than Simple shares the adventure record.
    return mode == GameMode::Simple ? UserProfile::kSimple : UserProfile::kAdventure;
}

ProgressRecord* ProfileManager::GetProgress() const
{
    UserProfile* user = GetCurrentUser();
    if (user == nullptr)
        return nullptr;
    // The mode is asked for on each call, so the same player gives another record once the mode
    // changes; do not keep the pointer across such a change or across a deletion.
    return &user->progress[static_cast<std::size_t>(RecordIndex(CurrentGameMode()))];
}

void ProfileManager::AddScore(int points)
{
    // Points may be negative: a score of 10 with -25 added would be -15 and is kept at 0.
    if (ProgressRecord* record = GetProgress())
        record->levelScore = std::max(0, AddScores(record->levelScore, points));
}

void ProfileManager::AddTotalScore(int points)
{
    if (ProgressRecord* record = GetProgress())
        record->totalScore = std::max(0, AddScores(record->totalScore, points));
}

void ProfileManager::SetGameType(int type)
{
    if (ProgressRecord* record = GetProgress())
        record->gameType = type;
}

void ProfileManager::StartNewGame()
{
    ProgressRecord* record = GetProgress();
    if (record == nullptr)
        return;
    // The layout still holds the board of the game being given up, which must not be saved as the
    // new game's.
    if (mBoardOwner == record)
        mBoardOwner = nullptr;
    record->Reset();
    // After Reset, because the number of levels depends on the stage and game type that Reset
    // leaves in the record.
    RebuildLevelOrder(*record);
}

// The list is that of the current mode, so a record of the other mode would be looked up among the
// wrong stages.
Stage* ProfileManager::StageOf(const ProgressRecord& record)
{
    StageList* stages = CurrentStageList();
    return stages != nullptr ? stages->GetStage(record.stageIndex) : nullptr;
}

int ProfileManager::StageCount()
{
    StageList* stages = CurrentStageList();
    return stages != nullptr ? stages->GetStageCount() : 0;
}

int ProfileManager::LevelCount(const ProgressRecord& record)
{
    Stage* stage = StageOf(record);
    return stage != nullptr ? stage->GetLevelCount(record.gameType) : 0;
}

void ProfileManager::RebuildLevelOrder(ProgressRecord& record) const
{
    // A stage of 3 levels gives {0, 1, 2}, and every -1 left from the stage before is overwritten.
    // A stage the catalogs do not hold gives an empty list, for which HasEntry is false.
    record.levelOrder.resize(static_cast<std::size_t>(LevelCount(record)));
    for (std::size_t i = 0; i < record.levelOrder.size(); ++i)
        record.levelOrder[i] = static_cast<int>(i);
}

bool ProfileManager::HasEntry(const ProgressRecord& record)
{
    // The position can lie past the end: ClearSavedGame empties the list but leaves the position.
    return record.levelPosition >= 0 && record.levelPosition < static_cast<int>(record.levelOrder.size());
}

int ProfileManager::CompleteCurrentLevel()
{
    ProgressRecord* record = GetProgress();
    if (record == nullptr)
        return 1;
    // -1 marks a finished level in place; the entry is not removed, so the positions of the others
    // do not shift.
    if (HasEntry(*record))
        record->levelOrder[static_cast<std::size_t>(record->levelPosition)] = -1;
    record->clothesJewelsFound = 0;
    record->bonusJewelsFound = 0;
    // With 3 levels, positions 0 and 1 move on to the next; at position 2, 2 + 1 is not below 3
    // and the next stage is tried.
    if (record->levelPosition + 1 < LevelCount(*record)) {
        ++record->levelPosition;
        return 1;
    }
    if (record->stageIndex + 1 < StageCount()) {
        ++record->stageIndex;
        // Only after stageIndex has moved, as the new order is sized by the stage the record now
        // names.
        RebuildLevelOrder(*record);
        record->levelPosition = 0;
        return 0;
    }
    return 2;
}

void ProfileManager::PostponeCurrentLevel()
{
    ProgressRecord* record = GetProgress();
    if (record == nullptr || !HasEntry(*record))
        return;
    auto at = record->levelOrder.begin() + record->levelPosition;
    // Only the part from the position on is turned: {0, 1, 2, 3} at position 1 becomes {0, 2, 3,
    // 1}. The position stays, so level 2 is now the current one, and finished entries before it
    // are not touched. On the last entry nothing changes.
    std::rotate(at, at + 1, record->levelOrder.end());
}

// The answer is 0 whether or not the stage changed, so a caller cannot tell the two apart by it.
int ProfileManager::SkipToNextStage()
{
    ProgressRecord* record = GetProgress();
    // On the last stage there is no next one to skip to.
    if (record == nullptr || record->stageIndex + 1 >= StageCount())
        return 0;
    ++record->stageIndex;
    RebuildLevelOrder(*record);
    record->levelPosition = 0;
    return 0;
}

int ProfileManager::CurrentLevelNumber() const
{
    const ProgressRecord* record = GetProgress();
    if (record == nullptr)
        return 0;
    if (!HasEntry(*record))
        return record->levelPosition;
    const int level = record->levelOrder[static_cast<std::size_t>(record->levelPosition)];
    // After a postponement the level differs from the position: {0, 2, 3, 1} at position 1 gives
    // 2. If that entry is already -1, the position itself, 1, is given.
    return level == -1 ? record->levelPosition : level;
}

bool ProfileManager::IsLastLevelLeft() const
{
    const ProgressRecord* record = GetProgress();
    if (record == nullptr)
        return true;
    // Counts over the whole order, not just from the position on: {-1, -1, 2} is true, {-1, 1, 2}
    // is false, and so is an empty order.
    return std::count_if(record->levelOrder.begin(), record->levelOrder.end(), [](int l) { return l != -1; }) == 1;
}

// The record must be the one GetProgress gives: the stage and game type come from the argument,
// but the level number from the current record.
StageLevel* ProfileManager::CurrentLevel(const ProgressRecord& record) const
{
    Stage* stage = StageOf(record);
    return stage != nullptr ? stage->GetLevel(CurrentLevelNumber(), record.gameType) : nullptr;
}

void ProfileManager::MarkGameStarted()
{
    if (ProgressRecord* record = GetProgress())
        record->gameStarted = true;
}

void ProfileManager::MarkGameInProgress()
{
    ProgressRecord* record = GetProgress();
    if (record == nullptr)
        return;
    record->gameStarted = true;
    // Only the usual layout's board is kept; a level of the other types
    // starts afresh when resumed.
    const StageLevel* level = CurrentLevel(*record);
    // A level the catalogs do not hold is treated like one of the usual type, so its board is
    // kept.
    record->levelSaved = level == nullptr || level->mType == 0;
    if (record->levelSaved) {
        // No board is copied yet; owning the layout makes each later save take it.
        mBoardOwner = record;
    } else {
        // A board left from an earlier level must not be put back into this one.
        record->savedBoard.clear();
        if (mBoardOwner == record)
            mBoardOwner = nullptr;
    }
}

// Flag, bytes and owner go together: with the owner left set, a later save could fill savedBoard
// again as soon as levelSaved was true.
void ProfileManager::DropSavedBoard(ProgressRecord& record)
{
    record.levelSaved = false;
    record.savedBoard.clear();
    if (mBoardOwner == &record)
        mBoardOwner = nullptr;
}

void ProfileManager::ClearSavedGame()
{
    ProgressRecord* record = GetProgress();
    if (record == nullptr)
        return;
    record->gameStarted = false;
    DropSavedBoard(*record);
    // With no entries left, CurrentLevelNumber answers the bare position until the order is
    // rebuilt.
    record->levelOrder.clear();
}

void ProfileManager::ClearInProgressAndSave()
{
    if (ProgressRecord* record = GetProgress())
        DropSavedBoard(*record);
    // Runs without a current player too, so the list is still written.
    SaveCurrentUser();
}

bool ProfileManager::RestoreSavedBoard()
{
    ProgressRecord* record = GetProgress();
    if (record == nullptr || !record->levelSaved || record->savedBoard.empty())
        return false;
    Korvo::Buffer buffer;
    buffer.SetData(record->savedBoard.data(), static_cast<int>(record->savedBoard.size()));
    // Reading must start at the first byte of the data just set.
    buffer.SeekFront();
    if (!mBoard->LoadState(buffer)) {
        // A board the engine cannot take is dropped; the level starts afresh.
        DropSavedBoard(*record);
        return false;
    }
    // The layout now holds this record's board, so the next save takes it from there and no longer
    // keeps the bytes read from the file.
    mBoardOwner = record;
    return true;
}

bool ProfileManager::BoardBelongsTo(const ProgressRecord& record) const
{
    // Compared by address, so a copy of the record is not the owner. The flag is needed as well:
    // an owner whose levelSaved is off keeps the bytes it has.
    return mBoardOwner == &record && record.levelSaved;
}

bool ProfileManager::OwnsBoardOwner(const UserProfile& user) const
{
    for (const ProgressRecord& record : user.progress)
        if (mBoardOwner == &record)
            return true;
    return false;
}

bool ProfileManager::HasSeenDialog(const std::string& name) const
{
    const ProgressRecord* record = GetProgress();
    if (record == nullptr || name.empty())
        return false;
    return std::find(record->shownDialogs.begin(), record->shownDialogs.end(), name) != record->shownDialogs.end();
}

void ProfileManager::MarkDialogSeen(const std::string& name)
{
    ProgressRecord* record = GetProgress();
    if (record != nullptr && !HasSeenDialog(name))
        record->shownDialogs.push_back(name);
}

void ProfileManager::MarkMiniGameStarted(int id)
{
    ProgressRecord* record = GetProgress();
    if (record != nullptr && ProgressRecord::IsMiniGameId(id))
        record->miniGameState[static_cast<std::size_t>(id)] = ProgressRecord::kMiniGameStarted;
}

void ProfileManager::MarkMiniGameCompleted(int id)
{
    ProgressRecord* record = GetProgress();
    if (record != nullptr && ProgressRecord::IsMiniGameId(id))
        record->miniGameState[static_cast<std::size_t>(id)] = ProgressRecord::kMiniGameCompleted;
}

bool ProfileManager::IsMiniGameCompleted(int id) const
{
    const ProgressRecord* record = GetProgress();
    // With no player or an unknown id the game counts as done, while IsMiniGameStarted answers
    // false, so neither reports a game still to be played.
    if (record == nullptr || !ProgressRecord::IsMiniGameId(id))
        return true;
    return record->miniGameState[static_cast<std::size_t>(id)] == ProgressRecord::kMiniGameCompleted;
}

bool ProfileManager::IsMiniGameStarted(int id) const
{
    const ProgressRecord* record = GetProgress();
    if (record == nullptr || !ProgressRecord::IsMiniGameId(id))
        return false;
    // One slot per id holds the latest state, so a completed game is no longer a started one, and
    // starting it again takes the completed state away.
    return record->miniGameState[static_cast<std::size_t>(id)] == ProgressRecord::kMiniGameStarted;
}

bool ProfileManager::IsTipSeen(int id) const
{
    const ProgressRecord* record = GetProgress();
    if (record == nullptr || !ProgressRecord::IsTipId(id))
        return true;
    return record->tipSeen[static_cast<std::size_t>(id)];
}

void ProfileManager::MarkTipSeen(int id)
{
    ProgressRecord* record = GetProgress();
    if (record != nullptr && ProgressRecord::IsTipId(id))
        record->tipSeen[static_cast<std::size_t>(id)] = true;
}

// The first match is given, as a pointer into the record's own list: changes through it are saved
// with the player, but it should not be held across AddLevelRecord, which may move the entries.
LevelRecord* ProfileManager::FindLevelRecord(int levelIndex) const
{
    ProgressRecord* record = GetProgress();
    if (record == nullptr)
        return nullptr;
    auto it = std::find_if(record->levelRecords.begin(), record->levelRecords.end(),
        [&](const LevelRecord& r) { return r.levelIndex == levelIndex; });
    return it != record->levelRecords.end() ? &*it : nullptr;
}

int ProfileManager::FirstLevelWithoutRecord(int count) const
{
    if (GetProgress() == nullptr)
        return -1;
    // With records for levels 0, 1 and 3 and a count of 5, the answer is 2.
    for (int i = 0; i < count; ++i)
        if (FindLevelRecord(i) == nullptr)
            return i;
    return -1;
}

// Does not look for an existing record: a second one for the same level would stay hidden behind
// the first in FindLevelRecord, so callers should check there before adding.
void ProfileManager::AddLevelRecord(int levelIndex)
{
    ProgressRecord* record = GetProgress();
    if (record == nullptr || levelIndex == -1)
        return;
    LevelRecord added;
    added.levelIndex = levelIndex;
    record->levelRecords.push_back(added);
}
