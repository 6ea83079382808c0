// datalint <program folder> [--code <source folder>]... [--play-figures]
// Checks the program folder with the game's own readers and prints one
// "<file>:<line>: <message>" line per fault (and per warning). Exit code 0
// when the folder is clean, 1 when anything is wrong, 2 for a wrong command
// line. --play-figures prints how each layout plays over its deals.
#include "tools/datalint/Datalint.h"
#include "tools/datalint/GameTable.h"

#include <cstring>
#include <iostream>

int main(int argc, char** argv)
{
    datalint::Options options;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--code") == 0 && i + 1 < argc) {
            options.codeDirs.push_back(argv[++i]);
        } else if (std::strcmp(argv[i], "--play-figures") == 0) {
            options.playFigures = &std::cout;
        } else if (argv[i][0] != '-' && options.programDir.empty()) {
            options.programDir = argv[i];
        } else {
            std::cerr << "usage: datalint <program folder> [--code <source folder>]... [--play-figures]\n";
            return 2;
        }
    }
    if (options.programDir.empty()) {
        std::cerr << "usage: datalint <program folder> [--code <source folder>]... [--play-figures]\n";
        return 2;
    }
    options.resources = datalint::GameResourceTable();

    datalint::Report report;
    datalint::Run(options, report);
    report.Print(std::cout, options.programDir);
    if (!report.Clean()) {
        std::cout << "datalint: " << report.Findings().size() << " fault(s) in " << options.programDir << '\n';
        return 1;
    }
    std::cout << "datalint: " << options.programDir << " is clean\n";
    return 0;
}
