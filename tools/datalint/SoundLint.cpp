/*
 * Scans C++ sources for calls that play a sound and checks that what they name exists in the
 * program folder. SoundsPlayedInCode blanks the comments, gathers the sound constants from the
 * whole set of sources, then splits the arguments of the calls into names, each with the way it is
 * played. CheckPlayedSounds takes that list and looks up a description or decodes a wave. Offsets
 * in the blanked text match the source, which lets a fault be placed at the call's line.
 */
#include "tools/datalint/SoundLint.h"

#include "tools/datalint/LintFiles.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <utility>

namespace fs = std::filesystem;

namespace datalint {

using namespace files;

// Its own names: in a unity build the other checks' helpers share the unit.
namespace playedsounds {

constexpr const char* kDescriptionsFolder = "sounddescr";
constexpr const char* kWavesFolder = "sounds";
// The description the interface waves play through.
constexpr const char* kBaseDescription = "base";

// The source with its comments blanked out (line ends kept, so offsets keep
// their lines); string and character literals stay as they are.
std::string WithoutComments(const std::string& text)
{
    std::string out = text;
    // Literals have states of their own so that "//" inside a string does not start a comment.
    enum { Code, Line, Block, String, Char } state = Code;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const char c = out[i];
        const char next = i + 1 < out.size() ? out[i + 1] : '\0';
        switch (state) {
        case Code:
            if (c == '/' && next == '/') {
                state = Line;
                out[i] = ' ';
            } else if (c == '/' && next == '*') {
                state = Block;
                out[i] = ' ';
                out[++i] = ' ';
            } else if (c == '"') {
                state = String;
            } else if (c == '\'') {
                state = Char;
            }
            break;
        case Line:
            if (c == '\n')
                state = Code;
            else
                out[i] = ' ';
            break;
        case Block:
            if (c == '*' && next == '/') {
                out[i] = ' ';
                out[++i] = ' ';
                state = Code;
            } else if (c != '\n') {
                out[i] = ' ';
            }
            break;
        case String:
        case Char:
            // The character after a backslash is stepped over, so an escaped quote does not end
            // the literal.
            if (c == '\\')
                ++i;
            else if (c == (state == String ? '"' : '\''))
                state = Code;
            else if (c == '\n')
                state = Code; // an unclosed literal ends with its line
            break;
        }
    }
    return out;
}

int LineAt(const std::string& text, std::size_t offset)
{
    return 1 + static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(offset), '\n'));
}

// The arguments of the call whose '(' is just before `open`, split at the
// commas of its own level; empty when the call does not close.
std::vector<std::string> CallArguments(const std::string& text, std::size_t open)
{
    // Starting with one empty argument means that "()" yields one empty string, which tells it
    // from the empty list of an unclosed call.
    std::vector<std::string> args(1);
    int depth = 0;
    for (std::size_t i = open; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"' || c == '\'') {
            const std::size_t start = i;
            // A literal is copied whole, so commas and brackets in it do not split or nest. i
            // stops on the closing quote, which the copy includes and the outer loop steps past;
            // when the text ends first, substr cuts the length to fit.
            for (++i; i < text.size() && text[i] != c && text[i] != '\n'; ++i)
                if (text[i] == '\\')
                    ++i;
            args.back() += text.substr(start, i - start + 1);
            continue;
        }
        if (c == '(' || c == '[' || c == '{') {
            ++depth;
        } else if (c == ')' || c == ']' || c == '}') {
            // At depth 0 this closes the call itself. For `a, f(b, c))` the inner brackets raise
            // and lower the depth, giving "a" and " f(b, c)", with the leading space kept.
            if (depth == 0)
                return args;
            --depth;
        } else if (c == ',' && depth == 0) {
            args.emplace_back();
            continue;
        }
        args.back() += c;
    }
    return {};
}

