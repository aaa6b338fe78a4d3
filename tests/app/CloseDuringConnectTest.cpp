// A close request that comes while the program waits for a stream to connect cuts the wait
// short: the program closes with its save and ends normally, long before the open would have
// given up by itself.

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <tuple>

#include "platform/ini/IniFile.h"
#include "support/EfirLayout.h"
#include "support/EfirOnDisplay.h"
#include "support/SilentStreamServer.h"
#include "support/TestFiles.h"

namespace {

// Far below the open's own limit of 9 s, however loaded the machine.
constexpr int kEndsSoonAfterTheClose = 3'000;

struct CloseCase {
  const char* name;
  std::function<void(EfirCopy& efir, const XDisplay& display, std::uint32_t window)> request;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

// Where the connection stops: the path decides whether the engine opens the address at once or
// the program fetches it first to tell a playlist from a stream.
struct SilenceCase {
  const char* name;
  SilentStreamServer::Answer answer;
  QByteArray path;
};

void PrintTo(const SilenceCase& c, std::ostream* out) { *out << c.name; }

class CloseDuringConnectTest : public testing::TestWithParam<std::tuple<CloseCase, SilenceCase>>,
                               protected EfirOnDisplay {
 protected:
  const CloseCase& Request() const { return std::get<0>(GetParam()); }
  SilentStreamServer streamServer_{std::get<1>(GetParam()).answer};
};

TEST_P(CloseDuringConnectTest, ClosesWithItsSaveAtOnce) {
  ASSERT_FALSE(server_.Name().isEmpty());
  WriteWholeFile(efir_.ConfigPath(), "[RowCount]\nCount=4\n[Channel]\nName1=Молчащий канал\nUrl1=" +
                                         streamServer_.Url(std::get<1>(GetParam()).path) +
                                         "\nName2=B\nUrl2=u2\nName3=C\nUrl3=u3\n");
  ASSERT_TRUE(efir_.Start());
  const std::optional<XDisplay::Window> window = display_.WaitForMainWindow(efir_.ProcessId());
  ASSERT_TRUE(window);
  ASSERT_TRUE(efir_.WaitUntilIdle());

  // An edit that only the save at close can keep: the third row goes.
  display_.Click(window->id, EfirLayout::ListRow(3));
  display_.Click(window->id, EfirLayout::DeleteButton());
  display_.DoubleClick(window->id, EfirLayout::ListRow(1));
  ASSERT_TRUE(streamServer_.TakeRequest());
  Request().request(efir_, display_, window->id);

  ASSERT_TRUE(efir_.WaitForEnd(kEndsSoonAfterTheClose)) << "the close waited for the open";
  EXPECT_TRUE(efir_.EndedNormally());
  EXPECT_EQ(efir_.ExitCode(), 0);
  const TIniFile file(efir_.ConfigPath());
  EXPECT_EQ(file.ReadInteger("RowCount", "Count", 0), 3);
  EXPECT_EQ(file.ReadString("Channel", "Name1", {}), "Молчащий канал");
  EXPECT_EQ(file.ReadString("Channel", "Name2", {}), "B");
  EXPECT_EQ(file.ReadString("Channel", "Name3", "gone"), "gone");
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CloseDuringConnectTest,
    testing::Combine(
        testing::Values(
            CloseCase{"SIGTERM", [](EfirCopy& efir, auto&&...) { efir.Signal(SIGTERM); }},
            CloseCase{"SIGHUP", [](EfirCopy& efir, auto&&...) { efir.Signal(SIGHUP); }},
            CloseCase{"SIGINT", [](EfirCopy& efir, auto&&...) { efir.Signal(SIGINT); }},
            CloseCase{"WindowManagerClose",
                      [](EfirCopy&, const XDisplay& display, std::uint32_t window) {
                        display.RequestClose(window);
                      }},
            CloseCase{"CloseThenSignal",
                      [](EfirCopy& efir, const XDisplay& display, std::uint32_t window) {
                        display.RequestClose(window);
                        efir.Signal(SIGTERM);
                      }}),
        testing::Values(
            SilenceCase{"HeaderThenNothing", SilentStreamServer::Answer::HeaderOnly, "/live.ts"},
            SilenceCase{"NoAnswer", SilentStreamServer::Answer::Nothing, "/live.ts"},
            SilenceCase{"NoAnswerToAFetch", SilentStreamServer::Answer::Nothing, "/channel"})),
    [](const testing::TestParamInfo<std::tuple<CloseCase, SilenceCase>>& info) {
      return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
    });

}  // namespace
