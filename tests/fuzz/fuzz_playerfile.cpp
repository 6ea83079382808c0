// A player file, with its saved boards, on arbitrary bytes: reading stays
// within the bytes and the engine's limits, every list is bounded by the
// bytes it came from, a saved board that was kept goes into a layout, and
// what was read writes a file that reads back to the same profile.
#include "core/Buffer.h"
#include "game/layout/Layout.h"
#include "game/profile/UserProfile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace {

Layout_t& TheLayout()
{
    static std::unique_ptr<Layout_t> layout = [] {
        auto made = std::make_unique<Layout_t>();
        made->FillPositions();
        return made;
    }();
    return *layout;
}

bool SameRecords(const UserProfile& a, const UserProfile& b)
{
    for (std::size_t i = 0; i < a.progress.size(); ++i) {
        const ProgressRecord& x = a.progress[i];
        const ProgressRecord& y = b.progress[i];
        if (x.levelOrder != y.levelOrder || x.shownDialogs != y.shownDialogs || x.levelRecords != y.levelRecords ||
            x.ownedClothes != y.ownedClothes || x.savedBoard != y.savedBoard || x.levelSaved != y.levelSaved ||
            x.totalScore != y.totalScore || x.miniGameState != y.miniGameState || x.tipSeen != y.tipSeen)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    Korvo::Buffer buffer;
    buffer.SetData(data, static_cast<int>(size));
    buffer.SeekFront();
    UserProfile user;
    user.Read(buffer);
    for (const ProgressRecord& record : user.progress) {
        if (record.levelOrder.size() > size / 4 || record.shownDialogs.size() > size / 2 ||
            record.levelRecords.size() > size / 13 || record.savedBoard.size() > size)
            std::abort();
        if (record.levelSaved != !record.savedBoard.empty())
            std::abort();
        if (record.levelSaved) {
            Korvo::Buffer board;
            board.SetData(record.savedBoard.data(), static_cast<int>(record.savedBoard.size()));
            board.SeekFront();
            Layout_t& layout = TheLayout();
            if (!layout.LoadState(board) || layout.GetItemCount() > Layout_t::kMaxItems)
                std::abort();
            for (const LayoutUndoStep& step : layout.mUndoSteps)
                for (const LayoutUndoEntry& entry : step)
                    if (entry.index < 0 || entry.index >= layout.GetItemCount() || entry.action > 3)
                        std::abort();
        }
    }

    Korvo::Buffer out;
    user.Write(out);
    out.SeekFront();
    UserProfile again;
    if (!again.Read(out) || !SameRecords(user, again))
        std::abort();
    return 0;
}
