#pragma once

// A real main window whose channel file lives in a temporary folder instead of the test
// program's folder. Header only: it needs the program, which only some test programs link.

#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "app/TForm1.h"
#include "channels/ChannelFile.h"
#include "channels/ChannelFileLocation.h"
#include "platform/listcontrol/ValueListEditor.h"
#include "support/TempFolder.h"

using Entry = std::pair<QString, QString>;  // name, address
using Entries = std::vector<Entry>;

class ChannelWindow {
 public:
  explicit ChannelWindow(const QString& folder) : window_(std::make_unique<TForm1>()) {
    SetChannelFileFolderForTesting(folder);
    Form1 = window_.get();
  }
  ~ChannelWindow() {
    ChannelFile.reset();
    Form1 = nullptr;
    SetChannelFileFolderForTesting(QString());
  }
  ChannelWindow(const ChannelWindow&) = delete;
  ChannelWindow& operator=(const ChannelWindow&) = delete;

  TForm1& Window() { return *window_; }
  TValueListEditor& List() { return *window_->ValueListEditor1; }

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
  std::unique_ptr<TForm1> window_;
};
