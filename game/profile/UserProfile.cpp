#include "game/profile/UserProfile.h"

#include "core/Buffer.h"
#include "core/StringUtil.h"
#include "game/profile/SaveReader.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

// Hundredths of a volume, truncated toward zero (0.855 is 85). A volume read
// from a file is its hundredths times 0.01 in float, a hair below the value
// at times (40 reads as 0.39999998): the hair is forgiven, or every read and
// save would take a hundredth off. A value no int holds is clamped (not a
// number gives 0).
int32_t Hundredths(float volume)
{
    const double v = static_cast<double>(volume) * 100.0 + 1e-4;
    if (std::isnan(v))
        return 0;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<int32_t>(v);
}

} // namespace

void UserProfile::Write(Korvo::Buffer& buffer) const
{
    buffer.WriteString(Korvo::WStringToString(name));
    buffer.WriteLong(Hundredths(effectsVolume));
    buffer.WriteLong(Hundredths(musicVolume));
    for (const ProgressRecord& record : progress)
        record.Write(buffer);
    const bool due = std::any_of(progress.begin(), progress.end(),
                                 [](const ProgressRecord& record) { return record.clothesScreenDue; });
    if (!due)
        return;
    buffer.WriteLong(static_cast<int32_t>(progress.size()));
    for (const ProgressRecord& record : progress)
        buffer.WriteBoolean(record.clothesScreenDue);
}

bool UserProfile::Read(Korvo::Buffer& buffer, std::string* lostKey)
{
    SaveReader reader(buffer);
    name = Korvo::StringToWString(reader.Name());
    effectsVolume = static_cast<float>(reader.Long()) * 0.01f;
    musicVolume = static_cast<float>(reader.Long()) * 0.01f;
    bool boardDropped = false;
    for (ProgressRecord& record : progress)
        boardDropped = !record.Read(reader) || boardDropped;
    // The closing part, when the file has one.
    for (ProgressRecord& record : progress)
        record.clothesScreenDue = false;
    if (buffer.BytesLeft() > 0) {
        const int count = reader.Count(1);
        for (int i = 0; i < count; ++i) {
            const bool due = reader.Boolean();
            if (i < static_cast<int>(progress.size()))
                progress[static_cast<size_t>(i)].clothesScreenDue = due;
        }
    }
    if (lostKey != nullptr) {
        lostKey->clear();
        if (reader.CutShort())
            *lostKey = kLostProgress;
        else if (boardDropped)
            *lostKey = kLostBoard;
        else if (reader.Damaged())
            *lostKey = kLostNothing; // a name cut at a NUL: the list's name is used
    }
    return !reader.Damaged();
}
