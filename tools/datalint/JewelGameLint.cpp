#include "tools/datalint/JewelGameLint.h"

#include "core/IniFile.h"
#include "game/minigames/jewels/JewelsWidget.h"
#include "game/minigames/jewels/JewelsXml.h"
#include "tools/datalint/LintFiles.h"

#include <cstdlib>

namespace datalint {

using namespace files;

namespace {

// The reader's "<path>:<line>: <what>" as a finding of the file.
void ReportReadError(const std::string& rel, const std::string& path, const std::string& error, Report& report)
{
    std::string rest = error.rfind(path + ":", 0) == 0 ? error.substr(path.size() + 1) : error;
    int line = 0;
    const auto colon = rest.find(": ");
    if (colon != std::string::npos) {
        line = std::atoi(rest.substr(0, colon).c_str());
        rest = rest.substr(colon + 2);
    }
    report.Error(rel, line, rest + " (no jewel game is played)");
}

bool SamePlace(const JewelsXmlPlace& a, const JewelsXmlPlace& b) { return a.x == b.x && a.y == b.y; }

} // namespace

void CheckJewelGame(const std::string& programDir, Report& report)
{
    const std::string ui = JewelsWidget::kUiFile;
    const std::string uiPath = Resolve(programDir, ui);
    std::string uiText;
    if (uiPath.empty() || !ReadWhole(uiPath, uiText)) {
        report.Error(ui, 0, "missing: the jewel placing game's UI file");
    } else {
        IniFile_t file;
        file.Parse(uiText.data(), uiText.size(), true);
        std::string type;
        if (file.HasSection("Puzzle"))
            file.GetSection("Puzzle")->GetString("Type", "", type);
        // The comparison is exact, so "point" in lower case is reported. A missing section or key
        // leaves type empty and ends here too.
        if (type != "Point")
            report.Error(ui, 0, "the jewel placing game needs the point 'Puzzle'");
    }

    const std::string rel = JewelsWidget::kBoardFile;
    const std::string path = Resolve(programDir, rel);
    if (path.empty()) {
        report.Error(rel, 0, "missing: the jewel placing game (mini-game 9) has no board");
        return;
    }
    JewelsXmlBoard board;
    std::string error;
    if (!JewelsXml::Read(path, board, error)) {
        ReportReadError(rel, path, error, report);
        return;
    }
    const std::string folder = JewelsWidget::kPictureFolder;
    // ImageProblem's empty answer means there is nothing to report; otherwise its text completes
    // the sentence begun here.
    auto picture = [&](const std::string& name, const std::string& what) {
        const std::string problem = ImageProblem(programDir, folder + name);
        if (!problem.empty())
            report.Error(rel, 0, what + " picture '" + folder + name + "' " + problem);
    };
    picture("amulet", "the completion's");
    picture("strokes", "the completion's");
    for (std::size_t j = 0; j < board.jewels.size(); ++j) {
        const JewelsXmlJewel& jewel = board.jewels[j];
        const std::string jewelName = "jewel " + std::to_string(j + 1) + " ('" + jewel.image + "')";
        picture(jewel.image, jewelName + ":");
        for (std::size_t s = 0; s < jewel.stones.size(); ++s) {
            const JewelsXmlStone& stone = jewel.stones[s];
            const std::string stoneName = jewelName + ", stone " + std::to_string(s + 1) + " ('" + stone.image + "')";
            picture(stone.image, stoneName + ":");
            for (const JewelsXmlPlace& own : stone.places) {
                // A stone's place counts only if both coordinates equal one of the jewel's places.
                // For a jewel with places 40,60 and 90,60, a stone's 40,61 gets the warning.
                bool onJewel = false;
                for (const JewelsXmlPlace& place : jewel.places)
                    onJewel = onJewel || SamePlace(own, place);
                if (!onJewel)
                    report.Warn(rel, 0,
                                stoneName + ": its place " + std::to_string(own.x) + "," + std::to_string(own.y) +
                                    " is not one of its jewel's, so it is never used");
            }
            // Looks only at earlier stones, so each pair is compared once and reported at the
            // later stone. Stones 1 and 3 with the same first place give one finding, at stone 3.
            // A stone without places has no first place to compare.
            for (std::size_t t = 0; t < s; ++t) {
                const JewelsXmlStone& other = jewel.stones[t];
                if (!stone.places.empty() && !other.places.empty() && SamePlace(stone.places[0], other.places[0]))
                    report.Error(rel, 0,
                                 stoneName + ": its first place is also the first of stone " + std::to_string(t + 1) +
                                     ", so Skip would put both on one place");
            }
        }
    }
}

} // namespace datalint
