// The game's players: the list of names ("users.dat" in the saves' folder),
// the current player, and that player's file with the progress of both ways
// to play. Screens, the board and the mini-games read and change the
// current player's progress record of the current mode through here, and
// save after each change; the saves go to the disk off the main thread
// (game/profile/SaveFiles.h).
//
// The mode is the application's (GameServices): the manager keeps no copy.
//
// A game in progress on a level of the usual type keeps its board in the
// player's file (game/layout/LayoutState.h). The board lives in the
// usual layout while it is played: each record keeps the saved board it
// read or last took, and a save takes the layout's board anew only for the
// record whose level the layout holds (the one whose game was marked in
// progress, or whose board was put back). Levels of the other types start
// afresh when resumed.
//
// With no current player, the record operations do nothing and answer the
// value given for that case.
#pragma once

#include "game/base/GameServices.h"
#include "game/profile/UserProfile.h"

#include <memory>
#include <string>
#include <vector>

namespace Korvo {
class Buffer;
}
class Layout_t;
class Stage;
class StageLevel;
class StageList;

class ProfileManager {
public:
    // The manager the game uses, made on first call.
    static ProfileManager& Instance();
    // Deletes it and every player; the next Instance makes a new one.
    static void DestroyInstance();

    // A manager of its own (tests, tools); the board it saves is the usual
    // layout unless told otherwise.
    ProfileManager();
    ~ProfileManager();
    ProfileManager(const ProfileManager&) = delete;
    ProfileManager& operator=(const ProfileManager&) = delete;

    // --- Files -------------------------------------------------------------------
    // Reads the player list at path (also kept when the file is missing),
    // then the current player's file. False when the list is missing or
    // cannot be read (no players, no current player), else the answer of
    // LoadCurrentUser. A list that is there but cannot be read is never
    // written over while it stays so, and the player is told
    // (kUnreadableList). A damaged list is kept aside at once (as
    // "users.dat.damaged-<n>"), the player told what it cost (kLostPlayers,
    // or kNameCut / kNamesCut with the names as they are now listed when
    // only names were cut at a NUL), and the names read before the fault
    // are used.
    bool Load(const std::string& usersPath);
    // The text keys of what a damaged player list cost: players lost, or
    // one name or several cut (each filled with the names now listed).
    static constexpr const char* kLostPlayers = "LostPlayers";
    static constexpr const char* kNameCut = "PlayerNameCut";
    static constexpr const char* kNamesCut = "PlayerNamesCut";
    // The text keys of what an unreadable list or player file costs.
    static constexpr const char* kUnreadableList = "UnreadablePlayers";
    static constexpr const char* kUnreadablePlayer = "UnreadablePlayer";
    // Reads the current player's file into the profile (the name stays the
    // one of the list; gameType and hintAllowance stay as they are). False
    // when there is no current player or no readable file: the profile is
    // then unchanged. A damaged file still gives what it holds; its bytes
    // are kept aside at once and the player is told what was lost. A file
    // that is there but cannot be read is not written over: no save of this
    // player reaches it until a later call reads it (the player chosen
    // again), and the player is told (kUnreadablePlayer).
    bool LoadCurrentUser();
    // Writes the player list, then the current player's file. Nothing before
    // Load named the list's path.
    void SaveCurrentUser();
    // What a damaged player list cost: players lost (a count beyond the
    // bytes, a name cut short), or else the names that held a NUL, as they
    // are listed now (cut there).
    struct ListDamage {
        bool lostPlayers = false;
        std::vector<std::u16string> cutNames;
    };
    // The player list's body: the names in order and the current index as
    // stored. False when it is damaged (a count beyond the bytes, a cut
    // name, a name holding a NUL): the names read before the fault are
    // given, each cut at a NUL it holds, and damage, when given, says what
    // the fault cost.
    static bool ReadUserList(Korvo::Buffer& buffer, std::vector<std::u16string>& names, int& current,
                             ListDamage* damage = nullptr);
    // The file of a player, in the list's folder.
    std::string PlayerFilePath(const std::u16string& name) const;
    const std::string& UsersPath() const { return mUsersPath; }

    // --- Players -----------------------------------------------------------------
    int GetUserCount() const { return static_cast<int>(mUsers.size()); }
    // Null outside the list.
    UserProfile* GetUser(int index) const;
    int GetCurrentUserIndex() const { return mCurrentUser; }
    // The current player, or null.
    UserProfile* GetCurrentUser() const { return GetUser(mCurrentUser); }
    // Any index; one outside the list means no current player. The caller
    // reads the player's file (LoadCurrentUser) before the next save.
    void SetCurrentUser(int index);
    // Appends the player and makes it current. A file of that player's
    // name already in the folder (a list lost or cut short, a player who
    // copied only their own file) is the player's: its progress is read
    // into the new profile, so the next save does not replace it with
    // fresh records. A damaged one is read as far as it can be and kept
    // aside, as at any read; one that cannot be read is not written over.
    void AddUser(std::unique_ptr<UserProfile> user);
    // Deletes the player and its file; a file that cannot be read stays
    // (what it holds is not known to be the player's to lose). A current
    // player listed after it stays current; when it was the current one,
    // there is none.
    void DeleteUser(int index);
    // A player of exactly that name (case and every character).
    bool FindUserByName(const std::u16string& name) const;

