// The links the menu opens: the feedback e-mail built from scene text, the store's rating page and
// the publisher's page, all through the desktop's safe opener; and the build's own values.
#include "fixture.hpp"

#include "game/common/constants.hpp"
#include "game/menus/links.hpp"
#include "game/menus/main_menu.hpp"
#include "platform/desktop/desktop.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

struct MailCase {
    const char* to;
    const char* subject;
    const char* body;
    const char* link;
};
class Mailto : public ::testing::TestWithParam<MailCase> {};

TEST_P(Mailto, EncodesEveryFieldSoThatNoTextCanAddAHeader) {
    const MailCase c = GetParam();
    std::string link = game::mailtoLink(c.to, c.subject, c.body);
    EXPECT_EQ(link, c.link);
    EXPECT_TRUE(ape::Desktop::allowedUrl(link)) << link;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Mailto,
    ::testing::Values(
        MailCase{"fan@apes.example", "Hi", "Great", "mailto:fan@apes.example?subject=Hi&body=Great"},
        // Spaces, and the characters that end a field or start another.
        MailCase{"a@b.example", "Ape Break & more?", "x=1#top 100%",
                 "mailto:a@b.example?subject=Ape%20Break%20%26%20more%3F&body=x%3D1%23top%20100%25"},
        // A recipient cannot smuggle in a copy or a second header.
        MailCase{"a@b.example?cc=spy@evil.example", "", "",
                 "mailto:a@b.example%3Fcc%3Dspy@evil.example?subject=&body="},
        // Line breaks in the body travel as CR LF, whatever the scene wrote.
        MailCase{"a@b.example", "s", "one\ntwo\r\nthree\rfour",
                 "mailto:a@b.example?subject=s&body=one%0D%0Atwo%0D%0Athree%0D%0Afour"},
        // Bytes beyond ASCII are encoded one by one (UTF-8 "é").
        MailCase{"a@b.example", "caf\xc3\xa9", "", "mailto:a@b.example?subject=caf%C3%A9&body="}));

TEST(Constants, AreTheBuildsOwnValuesAndMakeLinksTheOpenerTakes) {
    EXPECT_FALSE(game::Constants::PACKAGE_NAME().empty());
    EXPECT_FALSE(game::Constants::GAME_FULLNAME().empty());
    EXPECT_EQ(game::Constants::MORE_APPS_URL().rfind("market://search?q=pub:", 0), 0u);
    EXPECT_TRUE(ape::Desktop::allowedUrl(game::Constants::MORE_APPS_URL()));
    EXPECT_TRUE(ape::Desktop::allowedUrl("market://details?id=" + game::Constants::PACKAGE_NAME()));
}

// The real menu's buttons, headless: what each would have opened is recorded by the opener.
struct MenuLinks : ::testing::Test {
    menutest::Game g;
    game::mainmenu* menu = nullptr;
    void SetUp() override {
        g.world.store().setInt("PrivacyPolicy", 1);
        ASSERT_TRUE(g.load("MainMenu"));
        ASSERT_TRUE(g.waitShown("/Menu/Buttons/Exit", 20));
        menu = g.at("/Menu")->get<game::mainmenu>();
    }
    const std::vector<std::string>& opened() { return ape::Desktop::of(g.world).opened(); }
};

TEST_F(MenuLinks, FeedbackRatingAndMoreGamesOpenTheirLinks) {
    ape::LogCapture log;
    ASSERT_TRUE(g.click("/Menu/Buttons/Rate"));
    ASSERT_TRUE(g.click("/Menu/RatePanel/Panel/Star1"));
    ASSERT_TRUE(g.click("/Menu/RatePanel/Panel/Comment"));
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0], game::mailtoLink(menu->mailto, menu->subject, menu->body));
    EXPECT_TRUE(log.contains("url to open : " + opened()[0]));
    ASSERT_TRUE(g.click("/Menu/RatePanel/Panel/Star4"));
    ASSERT_TRUE(g.click("/Menu/RatePanel/Panel/RateUs"));
    ASSERT_TRUE(g.click("/Menu/RatePanel/Panel/Close"));
    ASSERT_TRUE(g.click("/Menu/Buttons/MoreGames"));
    ASSERT_EQ(opened().size(), 3u);
    EXPECT_EQ(opened()[1], "market://details?id=" + game::Constants::PACKAGE_NAME());
    EXPECT_EQ(opened()[2], game::Constants::MORE_APPS_URL());
}

TEST_F(MenuLinks, SceneTextCannotTurnTheMailLinkIntoAnotherScheme) {
    menu->mailto = "x@y.example\njavascript:alert(1)";
    menu->subject = "a\nb";
    ape::LogCapture log;
    menu->SendEmail();
    ASSERT_EQ(opened().size(), 1u);
    EXPECT_EQ(opened()[0].rfind("mailto:x@y.example%0Ajavascript%3Aalert%281%29?subject=a%0Ab&body=", 0), 0u)
        << opened()[0];
}

// The scene files are what the layout script makes of its description, so an edit by hand cannot
// drift from it unnoticed.
TEST(MenuContent, TheSceneFilesMatchTheirGenerator) {
    std::string cmd = std::string("python3 ") + MENUGEN + " --check";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

} // namespace
