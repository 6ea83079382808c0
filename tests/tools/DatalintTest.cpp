// datalint over tiny broken program folders (each shows one fault, named by
// file and line) and over a small clean one made here, which must pass.
#include "audio/SoundLoader.h"
#include "game/effects/Trajectory.h"
#include "graphics/ImageLib.h"
#include "game/ui/dialogs/TipWidget.h"
#include "tests/tools/ISpyRoomsFixture.h"
#include "tests/support/TestSupport.h"
#include "tests/tools/CatalogFixture.h"
#include "tests/tools/GreatTreeLintFixture.h"
#include "tests/tools/LintReport.h"
#include "tools/datalint/Datalint.h"
#include "tools/datalint/ParticleLint.h"
#include "tools/datalint/UiLint.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

const std::string kFixtures = DATALINT_FIXTURES;

std::string Fixture(const std::string& name) { return kFixtures + "/" + name; }

using linttest::Dump;

datalint::ResourceTable Table(std::vector<std::string> names) { return datalint::ResourceTable{std::move(names)}; }

struct BrokenCase {
    const char* fixture;
    std::function<void(const std::string&, datalint::Report&)> check;
    const char* file; // relative to the fixture, or "" for the fixture's code folder file
    int line;
    const char* message; // a part of the message
};

void TextFiles(const std::string& dir, datalint::Report& report) { datalint::CheckTextFiles(dir, report); }

void Manifest(const std::string& dir, datalint::Report& report)
{
    datalint::CheckManifest(dir, Table({"FONT_DEFAULT"}), report);
}

void Descriptions(const std::string& dir, datalint::Report& report) { datalint::CheckSoundDescriptions(dir, report); }

void Keys(const std::string& dir, datalint::Report& report) { datalint::CheckTextKeys(dir, {}, report); }

void Formats(const std::string& dir, datalint::Report& report) { datalint::CheckTextFormats(dir, report); }

void UiFiles(const std::string& dir, datalint::Report& report) { datalint::CheckUiFiles(dir, report); }
void UiFallbackFont(const std::string& dir, datalint::Report& report) { datalint::CheckUiFallbackFont(dir, report); }

class BrokenFixtureTest : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenFixtureTest, ReportsOneFaultWithFileAndLine)
{
    const BrokenCase& c = GetParam();
    datalint::Report report;
    c.check(Fixture(c.fixture), report);
    EXPECT_TRUE(linttest::OneFinding(report, c.file, c.line, c.message));
}

