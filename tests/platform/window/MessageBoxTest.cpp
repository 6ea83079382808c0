// Boxes with buttons: what the handler is shown and the answer given back.

#include "platform/window/MessageBox.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace platform;

class Boxes : public ::testing::Test {
protected:
    Boxes()
    {
        mOldHandler = SetMessageBoxHandler([this](const MessageBoxRequest& r) { shown.push_back(r); });
        mOldAnswerer = SetMessageBoxAnswerer(nullptr);
    }
    ~Boxes() override
    {
        SetMessageBoxHandler(mOldHandler);
        SetMessageBoxAnswerer(mOldAnswerer);
    }
    std::vector<MessageBoxRequest> shown;

private:
    MessageBoxHandler mOldHandler;
    MessageBoxAnswerer mOldAnswerer;
};

TEST_F(Boxes, WithoutAnAnswererTheSafeButtonIsChosen)
{
    struct Case {
        uint32_t flags;
        uint32_t buttons;
        MessageBoxIcon icon;
        int answer;
    };
    const Case cases[] = {
        {mb::kOk, mb::kOk, MessageBoxIcon::None, mb::kIdOk},
        {mb::kOkCancel | mb::kIconWarning, mb::kOkCancel, MessageBoxIcon::Warning, mb::kIdCancel},
        {mb::kYesNo | mb::kIconQuestion, mb::kYesNo, MessageBoxIcon::Information, mb::kIdNo},
        {mb::kRetryCancel | mb::kIconError, mb::kRetryCancel, MessageBoxIcon::Error, mb::kIdCancel},
        {3 | mb::kIconInformation, mb::kOk, MessageBoxIcon::Information, mb::kIdOk}, // an unknown set shows OK
    };
    for (const Case& c : cases) {
        shown.clear();
        EXPECT_EQ(AskMessageBox("text", "caption", c.flags), c.answer) << c.flags;
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].text, "text");
        EXPECT_EQ(shown[0].caption, "caption");
        EXPECT_EQ(shown[0].buttons, c.buttons) << c.flags;
        EXPECT_EQ(shown[0].icon, c.icon) << c.flags;
    }
}

TEST_F(Boxes, TheAnswererChoosesAfterTheBoxIsShown)
{
    std::vector<uint32_t> asked;
    SetMessageBoxAnswerer([&](const MessageBoxRequest& r) {
        asked.push_back(r.buttons);
        EXPECT_EQ(shown.size(), 1u);
        return mb::kIdYes;
    });
    EXPECT_EQ(AskMessageBox("Keep?", "Q", mb::kYesNo), mb::kIdYes);
    EXPECT_EQ(asked, (std::vector<uint32_t>{mb::kYesNo}));

    // A plain box is no question.
    ShowMessageBox("x", "y", MessageBoxIcon::Error);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(shown.back().buttons, mb::kOk);
}

} // namespace
