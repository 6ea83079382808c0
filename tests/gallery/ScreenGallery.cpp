#include "tests/gallery/ScreenGallery.h"

#include "framework/widgets/WidgetManager.h"
#include "game/base/ResourceIds.h"
#include "game/ui/UIDescription.h"
#include "graphics/Graphics.h"
#include "platform/codecs/ImageCodecs.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>

namespace gallery {

namespace {

// Where the pointer rests while a frame is shot: over nothing any screen
// lights up under it.
constexpr int kAwayX = 1000, kAwayY = 4;

} // namespace

bool WritePng(const platform::HeadlessFrame& frame, const std::string& path)
{
    std::vector<uint32_t> pixels(frame.pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = frame.pixels[i] | 0xFF000000u;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = platform::EncodePng(file, pixels.data(), frame.width, frame.height);
    return std::fclose(file) == 0 && written;
}

Camera::Camera(campaign::Campaign& run, std::string folder) : c(run), mFolder(std::move(folder))
{
    std::filesystem::create_directories(mFolder);
}

std::string Camera::NameOf(Korvo::Widget* widget) const
{
    for (const UIDescription* ui : UIDescription::Live())
        for (const auto& [name, element] : ui->Widgets())
            if (element == widget)
                return name + " (" + ui->FileName() + ")";
    return std::string();
}

std::string Camera::PictureName(Korvo::Image* image) const
{
    for (int id = 0; id < RESOURCE_ID_MAX; ++id)
        if (IsImageId(id) && GetImageById(id) == image)
            return GetResourceName(id) + (image->mFileName.empty() ? "" : " (" + image->mFileName + ")");
    return std::string();
}

void Camera::Shoot(const std::string& moment, Korvo::Widget* subject,
                   const std::function<void(const frameaudit::FrameAudit&, std::vector<Fault>&)>& more)
{
    mMoments.push_back(moment);
    campaign::CampaignApp& app = *c.mApp;
    const double start = campaign::CampaignApp::Now();
    std::vector<Fault> found;
    {
        // Every widget is drawn in the frame audited, not only those that
        // changed since the frame before.
        app.mWidgetManager->MarkAllDirty();
        // The screen starts the frame in a colour no picture has, so that
        // every pixel a drawing paints changes, and is known to be its own.
        {
            Korvo::Graphics blank(app.mWidgetManager->mImage);
            blank.SetColor(Korvo::Color(255, 0, 255, 255));
            blank.FillRect(0, 0, GameApp::kScreenWidth, GameApp::kScreenHeight);
        }
        frameaudit::FrameAudit audit(app.mWidgetManager->mImage);
        audit.mNameOf = [this](Korvo::Widget* w) { return NameOf(w); };
        audit.mPictureName = [this](Korvo::Image* i) { return PictureName(i); };
        const int drawEvery = app.mDrawEvery;
        app.mDrawEvery = 1;
        c.NextFrame();
        app.mDrawEvery = drawEvery;
        EXPECT_FALSE(audit.mCalls.empty()) << moment << ": nothing was drawn";
        for (const frameaudit::Finding& f : audit.Check(subject))
            found.push_back({moment, f.text, f.reason, f.detail});
        if (more)
            more(audit, found);
        // KORVO_GALLERY_RUNS=<moment> lists every text of that moment.
        if (const char* runs = std::getenv("KORVO_GALLERY_RUNS"); runs != nullptr && moment == runs)
            std::printf("Gallery: the texts of %s:\n%s", moment.c_str(), audit.Runs(subject).c_str());
    }
    mAuditMs += campaign::CampaignApp::Since(start);
    const platform::HeadlessFrame frame = c.mEnv.mHost.LastFrame();
    const std::string path = mFolder + "/" + moment + ".png";
    EXPECT_TRUE(WritePng(frame, path)) << path;
    for (Fault& f : found)
        mFaults.push_back(std::move(f));
}

} // namespace gallery
