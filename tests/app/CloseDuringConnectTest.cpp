// A close request that comes while the program waits for a stream to connect: the program
// closes, with its save, as soon as the wait is over, and ends normally.

#include <gtest/gtest.h>

#include <QTcpServer>
#include <QTcpSocket>
#include <csignal>
#include <functional>
#include <memory>
#include <optional>

#include "platform/ini/IniFile.h"
#include "support/EfirLayout.h"
#include "support/EfirOnDisplay.h"
#include "support/TestFiles.h"

namespace {

// Answers the first request with a stream's header and then says nothing, so the program
// waits until it gives up on the stream.
class SilentAfterHeader {
 public:
  SilentAfterHeader() { server_.listen(QHostAddress::LocalHost); }
  QByteArray Url() const {
    return "http://127.0.0.1:" + QByteArray::number(server_.serverPort()) + "/live.ts";
  }

  // Waits for the program's connection; when this returns true the program waits for the
  // stream.
  bool AnswerHeaderOnly() {
    if (!server_.waitForNewConnection(30'000)) return false;
    client_.reset(server_.nextPendingConnection());
    if (!client_->waitForReadyRead(10'000)) return false;
    client_->write("HTTP/1.0 200 OK\r\nContent-Type: video/mp2t\r\n\r\n");
    return client_->waitForBytesWritten(10'000);
  }

 private:
  QTcpServer server_;
  std::unique_ptr<QTcpSocket> client_;
};

struct CloseCase {
  const char* name;
  std::function<void(EfirCopy& efir, const XDisplay& display, std::uint32_t window)> request;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class CloseDuringConnectTest : public testing::TestWithParam<CloseCase>, protected EfirOnDisplay {
 protected:
  SilentAfterHeader streamServer_;
};

TEST_P(CloseDuringConnectTest, ClosesWithItsSaveOnceTheWaitIsOver) {
  ASSERT_FALSE(server_.Name().isEmpty());
  WriteWholeFile(efir_.ConfigPath(), "[RowCount]\nCount=4\n[Channel]\nName1=Молчащий канал\nUrl1=" +
                                         streamServer_.Url() +
                                         "\nName2=B\nUrl2=u2\nName3=C\nUrl3=u3\n");
  ASSERT_TRUE(efir_.Start());
  const std::optional<XDisplay::Window> window = display_.WaitForMainWindow(efir_.ProcessId());
  ASSERT_TRUE(window);
  ASSERT_TRUE(efir_.WaitUntilIdle());

  // An edit that only the save at close can keep: the third row goes.
  display_.Click(window->id, EfirLayout::ListRow(3));
  display_.Click(window->id, EfirLayout::DeleteButton());
  display_.DoubleClick(window->id, EfirLayout::ListRow(1));
  ASSERT_TRUE(streamServer_.AnswerHeaderOnly());
  GetParam().request(efir_, display_, window->id);

  ASSERT_TRUE(efir_.WaitForEnd());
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
    testing::Values(CloseCase{"SIGTERM", [](EfirCopy& efir, auto&&...) { efir.Signal(SIGTERM); }},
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
    [](const testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

}  // namespace
