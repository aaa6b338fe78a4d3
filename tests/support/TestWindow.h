#pragma once

// The program's main window for a test. While it lives it stands as the program's Form1 (the
// window's handlers reach it through Form1, as in the running program), and its channel file
// lives in a temporary folder instead of the test program's folder. Header only: it needs the
// program, which only some test programs link.

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "app/TForm1.h"
#include "channels/ChannelFile.h"
#include "channels/ChannelFileLocation.h"
#include "channels/list/ValueListEditor.h"
#include "support/TempFolder.h"

using Entry = std::pair<QString, QString>;  // name, address
using Entries = std::vector<Entry>;

class TestWindow {
 public:
  // The channel file goes into a fresh folder of the window's own.
  TestWindow() { StandIn(ownFolder_.emplace().Path()); }
  // The channel file goes into `folder`, which outlives the window.
  explicit TestWindow(const QString& folder) { StandIn(folder); }
  ~TestWindow() {
    ChannelFile.reset();
    Form1 = nullptr;
    SetChannelFileFolderForTesting(QString());
  }
  TestWindow(const TestWindow&) = delete;
  TestWindow& operator=(const TestWindow&) = delete;

  TForm1& Form() { return form_; }
  TValueListEditor& List() { return *form_.ValueListEditor1; }

  // The list's entries, rows 1 to RowCount - 1.
  Entries ListEntries() {
    Entries entries;
    for (int row = 1; row < List().RowCount(); ++row)
      entries.emplace_back(List().Cells(0, row), List().Cells(1, row));
    return entries;
  }

  // Appends `entries` to a fresh list (the first fills the blank entry it starts with).
  void Fill(const Entries& entries) {
    for (const auto& [name, address] : entries) List().InsertRow(name, address, true);
  }

 private:
  void StandIn(const QString& folder) {
    SetChannelFileFolderForTesting(folder);
    Form1 = &form_;
  }

  std::optional<TempFolder> ownFolder_;  // declared first: the window goes before its folder
  TForm1 form_;
};
