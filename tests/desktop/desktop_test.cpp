// Desktop services without a window: which URLs open, how the handler is started, screen switches.
#include "platform/desktop/desktop.hpp"
#include "platform/log/log.hpp"
#include "tests/support/temp_dir.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace ape;
namespace fs = std::filesystem;

TEST(Desktop, OnlyTheGamesSchemesOpen) {
    // The scheme is matched without regard to case, and something must follow it. A space or line
    // break anywhere refuses the whole URL, as does a character in front of the scheme.
    const std::pair<const char*, bool> cases[] = {
        {"market://details?id=com.example.apebreak", true},
        {"mailto:team@example.org?subject=Feedback&body=Hello%20there", true},
        {"https://example.org/apps", true},
        {"HTTPS://example.org", true},
        {"http://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https:", false},
        {"", false},
        {"example.org", false},
        {"https://example.org/a b", false},
        {"https://example.org/\nrm", false},
        {"-https://example.org", false},
        {"sms:12345", false},
    };
    for (auto& [url, ok] : cases)
        EXPECT_EQ(Desktop::allowedUrl(url), ok) << url;
}

// A refused link returns false and leaves opened() empty, while an accepted one is logged and
// added to it.
TEST(Desktop, RefusedLinksAreLoggedAndNotOpened) {
    World world;
    Desktop& d = Desktop::of(world);
    LogCapture log;
    EXPECT_FALSE(d.openURL("ftp://example.org/file"));
    EXPECT_TRUE(log.contains("Open URL refused: \"ftp://example.org/file\""));
    EXPECT_TRUE(d.opened().empty());
    EXPECT_TRUE(d.openURL("market://details?id=x"));
    EXPECT_TRUE(log.contains("Open URL: market://details?id=x"));
    ASSERT_EQ(d.opened().size(), 1u);
}

// A small script stands in for the desktop's URL handler and writes down how many arguments it got
// and what the first one was.
TEST(Desktop, TheHandlerGetsTheUrlAsOneArgumentWithoutAShell) {
    ape::test::TempDir temp;
    const fs::path& dir = temp.path();
    fs::path out = dir / "args.txt", pwned = dir / "PWNED";
    fs::path handler = dir / "fake-open";
    // The script writes to a temporary name and then renames it, so the wait loop below cannot see
    // a half-written file. The stream is a temporary object, closed at the end of this statement,
    // before the script is run.
    std::ofstream(handler) << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"" << out.string()
                           << ".tmp\"\nmv \"" << out.string() << ".tmp\" \"" << out.string() << "\"\n";
    fs::permissions(handler, fs::perms::owner_all);
    // Holds characters that a shell would act on. If one parsed the URL, the marker file would
    // appear or the argument would be cut short; the checks below cover both.
    std::string url =
        "https://example.org/?a=1&b=$(touch " + pwned.string() + ");`touch " + pwned.string() + "`|x";
    std::string error;
    ASSERT_TRUE(openWithDesktopHandler(url, &error, handler.string())) << error;
    // The handler runs detached; give it a moment.
    for (int i = 0; i < 200 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::ifstream in(out);
    std::string count, arg;
    std::getline(in, count);
    std::getline(in, arg);
    EXPECT_EQ(count, "1");
    EXPECT_EQ(arg, url);
    EXPECT_FALSE(fs::exists(pwned));
    // A handler that does not exist is reported through the return value and the error text.
    EXPECT_FALSE(openWithDesktopHandler(url, &error, (dir / "missing").string()));
    EXPECT_NE(error.find("not found"), std::string::npos);
}

TEST(Desktop, ScreenSwitchesAndQuitWithoutAWindow) {
    World world;
    Desktop& d = Desktop::of(world);
    d.setResolution(800, 600, false);
    EXPECT_EQ(world.screen().width, 800);
    EXPECT_EQ(world.screen().height, 600);
    // A zero width refuses the whole call, so the full-screen request in it is dropped too.
    d.setResolution(0, 600, true);
    EXPECT_EQ(world.screen().width, 800); // refused
    EXPECT_FALSE(d.fullScreen());
    d.toggleFullScreen();
    EXPECT_TRUE(world.screen().fullscreen);
    d.lockCursor(true);
    EXPECT_TRUE(d.cursorLocked());
    LogCapture log;
    d.setLandscapeLeft();
    // Repeating the current orientation logs nothing, which keeps the count at one.
    d.setLandscapeLeft();
    EXPECT_EQ(log.count("landscape-left"), 1u);
    EXPECT_FALSE(world.quitRequested());
    // Quitting sets a request on the world that can be read afterwards.
    d.quit();
    EXPECT_TRUE(world.quitRequested());
}
