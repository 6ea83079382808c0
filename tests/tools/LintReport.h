#pragma once
// A datalint report in tests: as the tool prints it, for a failing test's
// message, and the check that it holds exactly one finding at a place.
#include "tools/datalint/Datalint.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace linttest {

inline std::string Dump(const datalint::Report& report)
{
    std::ostringstream out;
    report.Print(out, "");
    return out.str();
}

// One finding, in that file at that line, whose message contains the text.
inline ::testing::AssertionResult OneFinding(const datalint::Report& report, const std::string& file, int line,
                                             const std::string& message)
{
    if (report.Findings().size() != 1)
        return ::testing::AssertionFailure() << report.Findings().size() << " findings:\n" << Dump(report);
    const datalint::Finding& f = report.Findings()[0];
    if (f.file != file || f.line != line || f.message.find(message) == std::string::npos)
        return ::testing::AssertionFailure() << "expected " << file << ":" << line << " '" << message << "', got\n"
                                             << Dump(report);
    return ::testing::AssertionSuccess();
}

} // namespace linttest