const std::regex& LiteralPattern()
{
    // Group 1 is the text between the quotes, with its escapes as written. Being static, the
    // pattern is compiled once, not for each argument.
    static const std::regex pattern(R"re("((?:[^"\\\n]|\\.)*)")re");
    return pattern;
}

// A constant naming a sound: `kSound = "collappear"` or `kSound{"..."}`.
const std::regex& SoundConstantPattern()
{
    // Group 1 is the constant, group 2 its value. A comparison such as `kSound == "x"` does not
    // match, since a quote must follow the first equals sign.
    static const std::regex pattern(R"re(\b(\w*Sound\w*)\s*(?:=|\{)\s*"((?:[^"\\\n]|\\.)*)")re");
    return pattern;
}

const std::regex& SoundCallPattern()
{
    // The match ends just past the bracket, where CallArguments starts reading. Declarations match
    // too, but they add nothing unless a literal or a sound constant stands among their
    // parameters.
    static const std::regex pattern(R"re(\b(PlayByName|PlaySoundByName|PlaySound|PlayGameSound|PlayWave)\s*\()re");
    return pattern;
}

const std::regex& IdentifierPattern()
{
    static const std::regex pattern(R"re(\b[A-Za-z_]\w*\b)re");
    return pattern;
}

struct SourceFile {
    std::string path;
    std::string code; // comments blanked
};

std::vector<SourceFile> ReadSources(const std::vector<std::string>& codeDirs)
{
    std::vector<SourceFile> sources;
    for (const std::string& dir : codeDirs) {
        std::error_code error;
        std::vector<fs::path> paths;
        for (fs::recursive_directory_iterator it(dir, error), end; !error && it != end; it.increment(error)) {
            const std::string ext = Lower(it->path().extension().string());
            if (it->is_regular_file(error) && (ext == ".cpp" || ext == ".h"))
                paths.push_back(it->path());
        }
        // The order in which a folder is walked is unspecified; sorting makes the first play of a
        // sound the same from run to run.
        std::sort(paths.begin(), paths.end());
        for (const fs::path& path : paths) {
            std::string text;
            if (ReadWhole(path.string(), text))
                sources.push_back({path.string(), WithoutComments(text)});
        }
    }
    return sources;
}

// An argument without the white space around it (a call may run over lines).
std::string Bare(const std::string& arg)
{
    const auto first = arg.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return std::string();
    return arg.substr(first, arg.find_last_not_of(" \t\r\n") - first + 1);
}

PlayedAs WayOfCall(const std::string& function, const std::vector<std::string>& args)
{
    if (function == "PlayWave")
        return PlayedAs::Wave;
    // Only the word true as the last of two or more arguments counts: `PlayByName("click", true)`
    // is a wave, while a flag passed in a variable is taken as a description.
    if ((function == "PlayByName" || function == "PlaySoundByName") && args.size() > 1 && Bare(args.back()) == "true")
        return PlayedAs::Wave;
    return PlayedAs::Description;
}

} // namespace playedsounds

std::vector<PlayedSound> SoundsPlayedInCode(const std::vector<std::string>& codeDirs)
{
    using namespace playedsounds;
    const std::vector<SourceFile> sources = ReadSources(codeDirs);

    // The constants naming sounds, by name, from every file (a header's
    // constant is played in another file).
    std::map<std::string, std::set<std::string>> constants;
    // One name may stand for different texts in different files; the set keeps them all, and a
    // play of that name is then checked for each.
    for (const SourceFile& source : sources)
        for (std::sregex_iterator m(source.code.begin(), source.code.end(), SoundConstantPattern()), end; m != end; ++m)
            constants[(*m)[1].str()].insert((*m)[2].str());

    std::vector<PlayedSound> played;
    std::set<std::pair<std::string, PlayedAs>> seen;
    // Names differing only in case count once, under the first spelling met; the same name played
    // both ways gives two entries.
    auto add = [&](const std::string& name, PlayedAs as, const SourceFile& source, std::size_t offset) {
        if (name.empty() || !seen.insert({Lower(name), as}).second)
            return;
        played.push_back({name, as, source.path, LineAt(source.code, offset)});
    };
    for (const SourceFile& source : sources) {
        const std::string& code = source.code;
        for (std::sregex_iterator m(code.begin(), code.end(), SoundCallPattern()), end; m != end; ++m) {
            const std::size_t open = static_cast<std::size_t>(m->position(0) + m->length(0));
            const std::vector<std::string> args = CallArguments(code, open);
            const PlayedAs as = WayOfCall((*m)[1].str(), args);
            for (const std::string& arg : args) {
                for (std::sregex_iterator l(arg.begin(), arg.end(), LiteralPattern()), lend; l != lend; ++l)
                    add((*l)[1].str(), as, source, open);
                // Identifiers outside the literals: sound constants.
                const std::string bare = std::regex_replace(arg, LiteralPattern(), " ");
                for (std::sregex_iterator id(bare.begin(), bare.end(), IdentifierPattern()), idend; id != idend; ++id) {
                    const auto constant = constants.find(id->str());
                    if (constant != constants.end())
                        for (const std::string& name : constant->second)
                            add(name, as, source, open);
                }
            }
        }
    }
    std::sort(played.begin(), played.end(), [](const PlayedSound& a, const PlayedSound& b) {
        return std::make_pair(Lower(a.name), a.as) < std::make_pair(Lower(b.name), b.as);
    });
    return played;
}

void CheckPlayedSounds(const std::string& programDir, const std::vector<std::string>& codeDirs, Report& report)
{
    using namespace playedsounds;
    const std::vector<PlayedSound> played = SoundsPlayedInCode(codeDirs);
    if (played.empty())
        return;
    // The library reads every file of the folder as a description named
    // after the file, and finds it in any letter case.
    std::set<std::string> descriptions;
    for (const std::string& rel : FilesUnder(programDir, kDescriptionsFolder)) {
        const auto slash = rel.find('/');
        // Only the folder is cut off: "sounddescr/Click" becomes "click". Without a slash, npos +
        // 1 wraps to 0 and the whole name stays.
        descriptions.insert(Lower(rel.substr(slash + 1)));
    }
    bool waves = false;
    for (const PlayedSound& sound : played) {
        if (sound.as == PlayedAs::Description) {
            if (!descriptions.count(Lower(sound.name)))
                report.Error(sound.file, sound.line,
                             "sound '" + sound.name + "' is played by name but has no description in " + kDescriptionsFolder +
                                 " (it plays nothing)");
            continue;
        }
        waves = true;
        const SoundFile file = FindSound(programDir, std::string(kWavesFolder) + "/" + sound.name, {".ogg", ".wav"});
        if (file.path.empty()) {
            report.Error(sound.file, sound.line,
                         "wave '" + sound.name + "' is played through '" + kBaseDescription + "' but is not in " +
                             kWavesFolder + " (" + sound.name + ".ogg or .wav)");
            continue;
        }
        const std::string problem = DecodeSound(file);
        if (!problem.empty())
            report.Error(sound.file, sound.line, "wave file '" + file.rel + "' " + problem);
    }
    // The base description matters only when a wave is played; it is checked once here, not at
    // each wave.
    if (waves && !descriptions.count(kBaseDescription))
        report.Error(std::string(kDescriptionsFolder) + "/" + kBaseDescription, 0,
                     "not found (the interface waves play through it)");
}

} // namespace datalint
