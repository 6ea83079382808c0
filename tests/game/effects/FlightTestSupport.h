// Shared by the tests of the flights and wings: pictures handed to the
// effects by resource id without a running game, a drawing target that
// records what is drawn, and files in a scratch folder that is the current
// folder (the effects open their data by relative name).
#pragma once

#include "game/effects/DrawObject.h"
#include "game/effects/EffectsApp.h"
#include "graphics/Graphics.h"
#include "graphics/MemoryImage.h"
#include "platform/system/DebugOutput.h"
#include "tests/support/GraphicsTestSupport.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace flighttest {

// The pictures the effects ask for by id; an id not set here has no
// picture, as when a data set lacks it.
inline std::map<std::string, Korvo::MemoryImage*>& Pictures()
{
    static std::map<std::string, Korvo::MemoryImage*> pictures;
    return pictures;
}

inline bool LookUp(const std::string& name, Korvo::MemoryImage*& image)
{
    auto it = Pictures().find(name);
    image = it != Pictures().end() ? it->second : nullptr;
    return true;
}

class FlightFixture : public ::testing::Test {
protected:
    FlightFixture() : mChdir(mDir.Path())
    {
        Pictures().clear();
        effects::SetImageLookup(&LookUp);
    }
    ~FlightFixture() override
    {
        effects::SetImageLookup(nullptr);
        Pictures().clear();
    }

    // A picture of that size (cols cells side by side) named after its id,
    // given to the effects under the id.
    Korvo::MemoryImage* Picture(const std::string& id, int width, int height, int cols = 1)
    {
        auto image = std::make_unique<Korvo::MemoryImage>(nullptr);
        image->Create(width, height);
        image->mCols = cols;
        image->mFileName = id;
        Pictures()[id] = image.get();
        mImages.push_back(std::move(image));
        return mImages.back().get();
    }

    // Writes the lines joined with CR LF under the scratch folder.
    void Write(const std::string& name, std::initializer_list<const char*> lines)
    {
        std::string text;
        for (const char* line : lines) {
            text += line;
            text += "\r\n";
        }
        testsupport::WriteFile(mDir / name, text);
    }

    // A burst scene of one emitter that lasts a tenth of a second.
    void WriteBurst(const std::string& name)
    {
        Write(name, {"[Main]", "Time=0.1", "[Item1]", "NUMBER=0,2", "EMISSION_RANGE=0,1", "LIFE=0,0.1"});
    }

    testsupport::TempDir mDir;
    testsupport::ScopedChdir mChdir;
    std::vector<std::unique_ptr<Korvo::MemoryImage>> mImages;
};

// One update as an owner gives it: the tick, then the frame step.
inline void Step(DrawObject& object, float step = 1.0f)
{
    object.Update();
    object.UpdateF(step);
}

// What one draw of the object puts on a 1024 x 768 target.
inline std::vector<std::string> DrawCalls(DrawObject& object)
{
    gfxtest::RecordingImage target(1024, 768);
    Korvo::Graphics g(&target);
    object.Draw(&g);
    return target.mCalls;
}

// The lines of the captured debug output that hold the text.
inline int LinesWith(const platform::DebugOutputCapture& capture, const std::string& text)
{
    const std::string all = capture.Text();
    int count = 0;
    for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + text.size()))
        ++count;
    return count;
}

} // namespace flighttest
