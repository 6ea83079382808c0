// A game application on the headless host, over a program folder of the
// test's own: a small manifest that names every fixed resource id (one
// picture, one font and one sound shared by all), the text table and the
// settings file.
#pragma once

#include "game/app/GameApp.h"
#include "game/base/ResourceIds.h"
#include "tests/support/AppTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

namespace gametest {

using namespace KorvoTest;

// The game with the cursor thread left out (it would sleep on the virtual
// clock) and its private state open to the tests.
class TestGameApp : public GameApp {
public:
    explicit TestGameApp(const std::string& folder) : GameApp(folder) {}
    void StartCursorThread() override {}
    using GameApp::LoadCountedGroups;
    using GameApp::Record;
};

inline platform::HeadlessHostSettings WideHost(platform::HeadlessAudio audio = platform::HeadlessAudio::Pulled)
{
    platform::HeadlessHostSettings settings = AppEnvironment::HostSettings();
    settings.clientWidth = 1280;
    settings.clientHeight = 1024;
    settings.audio = audio;
    return settings;
}

// A short silent 8-bit mono wave.
inline std::string SilentWav()
{
    const uint32_t samples = 2205;
    std::string w = "RIFF";
    auto le32 = [&w](uint32_t v) {
        for (int i = 0; i < 4; ++i)
            w.push_back(char((v >> (8 * i)) & 0xFF));
    };
    auto le16 = [&w](uint16_t v) {
        w.push_back(char(v & 0xFF));
        w.push_back(char(v >> 8));
    };
    le32(36 + samples);
    w += "WAVEfmt ";
    le32(16);
    le16(1);
    le16(1);
    le32(22050);
    le32(22050);
    le16(1);
    le16(8);
    w += "data";
    le32(samples);
    w.append(samples, char(0x80));
    return w;
}

// Writes the program folder; ids in `missing` are left out of the manifest.
inline void WriteProgramFolder(const std::string& folder, const std::set<std::string>& missing = {})
{
    namespace fs = std::filesystem;
    WritePicture(folder + "/images/pic.png", 40, 10);
    fs::create_directories(folder + "/fonts");
    const std::string font = std::string(KORVO_DATA_DIR) + "/fonts/DejaVuSans12";
    fs::copy_file(font, folder + "/fonts/DejaVuSans12", fs::copy_options::overwrite_existing);
    fs::copy_file(font + ".tga", folder + "/fonts/DejaVuSans12.tga", fs::copy_options::overwrite_existing);
    fs::create_directories(folder + "/sounds");
    testsupport::WriteFile(folder + "/sounds/click.wav", SilentWav());
    fs::create_directories(folder + "/sounddescr");
    testsupport::WriteFile(folder + "/sounddescr/base", "WaveName=click\r\nGroup=Interf\r\n");
    testsupport::WriteFile(folder + "/sounddescr/click", "WaveName=click\r\nGroup=Effect\r\n");

    auto element = [&missing](int id) -> std::string {
        const std::string name = GetResourceName(id);
        if (missing.count(name) != 0)
            return std::string();
        if (name.rfind("FONT_", 0) == 0)
            return "<Font id=\"" + name + "\" path=\"fonts/DejaVuSans12\"/>";
        if (name.rfind("SOUND_", 0) == 0)
            return "<Sound id=\"" + name + "\" path=\"sounds/click.wav\"/>";
        return "<Image id=\"" + name + "\" path=\"images/pic.png\"/>";
    };
    std::string xml = "<ResourceManifest>\n<Resources id=\"Init\">";
    for (int id = 0; id <= IMAGE_CUSTOM_TEXT; ++id)
        xml += element(id);
    xml += "</Resources>\n<Resources id=\"TitleScreen\">";
    for (int id = IMAGE_TITLE_BACK; id <= IMAGE_TITLE_PROGRESS; ++id)
        xml += element(id);
    xml += "</Resources>\n<Resources id=\"Game\">";
    for (int id = SOUND_MUTATOR; id < RESOURCE_ID_MAX; ++id)
        xml += element(id);
    xml += "</Resources>\n<Resources id=\"Vostrel\"><Image id=\"VOSTREL_PAGE\" path=\"images/pic.png\"/></Resources>\n"
           "</ResourceManifest>\n";
    fs::create_directories(folder + "/properties");
    testsupport::WriteFile(folder + "/properties/resources.xml", xml);
}

} // namespace gametest
