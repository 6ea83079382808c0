// One named player: the name, the two sound volumes last chosen in the
// options, and a progress record for each way to play.
#pragma once

#include "game/profile/ProgressRecord.h"

#include <array>
#include <string>

namespace Korvo {
class Buffer;
}

class UserProfile {
public:
    // progress[kSimple] is the simple mode's, progress[kAdventure] the
    // story campaign's.
    static constexpr int kSimple = 0;
    static constexpr int kAdventure = 1;

    UserProfile() = default;
    explicit UserProfile(std::u16string playerName) : name(std::move(playerName)) {}

    // The player file: the name narrowed to 8 bits (empty when it cannot be
    // narrowed), the volumes as hundredths truncated toward zero, then the
    // two records. While a record owes its player a clothes screen, a
    // closing part follows: a count, then that many bytes, one a record
    // (1 = the screen is due). A file without it owes none, so the file of
    // a player owed nothing is the two records' and nothing more.
    void Write(Korvo::Buffer& buffer) const;
    // The reverse of Write, the name too. False when the file is damaged
    // (a count it cannot hold, a saved board that does not read, data cut
    // short): what could be read is taken all the same, and lostKey, when
    // given, names the text of what was lost (one of the keys below).
    bool Read(Korvo::Buffer& buffer, std::string* lostKey = nullptr);

    // What a damaged player file cost, as text keys: only the board of a
    // level left in the middle, the progress after the fault, or nothing
    // (a stored name cut short: the player list's name is the one used).
    static constexpr const char* kLostBoard = "LostPlayerBoard";
    static constexpr const char* kLostProgress = "LostPlayerProgress";
    static constexpr const char* kLostNothing = "LostNothing";

    std::u16string name;
    float effectsVolume = 0.5f;
    float musicVolume = 0.4f;
    std::array<ProgressRecord, 2> progress;
};
