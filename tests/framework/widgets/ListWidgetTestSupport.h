// Helpers of the list widget tests: a listener that logs its calls, and a
// manager fixture that builds lists with a block font and reads them back.
#pragma once

#include "tests/framework/widgets/ToolkitTestSupport.h"
#include "tests/framework/widgets/ValueWidgetTestSupport.h"

#include "framework/widgets/ListWidget.h"
#include "framework/widgets/ScrollbarWidget.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace KorvoTest::listtest {

// Logs "clicked id line count", "closed id" and "hilite id old new".
class ListLog : public ListListener {
public:
    void ListClicked(int id, int line, int clickCount) override { Add("clicked", {id, line, clickCount}); }
    void ListClosed(int id) override { Add("closed", {id}); }
    void ListHiliteChanged(int id, int oldLine, int newLine) override { Add("hilite", {id, oldLine, newLine}); }
    void Add(const char* name, std::initializer_list<int> args)
    {
        std::string entry = name;
        for (int arg : args) {
            entry += ' ';
            entry += std::to_string(arg);
        }
        mCalls.push_back(entry);
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(mCalls);
        return out;
    }
    std::vector<std::string> mCalls;
};

using Lines = std::vector<std::u16string>;

class ListFixture : public valuetest::ManagerFixture {
protected:
    // The lists hear the manager's removal while the log still lives.
    ~ListFixture() override { manager.RemoveAllWidgets(); }

    // A list with the block font (16 high, 6 wide per character) reporting
    // to the log, added to the manager.
    ListWidget* MakeList(int id, int x = 10, int y = 10, int width = 100, int height = 88)
    {
        return Add<ListWidget>(x, y, width, height, id, &font, &log);
    }

    // Lists linked parent to child in the order given.
    static void Chain(const std::vector<ListWidget*>& lists)
    {
        for (size_t i = 0; i + 1 < lists.size(); ++i) {
            lists[i]->mChildList = lists[i + 1];
            lists[i + 1]->mParentList = lists[i];
        }
    }

    // A vertical bar reporting to the list, tied to it as its scroll bar.
    ScrollbarWidget* AttachBar(ListWidget* list)
    {
        auto* bar = Add<ScrollbarWidget>(0, 0, 0, 0, 5, list);
        bar->ResizeScrollbar(list->mX + list->mWidth, list->mY, 16, list->mHeight);
        list->mScrollbar = bar;
        bar->SetMaxValue(list->GetLineCount());
        bar->SetPageSize(list->mPageSize);
        return bar;
    }

    static void Fill(ListWidget* list, const Lines& lines)
    {
        for (const std::u16string& line : lines)
            list->AddLine(line, false);
    }

    BlockFont font;
    ListLog log;
};

} // namespace KorvoTest::listtest
