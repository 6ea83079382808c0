/*
 * Reads a help file into a plain description, builds pages with fonts and pictures from it, and
 * steps through and draws them. ReadHelpFile checks the text of the file, and LoadSpec then turns
 * names into resources. KeepFile can run ahead of Load to prepare the images that LoadSpec will
 * ask for. Texts are looked up only when a page is drawn, so they carry the name of the player
 * current at that moment.
 */
#include "game/ui/dialogs/HelpPages.h"

#include "core/IniFile.h"
#include "game/base/ResourceIds.h"
#include "game/base/TextFormat.h"
#include "game/base/TextTable.h"
#include "game/effects/EffectsApp.h"
#include "game/profile/ProfileManager.h"
#include "game/ui/UiValues.h"
#include "game/ui/dialogs/PageFileFields.h"
#include "graphics/Graphics.h"
#include "platform/system/DebugOutput.h"

using namespace Korvo;

namespace {

// The parts are split at semicolons because commas already separate the fields of the image line:
// "0;0;64;32" is a single field there. rect is left as it was when the count is wrong.
bool ReadSourceRect(const std::string& field, Rect& rect)
{
    std::vector<std::string> parts;
    Korvo::SplitString(field.c_str(), ';', parts);
    if (parts.size() != 4)
        return false;
    rect = Rect(pagefile::Int(parts[0]), pagefile::Int(parts[1]), pagefile::Int(parts[2]), pagefile::Int(parts[3]));
    return true;
}

} // namespace

HelpFileSpec ReadHelpFile(IniFile_t& file, const std::string& name, std::vector<std::string>* problems)
{
    auto tell = [&](const std::string& section, const std::string& what) {
        if (problems != nullptr)
            problems->push_back(name + ": [" + section + "]: " + what);
    };
    HelpFileSpec spec;
    // The section is checked before its pointer is used. A file without "Main" simply has no
    // pages, and no problem is told.
    int pageCount = file.HasSection("Main") ? file.GetSection("Main")->GetInt("PagesCount", 0) : 0;
    if (pageCount < 0) {
        tell("Main", "PagesCount is below 0");
        pageCount = 0;
    } else if (pageCount > pagefile::kMaxPages) {
        tell("Main", "PagesCount is above " + std::to_string(pagefile::kMaxPages));
        // Too large a count is cut down rather than refused, so the first kMaxPages pages still
        // show.
        pageCount = pagefile::kMaxPages;
    }
    for (int p = 0; p < pageCount; ++p) {
        const std::string section = "Page" + std::to_string(p);
        // Added before the section is looked for, so a missing section leaves an empty page and
        // the numbers stay in step: without "Page1", "Page2" is still at index 2.
        HelpFileSpec::Page& page = spec.pages.emplace_back();
        if (!file.HasSection(section)) {
            tell(section, "missing");
            continue;
        }
        const IniSection& values = *file.GetSection(section);
        const std::vector<std::string> texts = pagefile::CountedValues(values, "Text");
        for (std::size_t i = 0; i < texts.size(); ++i) {
            const std::vector<std::string> parts = pagefile::Fields(texts[i]);
            if (parts.size() < 7 || parts.size() > 8) {
                tell(section, "Text" + std::to_string(i) + " skipped: " + std::to_string(parts.size()) +
                                  " fields, not 7 or 8 (x,y,width,height,key,colour,justification[,font])");
                continue;
            }
            HelpFileSpec::Item item;
            item.rect = Rect(pagefile::Int(parts[0]), pagefile::Int(parts[1]), pagefile::Int(parts[2]),
                             pagefile::Int(parts[3]));
            item.key = parts[4];
            item.colour = pagefile::Hex(parts[5]);
            item.justification = pagefile::Int(parts[6]);
            if (parts.size() > 7) {
                const int id = GetResourceIdByName(parts[7]);
                // Only a name known as another kind of resource is told. An unknown name is kept
                // as written and ends up as the default font in LoadSpec. The text item itself
                // stays in both cases.
                if (id != RESOURCE_ID_MAX && !IsFontId(id))
                    tell(section, "Text" + std::to_string(i) + ": '" + parts[7] +
                                      "' is a resource of another kind than a font; the default font is used");
                else
                    item.font = parts[7];
            }
            page.items.push_back(std::move(item));
        }
        const std::vector<std::string> images = pagefile::CountedValues(values, "Image");
        for (std::size_t i = 0; i < images.size(); ++i) {
            const std::vector<std::string> parts = pagefile::Fields(images[i]);
            const std::string where = "Image" + std::to_string(i) + " skipped: ";
            if (parts.size() < 3 || parts.size() > 4) {
                tell(section, where + std::to_string(parts.size()) + " fields, not 3 or 4 (x,y,image[,x;y;w;h])");
                continue;
            }
            HelpFileSpec::Image image;
            image.x = pagefile::Int(parts[0]);
            image.y = pagefile::Int(parts[1]);
            image.image = parts[2];
            const int id = GetResourceIdByName(image.image);
            // A name that is no resource passes, since it may be an image file; only a resource of
            // another kind drops the image.
            if (id != RESOURCE_ID_MAX && !IsImageId(id)) {
                tell(section, where + "'" + image.image + "' is a resource of another kind than an image");
                continue;
            }
            // The fourth field is optional, and without it source keeps its initial value. One
            // that does not read drops the whole image, not just the rectangle.
            if (parts.size() > 3 && !ReadSourceRect(parts[3], image.source)) {
                tell(section, where + "the source rectangle '" + parts[3] + "' is not x;y;width;height");
                continue;
            }
            page.images.push_back(std::move(image));
        }
    }
    return spec;
}

