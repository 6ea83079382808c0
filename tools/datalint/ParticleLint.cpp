/*
 * Checks particle scenes by running their text through the game's own curve and line parsers and
 * comparing what was kept with what was written. CheckParticleScenes first looks for the files the
 * game opens by name, then passes every .ini file under the folder to CheckParticleScene. That
 * sorts the sections into items and lines by their names and checks the lines first, because the
 * emitters' LineIndex is held against the number of usable lines. Problems are only collected in
 * the report, so one bad emitter doesn't stop the check of the next.
 */
#include "tools/datalint/ParticleLint.h"

#include "tools/datalint/IniText.h"
#include "tools/datalint/LintFiles.h"

#include "core/StringUtil.h"
#include "game/base/ResourceIds.h"
#include "game/effects/EffectLine.h"
#include "game/effects/Emitter.h"
#include "game/effects/ParamCurve.h"

#include <cstdio>
#include <cstring>
#include <iterator>
#include <map>

namespace datalint {

using namespace files;

namespace {

constexpr const char* kFolder = "particles";

// The effect scenes the game opens by name.
constexpr const char* kGameScenes[] = {
    "particles/addinroom.ini",        "particles/blinks.ini",           "particles/blinksblue.ini",
    "particles/blinksgreen.ini",      "particles/blinksred.ini",        "particles/doneitem.ini",
    "particles/doneitembilberry.ini", "particles/doneitemmushroom.ini", "particles/doneitemstrawberry.ini",
    "particles/finishpuzzle.ini",     "particles/flashfxblue.ini",      "particles/flashfxgreen.ini",
    "particles/flashfxred.ini",       "particles/flashfxyellow.ini",    "particles/girlgreatwings.ini",
    "particles/girlgreatwings2.ini",  "particles/girlwings.ini",        "particles/greatblue.ini",
    "particles/greatfallYellow2.ini", "particles/greatfallblue2.ini",   "particles/greathit.ini",
    "particles/greatyellow.ini",      "particles/levelcomplete.ini",
};

// The flat particle files the game opens: one emitter in the section
// "Default" (the high-score table's sparkles).
constexpr const char* kFlatParticleFiles[] = {"particles/highscores.ini"};

bool Holds(const std::string& name, const char* part) { return name.find(part) != std::string::npos; }

// Counts the written items of a curve; CheckCurve sets this against the points the parser kept.
int ItemCount(const std::string& text)
{
    std::vector<std::string> items;
    return Korvo::SplitString(text.c_str(), ';', items);
}

std::string Number(float v)
{
    char text[32];
    // "%g" drops trailing zeros, so 0.5 is shown as "0.5" and not as "0.500000".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}

// A picture a scene names: a resource id of the game, or a file. Files'
// sizes are given for the TextRect check (0 when unknown).
struct Picture {
    bool ok = false;
    int width = 0;
    int height = 0;
};

Picture CheckPicture(const std::string& programDir, const std::string& rel, const IniText& file,
                     const std::string& section, const char* key, const std::string& name, Report& report)
{
    Picture picture;
    const int line = file.KeyLine(section, key);
    // A name counts as a resource id when its id is below RESOURCE_ID_MAX; only other names are
    // tried as files. A resource picture keeps width and height at 0, which turns off the TextRect
    // bounds check.
    if (GetResourceIdByName(name) < RESOURCE_ID_MAX) {
        if (name.rfind("IMAGE_", 0) != 0)
            report.Error(rel, line, "'" + name + "' is a resource id but not a picture");
        else
            picture.ok = true;
        return picture;
    }
    const std::string problem = ImageProblem(programDir, name);
    if (!problem.empty()) {
        report.Error(rel, line, std::string(key) + " '" + name + "' is no resource id, and as a file it is " + problem);
        return picture;
    }
    picture.ok = ImageSize(programDir, name, picture.width, picture.height);
    return picture;
}

void CheckCurve(const std::string& rel, const IniText& file, const std::string& section, const char* key,
                const std::string& text, int points, bool endsEarly, float lastT, Report& report)
{
    const int line = file.KeyLine(section, key);
    // Fewer points than items means that the parser dropped some. If "0,1;0.5,x;1,0" yields two
    // points, 2 < 3 is reported.
    if (points < ItemCount(text))
        report.Error(rel, line, std::string(key) + " has items that are not " +
                                    (std::strcmp(key, "COLOR") == 0 ? "'t,colour'" : "'t,value'"));
    if (endsEarly)
        report.Error(rel, line, std::string(key) + " ends at t = " + Number(lastT) +
                                    ", before 1: from there it gives its first value again");
}

void CheckEmitter(const std::string& programDir, const std::string& rel, IniText& file, const std::string& name,
                  int lineCount, Report& report)
{
    // The name must be a section of this file, as the pointer is used without a null test;
    // CheckParticleScene passes names from the file's own list.
    IniSection& s = *file.ini.GetSection(name);
    const int headLine = file.SectionLine(name);
    const std::string image = Value(s, "Image");
    Picture picture;
    if (image.empty())
        report.Error(rel, headLine, "emitter [" + name + "] names no Image: it draws nothing");
    else
        picture = CheckPicture(programDir, rel, file, name, "Image", image, report);
    const std::string shapeName = Value(s, "ShapeName");
    if (!shapeName.empty())
        CheckPicture(programDir, rel, file, name, "ShapeName", shapeName, report);

    const std::string rectText = Value(s, "TextRect");
    if (!rectText.empty()) {
        IntRect r;
        if (!ReadIntRect(rectText, r))
            report.Error(rel, file.KeyLine(name, "TextRect"), "TextRect '" + rectText + "' is not x,y,width,height");
        else if (picture.width > 0 && (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x > picture.width - r.w ||
                                       r.y > picture.height - r.h))
            report.Error(rel, file.KeyLine(name, "TextRect"),
                         "TextRect '" + rectText + "' is not inside the picture (" + std::to_string(picture.width) +
                             " x " + std::to_string(picture.height) + "): nothing is drawn");
    }
    if (s.GetInt("NeverEnding", 0) == 1)
        report.Error(rel, file.KeyLine(name, "NeverEnding"),
                     "NeverEnding: the scene never ends, and whoever waits for it waits for ever");

    for (int c = 0; c < Emitter::kCurveCount; ++c) {
        const char* key = Emitter::CurveKey(c);
        // Skips curve slots without a key and curves the emitter doesn't set. The two curves an
        // emitter can't do without, NUMBER and ALPHA, are tested separately below.
        if (*key == '\0' || !s.HasKey(key))
            continue;
        const std::string text = Value(s, key);
        ParamCurve curve;
        curve.Parse(text);
        // The last point's t is read only if there is a point, as back() on an empty vector is
        // undefined. The 0 given instead is only a filler for the message.
        CheckCurve(rel, file, name, key, text, curve.PointCount(), curve.EndsEarly(),
                   curve.PointCount() > 0 ? curve.points.back().first : 0.0f, report);
    }
    // COLOR is handled apart from the loop because it has its own parser, ColorCurve.
    if (s.HasKey("COLOR")) {
        const std::string text = Value(s, "COLOR");
        ColorCurve curve;
        curve.Parse(text);
        CheckCurve(rel, file, name, "COLOR", text, curve.PointCount(), curve.EndsEarly(),
                   curve.PointCount() > 0 ? curve.points.back().first : 0.0f, report);
    }
    ParamCurve number;
    number.Parse(Value(s, "NUMBER"));
    // Counting parsed points instead of looking for the key also catches a NUMBER whose items were
    // all unreadable.
    if (number.PointCount() == 0)
        report.Error(rel, file.KeyLine(name, "NUMBER"), "emitter [" + name + "] has no NUMBER: it spawns nothing");
    ParamCurve alpha;
    alpha.Parse(Value(s, "ALPHA"));
    if (alpha.PointCount() == 0)
        report.Error(rel, file.KeyLine(name, "ALPHA"),
                     "emitter [" + name + "] has no ALPHA: its particles are invisible");

    const int lineIndex = s.GetInt("LineIndex", -1);
    // Indexes count from 0, so a scene with two usable lines accepts 0 and 1 and reports 2. Lines
    // of an unknown Type aren't in lineCount. A negative index is not reported.
    if (s.HasKey("LineIndex") && lineIndex >= lineCount)
        report.Error(rel, file.KeyLine(name, "LineIndex"),
                     "LineIndex " + std::to_string(lineIndex) + " names no line (the scene has " +
                         std::to_string(lineCount) + ")");
}

// The line's own check; answers whether it counts as a line of the scene.
bool CheckLine(const std::string& rel, IniText& file, const std::string& name, Report& report)
{
    IniSection& s = *file.ini.GetSection(name);
    const int type = s.GetInt("Type", 0);
    std::unique_ptr<EffectLine> line = MakeEffectLine(type);
    // No object means an unknown Type. The false answer keeps the line out of the caller's count,
    // so an emitter that relied on it can be reported too.
    if (line == nullptr) {
        report.Error(rel, file.KeyLine(name, "Type"), "line [" + name + "] is of Type " + std::to_string(type) +
                                                          ", no line kind (0 to 3): it is left out");
        return false;
    }
    const std::string points = Value(s, "Points");
    line->Parse(points);
    // A spline needs three points, a polyline two. Ovals and rectangles don't use this number:
    // their Points hold one list of values, checked further down.
    const int needed = type == EffectLine::kSpline ? 3 : 2;
    if ((type == EffectLine::kSpline || type == EffectLine::kPoly) && line->PointCount() < needed)
        report.Error(rel, file.KeyLine(name, "Points"), "line [" + name + "] has fewer than " +
                                                            std::to_string(needed) + " points: it stands still");
    if (type == EffectLine::kOval || type == EffectLine::kRect) {
        std::vector<std::string> values;
        // Only the number of comma-separated values is checked here, not whether each one reads as
        // a number.
        if (Korvo::SplitString(points.c_str(), ',', values) < 5)
            report.Error(rel, file.KeyLine(name, "Points"),
                         "line [" + name + "] wants speed,x,y,width,height in Points");
    }
    // Bad points are reported but the line still counts, so that they don't also set off LineIndex
    // errors.
    return true;
}

} // namespace

std::vector<std::string> GameSceneNames() { return {std::begin(kGameScenes), std::end(kGameScenes)}; }

void CheckParticleScene(const std::string& programDir, const std::string& rel, Report& report)
{
    IniText file;
    if (!file.Load(programDir, rel)) {
        report.Error(rel, 0, "cannot be read");
        return;
    }
    std::vector<std::string> items, lines;
    for (const std::string& name : file.SectionNames()) {
        // The match is a case-sensitive search anywhere in the name, so "Item0" and "MyItem" both
        // count. A name that holds both words goes into both lists.
        if (Holds(name, "Item"))
            items.push_back(name);
        if (Holds(name, "Line"))
            lines.push_back(name);
    }
    // Without items the check ends here: neither Time nor the lines are looked at. A file with a
    // Default section passes without an error.
    if (items.empty()) {
        // A flat particle file is another reader's.
        if (!file.ini.HasSection("Default"))
            report.Error(rel, 1, "has no Item section: the scene shows nothing");
        return;
    }
    // A missing Time is read as 2 and passes; only a written value of 0 or less is reported.
    if (file.ini.HasSection("Main") && file.ini.GetSection("Main")->GetFloat("Time", 2.0f) <= 0.0f)
        report.Error(rel, file.KeyLine("Main", "Time"), "Time is not above 0: no emitter emits");

    int lineCount = 0;
    // This loop must finish before the emitters are checked, since they need the final count.
    for (const std::string& name : lines)
        if (CheckLine(rel, file, name, report))
            ++lineCount;
    for (const std::string& name : items)
        CheckEmitter(programDir, rel, file, name, lineCount, report);
}

void CheckParticleScenes(const std::string& programDir, Report& report)
{
    // Only presence is tested here. The contents are checked by the folder loop below, which keeps
    // a named scene from being checked twice.
    for (const std::string& rel : GameSceneNames())
        if (Resolve(programDir, rel).empty())
            report.Error(rel, 0, "not found (the game opens this scene)");
    for (const char* rel : kFlatParticleFiles) {
        IniText file;
        // A file that exists but can't be loaded gets the same message as a missing one.
        if (Resolve(programDir, rel).empty() || !file.Load(programDir, rel))
            report.Error(rel, 0, "not found (the game opens these particles)");
        else if (!file.ini.HasSection("Default"))
            report.Error(rel, 1, "has no section Default: no particles show");
    }
    for (const std::string& rel : FilesUnder(programDir, kFolder))
        if (Extension(rel) == ".ini")
            CheckParticleScene(programDir, rel, report);
}

} // namespace datalint
