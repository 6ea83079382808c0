// What the game tells the player about their files without asking anything:
// a save that failed (and why), a damaged file kept aside (where, and what
// could not be read of it), and a file that is there but cannot be read
// (why, and that nothing is saved over it). Each notice is a game message
// box with OK alone, shown one at a time: a notice given while one is open
// waits for it to close, and every notice waits while the application holds
// them. OK on a damaged file's notice tells the save files that the player
// has seen it (savefiles::NoticeSeen): only then may a save replace the
// file. The paths are shown as the system writes them.
#pragma once

#include "framework/widgets/Widget.h"

#include <deque>
#include <string>

class PlayerNotices : public Korvo::DialogListener {
public:
    // The dialog id of the open notice.
    static constexpr int kDialogId = 1025;
    static constexpr const char* kUiFile = "ui/noticebox.txt";

    // The texts, filled from the text table (formats of "s" and "ss"...).
    static std::u16string SaveFailedText(const std::string& fileName, int error);
    static std::u16string KeptAsideText(const std::string& fileName, const std::string& keptPath,
                                        const std::string& lostKey, const std::u16string& lostDetail = u"");
    // The reason is the system's text for the errno.
    static std::u16string UnreadableText(const std::string& fileName, int error, const std::string& heldKey);

    // canShow: whether a notice may show at once. A screen that joins the
    // widget tree later would cover it, so the application holds the notices
    // until its first screen is in place and while screens change.
    explicit PlayerNotices(bool canShow = true) : mCanShow(canShow) {}
    // Shows the next waiting notice when allowed and none is open.
    void SetCanShow(bool canShow);

    void TellSaveFailed(const std::string& fileName, int error);
    void TellFileKeptAside(const std::string& fileName, const std::string& keptPath, const std::string& lostKey,
                           const std::u16string& lostDetail = u"");
    void TellFileUnreadable(const std::string& fileName, int error, const std::string& heldKey);

    // Whether a notice shows or waits.
    bool Pending() const;
    // Drops the waiting notices (the game ends): none of them was seen.
    void Clear() { mWaiting.clear(); }

    void DialogButtonDepress(int dialogId, int buttonId) override;

private:
    struct Notice {
        std::u16string caption;
        std::u16string text;
        // The damaged file whose saves wait until the player saw this.
        std::string seenFile;
    };
    void Add(Notice notice);
    void ShowNext();

    std::deque<Notice> mWaiting;
    // The seenFile of the notice open.
    std::string mShownFile;
    bool mCanShow;
};