INSTANTIATE_TEST_SUITE_P(
    Fixtures, BrokenFixtureTest,
    ::testing::Values(
        BrokenCase{"lone-lf", TextFiles, "termins.txt", 2, "lone LF"},
        BrokenCase{"lone-cr", TextFiles, "ui/main.txt", 2, "lone CR"},
        // Animation files are ini files too.
        BrokenCase{"anim-lone-lf", TextFiles, "data/over.anim", 2, "lone LF"},
        BrokenCase{"blank-after-equals", TextFiles, "data/settings.txt", 3, "blank after '=' of key 'BonusGold'"},
        // The reader's own error, at the line it stopped on.
        BrokenCase{"manifest-xml", Manifest, "properties/resources.xml", 4, "Unexpected element found."},
        BrokenCase{"manifest-group", Manifest, "properties/resources.xml", 4,
                   "'FONT_DEFAULT' is in group 'Game', not 'Init'"},
        BrokenCase{"manifest-kind", Manifest, "properties/resources.xml", 4, "is an image, not a font"},
        BrokenCase{"manifest-vostrel", Manifest, "properties/resources.xml", 1, "'Vostrel' is missing"},
        BrokenCase{"image-missing", Manifest, "properties/resources.xml", 11, "'Images/back' not found"},
        BrokenCase{"image-broken", Manifest, "properties/resources.xml", 10, "'images\\back.tga' does not decode"},
        BrokenCase{"font-broken", Manifest, "properties/resources.xml", 4, "'fonts/plain' does not load"},
        BrokenCase{"descr-group", Descriptions, "sounddescr/click", 3, "Group is not one of"},
        BrokenCase{"descr-wave", Descriptions, "sounddescr/click", 2, "wave 'pong' not found"},
        BrokenCase{"descr-dialog", Descriptions, "sounddescr/hello", 3, "plays nothing"},
        BrokenCase{"text-key", Keys, "ui/main.txt", 6, "text key 'Quit' is not in termins.txt"},
        BrokenCase{"text-format", Formats, "termins.txt", 3,
                   "text 'LevelIndex' is a format filled with %d %d, but holds %d"},
        // UI files: each fault at its section.
        BrokenCase{"ui-style-type", UiFiles, "ui/interf.txt", 6, "[Odd]: \"Type\""},
        BrokenCase{"ui-type", UiFiles, "ui/title.txt", 15, "'Spinner' is no kind of element"},
        BrokenCase{"ui-style-missing", UiFiles, "ui/title.txt", 5, "no style 'Nowhere'"},
        BrokenCase{"ui-image", UiFiles, "ui/title.txt", 1, "'images/none.png' is neither a picture"},
        BrokenCase{"ui-font", UiFiles, "ui/title.txt", 15, "'FONT_NOWHERE' is neither a font"},
        BrokenCase{"ui-position", UiFiles, "ui/title.txt", 5, "\"Position\""},
        // A look of its own beside a named style: the style gives the whole look.
        BrokenCase{"ui-style-keys", UiFiles, "ui/title.txt", 15, "\"Font\": never read, the style 'Label'"},
        BrokenCase{"ui-id", UiFiles, "ui/title.txt", 15, "ID"},
        BrokenCase{"ui-required", UiFiles, "ui/title.txt", 0, "needs the point 'Slider'"},
        BrokenCase{"ui-fallback-font", UiFallbackFont, "fonts\\_ContinuumBold12", 0, "does not load"},
        BrokenCase{"ui-fallback-font-missing", UiFallbackFont, "fonts\\_ContinuumBold12", 0, "is not there"}),
    [](const ::testing::TestParamInfo<BrokenCase>& info) {
        std::string name = info.param.fixture;
        for (char& ch : name)
            if (ch == '-')
                ch = '_';
        return name;
    });

TEST(DatalintManifest, MissingIdIsReportedAtItsGroup)
{
    datalint::Report report;
    datalint::CheckManifest(Fixture("manifest-missing"), Table({"FONT_DEFAULT", "IMAGE_CUSTOM_POINTER"}), report);
    ASSERT_EQ(report.Findings().size(), 1u) << Dump(report);
    EXPECT_EQ(report.Findings()[0].line, 3); // <Resources id="Init">
    EXPECT_NE(report.Findings()[0].message.find("resource id 1 'IMAGE_CUSTOM_POINTER' is missing from group 'Init'"),
              std::string::npos);
}

TEST(DatalintManifest, ManifestNotFoundIsAFault)
{
    testsupport::TempDir dir;
    datalint::Report report;
    datalint::CheckManifest(dir.Path(), Table({"FONT_DEFAULT"}), report);
    ASSERT_EQ(report.Findings().size(), 1u);
    EXPECT_EQ(report.Findings()[0].file, "properties/resources.xml");
}

TEST(DatalintTextKeys, CodeLookupsWithoutEntryAreReportedAtTheirLine)
{
    datalint::Report report;
    const std::string code = Fixture("text-key-code/code");
    datalint::CheckTextKeys(Fixture("text-key-code"), {code}, report);
    ASSERT_EQ(report.Findings().size(), 1u) << Dump(report);
    EXPECT_EQ(report.Findings()[0].file, code + "/Screen.cpp");
    EXPECT_EQ(report.Findings()[0].line, 5);
    EXPECT_NE(report.Findings()[0].message.find("'Welcome'"), std::string::npos);
}