    // --- The current record --------------------------------------------------------
    // progress of the current player for the application's mode; null with
    // no player.
    ProgressRecord* GetProgress() const;
    // levelScore and totalScore, never below 0 and, whatever a file held,
    // never past the largest int (the sum stays there).
    void AddScore(int points);
    void AddTotalScore(int points);
    void SetGameType(int type);
    // Resets the record and rebuilds the level order of its stage.
    void StartNewGame();
    // levelOrder = 0 .. n - 1 for the level count of the record's stage (of
    // the stage list of the application's mode) for its game type.
    void RebuildLevelOrder(ProgressRecord& record) const;
    // Marks the level done and advances: 1 to the next level of the stage,
    // 0 to the first level of the next stage, 2 when the last stage is
    // finished (nothing else changes then). No player: 1.
    int CompleteCurrentLevel();
    // The current entry goes to the end of the level order.
    void PostponeCurrentLevel();
    // The first level of the next stage; nothing on the last stage. 0.
    int SkipToNextStage();
    // levelOrder[levelPosition], or levelPosition when that entry is -1 or
    // the position is past the list's end. No player: 0.
    int CurrentLevelNumber() const;
    // Exactly one entry of the level order is left. No player: true.
    bool IsLastLevelLeft() const;
    // A game is under way; on a level of the usual type its board is saved
    // from now on (levelSaved), on the other types the level starts afresh
    // when resumed.
    void MarkGameInProgress();
    // A game is under way before its first level is played: the adventure
    // whose opening comic was seen continues (on the map) rather than
    // beginning anew. The saved board's flag is left as it is.
    void MarkGameStarted();
    void ClearSavedGame();          // no game under way; the level order emptied
    void ClearInProgressAndSave();  // levelSaved cleared, then saved
    // Puts the record's saved board into the layout; false when there is
    // none (the layout is then unchanged).
    bool RestoreSavedBoard();

    bool HasSeenDialog(const std::string& name) const;
    void MarkDialogSeen(const std::string& name);
    // Ids outside 0..19 (such as -1, no game) are ignored: never started,
    // always completed.
    void MarkMiniGameStarted(int id);
    void MarkMiniGameCompleted(int id);
    bool IsMiniGameCompleted(int id) const;
    bool IsMiniGameStarted(int id) const;
    // Ids outside 0..21 are ignored: seen, so never shown.
    bool IsTipSeen(int id) const;
    void MarkTipSeen(int id);

    // Null when none (or no player).
    LevelRecord* FindLevelRecord(int levelIndex) const;
    // The smallest of 0 .. count - 1 without a record; -1 when all have one,
    // count <= 0 or no player.
    int FirstLevelWithoutRecord(int count) const;
    // A new record {levelIndex, 0, 0, false}; nothing for -1.
    void AddLevelRecord(int levelIndex);

    // --- The board saved -------------------------------------------------------------
    // The layout whose board is saved and put back; the usual layout unless
    // set (tests).
    void SetBoardLayout(Layout_t* layout) { mBoard = layout; }

private:
    static int RecordIndex(GameMode mode);
    // The folder part of a path, with its separator ('/' or '\\'); empty
    // for a bare name.
    static std::string FolderOf(const std::string& path);
    // The stage of the record, from the stage list of the current mode.
    static Stage* StageOf(const ProgressRecord& record);
    // Stages of the current mode's list; levels of the record's stage for its
    // game type (0 when the catalogs do not hold it).
    static int StageCount();
    static int LevelCount(const ProgressRecord& record);
    // levelPosition names an entry of levelOrder.
    static bool HasEntry(const ProgressRecord& record);
    // levelSaved cleared and the board forgotten.
    void DropSavedBoard(ProgressRecord& record);
    // One of the player's records is the one whose board the layout holds.
    bool OwnsBoardOwner(const UserProfile& user) const;
    // The level the record is playing; null when the catalogs do not hold it.
    StageLevel* CurrentLevel(const ProgressRecord& record) const;
    // The layout holds the board of this record.
    bool BoardBelongsTo(const ProgressRecord& record) const;
    // Reads the player's file: the new form, or the first form where that
    // is safe and the file is the player's own. False when neither reads;
    // when the one found cannot be read, the saves of the new form wait
    // until it can.
    bool ReadPlayerFile(const UserProfile& user, UserProfile& into, std::string& readPath) const;
    // A file of the player's, new form or first, may be on the disk.
    bool PlayerFileMayExist(const UserProfile& user) const;

    std::string mUsersPath;
    std::vector<std::unique_ptr<UserProfile>> mUsers;
    int mCurrentUser = -1;
    Layout_t* mBoard;
    // The record whose board the layout holds; null for none.
    const ProgressRecord* mBoardOwner = nullptr;
};
