// Texts of the text table used as formats ("Level %d-%d", "Best score: %s",
// a help page greeting "%s"). The caller declares what it fills by the
// arguments it passes, each an int or a text: the placeholders of the text
// take them in order, "%d" (with an optional '0' flag and width, "%02d") an
// int and "%s" a text, and "%%" is one '%'. Whatever does not fit is printed
// as it stands: a placeholder whose argument is of the other type or missing,
// a '%' that starts no placeholder. So a text from a data file can never
// read past the arguments, nor read one as a type it is not.
#pragma once

#include <vector>
#include <string>
#include <string_view>
#include <variant>

class FormatArg {
public:
    FormatArg(int value) : mValue(value) {}
    FormatArg(std::u16string value) : mValue(std::move(value)) {}
    FormatArg(const char16_t* value) : mValue(std::u16string(value)) {}

    const int* AsInt() const { return std::get_if<int>(&mValue); }
    const std::u16string* AsText() const { return std::get_if<std::u16string>(&mValue); }

private:
    std::variant<int, std::u16string> mValue;
};

std::u16string FormatText(std::u16string_view format, const std::vector<FormatArg>& args);

// The conversions of the placeholders a text holds, in order, as FormatText
// reads them: "dd" for "Level %d-%d", "" for a text without any.
std::string FormatPlaceholders(std::u16string_view format);

// A text-table key that the game uses as a format, and the conversions its
// caller fills ("dd": two ints; "s": one text). datalint checks that the
// table's text for each holds exactly these.
struct TextFormatKey {
    const char* key;
    const char* placeholders;
};

// Every key the game uses as a format.
inline constexpr TextFormatKey kTextFormatKeys[] = {
    {"BestScore", "s"},  // the level list: a level's best score, in thousands notation
    {"LevelIndex", "dd"}, // the level list: stage and level, from 1
    {"BestTime", "dd"},   // the level list: a level's best time, minutes and seconds
    // The player's notices (game/ui/dialogs/PlayerNotices.h): the file a save
    // failed to write; a damaged file, where its bytes are kept and what was
    // lost (names cut in the list: the names now listed); a file that cannot
    // be read, why, and what that costs.
    {"SaveFailed", "s"},
    {"SaveFailedNoRoom", "s"},
    {"SaveFailedNoPermission", "s"},
    {"SaveFailedNoFolder", "s"},
    {"FileKeptAside", "sss"},
    {"FileNotKeptAside", "ss"},
    {"PlayerNameCut", "s"},
    {"PlayerNamesCut", "s"},
    {"FileUnreadable", "sss"},
};
