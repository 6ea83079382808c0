// The sounds the code plays by name, read from the code, and datalint's
// check that each is there in the program folder: over small code and
// program folders made here, and over the game's own code and the program
// folder the build assembles (one description taken away is found).
#include "tests/support/TestSupport.h"
#include "tests/tools/LintReport.h"
#include "tools/datalint/SoundLint.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using datalint::PlayedAs;
using linttest::Dump;

using Played = std::set<std::pair<std::string, PlayedAs>>;

Played Names(const std::vector<datalint::PlayedSound>& sounds)
{
    Played names;
    for (const datalint::PlayedSound& sound : sounds)
        names.insert({sound.name, sound.as});
    return names;
}

// A short mono 16-bit wave.
std::string Wav()
{
    std::string w = "RIFF";
    auto le = [&w](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            w.push_back(char((v >> (8 * i)) & 0xFF));
    };
    const uint32_t samples = 64;
    le(36 + samples * 2, 4);
    w += "WAVEfmt ";
    le(16, 4);
    le(1, 2);
    le(1, 2);
    le(22050, 4);
    le(44100, 4);
    le(2, 2);
    le(16, 2);
    w += "data";
    le(samples * 2, 4);
    for (uint32_t i = 0; i < samples; ++i)
        le(i * 100, 2);
    return w;
}

TEST(SoundsPlayedInCode, EveryWayOfPlayingANameIsReadWithTheWayItPlays)
{
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "code/Effect.h", "struct Effect {\n"
                                                  "    static constexpr const char* kSound = \"settle\";\n"
                                                  "};\n");
    testsupport::WriteFile(
        dir / "code/Board.cpp",
        "#include \"Effect.h\"\n"
        "void Board::Click(int id)\n"
        "{\n"
        "    PlaySound(\"select\");\n"                                      // 4: the board's helper
        "    PlaySound(id == 1 ? \"left\" : \"right\");\n"                  // 5: both ways of a choice
        "    gamesound::PlayByName(\"pair\");\n"                            // 6: a description
        "    gamesound::PlayByName(\"press\", true);\n"                     // 7: a wave through base
        "    gApp->PlaySoundByName(\"page\", true);\n"                      // 8
        "    mSound = PlaySound(Effect::kSound);\n"                         // 9: a constant
        "    gamesound::PlayByName(\n"                                      // 10: over lines
        "        \"fly\",\n"
        "        true);\n"
        "    PlayGameSound(\"piece\");\n"                                   // 13: the puzzles' helper
        "    PlayWave(\"stone\");\n"                                        // 14: a wave helper
        "    PlaySound(\"select\");\n"                                      // played again: listed once
        "    // PlaySound(\"commented\");\n"
        "    /* PlayByName(\"blocked\");\n"
        "       PlaySound(\"blocked2\"); */\n"
        "    Sound::PlayMusic(\"music/tune\", 2000, 1000);\n"               // music, not an effect
        "    Sound::PlaySoundDescr(\"direct\", 0);\n"                        // the library itself
        "    Draw(GetText(\"Play\"));\n"
        "}\n"
        "uint32_t Board::PlaySound(const std::string& name) { return gamesound::PlayByName(name); }\n"
        "void PlayWave(const char* name) { gamesound::PlayByName(name, true); }\n");

    const std::vector<datalint::PlayedSound> played = datalint::SoundsPlayedInCode({dir / "code"});
    EXPECT_EQ(Names(played), (Played{{"select", PlayedAs::Description}, {"left", PlayedAs::Description},
                                     {"right", PlayedAs::Description}, {"pair", PlayedAs::Description},
                                     {"press", PlayedAs::Wave}, {"page", PlayedAs::Wave},
                                     {"settle", PlayedAs::Description}, {"fly", PlayedAs::Wave},
                                     {"piece", PlayedAs::Description}, {"stone", PlayedAs::Wave}}));
    // Each at its first play.
    for (const datalint::PlayedSound& sound : played) {
        if (sound.name == "select") {
            EXPECT_EQ(sound.line, 4);
        } else if (sound.name == "fly") {
            EXPECT_EQ(sound.line, 10);
        } else if (sound.name == "settle") {
            EXPECT_EQ(sound.file, dir / "code/Board.cpp");
            EXPECT_EQ(sound.line, 9);
        }
    }
}

// A program folder with every sound the code below plays.
class PlayedSoundsFolder {
public:
    PlayedSoundsFolder()
    {
        testsupport::WriteFile(mDir / "code/Board.cpp", "void Board::Click()\n"
                                                        "{\n"
                                                        "    PlaySound(\"Hint\");\n"
                                                        "    PlaySound(\"hint\");\n"
                                                        "    PlaySound(\"timeup\");\n"
                                                        "    gamesound::PlayByName(\"flywindow\", true);\n"
                                                        "}\n");
        // Descriptions are found in any case, as the library finds them.
        testsupport::WriteFile(mDir / "program/sounddescr/Hint", "WaveName=Hint\r\nGroup=Effect\r\n");
        testsupport::WriteFile(mDir / "program/sounddescr/timeup", "WaveName=Hint\r\nGroup=Effect\r\n");
        testsupport::WriteFile(mDir / "program/sounddescr/base", "WaveName=Hint\r\nGroup=Interf\r\n");
        testsupport::WriteFile(mDir / "program/sounds/Hint.wav", Wav());
        testsupport::WriteFile(mDir / "program/sounds/flywindow.wav", Wav());
    }
    std::string Root() const { return mDir.Path(); }
    std::string Program() const { return mDir / "program"; }
    std::string Code() const { return mDir / "code"; }

private:
    testsupport::TempDir mDir;
};

