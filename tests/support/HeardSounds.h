// What the game makes heard while a test runs: the name of every sound it
// asks for by name (gamesound::PlayByName), in order, whether or not a device
// plays it.
#pragma once

#include "game/base/GameSound.h"

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace testsupport {

class HeardSounds {
public:
    HeardSounds()
    {
        gamesound::SetPlayWatcher([this](const std::string& name, bool) { mNames.push_back(name); });
    }
    ~HeardSounds() { gamesound::SetPlayWatcher({}); }
    HeardSounds(const HeardSounds&) = delete;
    HeardSounds& operator=(const HeardSounds&) = delete;

    std::size_t Count(const std::string& name) const
    {
        return static_cast<std::size_t>(std::count(mNames.begin(), mNames.end(), name));
    }
    const std::vector<std::string>& Names() const { return mNames; }
    void Clear() { mNames.clear(); }

private:
    std::vector<std::string> mNames;
};

} // namespace testsupport
