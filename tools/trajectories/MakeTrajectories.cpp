// make-trajectories: turns a text list of named point paths into the game's
// binary trajectory file, with each point's arc length computed from the
// spline through the points (as the game expects to find it stored).
//
//   make-trajectories SOURCE.txt OUT
//
// The source, line by line:
//   ; a comment (so is '#'); blank lines are skipped
//   name:                 starts a path (at most 20 bytes, unique, case kept)
//   x,y x,y,scale x,y,scale,scaleRate ...
//                         its points, any number a line, blank-separated;
//                         scale and scaleRate default to 1
// A path needs at least two points. Faults are reported as
// "SOURCE:line: message" and nothing is written (exit code 1).
#include "core/NumberReader.h"
#include "core/StringUtil.h"
#include "game/effects/Trajectory.h"

#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Fault {
    int line;
    std::string message;
};

// Points lie within this many pixels of the origin.
constexpr int kCoordLimit = 1000000;

// "x,y[,scale[,scaleRate]]" (a ',' after the last is allowed): the one place
// where a point is read.
bool ReadPoint(const std::string& token, TrajectoryPoint& p)
{
    using numbers::NumberStatus;
    numbers::NumberScanner in(token);
    int x = 0, y = 0;
    if (in.ReadInt(x, -kCoordLimit, kCoordLimit) != NumberStatus::Ok || !in.SkipChar(',') ||
        in.ReadInt(y, -kCoordLimit, kCoordLimit) != NumberStatus::Ok)
        return false;
    p.x = x;
    p.y = y;
    for (float* value : {&p.scale, &p.scaleRate}) {
        if (!in.SkipChar(',') || in.AtEnd())
            return in.AtEnd();
        // Only a finite number is taken.
        if (in.ReadFloat(*value) != NumberStatus::Ok)
            return false;
    }
    in.SkipChar(',');
    return in.AtEnd();
}

bool Parse(std::istream& in, TrajectorySet& set, std::vector<Fault>& faults)
{
    std::set<std::string> names;
    std::vector<int> startLines;
    Trajectory* current = nullptr;
    std::string raw;
    for (int number = 1; std::getline(in, raw); ++number) {
        const std::string line = Korvo::Trim(raw);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.back() == ':') {
            const std::string name = Korvo::Trim(line.substr(0, line.size() - 1));
            if (name.empty() || name.size() > Trajectory::kNameBytes)
                faults.push_back({number, "a path name is 1 to 20 bytes: '" + name + "'"});
            else if (!names.insert(name).second)
                faults.push_back({number, "the path '" + name + "' is named twice"});
            current = set.Add(std::make_unique<Trajectory>());
            current->name = name;
            startLines.push_back(number);
            continue;
        }
        if (current == nullptr) {
            faults.push_back({number, "points before the first path name"});
            continue;
        }
        std::istringstream tokens(line);
        std::string token;
        while (tokens >> token) {
            TrajectoryPoint p;
            if (!ReadPoint(token, p))
                faults.push_back({number, "'" + token + "' is no point (x,y[,scale[,scaleRate]])"});
            else
                current->points.push_back(p);
        }
    }
    for (int i = 0; i < set.Count(); ++i)
        if (set.At(i)->PointCount() < 2)
            faults.push_back({startLines[static_cast<size_t>(i)], "the path '" + set.At(i)->name +
                                                                      "' needs at least two points"});
    if (set.Count() == 0)
        faults.push_back({1, "no path"});
    return faults.empty();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make-trajectories SOURCE.txt OUT\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "make-trajectories: cannot read %s\n", argv[1]);
        return 1;
    }
    TrajectorySet set;
    std::vector<Fault> faults;
    if (!Parse(in, set, faults)) {
        for (const Fault& f : faults)
            std::fprintf(stderr, "%s:%d: %s\n", argv[1], f.line, f.message.c_str());
        return 1;
    }
    for (int i = 0; i < set.Count(); ++i) {
        TrajectorySet::ComputeLengths(*set.At(i));
        set.At(i)->SumLength();
    }
    if (!set.SaveToFile(argv[2])) {
        std::fprintf(stderr, "make-trajectories: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