TEST(DatalintRun, MissingProgramFolderFailsClearly)
{
    datalint::Options options;
    options.programDir = Fixture("no-such-folder");
    datalint::Report report;
    datalint::Run(options, report);
    ASSERT_FALSE(report.Clean());
    EXPECT_NE(report.Findings()[0].message.find("program folder not found"), std::string::npos);
}

TEST(DatalintReport, PrintsFileLineAndMessage)
{
    datalint::Report report;
    report.Error("sounddescr/base", 3, "wave 'x' not found in sounds");
    report.Error("sounddescr/base", 1, "no Group line");
    report.Error("/src/game/Screen.cpp", 7, "text key 'A' is not in termins.txt");
    std::ostringstream out;
    report.Print(out, "build/program");
    // Sorted by file, then line; the prefix goes before relative names only.
    EXPECT_EQ(out.str(), "/src/game/Screen.cpp:7: text key 'A' is not in termins.txt\n"
                         "build/program/sounddescr/base:1: no Group line\n"
                         "build/program/sounddescr/base:3: wave 'x' not found in sounds\n");
}

// The pop-ups' UI files, each with the elements its pop-up needs.
std::vector<std::pair<std::string, std::string>> PopupFiles()
{
    auto widgets = [](std::initializer_list<const char*> names, int id = 1) {
        std::string body = "[Main]\r\nID=" + std::to_string(id) + "\r\n";
        for (const char* name : names)
            body += "[" + std::string(name) + "]\r\nType=Button\r\n";
        return body;
    };
    return {
        {"ui/GameMenuUI.txt", widgets({"Help", "Options", "Quit", "Continue", "Replay"}, 55) +
                                  "[ButtonsXY]\r\nType=Point\r\n[ButtonsWH]\r\nType=Point\r\n"},
        {"ui/pauseDialog.txt", widgets({}, 103)},
        {"ui/flywindowUI.txt", widgets({"Label"})},
        {"ui/OneParaLeft.txt", widgets({"Message1", "DontShow"}, 102)},
        {"ui/LoseGameUI.txt", widgets({"NewBoardLbl", "ReplayNewBoard"}, 305)},
        {"ui/QuitGame.txt", widgets({})},
        {"ui/QuitGameSimple.txt", widgets({})},
        {"ui/options.txt", widgets({"MusicVolume", "EffectVolume", "3DMode", "FullScreen"})},
        {"ui/messagebox.txt", widgets({"Caption", "Message", "Ok"})},
        {"ui/messageboxOKC.txt", widgets({"Caption", "Message", "Ok", "Cancel"})},
        {"ui/board.txt", widgets({"LevelNameLbl", "GameTypeLbl", "TimeLbl", "MatchesLbl", "TilesRemainingLbl",
                                  "TimeLblCap", "ShowFree1Lbl", "ShowFree2Lbl", "Shuffle", "Hint", "Undo",
                                  "FreeTiles"}) +
                             "[ClothesValue]\r\nType=Point\r\n[ImageType]\r\nType=Point\r\n"},
        {"ui/LevelName.txt",
         widgets({"Stage", "LevelName", "GameTypeLbl"}) + "[ImagePos]\r\nType=Point\r\n"},
    };
}

