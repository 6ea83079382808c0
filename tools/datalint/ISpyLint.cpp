/*
 * Checks the hidden-object rooms by laying each room's pictures out as pixels and counting what
 * stays visible. CheckHiddenObjectRooms reads the panel's top and the text keys once and hands
 * them to CheckRoom for every section of the rooms file, played or not. CheckRoom goes from the
 * folder to the scene, the items, the pixels and the sets, and each step uses what the one before
 * it found. The animations, panel picture and sound that do not belong to one room are checked
 * last.
 */
#include "tools/datalint/ISpyLint.h"

#include "tools/datalint/IniText.h"
#include "tools/datalint/LintFiles.h"

#include "core/StringUtil.h"
#include "game/minigames/ISpy/Item.h"
#include "game/minigames/ISpy/ItemsFile.h"
#include "graphics/ImageLib.h"

#include <algorithm>
#include <memory>
#include <set>

namespace datalint {

using namespace files;

namespace {

constexpr const char* kRooms = "data/rooms.txt";
constexpr const char* kUi = "ui/ISpy.txt";
constexpr const char* kPlayedRooms[] = {"ispy1", "ispy2"};
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr int kNamePlaces = 12;
// An item shows at least this share of its opaque pixels, and this many.
constexpr double kVisibleShare = 0.5;
constexpr int kVisiblePixels = 60;

// A decoded picture placed on the screen. The bits are 32-bit pixels, row by row, w * h of them,
// with alpha in the top byte.
struct Picture {
    int x = 0, y = 0, w = 0, h = 0;
    std::vector<uint32_t> bits;
    // Takes screen coordinates. The bounds are tested before the bits are indexed, so a point
    // beside the picture is simply not opaque: with x = 100 and w = 20, column 119 is inside and
    // 120 is not. Any alpha above zero counts as opaque.
    bool Opaque(int px, int py) const
    {
        const int cx = px - x, cy = py - y;
        return cx >= 0 && cy >= 0 && cx < w && cy < h &&
               (bits[static_cast<size_t>(cy) * static_cast<size_t>(w) + static_cast<size_t>(cx)] >> 24) != 0;
    }
};

// Fills the size and pixels only; the caller sets x and y from the item. On false the picture is
// left as it was.
bool LoadPicture(const std::string& programDir, const std::string& rel, Picture& picture)
{
    std::unique_ptr<Korvo::ImageLib::Image> image = Korvo::ImageLib::GetImage(Join(programDir, rel), true);
    if (image == nullptr || image->GetBits() == nullptr || image->GetWidth() <= 0 || image->GetHeight() <= 0)
        return false;
    picture.w = image->GetWidth();
    picture.h = image->GetHeight();
    // The pixels are copied because the image is freed when this function returns.
    picture.bits.assign(image->GetBits(), image->GetBits() + static_cast<size_t>(picture.w) * static_cast<size_t>(picture.h));
    return true;
}

// Without the UI file, its section or its Y, the whole screen height counts as free, so items are
// then held to 768 rows.
int PanelTop(const std::string& programDir)
{
    IniText ui;
    if (!ui.Load(programDir, kUi) || ui.Section("PlashkaXY") == nullptr)
        return kScreenHeight;
    return ui.Section("PlashkaXY")->GetInt("Y", kScreenHeight);
}

// Gathers the keys of all sections into one set, so it does not matter which section holds an
// item's text. Without termins.txt the set is empty and every item is reported as having no name.
std::set<std::string> TextKeys(const std::string& programDir)
{
    std::set<std::string> keys;
    IniText texts;
    if (!texts.Load(programDir, "termins.txt"))
        return keys;
    for (IniIterator s = texts.ini.SectionsBegin(); s != texts.ini.SectionsEnd(); ++s)
        for (IniIterator k = s.GetSection()->KeysBegin(); k != s.GetSection()->KeysEnd(); ++k)
            keys.insert(k.GetName());
    return keys;
}

// A bad Folder or an unreadable items file ends the room's check, as the later steps need both.
// The room's sets are then not checked either.
void CheckRoom(const std::string& programDir, IniText& file, const std::string& name, int panelTop,
               const std::set<std::string>& texts, Report& report)
{
    IniSection& section = *file.ini.GetSection(name);
    const std::string what = "room [" + name + "]";
    const std::string folder = Value(section, "Folder");
    const int folderLine = file.KeyLine(name, "Folder");
    // File names are appended straight to the folder, so without the separator every path below
    // would be wrong. The empty test comes first because back() needs a character.
    if (folder.empty() || (folder.back() != '/' && folder.back() != '\\')) {
        report.Error(kRooms, folderLine, what + " Folder '" + folder + "' does not end with a separator");
        return;
    }
    int width = 0, height = 0;
    // The size is asked for only when the picture has no other problem, so a scene gets one
    // finding at most.
    if (const std::string problem = ImageProblem(programDir, folder + "back"); !problem.empty())
        report.Error(kRooms, folderLine, what + " scene '" + folder + "back' " + problem);
    else if (ImageSize(programDir, folder + "back", width, height) && (width != kScreenWidth || height != kScreenHeight))
        report.Error(kRooms, folderLine, what + " scene '" + folder + "back' is not " + std::to_string(kScreenWidth) +
                                             " x " + std::to_string(kScreenHeight));

    const std::string itemsRel = folder + "Items.txt";
    const std::string itemsPath = Resolve(programDir, itemsRel);
    std::vector<std::unique_ptr<Item_t>> items;
    std::string error;
    if (itemsPath.empty() || ispy::ReadItemsFile(itemsPath, items, error) != ispy::ItemsResult::Read) {
        report.Error(itemsRel, 0, error.empty() ? "not found" : error);
        return;
    }
    if (items.empty())
        report.Error(itemsRel, 0, "holds no item");

    // The pictures at their places, in drawing order (file order).
    std::vector<Picture> pictures(items.size());
    // Runs parallel to items and pictures. An item whose picture failed is neither measured below
    // nor counted as covering another.
    std::vector<bool> loaded(items.size(), false);
    std::set<std::string> itemNames;
    for (size_t i = 0; i < items.size(); ++i) {
        const Item_t& item = *items[i];
        const std::string rel = folder + item.imageName;
        // The name is kept before the picture is looked at, so a set may name an item whose
        // picture is bad without a second finding.
        if (!itemNames.insert(item.name).second)
            report.Error(itemsRel, 0, "item '" + item.name + "' is listed twice; only the first can be found");
        if (texts.count(item.name) == 0)
            report.Error(itemsRel, 0, "item '" + item.name + "' has no name in termins.txt");
        if (const std::string problem = ImageProblem(programDir, rel); !problem.empty()) {
            report.Error(itemsRel, 0, "item '" + item.name + "' picture '" + rel + "' " + problem);
            continue;
        }
        Picture& picture = pictures[i];
        // A name without an extension gets ".png" when such a file is there: "cup" is loaded as
        // "cup.png". Otherwise the name goes to the loader as it is.
        if (!LoadPicture(programDir, rel + (Extension(rel).empty() && !Resolve(programDir, rel + ".png").empty() ? ".png" : ""),
                         picture))
            continue;
        loaded[i] = true;
        picture.x = static_cast<int>(item.x);
        picture.y = static_cast<int>(item.y);
        // The right and bottom edges are exclusive: a picture 24 wide may stand at x = 1000, as it
        // ends at 1024, but not at 1001.
        if (picture.x < 0 || picture.y < 0 || picture.x + picture.w > kScreenWidth || picture.y + picture.h > panelTop)
            report.Error(itemsRel, 0, "item '" + item.name + "' at " + std::to_string(picture.x) + "," +
                                          std::to_string(picture.y) + " (" + std::to_string(picture.w) + " x " +
                                          std::to_string(picture.h) + ") is not all on the room above the panel");
    }
    // A second pass, because what hides an item comes later in the file: all the pictures must be
    // loaded and placed before any is measured.
    for (size_t i = 0; i < items.size(); ++i) {
        if (!loaded[i])
            continue;
        const Picture& picture = pictures[i];
        int opaque = 0, visible = 0;
        std::set<uint32_t> colours;
        for (int py = picture.y; py < picture.y + picture.h; ++py) {
            for (int px = picture.x; px < picture.x + picture.w; ++px) {
                if (!picture.Opaque(px, py))
                    continue;
                ++opaque;
                colours.insert(picture.bits[static_cast<size_t>(py - picture.y) * static_cast<size_t>(picture.w) +
                                            static_cast<size_t>(px - picture.x)]);
                bool covered = false;
                // Only the items after this one are drawn over it, so the search starts at i + 1
                // and stops at the first that covers the pixel.
                for (size_t k = i + 1; k < items.size() && !covered; ++k)
                    covered = loaded[k] && pictures[k].Opaque(px, py);
                visible += covered ? 0 : 1;
            }
        }
        // Both limits must hold. Of 100 opaque pixels, 55 visible pass the half but fail the 60;
        // of 400, 150 pass the 60 but fail the half. A picture with fewer than 60 opaque pixels is
        // reported even when nothing covers it.
        if (visible < kVisiblePixels || visible < kVisibleShare * opaque)
            report.Error(itemsRel, 0, "item '" + items[i]->name + "' shows " + std::to_string(visible) + " of its " +
                                          std::to_string(opaque) + " pixels; the items over it hide it");
        // Colours are whole 32-bit values of opaque pixels, so two that differ only in alpha count
        // as two.
        if (colours.size() < 4)
            report.Error(itemsRel, 0, "item '" + items[i]->name + "' is a plain shape of " +
                                          std::to_string(colours.size()) + " colours; nothing to blend it in");
    }

    std::vector<std::string> sets;
    // Sets are parted by ';' and the items of a set by ',': "cup,key;hat" is a set of two and a
    // set of one.
    Korvo::SplitString(Value(section, "Sets").c_str(), ';', sets);
    const int setsLine = file.KeyLine(name, "Sets");
    if (sets.empty())
        report.Error(kRooms, setsLine, what + " has no Sets: nothing could be found in it");
    for (const std::string& set : sets) {
        std::vector<std::string> names;
        Korvo::SplitString(set.c_str(), ',', names);
        if (static_cast<int>(names.size()) > kNamePlaces)
            report.Error(kRooms, setsLine, what + " has a set of " + std::to_string(names.size()) + " items; the panel lists " +
                                               std::to_string(kNamePlaces));
        // Made anew for each set, so an item may stand in several sets but only once in each.
        std::set<std::string> seen;
        for (const std::string& item : names) {
            if (itemNames.count(item) == 0)
                report.Error(kRooms, setsLine, what + " set names '" + item + "', which is no item of the room");
            if (!seen.insert(item).second)
                report.Error(kRooms, setsLine, what + " set names '" + item + "' twice");
        }
    }
}

} // namespace

void CheckHiddenObjectRooms(const std::string& programDir, Report& report)
{
    IniText file;
    if (!file.Load(programDir, kRooms)) {
        report.Error(kRooms, 0, "not found");
        return;
    }
    const std::vector<std::string> names = file.SectionNames();
    for (const char* played : kPlayedRooms)
        if (std::find(names.begin(), names.end(), played) == names.end())
            report.Error(kRooms, 0, std::string("has no room [") + played + "], which the game plays");
    const int panelTop = PanelTop(programDir);
    const std::set<std::string> texts = TextKeys(programDir);
    for (const std::string& name : names)
        CheckRoom(programDir, file, name, panelTop, texts, report);

    for (const char* anim : {"data/ispyhint.anim", "data/finditem.anim"})
        if (Resolve(programDir, anim).empty())
            report.Error(anim, 0, "not found");
    IniText pop;
    if (pop.Load(programDir, "data/finditem.anim")) {
        IniSection* main = pop.Section("Main");
        // The defaults decide for keys that are not written: a missing NeverEnding counts as 1 and
        // is reported, while a missing StayOnLast counts as 0 and passes.
        if (main == nullptr || main->GetInt("NeverEnding", 1) == 1 || main->GetInt("StayOnLast", 0) == 1)
            report.Error("data/finditem.anim", pop.KeyLine("Main", "NeverEnding"),
                         "never ends (it needs NeverEnding=0 and no StayOnLast): a found item would never fly");
    }
    if (const std::string problem = ImageProblem(programDir, "images/minigames/ispy1/ispypanel"); !problem.empty())
        report.Error("images/minigames/ispy1/ispypanel", 0, "the names' panel " + problem);
    if (FindSound(programDir, "sounds/ispyright", {".ogg", ".wav"}).rel.empty())
        report.Error("sounds/ispyright", 0, "the sound of a found item is not there");
}

} // namespace datalint