std::u16string HelpText(const std::string& key, const std::u16string& playerName)
{
    // The player's name is the only argument a help text can place.
    return FormatText(GetText(key), {FormatArg(playerName)});
}

void HelpPages::KeepFile(const std::string& fileName)
{
    if (!IniFile_t::KeepFile(fileName))
        return;
    IniFile_t file;
    file.LoadFromFile(fileName, true);
    // Its faults are told when the pages are loaded.
    const HelpFileSpec spec = ReadHelpFile(file, fileName, nullptr);
    for (const HelpFileSpec::Page& page : spec.pages) {
        for (const HelpFileSpec::Image& image : page.images) {
            const int id = GetResourceIdByName(image.image);
            // Makes the same choice as LoadSpec, resource first and file name otherwise. The two
            // must agree, or LoadSpec would not find what was prepared here.
            if (IsImageId(id))
                effects::PrepareForDrawing(GetImageById(id));
            else
                effects::KeepImageFile(image.image);
        }
    }
}

void HelpPages::Load(const std::string& fileName)
{
    IniFile_t file;
    file.LoadFromFile(fileName, true);
    LoadFrom(file, fileName);
}

void HelpPages::LoadFrom(IniFile_t& file, const std::string& fileName)
{
    // Loading is where the faults are told; they do not stop it, as the parts that did read are
    // still built.
    std::vector<std::string> problems;
    const HelpFileSpec spec = ReadHelpFile(file, fileName, &problems);
    for (const std::string& problem : problems)
        platform::OutputDebugText(problem + "\n");
    LoadSpec(spec);
}

void HelpPages::LoadSpec(const HelpFileSpec& spec)
{
    // Destroys the old pages with their pictures and goes back to the first page, so an object can
    // be loaded again at any time.
    mPages.clear();
    mCurrentPage = 0;
    mFinished = false;
    for (const HelpFileSpec::Page& source : spec.pages) {
        Page& page = mPages.emplace_back();
        for (const HelpFileSpec::Item& from : source.items) {
            TextItem item;
            item.rect = from.rect;
            item.key = from.key;
            item.justification = from.justification;
            // A colour written without alpha comes out opaque: 0xFFFFFF is below 0x1000000 and
            // gives solid white.
            item.colour = ColorOfWord(from.colour);
            const int fontId = from.font.empty() ? RESOURCE_ID_MAX : GetResourceIdByName(from.font);
            // Null stands for the default font, which DrawPage fetches when it draws.
            item.font = IsFontId(fontId) ? GetFontById(fontId) : nullptr;
            page.items.push_back(item);
        }
        for (const HelpFileSpec::Image& from : source.images) {
            auto picture = std::make_unique<Picture>();
            const int id = GetResourceIdByName(from.image);
            // Tried in order: an image resource, a file image kept earlier by KeepFile, and last a
            // load by name. Only the last makes the picture fetch its own image.
            if (IsImageId(id))
                picture->SetImage(GetImageById(id));
            else if (Korvo::MemoryImage* kept = effects::FindKeptImage(from.image))
                picture->SetImage(kept);
            else
                picture->Load(from.image);
            picture->x = static_cast<float>(from.x);
            picture->y = static_cast<float>(from.y);
            picture->srcRect = from.source;
            page.pictures.push_back(std::move(picture));
        }
    }
}

bool HelpPages::NextPage()
{
    // May step one past the end: with three pages, a call on page 2 sets the index to 3, marks the
    // pages finished and returns false.
    ++mCurrentPage;
    mFinished = mCurrentPage >= static_cast<int>(mPages.size());
    return !mFinished;
}

void HelpPages::PrevPage()
{
    if (mCurrentPage > 0)
        --mCurrentPage;
    // Worked out again because a step back from past the end, 3 to 2 of three pages, makes the
    // pages unfinished once more. On page 0 the index stays.
    mFinished = mCurrentPage >= static_cast<int>(mPages.size());
}

void HelpPages::DrawPage(int index, Graphics* g) const
{
    // Also covers the index that NextPage leaves past the last page: nothing is drawn then.
    if (index < 0 || index >= static_cast<int>(mPages.size()))
        return;
    const Page& page = mPages[static_cast<std::size_t>(index)];
    const UserProfile* player = ProfileManager::Instance().GetCurrentUser();
    // With no current player the texts are formatted with an empty name.
    const std::u16string name = player != nullptr ? player->name : std::u16string();
    for (const TextItem& item : page.items) {
        Font* font = item.font != nullptr ? item.font : GetFontById(FONT_DEFAULT);
        // Skips just this text when even the default font is not there; the other items and the
        // pictures are still drawn.
        if (font == nullptr)
            continue;
        g->SetFont(font);
        g->SetColor(item.colour);
        g->WriteWordWrapped(item.rect, HelpText(item.key, name), -1, item.justification);
    }
    // Drawn after the texts, so a picture covers a text it overlaps.
    for (const auto& picture : page.pictures)
        picture->Draw(*g, 255.0f);
}