// A small program folder with every kind of file the checks read, written in
// the game's forms (CR LF, no blank after '='), with names in the manifest
// that differ from the disk in case and separator.
class CleanFolder {
public:
    CleanFolder()
    {
        for (const char* folder : {"images", "fonts", "sounds"})
            std::filesystem::create_directories(mDir / folder);
        Korvo::ImageLib::Image picture;
        picture.mWidth = 4;
        picture.mHeight = 2;
        picture.mBits = static_cast<uint32_t*>(std::calloc(8, sizeof(uint32_t)));
        for (int i = 0; i < 8; ++i)
            picture.mBits[i] = 0xFF000000u | static_cast<uint32_t>(i * 0x1F1F1F);
        EXPECT_TRUE(Korvo::ImageLib::WritePNGImage(mDir / "images/pic.png", picture));
        EXPECT_TRUE(Korvo::ImageLib::WritePNGImage(mDir / "fonts/plain.png", picture));
        const uint8_t samples[8] = {0, 0, 16, 0, 32, 0, 240, 255};
        Korvo::PcmFormat format;
        EXPECT_TRUE(Korvo::WritePlainWavFile(mDir / "sounds/Ping.wav", format, samples, sizeof samples));

        testsupport::WriteFile(mDir / "fonts/plain",
                               "# One layer.\r\nCreateLayer Main;\r\nLayerSetImage Main 'plain.png';\r\n"
                               "LayerSetAscent Main 2;\r\n");
        // The font of UI elements that name none.
        std::filesystem::copy_file(mDir / "fonts/plain", mDir / "fonts/_ContinuumBold12");
        std::string manifest = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<ResourceManifest>\r\n"
                               "  <Resources id=\"Init\">\r\n"
                               "    <Font path=\"Fonts\\Plain\" id=\"FONT_DEFAULT\"/>\r\n";
        for (int id = 1; id < 12; ++id)
            manifest += "    <Image path=\"IMAGES\\pic\" id=\"IMAGE_I" + std::to_string(id) + "\"/>\r\n";
        manifest += "  </Resources>\r\n  <Resources id=\"TitleScreen\">\r\n"
                    "    <Image path=\"images/PIC.png\" id=\"IMAGE_T12\"/>\r\n"
                    "    <Image path=\"images/pic\" id=\"IMAGE_T13\"/>\r\n"
                    "  </Resources>\r\n  <Resources id=\"Game\">\r\n"
                    "    <Sound path=\"sounds\\ping\" id=\"SOUND_PING\"/>\r\n"
                    "  </Resources>\r\n  <Resources id=\"Vostrel\">\r\n"
                    "    <Image path=\"images/pic\" id=\"VOSTREL_PAGE\"/>\r\n"
                    "  </Resources>\r\n</ResourceManifest>\r\n";
        testsupport::WriteFile(mDir / "properties/resources.xml", manifest);
        testsupport::WriteFile(mDir / "sounddescr/base", "; Interface.\r\nWaveName=ping\r\nGroup=Interf\r\n");
        testsupport::WriteFile(mDir / "termins.txt",
                               "[Texts]\r\nPlay=Play\r\nLoading=Loading...\r\nStage=Stage\r\nLevel=Level\r\n");
        // The board's catalogs, whose stage and level names are the two texts above.
        catalogfixture::WriteCatalogs(mDir.Path());
        testsupport::WriteFile(mDir / "ui/main.txt", "[Play]\r\nType=Button\r\nCaption=Play\r\n");
        // The main menu's elements, its select-game pop-up and the clothes
        // screen; the menu's animations (the board's hover strip) and the
        // sound descriptions played by name.
        {
            std::string menu = "[Play]\r\nType=Button\r\nCaption=Play\r\n[NameLbl]\r\nType=Link\r\n";
            for (const char* button : {"Game_Adventure", "Game_Simple", "Scores", "Help", "Options", "Exit"})
                menu += std::string("[") + button + "]\r\nType=Button\r\n";
            for (const char* point : {"ButtonsXY", "ButtonsWH", "Girl"})
                menu += std::string("[") + point + "]\r\nType=Point\r\n";
            testsupport::WriteFile(mDir / "ui/main.txt", menu);
        }
        testsupport::WriteFile(mDir / "ui/SelectGame.txt", "[Main]\r\nID=303\r\n[ScoreLbl]\r\nType=Link\r\n"
                                                           "[LevelNameLbl]\r\nType=Link\r\n[StageLbl]\r\nType=Link\r\n");
        testsupport::WriteFile(mDir / "ui/clothes.txt", "[GirlPos]\r\nType=Point\r\n");
        for (const char* descr : {"MouseEnter", "addclothes"})
            testsupport::WriteFile(mDir / (std::string("sounddescr/") + descr), "WaveName=ping\r\nGroup=Interf\r\n");
        // Every particle scene the game opens, each one small emitter.
        for (const std::string& scene : datalint::GameSceneNames())
            testsupport::WriteFile(mDir / scene, "[Item1]\r\nImage=images/pic\r\nNUMBER=0,1\r\nALPHA=0,255\r\n");
        // The high-score table's flat particle file.
        testsupport::WriteFile(mDir / "particles/highscores.ini", "[Default]\r\nnEmission=10\r\n");
        // The screens' style file and UI files, a picture named in another case.
        testsupport::WriteFile(mDir / "ui/interf.txt", "[Btn]\r\nType=Button\r\nImage=images/pic.png\r\n");
        testsupport::WriteFile(mDir / "ui/title.txt",
                               "[Back]\r\nType=Image\r\nImage=Images/PIC.png\r\n[Continue]\r\nType=Button\r\n"
                               "Description=Btn\r\nCaption=Loading\r\n[Slider]\r\nType=Point\r\n");
        testsupport::WriteFile(mDir / "ui/logos.txt", "[Main]\r\n");
        // The players' dialogs and the high-score table, each with the elements it looks up.
        testsupport::WriteFile(mDir / "ui/NewUser.txt", "[Edit]\r\nType=Edit\r\n[Ok]\r\nType=DialogButton\r\n"
                                                       "[Cancel]\r\nType=DialogButton\r\n");
        testsupport::WriteFile(mDir / "ui/ChangeUser.txt",
                               "[Delete]\r\nType=DialogButton\r\n[Select]\r\nType=DialogButton\r\n"
                               "[Cancel]\r\nType=DialogButton\r\n[LBPos]\r\nType=Point\r\n[LBSize]\r\nType=Point\r\n");
        testsupport::WriteFile(mDir / "ui/HighScores.txt", "[Back]\r\nType=Button\r\n[Reset]\r\nType=Button\r\n"
                                                          "[CaptionPos]\r\nType=Point\r\n[ListColor]\r\nType=Point\r\n");
        // The pop-ups: the tip's and the help's UI files, one help page, and
        // their texts (the tips' among them) after the others.
        testsupport::WriteFile(mDir / "ui/tip.txt", "[Ok]\r\nType=Button\r\nDescription=Btn\r\n[TextColor]\r\nType=Point\r\n");
        testsupport::WriteFile(mDir / "ui/Help.txt",
                               "[Close]\r\nType=Button\r\nDescription=Btn\r\n[DontShow]\r\nType=CheckBox\r\n"
                               "[DontShowLbl]\r\nType=Link\r\n[Next]\r\nType=Button\r\nDescription=Btn\r\n"
                               "[Prev]\r\nType=Button\r\nDescription=Btn\r\n");
        testsupport::WriteFile(mDir / "data/help.txt",
                               "[Main]\r\nPagesCount=1\r\n[Page0]\r\nText0=1,2,300,40,Play,0,0\r\n"
                               "Image0=1,2,images/pic\r\n");
        // The opening comic (one page with the twelve items that bring its
        // panels) and the ending.
        {
            std::string comix = "[Main]\r\nPagesCount=1\r\n[Page0]\r\n";
            for (int i = 0; i < 12; ++i)
                comix += "Text" + std::to_string(i) + "=1,2,300,40,Play,0,0\r\n";
            testsupport::WriteFile(mDir / "data/comix.txt", comix);
        }
        testsupport::WriteFile(mDir / "data/gameover.txt", "[Main]\r\nPagesCount=1\r\n[Page0]\r\nText0=1,2,300,40,Play,0,0\r\n");
        {
            std::ofstream texts(mDir / "termins.txt", std::ios::app | std::ios::binary);
            texts << "[Tips]\r\n";
            for (int id = 0; id < kTipIdCount; ++id)
                if (*GetTipKey(id) != '\0')
                    texts << GetTipKey(id) << "=A tip.\r\n";
        }
        // The pop-ups' files with the elements the pop-ups look up.
        for (const auto& [file, body] : PopupFiles())
            testsupport::WriteFile(mDir / file, body);
        // The stage map's and the level list's UI files, the map's
        // animations (the board's hover strip) and a road for its one stage.
        testsupport::WriteFile(mDir / "ui/map.txt", "[Stage]\r\nType=Link\r\n[StageName]\r\nType=Link\r\n");
        std::string list = "[PrevPage]\r\nType=Button\r\n[NextPage]\r\nType=Button\r\n";
        for (const char* label : {"ScoreLbl", "TimeLbl", "LevelNameLbl", "LevelLbl"})
            list += std::string("[") + label + "]\r\nType=Link\r\n";
        for (int card = 1; card <= 6; ++card)
            list += "[CB" + std::to_string(card) + "]\r\nType=RadioButton\r\nID=" + std::to_string(card) + "\r\n";
        testsupport::WriteFile(mDir / "ui/SimpleUI.txt", list);
        // The memory game's UI file and a board of its catalog.
        testsupport::WriteFile(mDir / "ui/Memory.txt", "[MemoryMX]\r\nType=Point\r\n");
        std::filesystem::create_directories(mDir / "images/minigames/memory");
        std::filesystem::copy_file(mDir / "images/pic.png", mDir / "images/minigames/memory/card.png");
        testsupport::WriteFile(mDir / "data/memories.txt", "[board]\r\nItems=card\r\nBack=card\r\nClosed=card\r\n");
        for (const char* anim : {"waves", "waves2", "smoke2", "cloud", "tiarel", "tiarelblink", "wings1", "wings2",
                                 "clouds1", "clouds2"})
            std::filesystem::copy_file(mDir / "data/over.anim", mDir / (std::string("data/") + anim + ".anim"));
        // The jewel placing game: its UI file, a board of one jewel and one
        // stone, and their pictures with the completion's.
        testsupport::WriteFile(mDir / "ui/jewels.txt", "[Puzzle]\r\nType=Point\r\nX=512\r\nY=350\r\n");
        testsupport::WriteFile(mDir / "data/jewels.xml",
                               "<Jewel X=\"1\" Y=\"2\" Image=\"frame\"><Place X=\"5\" Y=\"5\"/>\r\n"
                               "<Stone X=\"0\" Y=\"0\" Image=\"stone\"><Place X=\"5\" Y=\"5\"/></Stone></Jewel>\r\n");
        std::filesystem::create_directories(mDir / "images/minigames/tree");
        for (const char* name : {"frame", "stone", "amulet", "strokes"})
            std::filesystem::copy_file(mDir / "images/pic.png", mDir / (std::string("images/minigames/tree/") + name + ".png"));
        TrajectorySet roads;
        auto road = TrajectorySet::MakeLine(0, 600, 400, 500);
        road->name = "road1";
        roads.Add(std::move(road));
        roads.SaveToFile(mDir / "data/road.tr");
        // The great tree's game: its UI file, animations, sounds and paths.
        greattreelint::WriteGreatTreeData(mDir.Path());
        // The hidden-object rooms, with their texts after the others.
        ispyfixture::WriteHiddenObjectRooms(mDir.Path());
        testsupport::WriteFile(mDir / "code/Screen.cpp", "auto text = GetText(\"Loading\");\n");
        // The program itself: no extension, and no text; bigger than any
        // text file (a sanitized build's program is).
        testsupport::WriteFile(mDir / "tessaline-mahjong", std::string("\x7f" "ELF\0\0\n\r", 8));
        std::filesystem::resize_file(mDir / "tessaline-mahjong", (std::uintmax_t(64) << 20) + 1);
    }

