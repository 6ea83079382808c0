// The screen gallery's camera: the real game (the program folder the build
// assembles, headless, on the virtual clock) brought to a moment, one frame
// drawn whole under the frame audit (tests/gallery/FrameAudit.h), the
// texts of the moment's screen or pop-up checked, and the frame kept as a
// PNG in the gallery's folder.
#pragma once

#include "tests/e2e/CampaignDriver.h"
#include "tests/gallery/FrameAudit.h"

#include <functional>
#include <string>
#include <vector>

namespace gallery {

// One fault found at one moment.
struct Fault {
    std::string moment;
    std::string text; // UTF-8; for a tile, the layout and the tile
    std::string reason;
    std::string detail;
};

// A fault the gallery knows of and lets pass while its mend is under way:
// the moment, the text and the reason, exactly as the gallery tells them.
struct KnownFault {
    const char* moment;
    const char* text;
    const char* reason;
};

class Camera {
public:
    Camera(campaign::Campaign& run, std::string folder);

    // The frame the game draws now, audited; the texts drawn by `subject`
    // (a screen or pop-up under the widget manager; all texts when null)
    // checked. The frame is written as "<moment>.png".
    void Shoot(const std::string& moment, Korvo::Widget* subject,
               const std::function<void(const frameaudit::FrameAudit&, std::vector<Fault>&)>& more = {});

    const std::vector<Fault>& Faults() const { return mFaults; }
    const std::vector<std::string>& Moments() const { return mMoments; }
    const std::string& Folder() const { return mFolder; }
    // The main thread's processor time spent drawing and auditing frames.
    double AuditMs() const { return mAuditMs; }

private:
    std::string NameOf(Korvo::Widget* widget) const;
    std::string PictureName(Korvo::Image* image) const;

    campaign::Campaign& c;
    std::string mFolder;
    std::vector<Fault> mFaults;
    std::vector<std::string> mMoments;
    double mAuditMs = 0.0;
};

// Writes the frame as an 8-bit RGB PNG; false when it could not.
bool WritePng(const platform::HeadlessFrame& frame, const std::string& path);

} // namespace gallery