TEST(CheckPlayedSounds, EverySoundPlayedIsThere)
{
    PlayedSoundsFolder folder;
    datalint::Report report;
    datalint::CheckPlayedSounds(folder.Program(), {folder.Code()}, report);
    EXPECT_TRUE(report.Clean()) << Dump(report);
}

TEST(CheckPlayedSounds, AMissingOrBrokenSoundIsFoundAtItsPlayInTheCode)
{
    struct Case {
        const char* remove;   // from the program folder
        const char* overwrite; // with bytes that are no wave
        const char* file;     // of the finding: in the program folder when line is 0, else below the root
        int line;
        const char* message;
    };
    const Case cases[] = {
        {"sounddescr/timeup", nullptr, "code/Board.cpp", 5,
         "sound 'timeup' is played by name but has no description in sounddescr"},
        {"sounddescr/Hint", nullptr, "code/Board.cpp", 3, "sound 'Hint' is played by name but has no description"},
        {"sounds/flywindow.wav", nullptr, "code/Board.cpp", 6,
         "wave 'flywindow' is played through 'base' but is not in sounds"},
        {nullptr, "sounds/flywindow.wav", "code/Board.cpp", 6, "wave file 'sounds/flywindow.wav' is not a PCM WAVE"},
        {"sounddescr/base", nullptr, "sounddescr/base", 0, "the interface waves play through it"},
    };
    for (const Case& c : cases) {
        PlayedSoundsFolder folder;
        if (c.remove != nullptr)
            fs::remove(folder.Program() + "/" + c.remove);
        if (c.overwrite != nullptr)
            testsupport::WriteFile(folder.Program() + "/" + c.overwrite, "not a wave");
        datalint::Report report;
        datalint::CheckPlayedSounds(folder.Program(), {folder.Code()}, report);
        const std::string file = c.line == 0 ? std::string(c.file) : folder.Root() + "/" + c.file;
        EXPECT_TRUE(linttest::OneFinding(report, file, c.line, c.message)) << (c.remove ? c.remove : c.overwrite);
    }
}

#if defined(KORVO_PROGRAM_DIR) && defined(KORVO_GAME_CODE_DIR)

bool ProgramFolderBuilt() { return fs::exists(std::string(KORVO_PROGRAM_DIR) + "/sounddescr/base"); }

// The game's own code as the scan reads it: each way the game plays a sound
// is seen, so the check below covers what the game really plays.
TEST(ShippedSounds, TheScanSeesEveryWayTheGamePlaysASound)
{
    const Played played = Names(datalint::SoundsPlayedInCode({KORVO_GAME_CODE_DIR}));
    const Played expected = {
        {"SelectColl", PlayedAs::Description},  // the board's PlaySound
        {"Hint", PlayedAs::Description},        // the Hint button (and "hint", its refill: one name in any case)
        {"collappear", PlayedAs::Description},  // a constant
        {"puzzleselect", PlayedAs::Description}, // the puzzles' PlayGameSound
        {"tipwindow", PlayedAs::Description},   // gamesound::PlayByName
        {"MouseDown", PlayedAs::Wave},          // the screens' buttons, through base
        {"PrevNext", PlayedAs::Wave},           // one way of a choice
        {"jewelselect", PlayedAs::Wave},        // the jewel game's PlayWave
        {"flywindow", PlayedAs::Wave},
    };
    for (const auto& sound : expected)
        EXPECT_EQ(played.count(sound), 1u) << sound.first;
}

// Every sound the game plays is in the program folder; with one description
// taken away, the check names it at the play.
TEST(ShippedSounds, EverySoundTheGamePlaysIsThereAndARemovedOneIsFound)
{
    if (!ProgramFolderBuilt())
        GTEST_SKIP() << "no program folder at " << KORVO_PROGRAM_DIR;
    datalint::Report shipped;
    datalint::CheckPlayedSounds(KORVO_PROGRAM_DIR, {KORVO_GAME_CODE_DIR}, shipped);
    EXPECT_TRUE(shipped.Clean()) << Dump(shipped);

    testsupport::TempDir copy;
    fs::copy(std::string(KORVO_PROGRAM_DIR) + "/sounddescr", copy / "sounddescr");
    fs::create_directories(copy / "sounds");
    for (const fs::directory_entry& wave : fs::directory_iterator(std::string(KORVO_PROGRAM_DIR) + "/sounds"))
        if (wave.is_regular_file())
            fs::copy_file(wave.path(), copy / ("sounds/" + wave.path().filename().string()));
    fs::remove(copy / "sounddescr/undo");
    datalint::Report report;
    datalint::CheckPlayedSounds(copy.Path(), {KORVO_GAME_CODE_DIR}, report);
    ASSERT_EQ(report.Findings().size(), 1u) << Dump(report);
    EXPECT_NE(report.Findings()[0].file.find("game/board/BoardInput.cpp"), std::string::npos) << Dump(report);
    EXPECT_NE(report.Findings()[0].message.find("sound 'undo' is played by name but has no description"),
              std::string::npos)
        << Dump(report);
}

#endif

} // namespace