    std::string Path() const { return mDir.Path(); }
    std::string operator/(std::string_view rel) const { return mDir / rel; }

    datalint::Options Options() const
    {
        datalint::Options options;
        options.programDir = mDir.Path();
        options.codeDirs = {mDir / "code"};
        std::vector<std::string> names = {"FONT_DEFAULT"};
        for (int id = 1; id < 12; ++id)
            names.push_back("IMAGE_I" + std::to_string(id));
        names.push_back("IMAGE_T12");
        names.push_back("IMAGE_T13");
        names.push_back("SOUND_PING");
        options.resources.names = names;
        return options;
    }

private:
    testsupport::TempDir mDir;
};

TEST(DatalintRun, CleanFolderPasses)
{
    CleanFolder folder;
    datalint::Report report;
    datalint::Run(folder.Options(), report);
    EXPECT_TRUE(report.Clean()) << Dump(report);
}

// The clean folder with one thing spoiled: the same fault is found by the
// whole run, at the place the broken fixtures show.
// A pop-up's file that is missing, or lacks an element its pop-up looks up,
// is one fault at that file.
TEST(DatalintRun, APopupFileMissingOrWithoutItsElementIsFound)
{
    struct Case {
        const char* file;
        std::string body; // empty: the file is removed
        const char* message;
    };
    const Case cases[] = {
        {"ui/messageboxOKC.txt", "", "not found"},
        {"ui/options.txt", "[Main]\r\n[MusicVolume]\r\nType=Button\r\n[EffectVolume]\r\nType=Button\r\n"
                           "[3DMode]\r\nType=Button\r\n",
         "needs the widget 'FullScreen'"},
        {"ui/LoseGameUI.txt", "[Main]\r\nID=306\r\n[NewBoardLbl]\r\nType=Button\r\n[ReplayNewBoard]\r\nType=Button\r\n",
         "the board answers this pop-up as dialog 305"},
        {"ui/GameMenuUI.txt", "[Main]\r\nID=55\r\n[Help]\r\nType=Button\r\n[Options]\r\nType=Button\r\n[Quit]\r\nType=Button\r\n"
                              "[Continue]\r\nType=Button\r\n[Replay]\r\nType=Button\r\n[ButtonsXY]\r\nType=Point\r\n"
                              "[ButtonsWH]\r\nType=Button\r\n",
         "needs the point 'ButtonsWH'"},
    };
    for (const Case& c : cases) {
        CleanFolder folder;
        if (c.body.empty())
            std::filesystem::remove(folder / c.file);
        else
            testsupport::WriteFile(folder / c.file, c.body);
        datalint::Report report;
        datalint::Run(folder.Options(), report);
        ASSERT_EQ(report.Findings().size(), 1u) << c.file << Dump(report);
        EXPECT_NE(report.Findings()[0].file.find(std::filesystem::path(c.file).filename().string()), std::string::npos)
            << Dump(report);
        EXPECT_NE(report.Findings()[0].message.find(c.message), std::string::npos) << Dump(report);
    }
}

TEST(DatalintRun, ACorruptSoundInTheManifestIsFound)
{
    CleanFolder folder;
    testsupport::WriteFile(folder / "sounds/Ping.wav", "RIFF....WAVEjunk");
    datalint::Report report;
    datalint::Run(folder.Options(), report);
    ASSERT_FALSE(report.Clean());
    // The manifest's sound and the description's wave are the same file.
    bool manifest = false, descr = false;
    for (const datalint::Finding& f : report.Findings()) {
        manifest = manifest || (f.file == "properties/resources.xml" && f.line == 22);
        descr = descr || (f.file == "sounddescr/base" && f.line == 2);
    }
    EXPECT_TRUE(manifest && descr) << Dump(report);
}

} // namespace
